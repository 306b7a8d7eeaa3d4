// The user-designed lien waiver form: its dictionary, the shipped sample printing the
// user's queued waivers (not another user's), the amount paid to date, the sample mode
// putting back only what it changed.
#include <cstdio>
#include <filesystem>

#include "klvap/exports.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/liens/PrintAPLienReleaseFM.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "liens_fixture.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/previewer.hpp"

namespace {

using namespace lientest;
namespace fs = std::filesystem;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
namespace deq = klv::report::designer_equates;

// Runs pdftotext through a pipe and collects its standard output. The error stream is thrown away,
// so a tool or file that fails gives an empty string, as does a pipe that can't be opened. The
// path goes to the shell in single quotes, so it must not hold one itself.
std::string pdf_text(const fs::path& path) {
  std::string out;
  FILE* f = popen(("pdftotext -layout '" + path.string() + "' - 2>/dev/null").c_str(), "r");
  if (!f) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
  pclose(f);
  return out;
}

class LienFormTest : public LienTest {
 protected:
  // The form is named by two globals, folder and file name, which the procedure joins: "forms\\"
  // and the name set here. DECIMALVARIABLE "0" asks for an ordinary print of the queue; a test of
  // the sample mode sets 777.77 over it.
  void SetUp() override {
    LienTest::SetUp();
    rpt::FRB::REPORTSEARCHPATH = "forms\\";
    rpt::FRB::REPORTFILENAME = "Conditional Progress Waiver.klf";
    rpt::FRB::REPORTEDITACTION = 0;
    DECIMALVARIABLE = "0";
  }
  // Writes the queue row directly, without BuildLienPrintQueue, so a test can queue for any user.
  // A failed ASSERT here leaves only this helper, and the calling test runs on.
  static void queue(klv::rt::ULong id, const char* user) {
    APLIENP.clear();
    APLP.LienRecordID = id;
    APLP.UserID = user;
    ASSERT_EQ(APLIENP.add(), 0) << APLIENP.error();
  }
  // Adds a posted invoice that is paid by one check. Vendor, job, cost code, check number and paid
  // date are the fields the paid-to-date sum is tested on.
  static void invoice(klv::rt::Long id, klv::rt::ULong vendor, const char* job, const char* code, const char* paid,
                      const char* check, klv::rt::Long paid_date) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = static_cast<klv::rt::Long>(vendor);
    API.JobID = job;
    API.CostCode = code;
    API.Payments = std::string_view(paid);
    API.CheckNo = check;
    API.PaidDate = paid_date;
    API.Posted = 1;
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }
};

TEST(LienFormDictionary, Is3898CharactersWithItsFilesAndCaptions) {
  const std::string& text = klvap::LienFormDictionary();
  // Pins the whole text: adding or dropping a single character fails here, even where the entries
  // below still parse.
  EXPECT_EQ(text.size(), 3898u);
  const auto entries = rpt::parse_dictionary(text);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), (rpt::DictionaryEntry{"@ProcessedFiles", rpt::EntryKind::Top, 0, "PrintAPLienReleaseFM", ""}));
  EXPECT_EQ(entries.back(), (rpt::DictionaryEntry{"Include Notary", rpt::EntryKind::Field, 2, "IncludeNotary", "@n1"}));
  std::map<std::string, std::string> caption;
  // A name that is not in the dictionary reads back as an empty caption, so the comparisons below
  // fail for it too.
  for (const auto& e : entries) caption[e.name] = e.caption;
  EXPECT_EQ(caption["APLienP"], "'APLienP'");
  EXPECT_EQ(caption["APLW:CoPayee"], "Vendor Name");
  // Captions are held to the letter, spacing included. After a run of capitals the space comes
  // before the next character: DBAName gives "DBAN ame" and UD11 gives "UD 11".
  EXPECT_EQ(caption["APV:DBAName"], "DBAN ame");
  EXPECT_EQ(caption["APV:WCompFile"], "WC omp File");
  EXPECT_EQ(caption["JCH:UD11"], "UD 11");
  EXPECT_EQ(caption["JCH:UD10"], "User Defined Field 10");
  EXPECT_EQ(caption["CompanyZip"], "Payer Zip");
  EXPECT_EQ(caption["AmountPaidToDate"], "Amount Paid to Date");
  EXPECT_EQ(caption["AmountInWords"], "Payment Amount in Words");
}

TEST_F(LienFormTest, TheSamplePrintsEachOfTheUsersQueuedWaivers) {
  // The other user's waiver gets a vendor of its own, so its name in the PDF could come only from
  // that waiver.
  vendor(3, "Cove Framing");
  const auto a = waiver({.vendor = 1, .check = "1001", .amount = "1234.56"});
  const auto b = waiver({.vendor = 2, .check = "1002", .amount = "250.00"});
  const auto c = waiver({.vendor = 3, .check = "1003", .amount = "75.00"});
  queue(a, "ADM");
  queue(b, "ADM");
  queue(c, "CLK");  // another user's queue
  BoxDriver ui;
  // The presses are laid down before the call, because the procedure runs its windows to their end
  // before it returns.
  ui.press("?Preview:Button1").press("?OK").press(peq::EXIT);
  klvap::PrintAPLienReleaseFM();
  ui.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 1);
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  const std::string text = pdf_text(PDFFILENAME.clipped());
  EXPECT_NE(text.find("Ace Concrete"), std::string::npos) << text;
  EXPECT_NE(text.find("Bay Drywall"), std::string::npos) << text;
  EXPECT_EQ(text.find("Cove Framing"), std::string::npos) << text;
  // pdftotext ends a page with a form feed, so a name found before the first one stands on page
  // one.
  EXPECT_LT(text.find("Ace Concrete"), text.find("\f")) << "one waiver a page";
  EXPECT_NE(text.find("One Thousand Two Hundred Thirty Four"), std::string::npos) << text;
}

TEST_F(LienFormTest, AmountInWordsFollowsTheCurrencySetting) {
  // Queued once for both passes: printing leaves the queue row in place, and the second pass
  // prints it again.
  queue(waiver({.vendor = 1, .check = "1001", .amount = "1234.56"}), "ADM");
  for (const int non_dollar : {0, 1}) {
    SCOPED_TRACE(non_dollar);
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    // The settings row is read first and then changed, so put() writes back its other fields as
    // they were.
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.NonDollarCurrency = static_cast<klv::rt::Byte>(non_dollar);
    ASSERT_EQ(SYSTEMS.put(), 0);
    BoxDriver ui;
    ui.press("?Preview:Button1").press("?OK").press(peq::EXIT);
    klvap::PrintAPLienReleaseFM();
    ui.verify_done();
    const std::string text = pdf_text(PDFFILENAME.clipped());
    // Must hold before the next check: an empty text would also lack "Dollars" and pass the second
    // case for nothing.
    ASSERT_NE(text.find("56/100"), std::string::npos) << text;
    EXPECT_EQ(text.find("56/100 Dollars") != std::string::npos, non_dollar == 0) << text;
  }
}

TEST_F(LienFormTest, RefusesAFormOfAnotherType) {
  rpt::FRB::REPORTFILENAME = "Laser Check.klf";
  BoxDriver ui;
  ui.answer("&OK", "forms\\Laser Check.klf File contain report of type \"PrintAPCheckFM\". Required report type: "
                   "\"PrintAPLienReleaseFM\"!");
  klvap::PrintAPLienReleaseFM();
  ui.verify_done();
  // 2 tells the caller that the form was refused; a finished print gives 1.
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

TEST_F(LienFormTest, AmountPaidToDateLeavesOutTheWaiversOwnCheckAndLaterPayments) {
  const klv::rt::Long check_date = klv::rt::date(6, 1, 2026);
  invoice(1, 1, "J100", "100", "500.00", "900", klv::rt::date(4, 1, 2026));
  invoice(2, 1, "J100", "100", "300.00", "1001", check_date);       // the waiver's own check
  invoice(3, 1, "J100", "100", "40.00", "1500", check_date + 10);   // paid after the check
  invoice(4, 2, "J100", "100", "70.00", "901", klv::rt::date(4, 1, 2026));  // another vendor
  invoice(5, 1, "J100", "200", "80.00", "902", klv::rt::date(4, 1, 2026));  // another cost code
  // The waiver is never added. The sum works from the fields in the APLW buffer, so changing the
  // check number below is enough for a second case.
  APLIEN.clear();
  APLW.VendorID = 1;
  APLW.JobID = "J100";
  APLW.CostCode = "100";
  APLW.CheckNumber = "1001";
  APLW.CheckDate = check_date;
  // Invoice 1 alone is left: 2 is the waiver's own check, 3 is paid ten days later, 4 and 5 differ
  // in vendor or cost code.
  EXPECT_EQ(klvap::LienAmountPaidToDate().to_string(), "500");
  // With check 900 as its own, invoice 1 drops out and invoice 2 counts. It was paid on the check
  // date itself, so that day is still within the limit.
  APLW.CheckNumber = "900";
  EXPECT_EQ(klvap::LienAmountPaidToDate().to_string(), "300");
}

TEST_F(LienFormTest, SampleModePutsBackOnlyWhatItParkedAndDeletesItsSample) {
  const auto marked = waiver({.vendor = 1, .check = "1001"});
  const auto other = waiver({.vendor = 2, .check = "1002"});
  ASSERT_TRUE(read(marked));
  APLW.Print = 1;
  ASSERT_EQ(APLIEN.put(), 0);
  ASSERT_TRUE(read(other));
  APLW.Print = 99;  // parked by another sample that runs: left as it is
  ASSERT_EQ(APLIEN.put(), 0);
  const auto running = waiver({.vendor = 1, .check = "999TEST", .amount = "99999.99", .run = 0});
  // The lock is named after the sample waiver's id and marks its sample as still running. Without
  // it the waiver would pass for one left by a dead station and could be removed.
  ASSERT_EQ(klv::db::take_process_lock(klvap::LienSampleLock(running), ""), 0);
  const auto before = APLIEN.records();
  DECIMALVARIABLE = "777.77";
  BoxDriver ui;
  ui.answer("&OK", "No records found!").answer("&OK", "Nothing to Preview.");
  klvap::PrintAPLienReleaseFM();
  ui.verify_done();
  EXPECT_EQ(DECIMALVARIABLE.to_string(), "0");
  // An equal count means the run deleted the sample waiver it added; the read of the running one
  // below shows that it was not taken instead.
  EXPECT_EQ(APLIEN.records(), before);
  ASSERT_TRUE(read(marked));
  EXPECT_EQ(APLW.Print, 1);
  ASSERT_TRUE(read(other));
  EXPECT_EQ(APLW.Print, 99);
  EXPECT_TRUE(read(running));
  klv::db::release_process_lock(klvap::LienSampleLock(running));
}

TEST_F(LienFormTest, TheMenuOpensTheDesignerOnTheChosenTypesFormAndNamesAMissingOne) {
  ASSERT_TRUE(klvap::ReadLienSettings(true));
  APL.LienCPFilename = "";  // a built-in form: none named
  APL.LienCFFilename = "forms\\Gone.klf";
  APL.LienUFFilename = "forms\\Conditional Progress Waiver.klf";
  ASSERT_EQ(APLIMITS.put(), 0) << APLIMITS.error();
  // Empties the buffer, so the menu has to read the form names from the stored row.
  APLIMITS.clear();
  rpt::FRB::REPORTSEARCHPATH = "";
  rpt::FRB::REPORTFILENAME = "";
  struct Case {
    const char* type;       // the button pressed
    const char* designing;  // in the designer's title; none: no designer
    // The stored file name decides what opens, not the button's type: Unconditional Final opens
    // the progress form because its setting names that file.
    const char* told;       // the message that follows, if any
  } cases[] = {{"Unconditional F&inal", "Conditional Progress Waiver", nullptr},
               {"Conditional &Progress", "New report", nullptr},
               {"Conditional &Final", nullptr, "FormMaker filename: forms\\Gone.klf does not exist."},
               {"&Cancel", nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    klv::ui::ScriptDriver s;
    s.answer(c.type, "Which lien waiver form do you wish to design?");
    if (c.designing)
      s.then([&c](klv::ui::Window& w) {
         EXPECT_EQ(w.title, "Report Designer");
         EXPECT_NE(w.control(deq::TITLE_TEXT).text.find(c.designing), std::string::npos)
             << w.control(deq::TITLE_TEXT).text;
       }).press(deq::CLOSE);
    if (c.told) s.answer(1, c.told);
    // If the name were not among the exports nothing would run, and verify_done would find the
    // first answer unused.
    for (const auto& p : klvap::ExportedProcedures())
      if (p.name == "DesignLienWaiverForm") p.run();
    s.verify_done();
    EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
  }
}

}  // namespace
