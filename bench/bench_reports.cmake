qz_bench(bench_reports qz_reports)
