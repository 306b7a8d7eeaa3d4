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
if(KLV_FUZZ)
  target_compile_options(klv_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(klv_options INTERFACE -fsanitize=address,undefined)
endif()

# klv_test_executable(NAME SOURCES... LIBS ...): one gtest executable per source folder,
# registered as a single ctest entry.
function(klv_test_executable name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main klv_options)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # A test that hangs fails after ten minutes instead of holding up the whole run.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "KLV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data" TIMEOUT 600)
endfunction()
