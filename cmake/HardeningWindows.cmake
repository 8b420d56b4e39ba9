# Hardening where mingw-w64 supports it, given to every target through
# pick6_hardening as cmake/Hardening.cmake does on Linux: the stack
# protector with its library (libssp, linked in statically), fortified
# calls, and an image that loads at a random address anywhere in the 64-bit
# address space with its data not executable. No time stamp in the image,
# so that the same sources make the same pick6.exe.
target_compile_options(pick6_hardening INTERFACE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
target_link_options(pick6_hardening INTERFACE -fstack-protector-strong
                    LINKER:--dynamicbase,--nxcompat,--high-entropy-va,--no-insert-timestamp)
