# Source folders whose code needs Qt Widgets (a window).
set(DRAWLUME_UI_DIRS ui platform/ui canvas)
# The platform layer (its ui/ part excepted): knows nothing above it.
set(DRAWLUME_PLATFORM_DIRS platform)

# True when `rel` lies in one of the folders listed in `dirs`.
function(drawlume_in_dirs out rel)
  set(found FALSE)
  foreach(d IN LISTS ARGN)
    string(FIND "${rel}" "${d}/" pos)
    if(pos EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# drawlume_collect_sources(<out> <root> PLATFORM|CORE|UI)
# Globs .cpp files so that adding a file to a folder needs no edit here.
function(drawlume_collect_sources out root mode)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${root}/*.cpp)
  list(REMOVE_ITEM all ${root}/main.cpp)
  set(result)
  foreach(f IN LISTS all)
    file(RELATIVE_PATH rel ${root} ${f})
    drawlume_in_dirs(is_ui "${rel}" ${DRAWLUME_UI_DIRS})
    drawlume_in_dirs(is_platform "${rel}" ${DRAWLUME_PLATFORM_DIRS})
    if(is_ui)
      set(kind UI)
    elseif(is_platform)
      set(kind PLATFORM)
    else()
      set(kind CORE)
    endif()
    if(kind STREQUAL mode)
      list(APPEND result ${f})
    endif()
  endforeach()
  if(NOT result)
    message(FATAL_ERROR "no ${mode} sources")
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# drawlume_unity_batches(<target> <root> <size> [TOP_FOLDER])
# Compiles a library's files in batches of <size> files of one source folder
# each (CMake's unity build, UNITY_GROUP per batch): the Qt, standard and model
# headers are then parsed, and their inline functions and templates optimised,
# once per batch instead of once per file. Batches stay inside a folder, so
# adding a file reshuffles only its own folder's batches. A file with flags of
# its own (include directories, definitions) is compiled alone, as before.
# File-local names (anonymous namespaces, static functions, macros, using
# directives) must therefore be distinct within a folder (within a top-level
# folder for the memcheck program, batched with TOP_FOLDER).
# A helper that several files of a folder need lives once in a header of the
# folder's own (src/model/graphics/DLGraphicsFileHelpers.h,
# src/Quillbox/QBX/QBXCompilerHelpers.h and the like), named in each file by
# a using-declaration. A file whose file-local helpers would repeat another
# file's names can be listed here to be compiled alone until they are shared
# or renamed (none is now):
set(DRAWLUME_UNITY_ALONE)
function(drawlume_unity_batches target root size)
  # TOP_FOLDER: batches of a top-level folder (src/model/, src/ui/ ...)
  # with its subfolders, for a target nobody edits against.
  set(top_folder FALSE)
  if("TOP_FOLDER" IN_LIST ARGN)
    set(top_folder TRUE)
  endif()
  if(NOT DRAWLUME_UNITY_LIBRARIES)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(SORT sources)
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.cpp$")
      continue()
    endif()
    get_source_file_property(includes ${f} INCLUDE_DIRECTORIES)
    get_source_file_property(definitions ${f} COMPILE_DEFINITIONS)
    if(includes OR definitions)
      continue()
    endif()
    file(RELATIVE_PATH rel ${root} ${f})
    if(rel IN_LIST DRAWLUME_UNITY_ALONE)
      continue()
    endif()
    get_filename_component(folder ${rel} DIRECTORY)
    if(top_folder)
      string(REGEX REPLACE "/.*" "" folder "${folder}")
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
