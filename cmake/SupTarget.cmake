# Warnings as errors for the project's own code only; third-party headers come in as
# system includes (Qt and pkg-config targets already are).
function(sup_target_defaults target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Wunused -Woverloaded-virtual -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false positives of these two inside libstdc++'s string code at -O2.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-restrict)
    if(SUP_UNITY_BUILD)
      # A type in a file's anonymous namespace stays that file's own, also when the files are
      # compiled as one; GCC takes the included files for headers and would warn.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Files compiled on their own, outside their target's batches: their file-local helpers
# share names with a neighbour's.
function(sup_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, in name order.
macro(sup_add_subdirs)
  file(GLOB _sup_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _sup_children)
  foreach(_sup_child IN LISTS _sup_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_sup_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_sup_child}/CMakeLists.txt)
      add_subdirectory(${_sup_child})
    endif()
  endforeach()
endmacro()

# A program or test that loads the screen module and works its screen through the typed
# members of shell/Cli_sup03300.h. The screen's type information stays inside the module,
# which exports its five names and nothing else, so the sanitizer's dynamic type check
# (which needs that type information at link time) is left out for these targets only.
function(sup_uses_screen_module target)
  add_dependencies(${target} sup03300)
  if(SUP_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
    # The test programs' precompiled headers are compiled with that check; such a program
    # takes the ones compiled without it.
    get_target_property(_sup_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_sup_pch)
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM sup_test_headers_novptr)
      add_dependencies(${target} sup_test_headers_novptr)
    endif()
  endif()
endfunction()
