// A note added for an invoice: the note form takes its owner from JOBFIELD and
// REPORTFILTER when the caller primed none, and keeps an owner the caller primed.
#include "batch_fixture.hpp"
#include "klvdata/files/NOTES.hpp"
#include "siblings/klvmisc/UPDATENOTES.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_InvoiceNotes_test {
using namespace ::batch_test;

namespace batch_test {
namespace {

class InvoiceNotesTest : public BatchTest {};

TEST_F(InvoiceNotesTest, ANewNoteTakesItsOwnerFromJobfieldAndReportfilterUnlessOneWasPrimed) {
  struct Case {
    klv::rt::ULong vendor;  // primed by the caller; 0 none
    const char* file;
    const char* entity;
  };
  for (const Case& c : {Case{0, "APInvB", "4711"}, Case{7, "", ""}}) {
    NOTES.clear();
    NOTE.VendorID = c.vendor;
    JOBFIELD = "APInvB";
    REPORTFILTER = "4711";
    ScriptDriver script;
    script.type("?NOTE:Heading", "Call back").type("?NOTE:Note", "Ask for the delivery slip.").press("?OK");
    GLOBALREQUEST = InsertRecord;
    klvmisc::UPDATENOTES();
    script.verify_done();
    ASSERT_EQ(GLOBALRESPONSE, RequestCompleted);
    NOTES.clear();
    NOTES.set();
    klv::rt::Long last = 0;
    NOTES_Record row{};
    while (NOTES.next() == 0)
      if (NOTE.RecordID > last) {
        last = NOTE.RecordID;
        row = NOTE;
      }
    EXPECT_EQ(clip(row.FileName), c.file) << c.vendor;
    EXPECT_EQ(clip(row.EntityID), c.entity) << c.vendor;
    EXPECT_EQ(row.VendorID, c.vendor);
  }
  JOBFIELD = "";
  REPORTFILTER = "";
}

}  // namespace
}  // namespace batch_test

}  // namespace invoices_InvoiceNotes_test
