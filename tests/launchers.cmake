qz_test(test_launchers launchers qz_guide qz_pathrun)
