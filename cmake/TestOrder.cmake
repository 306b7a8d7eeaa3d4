# The order ctest starts the tests in: the long ones first, the rest in a random order of
# their own. Read both when the project is configured (the tests added by add_test) and by
# ctest while it lists the tests (each executable's GoogleTest tests, in the properties file
# klv_register_gtests writes), so it uses only commands that script mode has.
#
# With -j N, a run of tests ends when its slowest test ends: a test of a minute started
# among the last keeps the run going alone for that minute. ctest starts the tests in
# descending order of their COST; a fresh clone has no test times of an earlier run
# (Testing/Temporary/CTestCostData.txt), so the tests that take longest are listed with
# their times in tests/test-costs.txt and get those as their COST. ctest's own
# --schedule-random gives every test a random COST, this list's too, so scripts/test does
# not use it: it sets KLV_TEST_ORDER_SEED instead, and every test gets a fraction below 1
# drawn from the seed and its name besides its listed seconds (none when not listed). The
# listed tests start first, longest first, and the others in an order the seed repeats.
# Without the variable the unlisted tests keep COST 0, so ctest takes their times from its
# earlier runs in the build folder (by hand, `ctest --preset ci -j3`).

# klv_test_cost(NAME OUTVAR [LISTED]): the test's COST as above ("" when it has none: not
# listed and no seed). LISTED: its listed seconds alone (when the project is configured:
# the seed is the test run's, not the configuring's).
function(klv_test_cost name out)
  if(NOT DEFINED KLV_TEST_COST_NAMES)
    set(names "")
    set(seconds "")
    file(STRINGS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/test-costs.txt" rows REGEX "^[0-9]")
    foreach(row IN LISTS rows)
      string(REGEX MATCH "^([0-9]+) +([^ ]+)" row "${row}")
      list(APPEND seconds "${CMAKE_MATCH_1}")
      list(APPEND names "${CMAKE_MATCH_2}")
    endforeach()
    set(KLV_TEST_COST_NAMES "${names}" PARENT_SCOPE)
    set(KLV_TEST_COST_SECONDS "${seconds}" PARENT_SCOPE)
  else()
    set(names "${KLV_TEST_COST_NAMES}")
    set(seconds "${KLV_TEST_COST_SECONDS}")
  endif()
  set(whole "")
  list(FIND names "${name}" at)
  if(at GREATER -1)
    list(GET seconds ${at} whole)
  endif()
  if(NOT ARGV2 STREQUAL "LISTED" AND DEFINED ENV{KLV_TEST_ORDER_SEED} AND NOT "$ENV{KLV_TEST_ORDER_SEED}" STREQUAL "")
    string(SHA1 hash "$ENV{KLV_TEST_ORDER_SEED}:${name}")
    string(SUBSTRING "${hash}" 0 6 hash)
    math(EXPR draw "0x${hash}")  # 0 .. 16777215
    string(LENGTH "${draw}" digits)
    while(digits LESS 8)
      string(PREPEND draw "0")
      math(EXPR digits "${digits} + 1")
    endwhile()
    if(whole STREQUAL "")
      set(whole 0)
    endif()
    set(whole "${whole}.${draw}")
  endif()
  set(${out} "${whole}" PARENT_SCOPE)
endfunction()

# klv_order_tests(NAME...): sets the COST of each test named that has one.
function(klv_order_tests)
  foreach(name IN LISTS ARGN)
    klv_test_cost("${name}" cost)
    if(NOT cost STREQUAL "")
      set_tests_properties("${name}" PROPERTIES COST "${cost}")
    endif()
  endforeach()
endfunction()

# klv_cost_listed(NAME...): the listed seconds as the COST of the tests named, made by
# add_test in the current folder (the runs against the database server, the whole
# executables and their shares the `asan` step runs, the Qt smoke test); when the project
# is configured. They get no drawn fraction: the seed is the test run's.
function(klv_cost_listed)
  foreach(name IN LISTS ARGN)
    klv_test_cost("${name}" cost LISTED)
    if(NOT cost STREQUAL "")
      set_tests_properties("${name}" PROPERTIES COST "${cost}")
    endif()
  endforeach()
endfunction()
