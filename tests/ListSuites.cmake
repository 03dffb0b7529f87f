# cmake -D PROGRAM=<test program> -D PREFIX=<folder> -D OUTPUT=<file> -P ListSuites.cmake
# Writes one CTest entry per GoogleTest suite of the program, running the suite's
# tests in one process.
execute_process(COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# Suites start their line ("Suite." or "Instance/Suite.  # TypeParam = ..."); tests are indented.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(entries)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND entries
      "add_test([==[${PREFIX}:${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${entries}")
