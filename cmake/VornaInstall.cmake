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

file(GLOB _vorna_contract_headers ${CMAKE_SOURCE_DIR}/include/vorna/*.h)
file(GLOB _vorna_vcl_headers ${CMAKE_SOURCE_DIR}/vcl/*.h)
file(GLOB _vorna_base_headers ${CMAKE_SOURCE_DIR}/render/*.h)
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
