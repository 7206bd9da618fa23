qz_test(test_shell shell qz_shell qz_sim)
