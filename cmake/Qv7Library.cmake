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

# qv7_test(NAME SOURCES... DEPS... [ENV "NAME=value;..."] [NO_LEAK_CHECK]): one
# GoogleTest executable registered with CTest. Its environment is set by
# tests/TestMain.cpp (null back-ends unless ENV says otherwise).
function(qv7_test name)
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the game and tool binaries are, for tests that run them.
  target_compile_definitions(${name} PRIVATE QV7_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  if(ARG_ENV)
    list(JOIN ARG_ENV "," joined)
    target_compile_definitions(${name} PRIVATE "QV7_TEST_ENV=\"${joined}\"")
  endif()
  if(ARG_NO_LEAK_CHECK)
    target_compile_definitions(${name} PRIVATE QV7_TEST_NO_LEAK_CHECK)
  endif()
  # Sanitized, a program whose every case sets up the same costly stage
  # (QV7_TESTS_WHOLE_WHEN_SANITIZED, tests/CMakeLists.txt) runs only whole:
  # each case in its own process would set it up again, slowed five times.
  list(FIND QV7_TESTS_WHOLE_WHEN_SANITIZED ${name} wholeOnly)
  if(QV7_SANITIZE AND wholeOnly GREATER_EQUAL 0)
    add_test(NAME ${name}.shuffled
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -P
                     ${PROJECT_SOURCE_DIR}/cmake/RunTestProgramShuffled.cmake)
    set_tests_properties(${name}.shuffled PROPERTIES LABELS "shuffled" COST 1000)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  # Once more whole, in one process, its cases shuffled (see
  # RunTestProgramShuffled.cmake). The long whole runs
  # (QV7_TESTS_LONG_WHOLE_RUNS, tests/CMakeLists.txt) are started first,
  # longest first: a fresh build folder has no times of earlier runs, and a
  # long run started late would leave CTest waiting for it alone at the end.
  # The sanitized build runs the others whole: there a whole run also finds
  # an object one case freed and a later case still reaches, which the
  # normal build may survive unseen. The long ones, sanitized, would take as
  # long again as the rest of the sanitized suite, for code that their own
  # cases and the short programs already run under the sanitizers.
  list(FIND QV7_TESTS_LONG_WHOLE_RUNS ${name} rank)
  if(QV7_SANITIZE AND rank GREATER_EQUAL 0)
    return()
  endif()
  add_test(NAME ${name}.shuffled
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -P
                   ${PROJECT_SOURCE_DIR}/cmake/RunTestProgramShuffled.cmake)
  set_tests_properties(${name}.shuffled PROPERTIES LABELS "shuffled")
  if(rank GREATER_EQUAL 0)
    math(EXPR cost "1000 - 10 * ${rank}")
    set_tests_properties(${name}.shuffled PROPERTIES COST ${cost})
  endif()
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
      qv7_test(${name} SOURCES ${src} DEPS ${ARG_DEPS} ENV "QV7_BACKEND=real" NO_LEAK_CHECK)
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
