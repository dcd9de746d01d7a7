# Cross-compiling for the browser (WebAssembly) with Debian's emscripten: its own platform
# file, with the static libraries of COUNT_DEPS_PREFIX searched first and pkg-config reading
# only their .pc files.
if(NOT EMSCRIPTEN_ROOT)
    set(EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COUNT_DEPS_PREFIX EMSCRIPTEN_ROOT)
if(COUNT_DEPS_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH ${COUNT_DEPS_PREFIX})
    list(PREPEND CMAKE_PREFIX_PATH ${COUNT_DEPS_PREFIX})
    set(ENV{PKG_CONFIG_LIBDIR} ${COUNT_DEPS_PREFIX}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()
