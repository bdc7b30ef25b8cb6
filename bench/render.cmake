add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/render_sprites.cpp)
target_link_libraries(bench_render PRIVATE llf)
