# Helpers that turn a set of sources into a Vorna plug-in module.
#
#   vorna_add_app(<name> <sources>...)       -> apps/<name>.dll      (exports vnLoad or vnDirectInteraction)
#   vorna_add_renderer(<name> <sources>...)  -> vcls/<name>.dll      (name as "vntbutton", "vntpanel__card")
#   vorna_add_public(<name> <sources>...)    -> publics/<name>.dll   (exports vnLoad, loaded once at start)
#
# Options: OUTPUT_DIRECTORY <dir> puts the module elsewhere (tests build into their own folders).
#
# Modules keep the ".dll" ending (it is part of URLs and folder conventions), are built with
# -fno-gnu-unique so that dlclose really unloads them (hot update depends on it), and find the
# shared libraries through an rpath relative to their own folder (<program>/lib). Only the
# exports are visible: the module's own classes, inline functions and the templates it
# instantiates stay inside it, so two modules (or two versions of one) never share a symbol.

if(NOT DEFINED VORNA_PROGRAM_DIR)
  set(VORNA_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program)
endif()

function(_vorna_add_module kind name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${VORNA_PROGRAM_DIR}/${kind})
  endif()
  add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    AUTOMOC ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/../lib;${VORNA_PROGRAM_DIR}/lib"
    INSTALL_RPATH "$ORIGIN/../lib")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")  # clang makes no unique symbols to begin with
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  if(TARGET Vorna::base)
    target_link_libraries(${name} PRIVATE Vorna::base Vorna::vcl)
  else()
    target_link_libraries(${name} PRIVATE vornabase vornavcl)
  endif()
endfunction()

function(vorna_add_app name)
  _vorna_add_module(apps ${name} ${ARGN})
endfunction()

function(vorna_add_renderer name)
  _vorna_add_module(vcls ${name} ${ARGN})
endfunction()

function(vorna_add_public name)
  _vorna_add_module(publics ${name} ${ARGN})
endfunction()
