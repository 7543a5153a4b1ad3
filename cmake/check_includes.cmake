cmake_minimum_required(VERSION 3.25)
# cmake -DMANIFEST=FILE -DSOURCE_ROOT=DIR -DTREES=a,b -DINCLUDE_ROOTS=a,b [-DEXCLUDE=a,b]
#       [-DSTAMP=FILE] -P check_includes.cmake
#
# Reads every .h and .cpp under the TREES (folders relative to SOURCE_ROOT, EXCLUDE left out) and
# fails on an include that
#   - climbs out of a folder ("../bench/units.h", "./units.h"): headers are named from an
#     include root, so that a name says which module a header belongs to;
#   - names a project header in angle brackets (<bench/units.h>), which are for headers from
#     outside the project;
#   - names a header of a module that the including file's module does not depend on, directly
#     or through its dependencies.
# A quoted name is looked up as the compiler does: beside the including file, then under the
# INCLUDE_ROOTS; a name found under several roots (lumo/ and tern/ both have a segment_encoder.h)
# passes when the module may include one of them. Names found nowhere (the standard library, Qt,
# LAME) are not checked.
#
# Each line of MANIFEST is  module|path|dependency|dependency...  with the path relative to
# SOURCE_ROOT: a folder (which owns the files under it that no longer path owns) or a single file.
# Modules whose names start with "test:" are test folders: they may also include each other's
# headers. On success, STAMP (when given) is written.

get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)
if(NOT MANIFEST OR NOT SOURCE_ROOT OR NOT TREES OR NOT INCLUDE_ROOTS)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=FILE -DSOURCE_ROOT=DIR -DTREES=a,b -DINCLUDE_ROOTS=a,b "
    "[-DEXCLUDE=a,b] [-DSTAMP=FILE] -P check_includes.cmake")
endif()
# Commas on the command line: a build rule would split a list at its semicolons.
foreach(list TREES INCLUDE_ROOTS EXCLUDE)
  string(REPLACE "," ";" ${list} "${${list}}")
endforeach()

file(STRINGS ${MANIFEST} lines)
set(modules)
foreach(line ${lines})
  string(REPLACE "|" ";" fields "${line}")
  list(POP_FRONT fields module path)
  if(NOT module IN_LIST modules)
    list(APPEND modules ${module})
    set(path_of_${module} ${path})
  endif()
  # A folder recorded twice (two test programs of one folder) depends on what both do.
  list(APPEND deps_of_${module} ${fields})
endforeach()

# The module that owns a path relative to SOURCE_ROOT, or nothing: the longest recorded path that
# is the path itself or one of its folders.
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(module ${modules})
    set(owned ${path_of_${module}})
    string(FIND "${path}/" "${owned}/" at)
    string(LENGTH "${owned}" length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${module})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Every module a module may include from: itself and everything it reaches.
function(reachable module out)
  set(seen ${module})
  set(queue ${module})
  while(queue)
    list(POP_FRONT queue current)
    foreach(dep ${deps_of_${current}})
      if(NOT dep IN_LIST seen AND dep IN_LIST modules)
        list(APPEND seen ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The project files a name may stand for, relative to SOURCE_ROOT: the one beside the including
# file when there is one, else those under the include roots. FOLDER is the including file's
# folder (relative), or empty for a name in angle brackets.
function(resolve name folder out)
  if(folder AND EXISTS "${SOURCE_ROOT}/${folder}/${name}" AND NOT IS_DIRECTORY "${SOURCE_ROOT}/${folder}/${name}")
    set(${out} "${folder}/${name}" PARENT_SCOPE)
    return()
  endif()
  set(found)
  foreach(root ${INCLUDE_ROOTS})
    set(candidate "${root}/${name}")
    if(root STREQUAL ".")
      set(candidate "${name}")
    endif()
    if(EXISTS "${SOURCE_ROOT}/${candidate}" AND NOT IS_DIRECTORY "${SOURCE_ROOT}/${candidate}")
      list(APPEND found "${candidate}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(files)
foreach(tree ${TREES})
  file(GLOB_RECURSE found ${SOURCE_ROOT}/${tree}/*.h ${SOURCE_ROOT}/${tree}/*.cpp)
  list(APPEND files ${found})
endforeach()
list(REMOVE_DUPLICATES files)

set(faults 0)
set(checked 0)
foreach(file ${files})
  file(RELATIVE_PATH shown ${SOURCE_ROOT} ${file})
  set(excluded FALSE)
  foreach(skip ${EXCLUDE})
    string(FIND "${shown}" "${skip}/" at)
    if(at EQUAL 0)
      set(excluded TRUE)
    endif()
  endforeach()
  if(excluded)
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  get_filename_component(folder ${shown} DIRECTORY)
  owner_of("${shown}" module)
  if(module AND NOT DEFINED allowed_of_${module})
    reachable(${module} reached)
    set(allowed_of_${module} ${reached})
  endif()
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(include ${includes})
    if(include MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      resolve("${CMAKE_MATCH_1}" "" header)
      if(header)
        message(SEND_ERROR "${shown} names the project header ${CMAKE_MATCH_1} in angle brackets; "
          "write \"${CMAKE_MATCH_1}\"")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    endif()
    if(NOT include MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "(^|/)\\.\\.?/")
      message(SEND_ERROR "${shown} includes ${name}, which climbs out of a folder; "
        "name the header from its include root")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    resolve("${name}" "${folder}" headers)
    if(NOT headers OR NOT module)
      continue()
    endif()
    set(refused)
    foreach(header ${headers})
      owner_of("${header}" owner)
      if(NOT owner OR owner IN_LIST allowed_of_${module} OR (module MATCHES "^test:" AND owner MATCHES "^test:"))
        set(refused)
        break()
      endif()
      list(APPEND refused ${owner})
    endforeach()
    if(refused)
      string(REPLACE ";" " or " refused "${refused}")
      message(SEND_ERROR "${shown} includes ${name} of ${refused}, which ${module} does not depend on")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the module dependencies or the include forms")
endif()
list(LENGTH modules count)
message(STATUS "includes of ${checked} files in ${count} modules follow their dependencies")
if(STAMP)
  file(TOUCH ${STAMP})
endif()
