# Install rules of the development package (component "vorna-sdk"): the two shared libraries,
# the headers plug-ins build against, and the CMake package that exports Vorna::vcl and
# Vorna::base together with the plug-in helpers.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_vorna_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vorna)

set_target_properties(vornavcl PROPERTIES EXPORT_NAME vcl)
set_target_properties(vornabase PROPERTIES EXPORT_NAME base)
target_include_directories(vornabase PUBLIC $<INSTALL_INTERFACE:include/vorna/base>)

install(TARGETS vornavcl vornabase EXPORT VornaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT vorna-sdk
  INCLUDES DESTINATION include)

# The contract: module and renderer exports, the property channel, hint keys, the protocol and
# the page-request helpers. Every header of include/vorna/ is public by its place.
file(GLOB _vorna_contract_headers ${CMAKE_SOURCE_DIR}/include/vorna/*.h)
# The class library modules derive their forms and controls from.
file(GLOB _vorna_vcl_headers ${CMAKE_SOURCE_DIR}/vcl/*.h)
# Of the base library only what a module calls: JSON, encoders, hint and component helpers,
# logging, and their one include vnBase.h. The renderer table, the page walk, the page generator,
# the form state script and the process values are the host's (vnBasePrivate.h).
set(_vorna_base_headers
  ${CMAKE_SOURCE_DIR}/render/vnBase.h
  ${CMAKE_SOURCE_DIR}/render/vnComponents.h
  ${CMAKE_SOURCE_DIR}/render/vnEncode.h
  ${CMAKE_SOURCE_DIR}/render/vnHint.h
  ${CMAKE_SOURCE_DIR}/render/vnJson.h
  ${CMAKE_SOURCE_DIR}/render/vnLog.h
  ${CMAKE_SOURCE_DIR}/render/vnScriptText.h)
install(FILES ${_vorna_contract_headers} DESTINATION include/vorna COMPONENT vorna-sdk)
install(FILES ${_vorna_vcl_headers} DESTINATION include/vorna/vcl COMPONENT vorna-sdk)
install(FILES ${_vorna_base_headers} DESTINATION include/vorna/base COMPONENT vorna-sdk)

install(EXPORT VornaTargets NAMESPACE Vorna:: DESTINATION ${_vorna_cmake_dir} COMPONENT vorna-sdk)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VornaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/VornaConfig.cmake INSTALL_DESTINATION ${_vorna_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VornaConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VornaConfig.cmake ${CMAKE_BINARY_DIR}/VornaConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/cmake/VornaPlugins.cmake
  DESTINATION ${_vorna_cmake_dir} COMPONENT vorna-sdk)
