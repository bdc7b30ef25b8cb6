# One target per image codec; the corpora hold small valid and broken files of each format.
foreach(format bmp png jpeg gif mng)
  llf_add_fuzzer(fuzz_image_${format} SOURCES ${CMAKE_SOURCE_DIR}/fuzz/image_${format}.cpp CORPUS image_${format})
endforeach()
