# Settings of the WebAssembly build (emcmake / the `web` preset), read before
# the subdirectories. No SDL, libpng or benchmark here: the page draws into
# its canvas itself, screenshots are written without libpng, and the fonts
# and TEXTURE.BMP come from a native build (TORUS_NATIVE_BUILD).
set(TORUS_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build/ci CACHE PATH
    "Native build whose generated fonts and TEXTURE.BMP the WebAssembly build takes")
set(TORUS_BENCH OFF CACHE BOOL "" FORCE)
foreach(file generated/video_fonts.cpp bin/TEXTURE.BMP)
  if(NOT EXISTS ${TORUS_NATIVE_BUILD}/${file})
    message(FATAL_ERROR "${TORUS_NATIVE_BUILD}/${file} not found: build the native preset first "
                        "(cmake --preset ci && cmake --build --preset ci) or set TORUS_NATIVE_BUILD")
  endif()
endforeach()

# JavaScript exceptions: wasm exceptions do not survive ASYNCIFY in this
# toolchain. Code that never throws (the fillers) opts out of them again,
# which wins most of their cost back. SIMD (every current browser has it)
# about doubles the frame rate; the pictures stay the same, as the
# screenshot comparison shows.
add_compile_options(-fexceptions -msimd128)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)
# The fillers' switch tables and inner loops need the optimiser even in a
# Debug configuration to run at a usable speed.
if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-O1)
endif()

# GoogleTest from Debian's sources, so that the test suites run under node.
set(TORUS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest)")
if(EXISTS ${TORUS_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TORUS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its own code is not held to our warnings.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
else()
  message(STATUS "no GoogleTest sources at ${TORUS_GOOGLETEST_SOURCE}: the test suites are left out")
endif()
