# Run at test time (from a test program's include file): lists the program's
# GoogleTest cases and writes one CTest test per batch of up to
# TEST_BATCH_SIZE consecutive test suites, which runs their cases in one
# process. Starting the large sanitizer binary, its Qt application and its
# fonts costs about a second of CPU, more than most suites' own work: one
# process per suite made the test phase three times as long as one process
# per batch. A test is named after its first and last suites
# ("<folder>.<First>..<Last>", or "<folder>.<Suite>" alone) and labelled with
# every suite of the batch, so `ctest -L <suite>` finds a suite's batch.
#
# Inputs: TEST_EXECUTABLE, CTEST_FILE, TEST_PREFIX, TEST_ENVIRONMENT,
# TEST_ENVIRONMENT_MODIFICATION, TEST_RESOURCE_LOCK, TEST_TIMEOUT,
# TEST_BATCH_SIZE (1 when not given).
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

if(NOT TEST_BATCH_SIZE OR TEST_BATCH_SIZE LESS 1)
  set(TEST_BATCH_SIZE 1)
endif()
set(batches)
set(batch)
set(count 0)
foreach(suite IN LISTS suites)
  list(APPEND batch "${suite}")
  math(EXPR count "${count} + 1")
  if(count EQUAL TEST_BATCH_SIZE)
    list(JOIN batch "+" joined)
    list(APPEND batches "${joined}")
    set(batch)
    set(count 0)
  endif()
endforeach()
if(batch)
  list(JOIN batch "+" joined)
  list(APPEND batches "${joined}")
endif()

set(script "")
foreach(joined IN LISTS batches)
  string(REPLACE "+" ";" members "${joined}")
  list(GET members 0 first)
  list(GET members -1 last)
  if(first STREQUAL last)
    set(name "${TEST_PREFIX}${first}")
  else()
    set(name "${TEST_PREFIX}${first}..${last}")
  endif()
  # --gtest_filter=A.*:B.*:...
  string(REPLACE "+" ".*:" filter "${joined}")
  string(APPEND filter ".*")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES\n"
    "  LABELS [==[${members}]==]\n"
    "  ENVIRONMENT [==[${TEST_ENVIRONMENT}]==]\n"
    "  ENVIRONMENT_MODIFICATION [==[${TEST_ENVIRONMENT_MODIFICATION}]==]\n"
    "  TIMEOUT ${TEST_TIMEOUT}\n"
    # Skipped only when every case of the batch skipped and none failed: the
    # test main then prints this line.
    "  SKIP_REGULAR_EXPRESSION [==[DRAWLUME: every test skipped]==]\n")
  if(TEST_RESOURCE_LOCK)
    string(APPEND script "  RESOURCE_LOCK ${TEST_RESOURCE_LOCK}\n")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
