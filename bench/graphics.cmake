# Image loading through ImagesManager against plain libpng / libjpeg-turbo decoding of the same files.
add_executable(bench_image_load ${CMAKE_SOURCE_DIR}/bench/image_load.cpp)
target_link_libraries(bench_image_load PRIVATE llf benchmark::benchmark)
