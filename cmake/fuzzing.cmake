# libFuzzer targets: fuzz/fuzz_NAME.cpp of the calling folder, with its seeds
# in fuzz/corpus/NAME and, where the format has keywords, fuzz/NAME.dict.
# build/fuzz/fuzz_targets.txt lists them for ./test --fuzz and the long run.
set_property(GLOBAL PROPERTY TR5_FUZZ_LINES "")

function(tr5_fuzz_target name)
  set(target fuzz_${name})
  add_executable(${target} fuzz/fuzz_${name}.cpp)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${ARGN} console_harness)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/console/fuzz)
  target_compile_definitions(${target} PRIVATE TR5_DISK_DIR="${TR5_DISK_DIR}")
  set(dict ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.dict)
  if(NOT EXISTS ${dict})
    set(dict -)
  endif()
  set_property(GLOBAL APPEND PROPERTY TR5_FUZZ_LINES
               "${target}\t$<TARGET_FILE:${target}>\t${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name}\t${dict}")
endfunction()

function(tr5_write_fuzz_manifest)
  get_property(lines GLOBAL PROPERTY TR5_FUZZ_LINES)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${text}\n")
endfunction()
