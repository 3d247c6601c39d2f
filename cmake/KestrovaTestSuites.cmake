# Run (cmake -P) after every build of a test executable: lists its GoogleTest suites and writes
# one ctest entry per suite into OUTPUT. Arguments: EXECUTABLE, OUTPUT, NAME_PREFIX (the folder
# label), LABELS (comma-separated), TIMEOUTS (comma-separated "<suite>=<seconds>", may be empty)
# and WORKING_DIRECTORY.
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()

string(REPLACE "," ";" labels "${LABELS}")
string(REPLACE "," ";" timeouts "${TIMEOUTS}")
# Test lines may hold parameter texts with any character; only suite lines are kept.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite line starts in column 0: "Suite." or "Prefix/Suite/0.  # TypeParam = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${NAME_PREFIX}:${suite}")
    set(timeout "")
    foreach(entry IN LISTS timeouts)
      if(entry MATCHES "^(.*)=([0-9]+)$")
        if(CMAKE_MATCH_1 STREQUAL suite)
          set(timeout " TIMEOUT ${CMAKE_MATCH_2}")
        endif()
      endif()
    endforeach()
    string(APPEND script
      "add_test([==[${name}]==] \"${EXECUTABLE}\" [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES\n"
      "  WORKING_DIRECTORY \"${WORKING_DIRECTORY}\" LABELS \"${labels}\"${timeout})\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
