# Image loading through ImagesManager against plain libpng / libjpeg-turbo decoding of the same files.
add_executable(bench_image_load ${CMAKE_SOURCE_DIR}/bench/image_load.cpp)
pkg_check_modules(BENCH_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng16 libjpeg)
target_link_libraries(bench_image_load PRIVATE llf benchmark::benchmark PkgConfig::BENCH_IMAGE_LIBS)
