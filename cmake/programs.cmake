# One program of the disk, from the folder that calls it:
#   tr5_add_program(NAME SOURCES src/a.cpp ... [LINKS lib ...]
#                   [TESTS tests/a_test.cpp ...] [DISCOVER gtest_discover_tests options])
# NAME_lib, the program's pages on the console (and the LINKS), is built in
# every build; the fuzz and browser builds take it alone. The others add the
# program NAME, a thin src/main.cpp on the library, and NAME_tests, the TESTS
# with the console's testing library, whose tests run in the temporary
# folder of the ctest run.
function(tr5_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS;TESTS;DISCOVER")
  add_library(${name}_lib STATIC ${arg_SOURCES})
  target_include_directories(${name}_lib PUBLIC src)
  target_link_libraries(${name}_lib PUBLIC console ${arg_LINKS})
  if(TR5_FUZZ OR EMSCRIPTEN)
    return()
  endif()

  add_executable(${name} src/main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib)

  add_executable(${name}_tests ${arg_TESTS})
  target_link_libraries(${name}_tests PRIVATE ${name}_lib console_testing GTest::gtest_main)
  tr5_discover_tests(${name}_tests ${arg_DISCOVER})
endfunction()
