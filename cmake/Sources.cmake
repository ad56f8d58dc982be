# dw_collect_sources(<out-var> <dir>...) gathers the C++ and assembler
# sources below the given folders, dropping the x86-32-only ones in the
# native flavour and the x86-64-only ones (*_x64.*) in the 32-bit flavours.
function(dw_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.S")
    list(APPEND result ${found})
  endforeach()
  if(NOT DW_X86_32)
    list(FILTER result EXCLUDE REGEX "/src/hook/|/tests/hook/|_x86\\.[a-zA-Z]+$|_x86_test\\.cpp$")
  else()
    list(FILTER result EXCLUDE REGEX "_x64\\.[a-zA-Z]+$")
  endif()
  list(SORT result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()
