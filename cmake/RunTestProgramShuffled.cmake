# cmake -DPROGRAM=PATH -P RunTestProgramShuffled.cmake: runs one test program
# whole, in one process, its cases in a new random order each time. CTest
# runs every case in a process of its own, which hides a case that leaves a
# global, a latch or a file behind for the next, or needs one an earlier case
# set; this run shows it. gtest prints the seed of the order: repeat it with
# PROGRAM --gtest_shuffle --gtest_random_seed=SEED. A program of one case has
# no order: its own test is the whole run.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its cases")
endif()
# Cases are listed indented under their suites.
string(REGEX MATCHALL "\n  [^ \n]" cases "\n${listing}")
list(LENGTH cases count)
if(count LESS 2)
  message(STATUS "One case: nothing to shuffle")
  return()
endif()
execute_process(COMMAND ${PROGRAM} --gtest_shuffle RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed when run whole and shuffled (the seed is above)")
endif()
