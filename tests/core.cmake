qz_test(test_core core qz_core_ui)
# The waits' input rule is checked with input made the way the window system delivers it.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_core PRIVATE Qt6::Test)
