qz_test(test_gsm gsm qz_gsm)
