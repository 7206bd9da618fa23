qz_bench(bench_usb_download qz_device qz_core_ui qz_sim)
target_compile_definitions(bench_usb_download PRIVATE QZ_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_usb_download qz_shipped_files)
