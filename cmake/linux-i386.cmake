# Cross-compiles the portable code and its tests for 32-bit x86 Linux. The machines the project
# builds on run no 32-bit code natively; qemu's user-mode emulator runs these statically linked
# programs, and CTest starts the tests through it. This is where the 32-bit generic call (the
# stdcall thunk that the i686 Windows build shares) actually runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Position-dependent code, as the i686 Windows build makes: Debian's compiler defaults to PIE,
# whose code keeps ebx as a pointer to its global offset table and so saves and restores ebx
# around calls that the Windows build makes without.
set(CMAKE_C_FLAGS_INIT -fno-pie)
set(CMAKE_CXX_FLAGS_INIT -fno-pie)
# Static: qemu-i386-static then needs no 32-bit loader or libraries on the machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -no-pie")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static)
