# The installed package: a CMake package configuration (find_package(Orv7ZipIntf) with the
# imported target Orv7ZipIntf::Orv7ZipIntf) and a pkg-config file (orv7zipintf.pc).
include(CMakePackageConfigHelpers)

set(ORV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orv7ZipIntf)

install(EXPORT Orv7ZipIntfTargets NAMESPACE Orv7ZipIntf:: DESTINATION ${ORV_PACKAGE_DIR}
        FILE Orv7ZipIntfTargets.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/Orv7ZipIntfConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/Orv7ZipIntfConfig.cmake
                              INSTALL_DESTINATION ${ORV_PACKAGE_DIR})
# Within one major version the exported functions keep their signatures.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Orv7ZipIntfConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Orv7ZipIntfConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/Orv7ZipIntfConfigVersion.cmake
        DESTINATION ${ORV_PACKAGE_DIR})

# The pkg-config file names absolute folders, so it is written when the prefix is known: at
# install time, where `cmake --install --prefix` may differ from the configured prefix.
if(NOT WIN32)
  set(ORV_PC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/orv7zipintf.pc.in)
  set(ORV_PC_STAGED ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/orv7zipintf.pc)
  install(CODE "
    set(ORV_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
    set(ORV_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(ORV_PC_VERSION \"${PROJECT_VERSION}\")
    configure_file(\"${ORV_PC_TEMPLATE}\" \"${ORV_PC_STAGED}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
         TYPE FILE FILES \"${ORV_PC_STAGED}\")")
endif()

# A Debian package of the installed tree (`cpack -G DEB` in the build folder): the libraries,
# 7z.dll, orv7z and its manual page, the header and the package files, under /usr. Its
# dependencies are what dpkg-shlibdeps finds the binaries need (libisal2, liblzma5, libbz2-1.0,
# libstdc++6, libc6, ... on Debian 12); the package's own libraries are found in the staging tree.
if(NOT WIN32)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME orv7zipintf)
  set(CPACK_PACKAGE_VENDOR "Orv7ZipIntf team")
  set(CPACK_PACKAGE_CONTACT "Orv7ZipIntf team <orv7zipintf@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Decompresses xz, gzip and zip archives through a run-time loaded archive library")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
  include(CPack)
endif()
