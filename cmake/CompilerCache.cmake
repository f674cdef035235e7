# Compiles through ccache when it is installed (CCACHE_DISABLE=1 turns it off for one build).
# Every checkout on the machine shares one cache under the user's cache folder, and nothing
# hashed names the checkout's folder, so a fresh clone elsewhere reuses what was compiled before:
# paths under the checkout become relative (base_dir), the working folder is not hashed
# (hash_dir), and the debug information names the build folder as ".", the same in every clone.
find_program(VARNELO_CCACHE_PROGRAM ccache NO_CACHE)
if(NOT VARNELO_CCACHE_PROGRAM OR CMAKE_CXX_COMPILER_LAUNCHER)
  return()
endif()

if(NOT "$ENV{CCACHE_DIR}" STREQUAL "")
  set(varnelo_ccache_dir "$ENV{CCACHE_DIR}")
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(varnelo_ccache_dir "$ENV{XDG_CACHE_HOME}/varnelo/ccache")
else()
  set(varnelo_ccache_dir "$ENV{HOME}/.cache/varnelo/ccache")
endif()

set(varnelo_ccache_launcher env
  "CCACHE_DIR=${varnelo_ccache_dir}"
  "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
  CCACHE_NOHASHDIR=true
  CCACHE_MAXSIZE=5G
  ${VARNELO_CCACHE_PROGRAM})
set(CMAKE_C_COMPILER_LAUNCHER ${varnelo_ccache_launcher})
set(CMAKE_CXX_COMPILER_LAUNCHER ${varnelo_ccache_launcher})
add_compile_options("-fdebug-prefix-map=${CMAKE_BINARY_DIR}=.")
message(STATUS "Compiler cache: ${varnelo_ccache_dir}")
