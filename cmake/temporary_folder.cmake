# The private folders of one ctest run (see tr5_test_environment):
#   cmake -DFOLDER=DIR -DMODE=fresh -P temporary_folder.cmake   makes them empty before the tests
#   cmake -DFOLDER=DIR -DMODE=check -P temporary_folder.cmake   fails if a test left anything
# FOLDER holds tmp/ (TMPDIR), runtime/ (XDG_RUNTIME_DIR, owner only, as a
# login's is) and home/ with its .config, .cache, .local/share and
# .local/state; these folders themselves are all that may remain.
set(skeleton tmp runtime home home/.config home/.cache home/.local home/.local/share home/.local/state)
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE "${FOLDER}")
  foreach(dir ${skeleton})
    file(MAKE_DIRECTORY "${FOLDER}/${dir}")
  endforeach()
  file(CHMOD "${FOLDER}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
elseif(MODE STREQUAL "check")
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*")
  list(REMOVE_ITEM left ${skeleton})
  list(SORT left)
  file(REMOVE_RECURSE "${FOLDER}")
  if(left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "the tests left in their own folders:\n  ${names}")
  endif()
else()
  message(FATAL_ERROR "MODE must be fresh or check")
endif()
