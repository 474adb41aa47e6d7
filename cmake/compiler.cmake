# Compiler launcher, warnings and the optional sanitizers shared by every target.
find_program(QUILLON_CCACHE ccache)
if(QUILLON_CCACHE)
  # Precompiled headers are only cache-safe with these sloppiness settings.
  set(launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${QUILLON_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)

# The address and undefined-behaviour checks over every target, for a build folder of its own
# (cmake -B build-asan -DQUILLON_SANITIZE=ON): a finding stops the program, so a test that meets
# one fails.
option(QUILLON_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
if(QUILLON_SANITIZE)
  set(sanitizers -fsanitize=address,undefined)
  add_compile_options(${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(${sanitizers})
endif()
