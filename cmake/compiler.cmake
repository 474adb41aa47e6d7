# Compiler launcher and warnings shared by every target.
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
