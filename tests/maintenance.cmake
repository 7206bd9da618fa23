qz_test(test_maintenance maintenance qz_maintenance)
if(TARGET test_maintenance)
  # The mail tests read the sent message back with GMime.
  target_link_libraries(test_maintenance PRIVATE PkgConfig::GMIME)
endif()
# GMime (through glib) has to come before any Qt header, so this file goes without the precompiled ones.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/maintenance/MailTest.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
