# The control tree's frame: update and draw of 2,000 controls with 500 running modifiers on the
# software back-end, with the heap allocations per frame (the binary replaces operator new).
add_executable(bench_framework_frame ${CMAKE_SOURCE_DIR}/bench/framework_frame.cpp)
target_link_libraries(bench_framework_frame PRIVATE hlf benchmark::benchmark)
