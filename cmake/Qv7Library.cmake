# The game's libraries are static, except with QV7_ONE_SHARED_LIBRARY: then
# every game library's sources go into one shared library, qv7_game, and each
# library name becomes an interface that links it. Some two hundred test
# programs each carry most of the game; sanitized, one copy each takes some
# fifteen gigabytes, one shared copy a few hundred megabytes. One library
# rather than one per folder: the game's libraries are linked as a whole by
# every program anyway, and one shared library keeps the build simple.

# qv7_game_library(NAME SOURCES [DEPS ...] [PRIVATE_DEPS ...]): one game library.
function(qv7_game_library name sources)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(QV7_ONE_SHARED_LIBRARY)
    target_sources(qv7_game PRIVATE ${sources})
    set(outside ${ARG_DEPS})
    list(FILTER outside EXCLUDE REGEX "^qv7_")
    # Public, as a static library's private dependencies reach its users'
    # link too, and some tests call them directly.
    target_link_libraries(qv7_game PUBLIC ${outside} ${ARG_PRIVATE_DEPS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE qv7_game)
  else()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# qv7_library(NAME DIR [DEPS ...] [PRIVATE_DEPS ...]): a game library of every
# .cpp below DIR. Sources are globbed so that adding a class is adding its two files.
function(qv7_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  qv7_game_library(${name} "${sources}" ${ARGN})
endfunction()

# The libraries of the tools and test programs that build on the game (the
# writers, qv7-dump, the race stage...): shared beside a shared game, so that
# the test programs do not each carry them either; static otherwise.
if(QV7_ONE_SHARED_LIBRARY)
  set(QV7_SUPPORT_LIBRARY_KIND SHARED)
else()
  set(QV7_SUPPORT_LIBRARY_KIND STATIC)
endif()

# The main every test program links (tests/TestMain.cpp), compiled once per
# kind rather than once per program: some two hundred programs each
# compiling it again took a fifth of the build. The picture tests' main runs
# the real back-ends and checks no leaks (Mesa and SDL leak at exit).
function(qv7_test_main_library name)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
  target_link_libraries(${name} PUBLIC GTest::gtest GTest::gmock)
  if(ARGN)
    target_compile_definitions(${name} PRIVATE ${ARGN})
  endif()
endfunction()

# The program once whole, in one process, its cases shuffled (see
# RunTestProgramShuffled.cmake), started by CTest before tests of a lower COST.
function(qv7_add_whole_run name cost)
  add_test(NAME ${name}.shuffled
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -P
                   ${PROJECT_SOURCE_DIR}/cmake/RunTestProgramShuffled.cmake)
  set_tests_properties(${name}.shuffled PROPERTIES LABELS "shuffled" COST ${cost})
endfunction()

# How CTest runs a test program. The normal build runs each of its cases in a
# process of its own, then the whole program once, its cases shuffled, so
# that a case that leans on what an earlier one left fails. The long whole
# runs (QV7_TESTS_LONG_WHOLE_RUNS, tests/CMakeLists.txt) start first, longest
# first, and their cases (races and lessons, some a minute or more) before
# the short programs' cases: a fresh build folder has no times of earlier
# runs, and a long test started late would keep CTest waiting for it alone.
#
# The sanitized build runs each case once: a short program whole, where an
# object one case freed and a later case still reaches is found too; a long
# one case by case, as whole it would keep one processor busy for as long as
# the rest of the suite takes on all of them. A program whose every case
# sets up the same costly stage (QV7_TESTS_WHOLE_WHEN_SANITIZED) runs whole
# there all the same, and first: case by case it would set it up again for
# each, slowed five times.
function(qv7_register_test name)
  list(FIND QV7_TESTS_LONG_WHOLE_RUNS ${name} rank)
  list(FIND QV7_TESTS_WHOLE_WHEN_SANITIZED ${name} wholeWhenSanitized)
  if(QV7_SANITIZE)
    if(wholeWhenSanitized GREATER_EQUAL 0)
      qv7_add_whole_run(${name} 1000)
    elseif(rank GREATER_EQUAL 0)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES COST 100)
    else()
      qv7_add_whole_run(${name} 50)
    endif()
    return()
  endif()
  if(rank GREATER_EQUAL 0)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES COST 100)
    math(EXPR cost "1000 - 10 * ${rank}")
    qv7_add_whole_run(${name} ${cost})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    qv7_add_whole_run(${name} 0)
  endif()
endfunction()

# qv7_test(NAME SOURCES... DEPS... [REAL_BACKENDS]): one GoogleTest
# executable registered with CTest. Its environment is set by
# tests/TestMain.cpp: the null back-ends, or with REAL_BACKENDS the real
# ones (OpenGL on the offscreen driver) and no leak check.
function(qv7_test name)
  cmake_parse_arguments(ARG "REAL_BACKENDS" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_REAL_BACKENDS)
    set(main qv7_test_main_real_backends)
    qv7_test_main_library(${main} QV7_TEST_REAL_BACKENDS)
  else()
    set(main qv7_test_main)
    qv7_test_main_library(${main})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${main} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the game and tool binaries are, for tests that run them.
  target_compile_definitions(${name} PRIVATE QV7_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  qv7_register_test(${name})
endfunction()

# qv7_tests_here(DEPS ...): every *_test.cpp in the calling folder becomes one
# test executable, named after its file, linked with DEPS. *_gl_test.cpp files
# are picture tests: they run the real back-ends (OpenGL on the offscreen
# driver), and Mesa and SDL leak at exit, so leak detection is off for them only.
function(qv7_tests_here)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(name MATCHES "_gl_test$")
      qv7_test(${name} SOURCES ${src} DEPS ${ARG_DEPS} REAL_BACKENDS)
    else()
      qv7_test(${name} SOURCES ${src} DEPS ${ARG_DEPS})
    endif()
  endforeach()
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(qv7_add_subfolders)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
