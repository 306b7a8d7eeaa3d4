// Printing a vendor's tagged notes.
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/report/render.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/LIMITPRINTNOTES.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;

// Checks which notes reach a vendor's printout. A test adds notes, tags some of them in the global
// TAGQUE2, names the owner in JOBFIELD and REPORTFILTER, then builds the report in memory or calls
// the printing service. The tags outlive a test unless freed, so the teardown empties the queue.
class NotesPrint : public CompanyTest {
 protected:
  void TearDown() override {
    TAGQUE2.free();
    CompanyTest::TearDown();
  }
  static klv::rt::Long note(klv::rt::ULong vendor, const char* heading, const char* text) {
    NOTES.clear();
    NOTE.VendorID = vendor;
    NOTE.Date = klv::rt::date(3, 4, 2026);
    NOTE.Heading = heading;
    NOTE.Note = text;
    EXPECT_EQ(NOTES.add(), 0);
    return NOTE.RecordID;
  }
};

TEST_F(NotesPrint, OnlyTheVendorsTaggedNotesPrint) {
  APVENDOR.clear();
  APV.VendorID = 1042;
  APV.VendorName = "Acme Supply";
  ASSERT_EQ(APVENDOR.add(), 0);
  const auto a = note(1042, "Call", "Asked for a W-9");
  note(1042, "Untagged", "Not printed");
  const auto c = note(1043, "Other", "Another vendor's note");
  const auto d = note(1042, "Visit", "Met at the yard");
  // Two notes should drop out for different reasons: one of vendor 1042 is untagged, and c is
  // tagged but belongs to 1043. That leaves a and d, the count of 2.
  for (auto id : {a, c, d}) ToggleTag(TAGQUE2, id);
  JOBFIELD = "Vendor";
  REPORTFILTER = "1042";
  klv::report::MemoryPages pages;
  EXPECT_EQ(klvmisc::MakeNotesReport(pages), 2);
  ASSERT_EQ(pages.pages.size(), 1u);
  const std::string text = klv::report::page_text(pages.pages[0], 1);
  for (const char* s : {"Notes for Acme Supply", "Asked for a W-9", "Met at the yard", "3/04/2026"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  for (const char* s : {"Not printed", "Another vendor's note"}) EXPECT_EQ(text.find(s), std::string::npos) << s;
}

// The queue is empty here, so the service answers with a message instead of a report.
TEST_F(NotesPrint, NothingTaggedSaysSo) {
  JOBFIELD = "Vendor";
  REPORTFILTER = "1042";
  BoxDriver s;
  s.answer("&OK", "There are no tagged notes to print.");
  klvmisc::LIMITPRINTNOTES();
  s.verify_done();
}

}  // namespace
