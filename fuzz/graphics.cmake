# One target per image codec; the corpora hold small valid and broken files of each format.
# ImageFuzz.h repairs the checksums of PNG and MNG chunks with zlib.
pkg_check_modules(FUZZ_ZLIB REQUIRED IMPORTED_TARGET zlib)
foreach(format bmp png jpeg gif mng)
  llf_add_fuzzer(fuzz_image_${format} SOURCES ${CMAKE_SOURCE_DIR}/fuzz/image_${format}.cpp CORPUS image_${format}
    LIBS PkgConfig::FUZZ_ZLIB)
endforeach()
