# 32-bit Linux. The test programs run directly where the kernel runs 32-bit
# programs, and through qemu's user-mode emulator (CMake's cross-compiling
# emulator) where it does not.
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

# The emulator, also for tests that need its one-instruction blocks
# wherever they run (tests/CMakeLists.txt).
set(DW_QEMU_I386 /usr/bin/qemu-i386-static)

# Whether a tiny 32-bit program runs here, asked once per build folder (the
# answer is cached; delete it to ask again on another machine).
if(NOT DEFINED CACHE{DW_I386_RUNS_NATIVELY})
  set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/i386-probe)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/probe.c "int main(void) { return sizeof(void*) == 4 ? 0 : 1; }\n")
  execute_process(COMMAND gcc -m32 ${probe_dir}/probe.c -o ${probe_dir}/probe
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  set(runs OFF)
  if(built EQUAL 0)
    execute_process(COMMAND ${probe_dir}/probe RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
    if(ran EQUAL 0)
      set(runs ON)
    endif()
  endif()
  set(DW_I386_RUNS_NATIVELY ${runs} CACHE BOOL "The kernel runs 32-bit programs: the tests run without qemu")
endif()
if(NOT DW_I386_RUNS_NATIVELY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DW_QEMU_I386})
endif()
