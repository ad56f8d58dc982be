# 32-bit Linux; the test binaries run through qemu's user-mode emulator
# because this machine cannot execute i386 code natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Position-dependent code, as the plug-in's is on Windows: the
# instruction-level stubs address their data absolutely (the DLL's base
# relocations fix such addresses up), and the compiler adds no
# program-counter thunk to them, which would change the host's flags.
#
# Windows keeps the stack only 4-byte aligned, and the shipped plug-in calls
# into this build's code (platform functions, COM methods, call-backs) when
# the PE host runs it: every function realigns the stack where it needs to.
set(CMAKE_C_FLAGS_INIT "-m32 -fno-pie -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-m32 -fno-pie -mstackrealign")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -no-pie")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386-static)
