// What the waiver procedures share: the status from the two dates, the current-run flag,
// the user's print queue, and the split of a form's path.
#include <gtest/gtest.h>

#include "klvap/liens/LienModule.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "liens_fixture.hpp"

namespace lientest {
namespace {

TEST(LienStatus, FromTheSentAndSignedDates) {
  struct Case {
    klv::rt::Long sent, signed_on;
    const char* text;
  };
  const Case cases[] = {{0, 0, "Not yet sent"},
                        {80000, 0, "Waiver sent"},
                        {0, 80010, "Signed waiver received"},  // signed, never marked sent
                        {80000, 80010, "Signed waiver received"}};
  for (const Case& c : cases)
    EXPECT_STREQ(klvap::StatusText(klvap::StatusOf(c.sent, c.signed_on)), c.text) << c.sent << " " << c.signed_on;
}

TEST(LienFormPath, SplitAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {{"C:\\Forms\\Lien\\cp.frm", "C:\\Forms\\Lien\\", "cp.frm"},
                        {"cp.frm", "", "cp.frm"},
                        {"forms/lien/uf.frm", "forms/lien/", "uf.frm"},
                        {"forms\\mixed/uf.frm", "forms\\mixed/", "uf.frm"},
                        {"C:\\Forms\\", "C:\\Forms\\", ""},
                        {"", "", ""}};
  for (const Case& c : cases) {
    const auto [folder, name] = klvap::SplitFormPath(c.path);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST_F(LienTest, ClearingTheCurrentRunLeavesEveryWaiverOfAnEarlierRun) {
  const auto a = waiver({.check = "1001", .run = 1});
  const auto b = waiver({.vendor = 2, .check = "1002", .run = 1});
  const auto c = waiver({.check = "900", .run = 0});
  klvap::ClearCurrentRun();
  for (const auto id : {a, b, c}) {
    ASSERT_TRUE(read(id));
    EXPECT_EQ(APLW.CurrentRun, 0) << id;
  }
}

TEST_F(LienTest, ThePrintQueueHoldsExactlyTheTaggedWaiversOfTheRunAndLeavesOtherUsersAlone) {
  SYSTEMS.clear();
  const bool exists = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  if (!exists) SYSTEMS.clear();
  SYS.CompanyName = "Harbor Builders Inc";
  SYS.City = "Sacramento";
  SYS.State = "CA";
  SYS.Phone = "916-555-0100";
  ASSERT_EQ(exists ? SYSTEMS.put() : SYSTEMS.add(), 0);
  const auto a = waiver({.check = "1001", .run = 1});
  const auto b = waiver({.vendor = 2, .check = "1002", .run = 1});
  const auto c = waiver({.check = "1003", .run = 1});
  const auto d = waiver({.check = "900", .run = 0});
  const auto e = waiver({.check = "901", .run = 0});
  // An earlier print left e marked, and another user queued a.
  ASSERT_TRUE(read(e));
  APLW.Print = 1;
  ASSERT_EQ(APLIEN.put(), 0);
  APLIENP.clear();
  APLP.LienRecordID = a;
  APLP.UserID = "CLK";
  ASSERT_EQ(APLIENP.add(), 0);
  // And ADM's queue of last time goes.
  APLIENP.clear();
  APLP.LienRecordID = e;
  APLP.UserID = "ADM";
  ASSERT_EQ(APLIENP.add(), 0);

  for (const auto id : {a, c, d}) ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
  EXPECT_EQ(klvap::BuildLienPrintQueue(1), 2);
  EXPECT_EQ(queue_of("ADM"), (std::vector<klv::rt::ULong>{a, c}));
  EXPECT_EQ(queue_of("CLK"), (std::vector<klv::rt::ULong>{a}));
  for (const auto& [id, mark] : {std::pair{a, 1}, {b, 0}, {c, 1}, {d, 0}, {e, 0}}) {
    ASSERT_TRUE(read(id));
    EXPECT_EQ(APLW.Print, mark) << id;
  }
  EXPECT_EQ(clip(klvap::LienModule().CompanyName), "Harbor Builders Inc");
  EXPECT_EQ(clip(klvap::LienModule().CompanyCity), "Sacramento");
  EXPECT_EQ(clip(klvap::LienModule().CompanyState), "CA");
  EXPECT_EQ(clip(klvap::LienModule().CompanyPhone), "916-555-0100");

  // Without a run selector every tagged waiver is queued.
  EXPECT_EQ(klvap::BuildLienPrintQueue(), 3);
  EXPECT_EQ(queue_of("ADM"), (std::vector<klv::rt::ULong>{a, c, d}));
}

}  // namespace
}  // namespace lientest
