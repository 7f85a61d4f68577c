# Cross build for 64-bit ARM Linux (arm64: a Raspberry Pi 3 or later running a
# 64-bit system) with Debian's g++-aarch64-linux-gnu and the arm64 libraries of
# Debian's multiarch:
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 \
#     libgtest-dev:arm64 libc6:arm64 libgcc-s1:arm64 libstdc++6:arm64
#   cmake -S . -B build/arm64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release
# The programs that the build runs (the seal tool) and the tests run under
# qemu-aarch64, with the arm64 loader and libraries that multiarch puts in
# /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(LINECUTTER_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${LINECUTTER_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LINECUTTER_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${LINECUTTER_CROSS_TRIPLE})

# Multiarch keeps the target's headers and libraries beside the build
# machine's, under /usr/include/aarch64-linux-gnu and /usr/lib/aarch64-linux-gnu,
# where the cross compiler looks by itself; CMake's finders are kept to them.
set(CMAKE_FIND_ROOT_PATH /usr/${LINECUTTER_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(LINECUTTER_QEMU NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(LINECUTTER_QEMU)
  # The arm64 loader lives in /lib/ld-linux-aarch64.so.1 from libc6:arm64; -L
  # is where qemu looks for it and the libraries.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LINECUTTER_QEMU} -L /)
endif()

