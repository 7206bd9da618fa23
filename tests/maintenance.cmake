qz_test(test_maintenance maintenance qz_maintenance)
if(TARGET test_maintenance)
  # The mail tests read the sent message back with GMime.
  target_link_libraries(test_maintenance PRIVATE PkgConfig::GMIME)
endif()
