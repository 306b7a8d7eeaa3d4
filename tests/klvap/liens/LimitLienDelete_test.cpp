// Deleting lien waivers: the tagged ones, or earlier runs' vendor waivers inside the limits;
// the question with its counts, the closing count, and the job fields' search.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "klvap/liens/LimitLienDelete.hpp"
#include "liens_fixture.hpp"
#include "support/orphans.hpp"

namespace lientest {
namespace {

using klv::rt::date;
using klv::ui::Window;

class LienDeleteTest : public LienTest {
 protected:
  void SetUp() override {
    LienTest::SetUp();
    saved_idlen = JOBIDLEN;
    JOBIDLEN = 6;
    JOBSEARCHQ.free();
    job("100100", "Harbor School");
    job("120000", "Mill Creek Bridge");
    job("200200", "Valley Clinic");
    // Earlier runs: w1 signed, cutoff on the last day of January; w2 paid later in January,
    // its cutoff the first of February.
    w1 = waiver({.vendor = 1, .check = "0801", .job = "100100", .check_date = date(1, 15, 2026),
                 .cutoff = date(1, 31, 2026), .sent = date(2, 1, 2026), .signed_on = date(2, 10, 2026), .run = 0});
    w2 = waiver({.vendor = 2, .check = "0802", .job = "200200", .check_date = date(1, 20, 2026),
                 .cutoff = date(2, 1, 2026), .run = 0});
    // Never deleted by the limits: the latest run's waiver and a customer waiver.
    latest = waiver({.vendor = 1, .check = "1001", .job = "100100", .check_date = date(1, 10, 2026),
                     .cutoff = date(1, 5, 2026), .run = 1});
    customer = waiver({.vendor = 0, .check = "C01", .job = "100100", .check_date = date(1, 10, 2026),
                       .cutoff = date(1, 5, 2026), .run = 0});
  }
  void TearDown() override {
    JOBIDLEN = saved_idlen;
    JOBSEARCHQ.free();
    LienTest::TearDown();
  }
  std::vector<klv::rt::ULong> on_file() {
    std::vector<klv::rt::ULong> ids;
    for (const klv::rt::ULong id : {w1, w2, latest, customer})
      if (read(id)) ids.push_back(id);
    return ids;
  }
  klv::rt::Long saved_idlen = 0;
  klv::rt::ULong w1 = 0, w2 = 0, latest = 0, customer = 0;
};

TEST_F(LienDeleteTest, TheLimitsChooseAmongEarlierRunsVendorWaivers) {
  struct Case {
    const char* name;
    std::function<void(klv::ui::ScriptDriver&)> limits;
    std::string counts;  // the question's second line
    long deleted;
    std::vector<int> kept;  // of w1, w2
  };
  const Case cases[] = {
      {"no limits", [](auto&) {}, "2 waivers will be deleted, 1 of them signed.", 2, {}},
      {"cutoff date, January",
       [](klv::ui::ScriptDriver& s) {
         s.tick("?SelectDates").choose("?DateType", "Limit by Cutoff Date").type("?DateFrom", "01/01/2026").type("?DateTo", "01/31/2026");
       },
       "1 waiver will be deleted; it is signed.", 1, {2}},
      {"check date, second half of January",
       [](klv::ui::ScriptDriver& s) {
         s.tick("?SelectDates").type("?DateFrom", "01/16/2026").type("?DateTo", "01/31/2026");
       },
       "1 waiver will be deleted; it is not signed.", 1, {1}},
      {"vendors",
       [](klv::ui::ScriptDriver& s) { s.tick("?SelectVendors").type("?VendorFrom", "2").type("?VendorTo", "2"); },
       "1 waiver will be deleted; it is not signed.", 1, {1}},
      {"jobs",
       [](klv::ui::ScriptDriver& s) { s.tick("?SelectJobs").type("?JobFrom", "100100").type("?JobTo", "120000"); },
       "1 waiver will be deleted; it is signed.", 1, {2}},
      {"nothing in the dates",
       [](klv::ui::ScriptDriver& s) {
         s.tick("?SelectDates").type("?DateFrom", "03/01/2026").type("?DateTo", "03/31/2026");
       },
       "No waiver matches: none will be deleted.", 0, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!read(w1)) w1 = waiver({.vendor = 1, .check = "0801", .job = "100100", .check_date = date(1, 15, 2026),
                                .cutoff = date(1, 31, 2026), .signed_on = date(2, 10, 2026), .run = 0});
    if (!read(w2)) w2 = waiver({.vendor = 2, .check = "0802", .job = "200200", .check_date = date(1, 20, 2026),
                                .cutoff = date(2, 1, 2026), .run = 0});
    BoxDriver s;
    s.expect_window("Delete Lien Waivers");
    c.limits(s);
    s.press("?Proceed")
        .answer("&Yes", "Are you sure you want to delete lien waiver records from previous check runs?|" + c.counts)
        .answer("OK", "The program has deleted " + std::to_string(c.deleted) + " Lien Waivers.");
    klvap::LimitLienDelete();
    s.verify_done();
    EXPECT_EQ(s.boxes.back().title, "Process Complete");
    std::vector<klv::rt::ULong> expected;
    for (const int k : c.kept) expected.push_back(k == 1 ? w1 : w2);
    expected.push_back(latest);
    expected.push_back(customer);
    std::vector<klv::rt::ULong> left = on_file();
    std::sort(expected.begin(), expected.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
  }
}

TEST_F(LienDeleteTest, TaggedWaiversGoWhateverTheirRunAndTheTagsWithThem) {
  for (const klv::rt::ULong id : {w1, latest}) ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id));
  ToggleTag(TAGQUE, 99999);  // no longer on file: skipped, not counted
  BoxDriver s;
  s.expect_window("Delete Lien Waivers")
      .tick("?DeleteTagged")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SelectDates").enabled());
        EXPECT_FALSE(w.control("?DateFrom").enabled());
      })
      .press("?Proceed")
      .answer("&Yes", "|2 waivers will be deleted, 1 of them signed.")
      .answer("OK", "The program has deleted 2 Lien Waivers.");
  klvap::LimitLienDelete();
  s.verify_done();
  EXPECT_EQ(TAGQUE.records(), 0);
  EXPECT_EQ(on_file(), (std::vector<klv::rt::ULong>{w2, customer}));
}

// A deleted waiver's rows in every user's print queue go with it, in the same transaction;
// a waiver that stays keeps its own. Before, the rows stayed, naming a waiver not on file,
// and the user-designed form printed them as blank waivers.
TEST_F(LienDeleteTest, ADeletedWaiverLeavesNoRowInAnyPrintQueue) {
  struct Case {
    const char* name;
    bool tagged;  // else the limits: vendor 2's earlier waivers
    int deleted;  // 1 w1, 2 w2
  };
  const Case cases[] = {{"tagged", true, 1}, {"limits", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!read(w1)) w1 = waiver({.vendor = 1, .check = "0801", .job = "100100", .run = 0});
    if (!read(w2)) w2 = waiver({.vendor = 2, .check = "0802", .job = "200200", .run = 0});
    APLIENP.clear();
    for (APLIENP.set(APLIENP.KeyRowNumber); APLIENP.next() == 0;) ASSERT_EQ(APLIENP.remove(), 0);
    for (const char* user : {"ADM", "CLK"})
      for (const klv::rt::ULong id : {w1, w2, latest}) {
        APLIENP.clear();
        APLP.LienRecordID = id;
        APLP.UserID = user;
        ASSERT_EQ(APLIENP.add(), 0) << APLIENP.error();
      }
    const klv::rt::ULong gone = c.deleted == 1 ? w1 : w2, kept = c.deleted == 1 ? w2 : w1;
    TAGQUE.free();
    BoxDriver s;
    s.expect_window("Delete Lien Waivers");
    if (c.tagged) {
      ToggleTag(TAGQUE, static_cast<klv::rt::Long>(gone));
      s.tick("?DeleteTagged");
    } else {
      s.tick("?SelectVendors").type("?VendorFrom", "2").type("?VendorTo", "2");
    }
    s.press("?Proceed").answer("&Yes").answer("OK", "The program has deleted 1 Lien Waivers.");
    klvap::LimitLienDelete();
    s.verify_done();
    EXPECT_FALSE(read(gone));
    for (const char* user : {"ADM", "CLK"}) EXPECT_EQ(queue_of(user), (std::vector<klv::rt::ULong>{kept, latest})) << user;
    klv_test::expect_no_orphans("after deleting a queued waiver");
  }
}

TEST_F(LienDeleteTest, NothingTaggedOrNotConfirmedDeletesNothingAndKeepsTheWindow) {
  BoxDriver s;
  s.expect_window("Delete Lien Waivers")
      .then([](Window& w) {
        // Everything clear on opening: the limits' groups disabled, check date chosen.
        EXPECT_TRUE(w.control("?SelectDates").enabled());
        EXPECT_FALSE(w.control("?DateFrom").enabled());
        EXPECT_FALSE(w.control("?VendorFrom").enabled());
        EXPECT_FALSE(w.control("?JobTo").enabled());
        EXPECT_EQ(w.control("?DateType").selected, 1);
      })
      .tick("?SelectVendors")
      .then([](Window& w) { EXPECT_TRUE(w.control("?VendorFrom").enabled()); })
      .press("?Proceed")
      .answer("&No")
      .tick("?DeleteTagged")
      .press("?Proceed")
      .answer("&Yes", "|No waiver matches: none will be deleted.")
      .answer("OK", "No Lien Waiver Records have been tagged.")
      .expect_window("Delete Lien Waivers")
      .press("?Close");
  klvap::LimitLienDelete();
  s.verify_done();
  EXPECT_EQ(s.boxes.at(2).title, "Nothing to Remove");
  EXPECT_EQ(on_file().size(), 4u);
}

TEST_F(LienDeleteTest, AJobFieldFindsJobsByTheStartOfTheirIdOrByName) {
  BoxDriver s;
  s.expect_window("Delete Lien Waivers")
      .tick("?SelectJobs")
      .type("?JobFrom", "12")  // one id begins so
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?JobFrom").shown()), "120000"); })
      .type("?JobTo", "clinic")  // no id begins so: one name holds it
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?JobTo").shown()), "200200"); })
      .type("?JobFrom", "1")  // two ids begin so: the list of them
      .expect_window("Select a Job")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?List").row_count(), 2);
        EXPECT_EQ(w.control("?List").row_text(2), "120000 - Mill Creek Bridge");
      })
      .select_row("?List", 1)
      .press("?Select")
      .expect_window("Delete Lien Waivers")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?JobFrom").shown()), "100100"); })
      .press("?Close");
  klvap::LimitLienDelete();
  s.verify_done();
}

}  // namespace
}  // namespace lientest
