# Shared build settings and the small helpers every CMakeLists.txt uses.

# Result documents, --sweep and the benchmarks name the build type their figures come from. The
# version is the project's (CMakeLists.txt); the string table and the manual pages take it from there.
add_compile_definitions(RAVELIN_BUILD_TYPE="${CMAKE_BUILD_TYPE}" RAVELIN_VERSION="${PROJECT_VERSION}")

set(RAVELIN_WARNINGS -Wall -Wextra -Wpedantic)
if(RAVELIN_WERROR)
  list(APPEND RAVELIN_WARNINGS -Werror)
endif()
# The program's own sources (src/) are held to more: every narrowing or sign change spelled out,
# no C-style cast, no shadowed name, format strings checked.
set(RAVELIN_SOURCE_WARNINGS ${RAVELIN_WARNINGS} -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wformat=2)
if(RAVELIN_HARDEN)
  # Level 3 needs optimisation; -U first because a distribution's compiler may set a level of its own.
  add_compile_options(-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -D_GLIBCXX_ASSERTIONS -fstack-protector-strong
    -fstack-clash-protection -fcf-protection)
endif()
if(RAVELIN_SANITIZE AND RAVELIN_TSAN)
  message(FATAL_ERROR "RAVELIN_SANITIZE and RAVELIN_TSAN are separate builds")
endif()
if(RAVELIN_SANITIZE)
  # GCC's "undefined" leaves out float-cast-overflow: a double from a file converted to an integer
  # it does not fit would pass unseen.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(RAVELIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# ravelin_add_module(NAME DIR [DEPS ...] [QT])
# One static library per source folder; every .cpp of the folder belongs to it.
function(ravelin_add_module name dir)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  # Every header is named from src/ ("cpu/system_info.h"), but a module sees only its own folder
  # and those of the modules it links: each module's folder is offered on its own include path.
  ravelin_offer_headers(${name} PUBLIC ${dir})
  target_compile_options(${name} PRIVATE ${RAVELIN_SOURCE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
  ravelin_record_folder(${name} src/${dir} ${ARG_DEPS})
endfunction()

# ravelin_offer_headers(TARGET PUBLIC|INTERFACE PATH): puts src/PATH (a folder or one header) on
# TARGET's include path under its own name, through a link in the build tree.
function(ravelin_offer_headers target scope path)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# ravelin_add_header(NAME HEADER [DEPS ...]): one header of src/ as a module of its own, for code
# that needs that header and nothing else of its folder (the encoder libraries and the interface
# they export).
function(ravelin_add_header name header)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  ravelin_offer_headers(${name} INTERFACE ${header})
  ravelin_record_folder(${name} src/${header} ${ARG_DEPS})
endfunction()

# ravelin_add_program(NAME SOURCES ... LIBS ... [TOOL]): an executable of the project's own whose
# headers are named from src/ as the modules' are. Programs go to bin/ with lumo.so, which is
# what a user runs; a TOOL (a benchmark run by hand) goes to tools/bin/.
function(ravelin_add_program name)
  cmake_parse_arguments(ARG "TOOL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_TOOL)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools/bin)
  endif()
  if(ARG_TOOL)
    target_compile_options(${name} PRIVATE ${RAVELIN_WARNINGS})
  else()
    target_compile_options(${name} PRIVATE ${RAVELIN_SOURCE_WARNINGS})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  list(GET ARG_SOURCES 0 first)
  ravelin_record_sources(program ${name} ${first})
  # A wrong include fails the build of what a user runs, not only a test.
  add_dependencies(${name} ravelin_include_check)
endfunction()

# ravelin_record_sources(KIND TARGET SOURCE): records the folder of SOURCE (a test's or a
# program's) as the module KIND:FOLDER for the include check, depending on what TARGET links;
# several targets of one folder add up their dependencies.
function(ravelin_record_sources kind target source)
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(folder ${source} DIRECTORY)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  ravelin_record_folder(${kind}:${folder} ${folder} ${target})
endfunction()

# ravelin_record_folder(NAME PATH [DEPS ...]): notes which folder (or header) of the project a
# module owns and what it depends on, for the include check (cmake/check_includes.cmake).
function(ravelin_record_folder name dir)
  string(REPLACE ";" "|" deps "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY RAVELIN_FOLDERS "${name}|${dir}|${deps}")
endfunction()

# The include check over every tree of the project, run by every build: ravelin_add_program makes
# each program depend on it, so a wrong include fails "./dev build". It runs again when a source
# file or the module graph changes.
set(RAVELIN_INCLUDE_TREES src lumo tern tests tools)
set(RAVELIN_INCLUDE_ROOTS src tests lumo lumo/support tern)
set(RAVELIN_INCLUDE_MANIFEST ${CMAKE_BINARY_DIR}/include_manifest.txt)
string(REPLACE ";" "," trees "${RAVELIN_INCLUDE_TREES}")
string(REPLACE ";" "," roots "${RAVELIN_INCLUDE_ROOTS}")
set(RAVELIN_INCLUDE_CHECK_COMMAND ${CMAKE_COMMAND} -DMANIFEST=${RAVELIN_INCLUDE_MANIFEST}
  -DSOURCE_ROOT=${PROJECT_SOURCE_DIR} -DTREES=${trees} -DINCLUDE_ROOTS=${roots} -DEXCLUDE=tests/build/fixture)
set(RAVELIN_INCLUDE_CHECK_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
set(globs)
foreach(tree ${RAVELIN_INCLUDE_TREES})
  list(APPEND globs ${PROJECT_SOURCE_DIR}/${tree}/*.h ${PROJECT_SOURCE_DIR}/${tree}/*.cpp)
endforeach()
file(GLOB_RECURSE RAVELIN_INCLUDE_CHECKED_FILES CONFIGURE_DEPENDS ${globs})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/include_check.stamp
  COMMAND ${RAVELIN_INCLUDE_CHECK_COMMAND} -DSTAMP=${CMAKE_BINARY_DIR}/include_check.stamp
    -P ${RAVELIN_INCLUDE_CHECK_SCRIPT}
  DEPENDS ${RAVELIN_INCLUDE_CHECKED_FILES} ${RAVELIN_INCLUDE_MANIFEST} ${RAVELIN_INCLUDE_CHECK_SCRIPT}
  COMMENT "Checking the includes against the module dependencies" VERBATIM)
add_custom_target(ravelin_include_check DEPENDS ${CMAKE_BINARY_DIR}/include_check.stamp)

# The recorded module that owns a folder (relative to the project), or nothing.
function(ravelin_module_of_folder folder names out)
  set(best "")
  set(best_length 0)
  foreach(name ${names})
    get_property(owned GLOBAL PROPERTY RAVELIN_PATH_OF_${name})
    string(FIND "${folder}/" "${owned}/" at)
    string(LENGTH "${owned}" length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${name})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# ravelin_write_include_manifest(): the recorded modules, one line each, with what each reaches
# through the libraries it links: every target reached, and the module whose folder holds that
# target's CMakeLists.txt (a library of tern/ stands for the module of tern/). Written only when it
# changes, so that the check does not run again after every configure.
function(ravelin_write_include_manifest)
  get_property(entries GLOBAL PROPERTY RAVELIN_FOLDERS)
  list(REMOVE_DUPLICATES entries)
  set(names)
  foreach(entry ${entries})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 path)
    list(APPEND names ${name})
    set_property(GLOBAL PROPERTY RAVELIN_PATH_OF_${name} ${path})
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(lines)
  foreach(entry ${entries})
    string(REPLACE "|" ";" fields "${entry}")
    list(POP_FRONT fields name path)
    set(queue ${fields})
    if(TARGET ${name})
      list(APPEND queue ${name})
    endif()
    set(seen)
    set(reached ${fields})
    while(queue)
      list(POP_FRONT queue dep)
      if(dep IN_LIST seen OR NOT TARGET ${dep})
        continue()
      endif()
      list(APPEND seen ${dep})
      get_target_property(imported ${dep} IMPORTED)
      if(imported)
        continue()
      endif()
      list(APPEND reached ${dep})
      get_target_property(dir ${dep} SOURCE_DIR)
      file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
      if(NOT dep IN_LIST names)
        ravelin_module_of_folder("${dir}" "${names}" owner)
        if(owner)
          list(APPEND reached ${owner})
        endif()
      endif()
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libraries ${dep} ${property})
        if(libraries)
          list(APPEND queue ${libraries})
        endif()
      endforeach()
    endwhile()
    list(REMOVE_DUPLICATES reached)
    list(REMOVE_ITEM reached ${name})
    string(REPLACE ";" "|" reached "${reached}")
    list(APPEND lines "${name}|${path}|${reached}")
  endforeach()
  string(REPLACE ";" "\n" text "${lines}")
  file(CONFIGURE OUTPUT ${RAVELIN_INCLUDE_MANIFEST} CONTENT "${text}\n" @ONLY)
endfunction()

# add_ravelin_test(NAME SOURCES ... [LIBS ...] [QT] [ENV ...])
# A GoogleTest executable registered with CTest. QT tests run on the offscreen platform and carry
# the label "qt" (the thread-checker build leaves them out: Qt's own event queue is not built
# for it and gives false reports).
function(add_ravelin_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Apart from bin/, which holds only what a user runs.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_options(${name} PRIVATE ${RAVELIN_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  list(GET ARG_SOURCES 0 first)
  ravelin_record_sources(test ${name} ${first})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
    # Qt and fontconfig keep process-lifetime caches that LeakSanitizer reports.
    list(APPEND ARG_ENV QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/qt_test_main.cpp)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${ARG_ENV};RAVELIN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
    TIMEOUT 600)
  if(ARG_QT)
    set_tests_properties(${name} PROPERTIES LABELS qt)
  endif()
endfunction()

# add_ravelin_tests_in(DIR LIBS ... [QT] [EXTRA_SOURCES ...] [ENV ...] [DEPENDS ...]):
# one test per DIR/*_test.cpp; DEPENDS names targets each of them needs built first.
function(add_ravelin_tests_in dir)
  cmake_parse_arguments(ARG "QT" "" "LIBS;EXTRA_SOURCES;ENV;DEPENDS" ${ARGN})
  get_filename_component(folder ${dir} NAME)
  set(qt_flag)
  if(ARG_QT)
    set(qt_flag QT)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    add_ravelin_test(${folder}_${base} SOURCES ${src} ${ARG_EXTRA_SOURCES} LIBS ${ARG_LIBS} ENV ${ARG_ENV} ${qt_flag})
    if(ARG_DEPENDS)
      add_dependencies(${folder}_${base} ${ARG_DEPENDS})
    endif()
  endforeach()
endfunction()

# ravelin_machine_tests(NAME ...): tests that run on this machine's own processor, clocks and
# memory rather than on fakes carry the CTest label `machine`: `ctest -L machine` runs only them,
# `ctest -LE machine` leaves them out. Each stays well under a minute in the sanitizer build.
function(ravelin_machine_tests)
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS machine)
endfunction()
