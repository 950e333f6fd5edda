# The package's build (TR5_PACKAGE_BUILD): compiled and linked with the
# distribution's flags, as dpkg-buildflags gives them with every hardening
# feature (fortify, stack protector, PIE, read-only relocations bound now),
# and with no path of the checkout or the build in what is made, so that
# two builds of the package are the same byte for byte.
find_program(TR5_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TR5_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "the package build takes its flags from dpkg-buildflags (Debian: dpkg-dev)")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # Run in the sources, whose path it maps away; the build's is mapped below.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${TR5_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(kind STREQUAL "LDFLAGS")
    add_link_options(${flags})
  else()
    add_compile_options(${flags})
  endif()
endforeach()
add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

# What the linker keeps of the compilers' names (.comment) is no use to
# the package: taken out of the binaries of `component` once they are
# installed (`files`: their paths under the prefix).
function(tr5_install_without_comment component)
  install(CODE "foreach(file ${ARGN})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()" COMPONENT ${component})
endfunction()
