# The control tree's frame: update and draw of 2,000 controls with 500 running modifiers on the
# software back-end, with the heap allocations per frame (counted by bench/AllocationCounter.cpp).
add_executable(bench_framework_frame ${CMAKE_SOURCE_DIR}/bench/framework_frame.cpp
  ${CMAKE_SOURCE_DIR}/bench/AllocationCounter.cpp)
target_link_libraries(bench_framework_frame PRIVATE hlf benchmark::benchmark)
