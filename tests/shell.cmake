qz_test(test_shell shell qz_shell qz_sim)
if(TARGET test_shell)
  # The e-mail window's tests read the sent message back with GMime.
  target_link_libraries(test_shell PRIVATE PkgConfig::GMIME)
endif()
