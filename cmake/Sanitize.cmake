# The sanitizers, as a target that every target of the build links: the
# ASan+UBSan build (PICK6_SANITIZE) and the fuzz build (PICK6_FUZZ), which
# also instruments every layer for coverage; the fuzz targets add the
# fuzzer's own link. Both keep assert on, so that a breach of an internal
# limit is reported there rather than clamped. Empty in other builds.
add_library(pick6_sanitize INTERFACE)
if(PICK6_SANITIZE)
  target_compile_options(pick6_sanitize INTERFACE -UNDEBUG -fsanitize=address,undefined
                                                  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(pick6_sanitize INTERFACE -fsanitize=address,undefined)
elseif(PICK6_FUZZ)
  target_compile_options(pick6_sanitize INTERFACE -UNDEBUG -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(pick6_sanitize INTERFACE -fsanitize=address,undefined)
endif()
