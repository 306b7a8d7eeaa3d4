// The aging module's state: one set per process, a production reset, and one run at a time.
#include <gtest/gtest.h>

#include "klvap/aging/AgingModule.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_aging_module_test {

namespace {

using namespace klvap::aging;

TEST(AgingModule, OneRunAtATimeAndAFreshProductionEachRun) {
  {
    AgingRun first;
    ASSERT_TRUE(first.claimed());
    AgingRun second;
    EXPECT_FALSE(second.claimed()) << "a second aging run while one runs is refused";
  }
  AgingRun again;
  EXPECT_TRUE(again.claimed()) << "the claim ends with its run";

  AgingModule& m = Aging();
  EXPECT_EQ(&m, &Aging());
  m.PQ.emplace_back();
  m.TIQ.insert({1, 2});
  m.GJQ.insert("A100");
  m.NUMBEROFINVOICES = 7;
  m.VendorCount = 3;
  m.AgingBarCounter = 4;
  m.ListOnly = 4;
  m.ResetProduction();
  EXPECT_TRUE(m.PQ.empty());
  EXPECT_TRUE(m.TIQ.empty());
  EXPECT_TRUE(m.GJQ.empty());
  EXPECT_EQ(m.NUMBEROFINVOICES, 0);
  EXPECT_EQ(m.VendorCount, 0);
  EXPECT_EQ(m.AgingBarCounter, 0);
  EXPECT_EQ(m.ListOnly, 4) << "the caller's flag stays";
  m.ListOnly = 0;
}

}  // namespace

}  // namespace aging_aging_module_test
