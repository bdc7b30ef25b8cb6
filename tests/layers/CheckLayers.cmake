# Outside headers stay in the module that links their library: the compiler cannot refuse the
# ones in the system's include folder (<SDL2/SDL.h>, <AL/al.h>, <png.h>, ...), so this check does.
# Run with -DSOURCE_DIR=<repository>; fails with one line for every include out of place.
set(rules
  # header pattern                                  folders that may include it
  "^SDL|^GL/"                                       "engine/platform/sdl/|engine/platform/gl/"
  "^AL/|^sndfile"                                   "engine/platform/openal/"
  "^fontconfig/"                                    "engine/platform/fontconfig/"
  "^ft2build|^freetype"                             "engine/graphics/fonts/"
  "^png\\.h|^jpeglib|^jerror|^gif_lib|^libmng|^zlib" "engine/graphics/codecs/"
  "^unistd|^fcntl|^dirent|^spawn|^fnmatch|^pwd|^sys/" "engine/platform/")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/engine/*.cpp ${SOURCE_DIR}/engine/*.h
  ${SOURCE_DIR}/framework/*.cpp ${SOURCE_DIR}/framework/*.h
  ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h)
set(problems "")
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
    set(i 0)
    list(LENGTH rules n)
    while(i LESS n)
      list(GET rules ${i} pattern)
      math(EXPR j "${i} + 1")
      list(GET rules ${j} allowed)
      if(header MATCHES "${pattern}" AND NOT source MATCHES "^(${allowed})")
        string(APPEND problems "${source}: <${header}> belongs to ${allowed}\n")
      endif()
      math(EXPR i "${i} + 2")
    endwhile()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "Outside headers included out of their module:\n${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} engine, framework and game files include outside headers only where they belong")
