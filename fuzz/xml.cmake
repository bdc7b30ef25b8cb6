# XML documents parsed from memory, and file bytes decoded to text.
llf_add_fuzzer(fuzz_xml_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_parse.cpp CORPUS xml_parse)
llf_add_fuzzer(fuzz_xml_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_text.cpp CORPUS xml_text)
