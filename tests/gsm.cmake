qz_test(test_gsm gsm qz_gsm qz_sim)
