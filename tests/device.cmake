qz_test(test_device device qz_device)
