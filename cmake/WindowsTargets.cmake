# The Windows build's own target settings, applied once every component is defined: the DLLs
# under their Windows names, and the library's export table from its .def file.
# The .def file exports each function also under Microsoft's decorated name.
target_sources(Orv7ZipIntf PRIVATE ${PROJECT_SOURCE_DIR}/src/entry/Orv7ZipIntf.def)
set_target_properties(Orv7ZipIntf PROPERTIES PREFIX "" IMPORT_PREFIX "")
set_target_properties(QuorBase PROPERTIES PREFIX "" IMPORT_PREFIX "")

# A version resource in each DLL and in the tool: product, file version (the project's) and what
# the file is, as Explorer's properties and GetFileVersionInfoW show them.
enable_language(RC)
function(orv_add_version_resource target file_type description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(file_type STREQUAL "VFT_APP")
    set(ORV_RC_FILE_NAME ${name}.exe)
  else()
    set(ORV_RC_FILE_NAME ${name}.dll)
  endif()
  set(ORV_RC_NAME ${name})
  set(ORV_RC_FILE_TYPE ${file_type})
  set(ORV_RC_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
orv_add_version_resource(Orv7ZipIntf VFT_DLL "Orv7ZipIntf archive decompression library")
orv_add_version_resource(QuorBase VFT_DLL "Orv7ZipIntf base library")
orv_add_version_resource(ArchiveModule VFT_DLL "Orv7ZipIntf archive module (xz, zip, gzip)")
orv_add_version_resource(orv7z VFT_APP "Orv7ZipIntf command-line tool")

# Microsoft's import library, Orv7ZipIntf.lib (short import format), from the same .def file,
# installed beside the GNU one (Orv7ZipIntf.dll.a) for hosts linked by Microsoft's linker.
find_program(ORV_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
set(ORV_MSVC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/lib/Orv7ZipIntf.lib)
add_custom_command(OUTPUT ${ORV_MSVC_IMPORT_LIBRARY}
                   COMMAND ${ORV_LLVM_DLLTOOL} -m i386:x86-64
                           -d ${PROJECT_SOURCE_DIR}/src/entry/Orv7ZipIntf.def
                           -l ${ORV_MSVC_IMPORT_LIBRARY}
                   DEPENDS ${PROJECT_SOURCE_DIR}/src/entry/Orv7ZipIntf.def
                   COMMENT "Microsoft import library Orv7ZipIntf.lib")
add_custom_target(orv_msvc_import_library ALL DEPENDS ${ORV_MSVC_IMPORT_LIBRARY})
install(FILES ${ORV_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})

# orv7z.exe declares itself long-path aware, so that its folder runs reach items past MAX_PATH
# where Windows has the long-path setting on (hosts decide this in their own manifests).
set(ORV_RC_MANIFEST ${PROJECT_SOURCE_DIR}/resources/LongPathAware.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/Manifest.rc.in
               ${CMAKE_BINARY_DIR}/resources/orv7z-manifest.rc @ONLY)
target_sources(orv7z PRIVATE ${CMAKE_BINARY_DIR}/resources/orv7z-manifest.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/resources/orv7z-manifest.rc APPEND
             PROPERTY OBJECT_DEPENDS ${ORV_RC_MANIFEST})
