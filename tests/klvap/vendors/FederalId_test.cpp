// The masked federal id: only the last four digits readable, whatever the form.
#include <gtest/gtest.h>

#include "klvap/vendors/FederalId.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_FederalId_test {

namespace {

using klvap::tax1099::MaskFederalId;

TEST(MaskFederalId, KeepsOnlyTheLastFourDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"12-3456789", "XX-XXX6789"},     // employer form
      {"123-45-6789", "XXX-XX-6789"},   // social security form
      {"123456789   ", "XXXXX6789"},    // no dashes, trailing blanks dropped
      {"12-34", "12-34"},               // four digits: nothing to hide
      {"", ""},
      {"1234-5", "X234-5"},            // the last four digits, not the last four characters
      {"AB 1234567", "AB XXX4567"},
  };
  for (const auto& [id, masked] : cases) EXPECT_EQ(MaskFederalId(id), masked) << id;
}

}  // namespace

}  // namespace tax1099_FederalId_test
