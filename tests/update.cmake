qz_test(test_update update qz_update_ui qz_sim)
