# The temporary folder of one ctest run:
#   cmake -DFOLDER=DIR -DMODE=fresh -P temporary_folder.cmake   empties it before the tests
#   cmake -DFOLDER=DIR -DMODE=check -P temporary_folder.cmake   fails if a test left anything
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*" "${FOLDER}/.*")
  list(REMOVE_ITEM left "." "..")
  file(REMOVE_RECURSE "${FOLDER}")
  if(left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "the tests left in the temporary folder:\n  ${names}")
  endif()
else()
  message(FATAL_ERROR "MODE must be fresh or check")
endif()
