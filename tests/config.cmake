qz_test(test_config config qz_config qz_config_ui qz_sim qz_update)
