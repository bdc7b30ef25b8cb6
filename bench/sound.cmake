# CPU cost of the OpenAL sound driver: mixing and music streaming on OpenAL Soft's null back-end.
add_executable(bench_sound ${CMAKE_SOURCE_DIR}/bench/sound_mixing.cpp)
pkg_check_modules(BENCH_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(bench_sound PRIVATE llf benchmark::benchmark PkgConfig::BENCH_SNDFILE)
