qz_test(test_core core qz_core_ui)
