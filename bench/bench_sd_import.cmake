qz_bench(bench_sd_import qz_device qz_core_ui)
target_compile_definitions(bench_sd_import PRIVATE QZ_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_sd_import qz_shipped_files)
