# WebAssembly with Debian's emscripten, for the studio: the product's code in
# a module that a browser (or node, for the tests) runs.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The linker's JavaScript optimiser is run by node and needs acorn, which
# Debian installs where node does not look by itself: every link runs with
# NODE_PATH naming that folder, so no shell needs it set.
set(DW_NODE_MODULES "" CACHE PATH "The folder of node packages that holds acorn")
if(NOT DW_NODE_MODULES)
  foreach(candidate /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules
                    /usr/lib/node_modules)
    if(EXISTS ${candidate}/acorn/package.json)
      set(DW_NODE_MODULES ${candidate} CACHE PATH
          "The folder of node packages that holds acorn" FORCE)
      break()
    endif()
  endforeach()
endif()
if(NOT DW_NODE_MODULES)
  message(FATAL_ERROR "acorn, which emscripten's optimiser needs, is in none of the folders of "
                      "node packages (install the Debian package node-acorn)")
endif()
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=${DW_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${DW_NODE_MODULES})

# The product catches exceptions (a texture that cannot be loaded), which
# emscripten only supports when asked at compiling and at linking.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# Test programs run under node.
find_program(DW_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DW_NODE})
