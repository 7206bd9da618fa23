qz_bench(bench_list_refresh qz_shell)
