llf_add_fuzzer(fuzz_sound_decoder SOURCES ${CMAKE_SOURCE_DIR}/fuzz/sound_decoder.cpp CORPUS sound_decoder)
