# Registers a GoogleTest binary with CTest as one entry per test suite, named
# <binary>.<suite>: one process runs the whole suite, so the cost of starting
# a (sanitizer) process is paid once a suite rather than once a case, and a
# failure still names its case in the suite's output.
#
# CTest includes this (through the directory's TEST_INCLUDE_FILES) each time
# it runs, with these set:
#   binary       the test binary
#   prefix       the entries' name prefix (the binary's target name)
#   workdir      where the suites run
#   timeout      seconds a suite may take before CTest ends it
#   suites_file  where the list of entries is kept between runs
#   settings     the file that sets the above
#
# The binary is asked for its suites only when it (or the settings) is newer
# than the list.

if(NOT EXISTS "${binary}")
  add_test("${prefix}_NOT_BUILT" "${prefix}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${suites_file}" OR "${binary}" IS_NEWER_THAN "${suites_file}"
   OR "${settings}" IS_NEWER_THAN "${suites_file}")
  execute_process(COMMAND "${binary}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  TIMEOUT 120
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${binary} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()

  # Suite lines start in the first column and end in a dot (parameterised
  # suites add a comment after it); cases are indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #.][^ #.]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_")
        continue()
      endif()
      set(name "${prefix}.${suite}")
      string(APPEND content
        "add_test(\"${name}\" \"${binary}\" \"--gtest_filter=${suite}.*\")\n"
        "set_tests_properties(\"${name}\" PROPERTIES WORKING_DIRECTORY \"${workdir}\" TIMEOUT ${timeout}"
        " SKIP_REGULAR_EXPRESSION \"\\\\[  PASSED  \\\\] 0 tests\")\n")
    endif()
  endforeach()
  file(WRITE "${suites_file}.tmp" "${content}")
  file(RENAME "${suites_file}.tmp" "${suites_file}")
endif()

include("${suites_file}")
