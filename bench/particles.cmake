# Particle emitters: update and draw of 2,000 live particles on the software back-end with no
# output, with the heap allocations per frame.
add_executable(bench_particles ${CMAKE_SOURCE_DIR}/bench/particles.cpp
  ${CMAKE_SOURCE_DIR}/bench/AllocationCounter.cpp)
target_link_libraries(bench_particles PRIVATE hlf benchmark::benchmark)
