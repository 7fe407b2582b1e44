# Sanitizer build (scripts/sanitize-test.sh).
#
# VORNA_SANITIZE=address,undefined instruments every target, the executable included, so plug-in
# modules dlopen'd at run time find the runtime already in the process. CTest in such a build sets
# the runtime options below for itself before it starts any test, so a plain `ctest` in that build
# folder stops each test at its first report with a stack, and the server processes and browsers
# the tests start inherit them. Options already in the environment win.

set(VORNA_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined (empty: none)")

if(VORNA_SANITIZE)
  add_compile_options(-fsanitize=${VORNA_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VORNA_SANITIZE})

  set(_supp ${CMAKE_SOURCE_DIR}/scripts/sanitize)
  set(_env ${CMAKE_BINARY_DIR}/sanitize-env.cmake)
  file(WRITE ${_env} "# Written by cmake/VornaSanitize.cmake: runtime options for every test of this build.
if(NOT DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} \"halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1\")
endif()
if(NOT DEFINED ENV{UBSAN_OPTIONS})
  set(ENV{UBSAN_OPTIONS} \"halt_on_error=1:print_stacktrace=1:suppressions=${_supp}/ubsan.supp\")
endif()
if(NOT DEFINED ENV{LSAN_OPTIONS})
  set(ENV{LSAN_OPTIONS} \"suppressions=${_supp}/lsan.supp:print_suppressions=0\")
endif()
")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${_env})
endif()
