// The proof listing's formats window and format form through the script driver: a new
// format's defaults, the From->To copies (typed, not through OK), Load Defaults, the lock,
// Print (an id for a format of id 0, the legacy switch, printing without preview) and
// "Save and &Print"; generic mode.
#include "klvap/reports/ProofFormats.hpp"

#include "klvdata/company.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "platform/report/previewer.hpp"
#include "proof_fixture.hpp"
#include "support/held_station.hpp"

namespace proof_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

// Adds helpers for the list rows that belong to a format. They leave their last row in the LIMLIST
// buffer, and read replaces the APLIMITS buffer.
class ProofFormats : public ProofTest {
 protected:
  // Counts a format's list rows of every kind. set places the file at the first key values and
  // next reads on from there; the count ends at the first row with another id or at the end of the
  // file.
  static long lists(klv::rt::Long id) {
    long n = 0;
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = id;
    if (LIMLIST.set(LIMLIST.KeyLimit, LIMLIST.KeyLimit) == 0)
      while (LIMLIST.next() == 0 && LL.LimitID == id) ++n;
    return n;
  }
  static void add_list_row(klv::rt::Long id, const char* kind, klv::rt::Long number) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = id;
    LL.LimitType = kind;
    LL.NumericValue = number;
    ASSERT_EQ(LIMLIST.add(), 0);
  }
  // Fetches the format afresh from the file, so the checks after it see what was saved and not
  // what a window left in the buffer. False means that no such row could be read.
  static bool read(klv::rt::ULong id) {
    APLIMITS.clear();
    APL.LimitID = id;
    return APLIMITS.get(APLIMITS.KeyLimitID) == 0;
  }
};

// Follows a new format from its defaults to the saved row. The one format on file at the start
// belongs to another report, so pressing Print must bring the message that a format has to be
// created first.
TEST_F(ProofFormats, NewFormatDefaultsAndTypedRanges) {
  APLIMITS.clear();
  APL.Report = "Posted Invoice Analysis";  // another family: never listed
  APL.ReportTitle = "Aging";
  ASSERT_EQ(APLIMITS.add(), 0);
  JCHEADER.clear();
  JCH.JobID = "000900";
  ASSERT_EQ(JCHEADER.add(), 0);
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Print")
      .answer("OK", "This report cannot be printed without first creating")
      .press("?Insert")
      .expect_window("Adding a Proof Listing  (New)")
      .then([](Window& w) {
        // shown() gives the label of a choice and not the stored code: "Both" here is the "B"
        // checked in the saved row below. The range and list controls start hidden because the
        // vendor choice is "All".
        EXPECT_TRUE(w.control("?APL:NonJob").checked);
        EXPECT_FALSE(w.control("?APL:DuplicateNumber").checked);
        EXPECT_EQ(w.control("?InvoiceTypeGroup").shown(), "Both");
        EXPECT_EQ(w.control("?APL:PrintOrder").shown(), "Entry Order");
        EXPECT_EQ(w.control("?APL:Orientation").shown(), "Portrait");
        EXPECT_EQ(w.control("?APL:SelectedVendors").shown(), "All");
        EXPECT_EQ(clip(w.control("?APL:UserID").shown()), "TST");
        EXPECT_TRUE(w.control("?APL:VendorFrom").hidden);
        EXPECT_TRUE(w.control("?EditVendorList").hidden);
        EXPECT_FALSE(w.control("?VendorUD").hidden);
        EXPECT_FALSE(w.control("?JobGroup").hidden);
        EXPECT_FALSE(w.control("?APL:RefFrom").enabled());
      })
      .type("?APL:ReportTitle", "Weekly")
      .choose("?APL:SelectedVendors", "Range")
      .then([](Window& w) {
        // "Range" brings up the From and To fields and leaves the list button hidden, as that
        // belongs to another choice.
        EXPECT_FALSE(w.control("?APL:VendorFrom").hidden);
        EXPECT_TRUE(w.control("?EditVendorList").hidden);
      })
      .type("?APL:VendorTo", "200")
      .type("?APL:VendorFrom", "100")  // an accepted From is copied into To
      .then([](Window& w) { EXPECT_EQ(trim_copy(w.control("?APL:VendorTo").shown()), "000100"); })
      .focus("?APL:VendorTo")
      .then([](Window& w) { EXPECT_EQ(trim_copy(w.control("?APL:VendorTo").shown()), "000100"); })
      .type("?APL:VendorTo", "200")
      .choose("?APL:SelectedJobs", "Range")
      .type("?APL:JobTo", "000900")
      .type("?APL:JobFrom", "")
      .then([](Window& w) { EXPECT_EQ(clip(w.control("?APL:JobTo").shown()), ""); })
      .tick("?APL:SelectedRef")
      .then([](Window& w) { EXPECT_TRUE(w.control("?APL:RefFrom").enabled()); })
      .type("?APL:RefFrom", "7")
      .focus("?APL:RefTo")
      .then([](Window& w) { EXPECT_EQ(trim_copy(w.control("?APL:RefTo").shown()), "7"); })
      .press("?OK")
      .expect_window("Invoice Proof Listing")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  s.verify_done();
  APLIMITS.clear();
  // Reads the row back by its report name: set goes to the first format of this report and next
  // loads it, passing by the "Posted Invoice Analysis" row.
  APL.Report = "Invoice Proof Listing";
  ASSERT_EQ(APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Weekly");
  EXPECT_EQ(APL.VendorFrom, 100);
  // To was typed as 200, became 100 when From was accepted, and was typed as 200 again. Had OK
  // repeated the copy, it would be 100 here.
  EXPECT_EQ(APL.VendorTo, 200);  // OK's accept-all pass makes no copy
  EXPECT_EQ(APL.NonJob, 1);
  EXPECT_EQ(APL.InvoiceType.str(), "B");
  // The date of the fixed clock, stamped when the form was saved.
  EXPECT_EQ(APL.ModifyDate, date(4, 20, 2025));
  // The 7 was typed in From alone; To received it by the copy.
  EXPECT_EQ(APL.RefTo.dec().to_string(), "7");
}

// Loads the defaults twice in one run of the window: once left by Cancel and once by OK. After the
// Cancel the form is opened again on the saved format, and only the OK may remove the lists.
TEST_F(ProofFormats, LoadDefaultsDropsTheListsOnlyWhenSaved) {
  format().SelectedVendors = 2;
  APL.Locked = 1;
  save_format();
  const auto id = static_cast<klv::rt::Long>(APL.LimitID);
  add_list_row(id, "VendorID", 100);
  // A second kind of list, so that the test shows the lists being dropped by format and not just
  // the one that the vendor choice uses.
  add_list_row(id, "APVendorUD", 1);
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Change")
      .expect_window("Changing a Proof Listing  (Proof)")
      .press("?LoadDefaults")
      .answer("&Yes", "replace the displayed|limits with default limits?")
      .then([](Window& w) {
        // Loading the defaults resets the choices and the lock on the screen but leaves the title,
        // which names the format to the user.
        EXPECT_EQ(w.control("?APL:SelectedVendors").shown(), "All");
        EXPECT_FALSE(w.control("?APL:Locked").checked);
        EXPECT_EQ(clip(w.control("?APL:ReportTitle").shown()), "Proof");
      })
      .press("?Cancel")
      .press("?Change")
      .press("?LoadDefaults")
      .answer("&Yes")
      .press("?OK")
      .press("?Close");
  // Still before the window runs: the steps above are only queued. Without this check the 0 below
  // could also mean that the rows were never found.
  ASSERT_EQ(lists(id), 2);
  klvap::BrowseAPProofLimits();
  s.verify_done();
  EXPECT_EQ(lists(id), 0);
  ASSERT_TRUE(read(static_cast<klv::rt::ULong>(id)));
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Proof");
  EXPECT_EQ(APL.SelectedVendors, 0);
}

// The clerk loads the defaults (which drop the format's two lists) and, before "Save and
// Print", another station renames the format: nothing is saved or printed, the clerk is
// told, and the format keeps the other station's title and both its lists. On the database
// server too (klvap_report_format_writes).
TEST_F(ProofFormats, SaveAndPrintOfAFormatChangedMeanwhileKeepsItAndItsLists) {
  format().SelectedVendors = 2;
  save_format();
  const auto id = static_cast<klv::rt::Long>(APL.LimitID);
  add_list_row(id, "VendorID", 100);
  add_list_row(id, "APVendorUD", 1);
  // The company is closed before the other station starts, and each side then opens it for itself,
  // so the two share the files and not an open connection.
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this, id](const klv_test::StationPipes& p) {
    klvdata::open_company(root / "co");
    // The two sides take turns by single letters: 'r' says that the station is ready, Go lets it
    // write, and 'd' or 'x' tells whether the write worked.
    p.Say('r');
    p.WaitGo();
    // The rename runs only if the format could be read, and put then rewrites the row just read,
    // so the other fields keep their values.
    const bool put = read(static_cast<klv::rt::ULong>(id)) && [] {
      APL.ReportTitle = "Theirs";
      return APLIMITS.put() == 0;
    }();
    p.Say(put ? 'd' : 'x');
    klvdata::close_company();
    return 0;
  });
  klvdata::open_company(root / "co");
  USERID = "TST";
  // Waits until the other station has the company open, so that its write later happens at once
  // when it is let go.
  ASSERT_EQ(b.Next(), 'r');
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Change")
      .press("?LoadDefaults")
      .answer("&Yes", "replace the displayed|limits with default limits?")
      .then([&b](Window&) {
        // The write is placed while the form is open and after the defaults are loaded. Waiting
        // for 'd' makes sure that it is on file before "Save and Print" is pressed; otherwise the
        // save could come first and find nothing changed.
        b.Go();
        EXPECT_EQ(b.Next(), 'd');
      })
      .press("?SaveAndPrint")  // a printout would say first that there is nothing to print
      .answer("&OK", "This format was changed at another station while it was open here.|Nothing was saved or "
                     "printed, and its lists are as they were.  Close the form and open the format again to see it "
                     "as it is now.")
      .press("?Cancel")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  s.verify_done();
  EXPECT_EQ(b.End(), 0);
  // Both rows are still there although the defaults were loaded, because the save that would have
  // dropped them was refused.
  EXPECT_EQ(lists(id), 2);
  ASSERT_TRUE(read(static_cast<klv::rt::ULong>(id)));
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Theirs");
  // The vendor choice still agrees with the lists that were kept: the defaults would have made it
  // 0.
  EXPECT_EQ(APL.SelectedVendors, 2);
}

// The signed-in user is TST and the lock belongs to OTH. Delete is refused with a message, while
// Change still opens the form: its fields are closed, but OK and "Save and Print" stay available.
TEST_F(ProofFormats, LockedFormatOfAnotherUser) {
  USERFILE.clear();
  USR.UserID = "OTH";
  ASSERT_EQ(USERFILE.add(), 0);
  format().UserID = "OTH";
  APL.Locked = 1;
  save_format();
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Delete")
      .answer("OK", "This report is locked and can only be modified or deleted by user OTH.")
      .press("?Change")
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?APL:ReportTitle").enabled());
        EXPECT_TRUE(w.control("?OK").enabled());
        EXPECT_TRUE(w.control("?SaveAndPrint").enabled());
      })
      .press("?Cancel")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  s.verify_done();
  // The refused delete left the format on file.
  EXPECT_EQ(APLIMITS.records(), 1);
}

// Prints by the right-click menu with preview switched on, and checks three things: that the job
// still goes straight to the printer, that the format without an id receives one, and that the
// separate-by-job option selects its own layout.
TEST_F(ProofFormats, PrintGivesAnIdAndChoosesTheLayout) {
  add_invoice(11, 1, 100, "10.00");
  format().SeparateByJob = 1;
  save_format();
  // A format from older data, without an id.
  APL.LimitID = 0;
  // The row already exists, so it is rewritten with put; save_format would take the id of 0 for a
  // new format and add a second one.
  ASSERT_EQ(APLIMITS.put(), 0);
  GLO::PrintPreview = 1;
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .click("?Print", klv::ui::Key::MouseRight)
      .menu("Print Report Directly to Default Printer")
      .expect_window("Invoice Proof Listing")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  s.verify_done();
  EXPECT_EQ(GLO::PrintPreview, 1);  // preview is on again
  // One job and no preview step in the script: the menu choice went round the preview for this
  // print.
  ASSERT_EQ(printer->jobs().size(), 1u);
  // This heading line belongs to the layout that SeparateByJob chooses, and it is compared after
  // runs of blanks were made one.
  EXPECT_NE(pdf_text(printer->jobs().back().path).find("Invoice # Status Dates Amounts Detail Information"),
            std::string::npos);
  APLIMITS.clear();
  // set without a key starts at the beginning of the file, which is enough as there is one format.
  // It cannot be fetched by id, because the new id is not known beforehand.
  ASSERT_EQ(APLIMITS.set(), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_NE(APL.LimitID, 0u);
  EXPECT_EQ(TAGQUE.records(), 1);  // the tagged batches stay for the next print
}

// Two prints from one open form. The first has preview off and the box ticked, so it makes a job;
// the second has the box cleared and opens the preview, which is left without printing. Each must
// use what the screen shows at that moment.
TEST_F(ProofFormats, SaveAndPrintPrintsTheScreenValuesAndStaysOpen) {
  add_invoice(11, 1, 100, "10.00");
  format();
  save_format();
  GLO::PrintPreview = 0;
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Change")
      .tick("?APL:SeparateByJob")
      .press("?SaveAndPrint")
      .expect_window("Changing a Proof Listing  (Proof)")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?APL:SeparateByJob").checked);
        EXPECT_EQ(clip(w.control("?APL:ReportTitle").shown()), "Proof");
      })
      .tick("?APL:SeparateByJob", false)
      .press("?SaveAndPrint")  // preview is on again after the first print
      .expect_window("Payables Pre-Post Proof Report")
      .then([](Window& w) { EXPECT_EQ(w.control(klv::report::preview_equates::PAGE_TEXT).text, "Page 1 of 1"); })
      .press(klv::report::preview_equates::EXIT)
      .expect_window("Changing a Proof Listing  (Proof)")
      .press("?Cancel")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  s.verify_done();
  // Just the first print reached the printer, so job 0 has the ticked box's heading.
  ASSERT_EQ(printer->jobs().size(), 1u);
  EXPECT_NE(pdf_text(printer->jobs()[0].path).find("Invoice # Status Dates"), std::string::npos);
  EXPECT_EQ(GLO::PrintPreview, 1);
}

// "Save and Print" has to put the new format on file to print it, yet the form stays in its adding
// mode. The OK that follows must rewrite that row; if it added again, the count below would be 2.
TEST_F(ProofFormats, SaveAndPrintOfANewFormatKeepsOneFormat) {
  add_invoice(11, 1, 100, "10.00");
  GLO::PrintPreview = 0;
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Insert")
      .type("?APL:ReportTitle", "Fresh")
      .press("?SaveAndPrint")
      .expect_window("Adding a Proof Listing  (New)")
      .press("?OK")
      .expect_window("Invoice Proof Listing")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  s.verify_done();
  EXPECT_EQ(printer->jobs().size(), 1u);
  EXPECT_EQ(APLIMITS.records(), 1);
  ASSERT_EQ(APLIMITS.set(), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(clip(APL.ReportTitle.str()), "Fresh");
}

// In generic mode the job choices are hidden and the form closes up around what is left. The
// heights and positions are those of the smaller form, so a change to the window's layout has to
// be made here too.
TEST_F(ProofFormats, GenericModeHidesTheJobChoices) {
  GENERIC = 1;
  ScriptDriver s;
  s.expect_window("Invoice Proof Listing")
      .press("?Insert")
      .then([](Window& w) {
        for (const char* c : {"?JobGroup", "?InvoiceTypeGroup", "?APL:NonJob", "?APL:Overpayments"})
          EXPECT_TRUE(w.control(c).hidden) << c;
        EXPECT_EQ(w.control("?OptionsGroup").height, 60);
        EXPECT_EQ(w.control("?APL:Orientation").height, 60);
        EXPECT_EQ(w.control("?OK").y, 154);
        EXPECT_EQ(w.control("?SaveAndPrint").y, 154);
        EXPECT_EQ(w.place.height, 175);
      })
      .press("?Cancel")
      .press("?Close");
  klvap::BrowseAPProofLimits();
  // GENERIC is global to the test program and is put back as soon as the window has closed.
  GENERIC = 0;
  s.verify_done();
}

}  // namespace
}  // namespace proof_test
