qz_test(test_device device qz_device_ui qz_sim)
if(TARGET test_device)
  # The socket and serial program tests start the simulator program.
  add_dependencies(test_device qz_logger_sim)
endif()
