# Our software renderer against SDL's own software renderer on the same sprites.
pkg_check_modules(BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/render_sprites.cpp)
target_link_libraries(bench_render PRIVATE llf PkgConfig::BENCH_SDL2)
