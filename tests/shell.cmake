qz_test(test_shell shell qz_shell_ui qz_sim)
if(TARGET test_shell)
  # The e-mail window's tests read the sent message back with GMime.
  target_link_libraries(test_shell PRIVATE PkgConfig::GMIME)
endif()
# GMime (through glib) has to come before any Qt header, so this file goes without the precompiled ones.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/shell/MaintenanceWindowsTest.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
if(TARGET test_shell)
  # Every window of the program, the start-up guide's included, in one check of texts and places.
  target_sources(test_shell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/reports/ReportTestData.cpp)
  target_link_libraries(test_shell PRIVATE qz_guide)
endif()
