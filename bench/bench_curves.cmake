qz_bench(bench_curves qz_reports)
target_compile_definitions(bench_curves PRIVATE QZ_SCHEMA_DIR="${QZ_SCHEMA_DIR}")
