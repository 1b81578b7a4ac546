# The sanitizer build instruments every target of the tree.
if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The thread-sanitizer build: the file-run lock, the decoders' worker pools and everything they
# touch, checked for data races.
if(ORV_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The fuzz build adds coverage instrumentation to every target, the archive module included.
if(ORV_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
