qz_test(test_reports reports qz_reports_ui)
