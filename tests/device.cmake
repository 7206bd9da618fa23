qz_test(test_device device qz_device_ui qz_sim)
if(TARGET test_device)
  # The socket test starts the simulator program.
  add_dependencies(test_device qz_logger_sim)
endif()
