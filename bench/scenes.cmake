# A shipped scene: its load time against a plain decode of its pictures, and its frame time under
# the spotlight on the software renderer. Needs the game library and the built data folder.
if(TARGET rrgame)
  add_executable(bench_scene_frame ${CMAKE_CURRENT_LIST_DIR}/scene_frame.cpp)
  target_link_libraries(bench_scene_frame PRIVATE rrgame)
  target_include_directories(bench_scene_frame PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(bench_scene_frame PRIVATE GAME_DATA_DIR="${LLF_DATA_DIR}/")
  foreach(target rr_scripts rr_scenes)
    if(TARGET ${target})
      add_dependencies(bench_scene_frame ${target})
    endif()
  endforeach()
endif()
