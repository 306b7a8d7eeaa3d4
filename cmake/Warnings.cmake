# Project-wide compile flags: warnings, sanitizers, fuzzing instrumentation.
add_library(klv_options INTERFACE)
target_compile_options(klv_options INTERFACE -Wall -Wextra)
if(KLV_WERROR)
  target_compile_options(klv_options INTERFACE -Werror)
endif()
if(KLV_SANITIZE)
  target_compile_options(klv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(klv_options INTERFACE -fsanitize=address,undefined)
endif()
# ThreadSanitizer (the tsan preset); it cannot be combined with AddressSanitizer.
option(KLV_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(KLV_SANITIZE_THREAD)
  if(KLV_SANITIZE)
    message(FATAL_ERROR "KLV_SANITIZE_THREAD and KLV_SANITIZE cannot be on together")
  endif()
  target_compile_options(klv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(klv_options INTERFACE -fsanitize=thread)
endif()
if(KLV_FUZZ)
  target_compile_options(klv_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(klv_options INTERFACE -fsanitize=address,undefined)
endif()

# Linking: with the LLVM linker where the compiler can use it. The test executables link
# the whole library from static archives with its debug information; lld links them several
# times faster than the GNU linker, which most of a build from a warm compiler cache is
# (docs/testing.md). KLV_LLD=OFF links with the system's default linker.
option(KLV_LLD "Link with the LLVM linker (lld) where it is installed" ON)
if(KLV_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KLV_HAVE_LLD)
  if(KLV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# klv_unity_batches(TARGET SIZE [files...]): compiles TARGET's sources in batches of SIZE
# files (a unity build), so that the headers every file includes (the standard library's,
# GoogleTest's, the platform's) are parsed once per batch. The files named (relative to the
# current source folder) are compiled on their own: their file-local names (helpers in
# anonymous namespaces, aliases, macros) repeat another file's. See docs/testing.md.
function(klv_unity_batches target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  set(alone ${ARGN})
  if(alone)
    list(TRANSFORM alone PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# klv_register_gtests(TARGET [SHARDS N] [ENVIRONMENT VAR=value...]): registers every test of a GoogleTest
# executable with ctest on its own ("<target>.<Suite>.<Test>"), so that ctest runs them in
# parallel, each in a process of its own. The tests are listed when ctest starts (PRE_TEST),
# not after linking, so a slow build never times out listing them. Every test gets
# KLV_TEST_DATA (the shared test files) and KLV_TEST_TEMPLATES (where the template companies
# of tests/support/company_fixture.hpp are kept), LSAN_OPTIONS (tests/lsan.supp) and
# XDG_CONFIG_HOME (the settings written with no company open stay in the build) besides the
# ENVIRONMENT given (generator expressions allowed, such as $<TARGET_FILE:...> for a program
# the tests run). Folders of the checkout go to the tests this way rather than as macros:
# a macro holding one would make the objects differ between checkouts, and the compiler
# cache could not share them. See docs/testing.md.
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/TestOrder.cmake)
# The listed seconds of the tests add_test makes are read here: a change configures again.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/test-costs.txt)
function(klv_register_gtests target)
  cmake_parse_arguments(T "" "SHARDS" "ENVIRONMENT" ${ARGN})
  # The leak checker's suppressions (libraries that keep caches for the life of the process)
  # matter only under the sanitizers and are harmless elsewhere.
  set(env "KLV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data" "KLV_TEST_TEMPLATES=${CMAKE_BINARY_DIR}/test-templates"
      "KLV_KEEP_PICTURES=${CMAKE_BINARY_DIR}/test-pictures"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
      "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" ${T_ENVIRONMENT})
  gtest_discover_tests(${target}
    TEST_PREFIX "${target}."
    EXTRA_ARGS --gtest_brief=1
    DISCOVERY_MODE PRE_TEST
    # Listing the tests of a sanitizer build on a busy machine can take longer than the
    # default five seconds; a listing that times out fails the whole run.
    DISCOVERY_TIMEOUT 120
    TEST_LIST ${target}_TESTS)
  # The environment is set by a file that ctest reads after the list of tests: passed to
  # gtest_discover_tests as a property, a list of variables would lose its separators.
  # A test that hangs fails after five minutes instead of holding up the whole run.
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
  # Written at generation, so that generator expressions in the environment are resolved.
  # Each test's COST: the long ones (tests/test-costs.txt) start first (cmake/TestOrder.cmake).
  file(GENERATE OUTPUT "${props}" CONTENT
    "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==] TIMEOUT 300)\n  include([==[${CMAKE_SOURCE_DIR}/cmake/TestOrder.cmake]==])\n  klv_order_tests(\${${target}_TESTS})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
  # The whole executable in one process as well, labelled "whole": the sanitizer runs use
  # it (one process start per executable) and shuffle it, which shows a test that depends
  # on what another one left in the process. The ci test preset leaves it out.
  # SHARDS N: the executable whole as N processes instead (<target>_shard<i>of<N>), each
  # running its share of the tests (GoogleTest's sharding: every test in exactly one share,
  # whatever the seed; each share shuffled in its process), so that ctest runs the shares
  # side by side. For an executable that runs much longer than the others under the
  # sanitizers, which would otherwise hold up the end of the run alone.
  if(T_SHARDS AND T_SHARDS GREATER 1)
    foreach(i RANGE 1 ${T_SHARDS})
      math(EXPR index "${i} - 1")
      set(name ${target}_shard${i}of${T_SHARDS})
      add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
      set_tests_properties(${name} PROPERTIES LABELS whole TIMEOUT 1200
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
      klv_cost_listed(${name})
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES LABELS whole ENVIRONMENT "${env}" TIMEOUT 1200)
    klv_cost_listed(${target})
  endif()
  # The target whole_tests (tests/CMakeLists.txt) builds every executable registered here.
  set_property(GLOBAL APPEND PROPERTY KLV_WHOLE_TESTS ${target})
endfunction()

# klv_test_code(TARGET): a test executable's own code is compiled without optimisation: it
# only calls the library (built as its preset says, the support libraries of tests/ too)
# and checks what comes back, and optimising it took a quarter to a third of the build's
# time (docs/testing.md, "Where the compile time goes"). The ThreadSanitizer build keeps its
# optimisation: its tests run long and race, and its build is small; a Debug build (the
# `asan` preset) compiles everything unoptimised already.
function(klv_test_code target)
  if(NOT KLV_SANITIZE_THREAD AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# klv_test_start_up(TARGET): a test executable is linked at a fixed address (not
# position-independent), so that the dynamic loader has none of its twenty thousand
# relative relocations to apply in each of the thousands of processes ctest starts, one a
# test; about a tenth of the start-up of a test that does little (docs/testing.md, "Where
# the tests' time goes"). Not under the sanitizers and fuzzing (their runtimes expect a
# position-independent program), nor for the Qt tests (Qt asks for position-independent
# code, and they register themselves with klv_register_gtests).
function(klv_test_start_up target)
  if(NOT KLV_SANITIZE AND NOT KLV_SANITIZE_THREAD AND NOT KLV_FUZZ)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# klv_test_executable(NAME SOURCES... LIBS ... [ALONE files...] [SHARDS N] [ENVIRONMENT VAR=value...]):
# one gtest executable per source folder, each of its tests registered with ctest on its own.
# tests/ is on the include path for the shared fixtures (support/...).
# The sources are compiled in batches of four (klv_unity_batches); ALONE names the files
# (without their folder) whose file-local names repeat another file's, compiled on their own.
function(klv_test_executable name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS;ENVIRONMENT;ALONE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  klv_unity_batches(${name} 8 ${T_ALONE})
  klv_test_code(${name})
  klv_test_start_up(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main klv_options)
  klv_register_gtests(${name} SHARDS "${T_SHARDS}" ENVIRONMENT ${T_ENVIRONMENT})
endfunction()

# The test executable `target` once more, whole in one process, against a throwaway
# database server (scripts/pg-server) that ctest starts before the first such test and
# stops after the last (the fixture "pg_server"); labelled "postgres". A server that does
# not start fails these tests. EXCLUDE: gtest patterns of tests of the embedded engine's
# own file (raw reads of the database file), which have no server counterpart. ONLY: run
# just the tests of these patterns, and NAME: the test's name instead of TARGET.server
# (an executable's slow suites as runs of their own, which ctest runs side by side).
# ENVIRONMENT: further VAR=value the tests need, as in klv_register_gtests. SHARDS N: the
# run as N processes instead (NAME.shard<i>of<N>.server), each running its share of the
# tests (GoogleTest's sharding, as klv_register_gtests shards), side by side: for a run
# that would otherwise hold up the end of a step alone.
function(klv_server_tests target)
  cmake_parse_arguments(T "" "NAME;SHARDS" "EXCLUDE;ONLY;ENVIRONMENT" ${ARGN})
  string(MD5 hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${hash}" 0 10 hash)
  set(dir "/tmp/klvpg-${hash}")
  get_property(made GLOBAL PROPERTY KLV_PG_SERVER_FIXTURE)
  if(NOT made)
    set_property(GLOBAL PROPERTY KLV_PG_SERVER_FIXTURE ON)
    add_test(NAME pg_server_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/pg-server start ${dir})
    add_test(NAME pg_server_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/pg-server stop ${dir})
    set_tests_properties(pg_server_start PROPERTIES FIXTURES_SETUP pg_server LABELS postgres TIMEOUT 120)
    set_tests_properties(pg_server_stop PROPERTIES FIXTURES_CLEANUP pg_server LABELS postgres TIMEOUT 120)
  endif()
  set(args --gtest_brief=1)
  set(filter "")
  if(T_ONLY)
    list(JOIN T_ONLY ":" filter)
  endif()
  if(T_EXCLUDE)
    list(JOIN T_EXCLUDE ":" excluded)
    set(filter "${filter}-${excluded}")
  endif()
  if(filter)
    list(APPEND args "--gtest_filter=${filter}")
  endif()
  set(name ${target})
  if(T_NAME)
    set(name ${T_NAME})
  endif()
  set(env "KLV_TEST_PG=${dir}" "KLV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
      "KLV_TEST_TEMPLATES=${CMAKE_BINARY_DIR}/test-templates" ${T_ENVIRONMENT})
  set(shares 1)
  if(T_SHARDS AND T_SHARDS GREATER 1)
    set(shares ${T_SHARDS})
  endif()
  foreach(i RANGE 1 ${shares})
    set(share_name ${name}.server)
    set(share_env "${env}")
    if(shares GREATER 1)
      math(EXPR index "${i} - 1")
      set(share_name ${name}.shard${i}of${shares}.server)
      list(APPEND share_env "GTEST_TOTAL_SHARDS=${shares}" "GTEST_SHARD_INDEX=${index}")
    endif()
    add_test(NAME ${share_name} COMMAND ${target} ${args})
    set_tests_properties(${share_name} PROPERTIES LABELS postgres FIXTURES_REQUIRED pg_server TIMEOUT 1200
      ENVIRONMENT "${share_env}")
    klv_cost_listed(${share_name})
  endforeach()
endfunction()
