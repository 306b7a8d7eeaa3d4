#pragma once
// Folders and programs the tests are given through their environment (klv_register_gtests
// in cmake/Warnings.cmake sets them) rather than compiled in: a path of one checkout built
// into a test would make its objects differ from every other checkout's, and the compiler
// cache could not share them. A variable that is not set fails the test that needs it.
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace klv_test {

// The value of the environment variable `name`; throws (the test fails, saying which
// variable) when it is not set or empty, as when the executable is run outside ctest.
inline std::string required_env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0')
    throw std::runtime_error(std::string("the environment variable ") + name +
                             " is not set: run the tests through ctest, which sets it");
  return v;
}

}  // namespace klv_test
