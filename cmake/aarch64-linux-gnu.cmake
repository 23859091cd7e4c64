# Cross build of the arm64 Linux module with Debian's aarch64 cross
# compiler; its test programs run under qemu-user with the cross C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QEL_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QEL_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${QEL_CROSS_PREFIX}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${QEL_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/usr/${QEL_CROSS_PREFIX})
# The installer module's file must stay below the offset where an appended
# archive is still found: its segments are aligned for pages of up to
# 16 KiB (the arm64 kernels of Debian and of the Raspberry Pi) rather than
# the linker's default 64 KiB, code that throws nothing carries no unwind
# tables (on by default on arm64), and no function keeps a frame pointer
# (kept by default on arm64; the Windows module keeps none either).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,max-page-size=16384 -Wl,-z,norelro -Wl,-z,common-page-size=64")
set(CMAKE_CXX_FLAGS_INIT "-fno-unwind-tables -fomit-frame-pointer")
set(QEL_MODULE_SIZE_FIRST ON)
