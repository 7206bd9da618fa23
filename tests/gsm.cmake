qz_test(test_gsm gsm qz_gsm qz_gsm_ui qz_sim)
if(TARGET test_gsm)
  # The black-box test starts the modem simulator program.
  add_dependencies(test_gsm qz_modem_sim)
endif()
