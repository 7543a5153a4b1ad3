cmake_minimum_required(VERSION 3.25)
# cmake -DMANIFEST=FILE -DSOURCE_ROOT=DIR -P check_includes.cmake
#
# Fails when a source file includes a header of a module that its own module does not depend
# on, directly or through its dependencies. Each line of MANIFEST is
#   module;folder;dependency;dependency...
# with the folder relative to SOURCE_ROOT. A header belongs to the module whose folder is the
# longest prefix of its path; headers of no module (the standard library, Qt) are not checked.

get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)
if(NOT MANIFEST OR NOT SOURCE_ROOT)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=FILE -DSOURCE_ROOT=DIR -P check_includes.cmake")
endif()

file(STRINGS ${MANIFEST} lines)
set(modules)
foreach(line ${lines})
  string(REPLACE "|" ";" fields "${line}")
  list(POP_FRONT fields module folder)
  list(APPEND modules ${module})
  set(folder_of_${module} ${folder})
  set(deps_of_${module} ${fields})
endforeach()

# The module that owns a path relative to SOURCE_ROOT, or nothing.
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(module ${modules})
    set(folder ${folder_of_${module}})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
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

set(faults 0)
foreach(module ${modules})
  reachable(${module} allowed)
  file(GLOB files ${SOURCE_ROOT}/${folder_of_${module}}/*.h ${SOURCE_ROOT}/${folder_of_${module}}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(include ${includes})
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" header "${include}")
      owner_of("${header}" owner)
      if(owner AND NOT owner IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_ROOT} ${file})
        message(SEND_ERROR "${shown} includes ${header} of ${owner}, which ${module} does not depend on")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the module dependencies")
endif()
list(LENGTH modules count)
message(STATUS "includes of ${count} modules follow their dependencies")
