# The Windows build's own target settings, applied once every component is defined: the DLLs
# under their Windows names, and the library's export table from its .def file.
# The .def file exports each function also under Microsoft's decorated name.
target_sources(Orv7ZipIntf PRIVATE ${PROJECT_SOURCE_DIR}/src/entry/Orv7ZipIntf.def)
set_target_properties(Orv7ZipIntf PROPERTIES PREFIX "" IMPORT_PREFIX "")
set_target_properties(QuorBase PROPERTIES PREFIX "" IMPORT_PREFIX "")
