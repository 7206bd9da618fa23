qz_bench(bench_compact qz_maintenance qz_device)
target_compile_definitions(bench_compact PRIVATE QZ_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_compact qz_shipped_files)
