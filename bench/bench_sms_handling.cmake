qz_bench(bench_sms_handling qz_gsm qz_sim)
target_compile_definitions(bench_sms_handling PRIVATE QZ_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_sms_handling qz_shipped_files)
