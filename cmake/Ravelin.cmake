# Shared build settings and the small helpers every CMakeLists.txt uses.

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
  # Every header is named from src/ ("cpu/system_info.h"); which of them a module may name is
  # what the include check (cmake/check_includes.cmake) holds it to.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${RAVELIN_SOURCE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
  ravelin_record_folder(${name} ${dir} ${ARG_DEPS})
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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  if(ARG_TOOL)
    target_compile_options(${name} PRIVATE ${RAVELIN_WARNINGS})
  else()
    target_compile_options(${name} PRIVATE ${RAVELIN_SOURCE_WARNINGS})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# ravelin_record_folder(NAME DIR [DEPS ...]): notes which folder a target's sources live in and
# what it depends on, for the include check (cmake/check_includes.cmake).
function(ravelin_record_folder name dir)
  string(REPLACE ";" "|" deps "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY RAVELIN_FOLDERS "${name}|${dir}|${deps}")
endfunction()

# ravelin_write_include_manifest(FILE): the recorded folders, one line each.
function(ravelin_write_include_manifest file)
  get_property(folders GLOBAL PROPERTY RAVELIN_FOLDERS)
  string(REPLACE ";" "\n" text "${folders}")
  file(WRITE ${file} "${text}\n")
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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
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
