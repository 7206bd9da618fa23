qz_test(test_platform platform qz_platform_ui)
