// The 1099 history record form: the change note's lines and the setting that asks for it,
// the vendor picker on an unknown id, the box entry by type, the vendor written back, the
// right to change vendors, and the federal id masked except while it is edited.
#include "klvap/tax1099/UpdateAPHist.hpp"

#include <gtest/gtest.h>

#include "desk_fixture.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_UpdateAPHist_test {

namespace {

using namespace desk_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::tax1099::HistoryChangeNote;
using klvap::tax1099::HistoryNoteValues;

int run(klv::rt::Long request) {
  GLOBALREQUEST = request;
  klvap::tax1099::UpdateAPHist();
  return GLOBALRESPONSE;
}

TEST(HistoryChangeNote, LinesInOrderUnderTheirCountWithTheIdsMasked) {
  const HistoryNoteValues was{klv::rt::Decimal<15, 2>(std::string_view("1234.50")), 1, 7, "12-3456789"};
  HistoryNoteValues now = was;
  EXPECT_EQ(HistoryChangeNote(was, now, 2025), "");
  now.type = 3;
  EXPECT_EQ(HistoryChangeNote(was, now, 2025),
            "The following change was made to this Vendor record:\r\n> 1099 Type switched to 1099-NEC\r\n");
  now.amount = std::string_view("600");
  now.federalId = "98-7654321";
  EXPECT_EQ(HistoryChangeNote(was, now, 2025),
            "The following 3 changes were made to this Vendor record:\r\n"
            "> Amount paid in 2025 was changed from 1,234.50 to 600.00.\r\n"
            "> Federal ID was changed from 'XX-XXX6789' to 'XX-XXX4321'.\r\n"
            "> 1099 Type switched to 1099-NEC\r\n");
  struct Case {
    const char *from, *to, *line;
  } ids[] = {{"", "123-45-6789", "> Federal ID of 'XXX-XX-6789' was added."},
             {"123-45-6789", "", "> Federal ID of 'XXX-XX-6789' was removed."}};
  for (const auto& c : ids) {
    HistoryNoteValues a = was, b = was;
    a.federalId = c.from;
    b.federalId = c.to;
    EXPECT_EQ(HistoryChangeNote(a, b, 2025),
              std::string("The following change was made to this Vendor record:\r\n") + c.line + "\r\n");
  }
  now = was;
  now.type = 0;
  now.box = 3;
  EXPECT_EQ(HistoryChangeNote(was, now, 2025),
            "The following 2 changes were made to this Vendor record:\r\n> 1099 Printing turned off\r\n"
            "> 1099 Box changed from 7 to 3\r\n");
}

class UpdateAPHist : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    add_vendor(12, "Ridge Electric", 1, 7, "12-3456789");
    add_history(12, 2025, "1500.00");
  }
};

TEST_F(UpdateAPHist, ChangingTheTypeToNecHidesTheBoxWritesTheVendorAndItsNote) {
  set_change_notes(1);
  ASSERT_TRUE(read_history(12, 2025));
  ScriptDriver s;
  s.expect_window("Changing a Vendor Record")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APH:VendorID").disabled);
        EXPECT_TRUE(w.control("?APH:Year").disabled);
        EXPECT_FALSE(w.control("?APV:Print1099Box").hidden);
        EXPECT_EQ(w.control("?APV:VendorName").shown(), "Ridge Electric");
        EXPECT_EQ(klv::rt::clip(w.control("?IdShown").shown()), "XX-XXX6789");
      })
      .choose("?APV:Print1099", "Print 1099-NEC")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APV:Print1099Box").hidden);
        EXPECT_TRUE(w.control("?APV:Print1099Box:Prompt").hidden);
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(APV.Print1099, 3);
  EXPECT_EQ(APV.Print1099Box, 7);  // kept
  EXPECT_EQ(notes(), std::vector<std::string>{"The following change was made to this Vendor record:\r\n"
                                              "> 1099 Type switched to 1099-NEC\r\n"});
  EXPECT_EQ(NOTE.VendorID, 12u);
  EXPECT_EQ(klv::rt::clip(NOTE.Heading.str()), "Changes to Vendor");
  EXPECT_EQ(klv::rt::clip(NOTE.JobID.str()), "NoJob");
  EXPECT_EQ(klv::rt::clip(NOTE.UserID.str()), "ADM");
}

TEST_F(UpdateAPHist, TheFederalIdIsWholeOnlyWhileItsEntryIsEdited) {
  set_change_notes(1);
  ASSERT_TRUE(read_history(12, 2025));
  ScriptDriver s;
  s.focus("?IdShown")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?IdShown").shown()), "12-3456789"); })
      .type("?IdShown", "98-7654321")
      .type("?APH:Amount", "1600")
      .then([](Window& w) {
        EXPECT_EQ(klv::rt::clip(w.control("?IdShown").shown()), "XX-XXX4321");
      })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(s.transcript_text().find("3456789"), std::string::npos);
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(klv::rt::clip(APV.FederalID.str()), "98-7654321");
  ASSERT_TRUE(read_history(12, 2025));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("1600"))));
  const auto n = notes();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].find("7654321"), std::string::npos);
  EXPECT_EQ(n[0].find("3456789"), std::string::npos);
  EXPECT_NE(n[0].find("> Amount paid in 2025 was changed from 1,500.00 to 1,600.00."), std::string::npos);
}

TEST_F(UpdateAPHist, TheNoteSettingAsksOnEveryChangeOrNeverOrAlways) {
  set_change_notes(2);  // ask
  ASSERT_TRUE(read_history(12, 2025));
  {
    ScriptDriver s;  // nothing changed: asked all the same; Yes writes nothing
    s.press("?OK").answer("&Yes", "Add a note describing changes to this Vendor?");
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    s.verify_done();
    EXPECT_TRUE(notes().empty());
  }
  {
    ScriptDriver s;
    s.type("?APV:Print1099Box", "3").press("?OK").answer("&No");
    ASSERT_TRUE(read_history(12, 2025));
    EXPECT_EQ(run(ChangeRecord), RequestCompleted);
    s.verify_done();
    EXPECT_TRUE(notes().empty());
    ASSERT_TRUE(read_vendor(12));
    EXPECT_EQ(APV.Print1099Box, 3);
  }
  set_change_notes(0);
  ScriptDriver s;  // no question, no note
  s.type("?APV:Print1099Box", "5").press("?OK");
  ASSERT_TRUE(read_history(12, 2025));
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(notes().empty());
}

TEST_F(UpdateAPHist, InsertPicksAnUnknownVendorTakesTheYearAndWritesTheVendor) {
  klvap::tax1099::Module().Year = 2024;
  ScriptDriver s;
  s.expect_window("Adding a Vendor Record")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?APH:Year").shown()), "2024"); })
      .type("?APH:VendorID", "99")  // not on file: the picker
      .press("?CLOSE")              // cancelled: back in the vendor id
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APH:VendorID"); })
      .type("?APH:VendorID", "98")
      .press("?SELECT")  // the picker's first vendor
      .then([](Window& w) { EXPECT_EQ(w.control("?APV:VendorName").shown(), "Ridge Electric"); })
      .type("?APH:Amount", "720")
      .choose("?APV:Print1099", "Print 1099-INT")
      .type("?APV:Print1099Box", "1")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_history(12, 2024));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("720"))));
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(APV.Print1099, 2);
  EXPECT_EQ(APV.Print1099Box, 1);
  EXPECT_EQ(klv::rt::clip(APV.FederalID.str()), "12-3456789");
  EXPECT_TRUE(notes().empty());  // an insert writes no note
}

// One row per vendor and year: Add on a vendor and year on file is refused naming the row;
// another year is added.
TEST_F(UpdateAPHist, AnInsertForAVendorAndYearOnFileIsRefusedNamingTheRow) {
  klvap::tax1099::Module().Year = 2025;
  ScriptDriver s;
  s.expect_window("Adding a Vendor Record")
      .type("?APH:VendorID", "12")
      .type("?APH:Amount", "300")
      .press("?OK")
      .answer("&OK", "Vendor 12 already has its 1099 row for 2025, with the amount paid 1,500.00.|A vendor has one "
                     "row a year: change that row instead.")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APH:VendorID"); })
      .type("?APH:Year", "2024")
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(klv::db::rows(APHIST, APHIST.KeyVendorYear, klv::rt::ULong(12), klv::rt::Short(2025)).size(), 1u);
  ASSERT_TRUE(read_history(12, 2025));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("1500"))));
  ASSERT_TRUE(read_history(12, 2024));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("300"))));
}

TEST_F(UpdateAPHist, AnInsertForVendorZeroSavesTheRowAlone) {
  ScriptDriver s;
  s.type("?APH:Amount", "50").press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_TRUE(read_history(0, 2025));
  ASSERT_TRUE(read_vendor(12));
  EXPECT_EQ(APV.Print1099, 1);
  EXPECT_FALSE(read_vendor(0));
}

TEST_F(UpdateAPHist, WithoutTheRightAnInsertIsRefusedAndAChangeOnlyShows) {
  USERID = "CLK";
  {
    ScriptDriver s;
    s.answer("&OK", "This user is not allowed to make changes|to Vendor records.");
    EXPECT_EQ(run(InsertRecord), RequestCancelled);
    s.verify_done();
  }
  ASSERT_TRUE(read_history(12, 2025));
  ScriptDriver s;
  s.expect_window("Viewing a Vendor Record")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APH:Amount").read_only);
        EXPECT_TRUE(w.control("?IdShown").read_only);
      })
      .focus("?IdShown")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?IdShown").shown()), "XX-XXX6789"); })
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  s.verify_done();
  ASSERT_TRUE(read_history(12, 2025));
  EXPECT_EQ(APH.Amount, (klv::rt::Decimal<15, 2>(std::string_view("1500"))));
}

TEST_F(UpdateAPHist, ADeleteIsRefused) {
  ASSERT_TRUE(read_history(12, 2025));
  ScriptDriver s;
  s.answer(1);
  EXPECT_EQ(run(DeleteRecord), RequestCancelled);
  EXPECT_TRUE(read_history(12, 2025));
}

}  // namespace

}  // namespace tax1099_UpdateAPHist_test
