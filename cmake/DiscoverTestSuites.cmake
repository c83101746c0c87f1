# Run at test time (from a test program's include file): lists the program's
# GoogleTest cases and writes one CTest test per test suite, which runs the
# suite's cases in one process. A test process per case would start the large
# sanitizer binary and its Qt application over a thousand times.
#
# Inputs: TEST_EXECUTABLE, CTEST_FILE, TEST_PREFIX, TEST_ENVIRONMENT,
# TEST_ENVIRONMENT_MODIFICATION, TEST_RESOURCE_LOCK, TEST_TIMEOUT.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  # The program could not even list its cases: one test that runs it whole,
  # so the failure shows in the results instead of vanishing.
  file(WRITE "${CTEST_FILE}"
    "add_test([==[${TEST_PREFIX}LISTING_FAILED]==] [==[${TEST_EXECUTABLE}]==])\n")
  return()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # Suite lines start in column 0 and end with a dot; a typed or
  # parameterised suite carries a comment after two spaces and a hash.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(name "${TEST_PREFIX}${suite}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES\n"
    "  ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]\n"
    "  ENVIRONMENT_MODIFICATION [==[${TEST_ENVIRONMENT_MODIFICATION}]==]\n"
    "  TIMEOUT ${TEST_TIMEOUT}\n"
    # Skipped only when every case of the suite skipped and none failed: the
    # test main then prints this line.
    "  SKIP_REGULAR_EXPRESSION [==[DRAWLUME: every test skipped]==]\n")
  if(TEST_RESOURCE_LOCK)
    string(APPEND script "  RESOURCE_LOCK ${TEST_RESOURCE_LOCK}\n")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
