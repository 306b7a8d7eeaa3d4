// The vendor list and picker: filter flags kept in the ini file, the paid-this-year
// refresh, rights, add/delete steps, e-mail, search and the recalculation of all vendors.
#include "klvap/vendors/BrowseAPVendor.hpp"

#include <string>
#include <vector>

#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/SENDVIAEMAILCLIENT.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_BrowseAPVendor_test {

namespace {

using namespace v1test;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

std::vector<std::string> names(Window& w) {
  std::vector<std::string> out;
  auto& list = w.control("?BROWSE:1");
  for (long r = 1; r <= list.row_count(); ++r) out.push_back(clip(list.cell(r, 3)));
  return out;
}

class BrowseAPVendorTest : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    add_user(1);
    add_vendor({1, "Able Concrete"});
    add_vendor({2, "Baker Steel", 0});
    add_vendor({3, "Carter Glass"});
    klvap::BrowseAPVendorUpdateProcedure = [this] {
      requests.push_back(GLOBALREQUEST);
      GLOBALRESPONSE = RequestCancelled;
      if (on_update) on_update();
    };
    klvap::VendorQueue.free();
    REPORTFILTER = "";
  }
  void TearDown() override {
    klvap::BrowseAPVendorUpdateProcedure = [] { klvap::UpdateAPVendor(); };
    CompanyTest::TearDown();
  }
  void add_user(int mayChange) {
    USERFILE.clear();
    USR.UserID = "ADM";
    USR.MayChangeVendors = static_cast<klv::rt::Byte>(mayChange);
    USR.EmailMethod = "None";
    ASSERT_EQ(USERFILE.add(), 0);
  }
  std::string ini() { return std::string(INIPATH.c_str()) + "\\Kelvora.ini"; }
  std::vector<int> requests;
  std::function<void()> on_update;
};

TEST_F(BrowseAPVendorTest, TheFilterFlagsComeFromTheIniFileAndGoBackToIt) {
  struct Case {
    std::string saved;
    std::vector<std::string> listed;
  };
  for (const Case& c : {Case{"", {"Able Concrete", "Baker Steel", "Carter Glass"}},
                        Case{"10", {"Able Concrete", "Carter Glass"}}, Case{"01", {"Baker Steel"}},
                        Case{"00", {}}}) {
    klv::rt::putini("Brintacor Kelvora", "APVendors", c.saved, ini());
    ScriptDriver script;
    script.then([&](Window& w) { EXPECT_EQ(names(w), c.listed) << "saved " << c.saved; }).press("?CLOSE");
    REPORTFILTER = "Something else";
    klvap::BrowseAPVendor();
    script.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    EXPECT_EQ(clip(REPORTFILTER), "");
    EXPECT_EQ(klvap::VendorQueue.records(), 0);  // not called from an invoice form
  }
  // Unticking a box reloads the list and is remembered.
  klv::rt::putini("Brintacor Kelvora", "APVendors", "11", ini());
  ScriptDriver script;
  script.tick("?SHOWINACTIVE", false)
      .then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"Able Concrete", "Carter Glass"})); })
      .press("?CLOSE");
  REPORTFILTER = "Invoice Entry";
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "APVendors", "", ini()), "10");
  // Called from an invoice form with a changed filter: the vendor drop list is loaded.
  ASSERT_EQ(klvap::VendorQueue.records(), 3);
  EXPECT_EQ(clip(klvap::VendorQueue.at(1).VQVendorName), "Able Concrete");
  EXPECT_EQ(klvap::VendorQueue.at(3).VQVendorID, 0u);
  EXPECT_EQ(clip(REPORTFILTER), "");
}

TEST_F(BrowseAPVendorTest, OpeningBringsPaidThisYearInLineWithTheHistoryAndThePickerReturnsAVendor) {
  ASSERT_TRUE(read_vendor(1));
  APV.PaidThisYear = std::string_view("55.00");  // no history row this year
  ASSERT_EQ(APVENDOR.put(), 0);
  APHIST.clear();
  APH.VendorID = 3;
  APH.Year = static_cast<klv::rt::Short>(klv::rt::year(klv::rt::today()));
  APH.Amount = std::string_view("120.50");
  ASSERT_EQ(APHIST.add(), 0);

  ScriptDriver script;
  script.then([](Window& w) {
          EXPECT_FALSE(w.control("?SELECT").hidden);
          EXPECT_EQ(clip(klv::rt::left(w.control("?BROWSE:1").cell(3, 8))), "120.50");
          EXPECT_EQ(clip(klv::rt::left(w.control("?BROWSE:1").cell(1, 8))), "");
          EXPECT_EQ(w.control("?BROWSE:1").selected, 3);  // the caller's vendor
        })
      .press("?SELECT");
  APVENDOR.clear();
  APV.VendorID = 3;
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(APV.VendorID, 3u);
  ASSERT_TRUE(read_vendor(1));
  EXPECT_TRUE(APV.PaidThisYear.is_zero());

  // A caller without a vendor: the picker starts on the first row.
  ScriptDriver cancel;
  cancel.then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 1); }).press("?CLOSE");
  APVENDOR.clear();
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendor();
  cancel.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

// A phone number shows whole in the list, up to the 20 characters the vendor's phone holds:
// an overseas number ("+82 51 555 0190") lost its last digit at 14.
TEST_F(BrowseAPVendorTest, APhoneNumberShowsWhole) {
  ASSERT_TRUE(read_vendor(3));
  APV.Phone = "+82 51 555 0190 x12";
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:1");
        EXPECT_EQ(clip(list.cell(3, 3)), "Carter Glass");
        EXPECT_EQ(clip(list.cell(3, 9)), "+82 51 555 0190 x12");
      })
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
}

TEST_F(BrowseAPVendorTest, InactiveRowsAreGreenAndAttachmentsShowTheirIcon) {
  GLO::RecordCounts = 1;
  ASSERT_TRUE(read_vendor(3));
  APV.Attachments = 1;
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.then([](Window& w) {
          auto& list = w.control("?BROWSE:1");
          EXPECT_EQ(list.cell_colour(2, 3, 0), 32768);  // Baker Steel, inactive
          EXPECT_EQ(list.cell_colour(2, 3, 2), 65280);
          EXPECT_EQ(list.cell_colour(1, 3, 0), -1);
          EXPECT_EQ(list.tip, "Inactive vendors are shown in green");  // the colour's legend
          EXPECT_EQ(list.cell_colour(1, 5, 1), GLO::ListBoxGreenBar);
          EXPECT_EQ(list.cell_colour(2, 5, 1), -1);
          EXPECT_EQ(list.cell_icon(3, 1), "~attach.ico");
          EXPECT_EQ(list.cell_icon(1, 1), "~checkoff.ico");
          EXPECT_FALSE(w.control("?LOC:RECORDCOUNTDISPLAY").hidden);
          EXPECT_EQ(clip(w.control("?LOC:RECORDCOUNTDISPLAY").shown()), "3 Records");
        })
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
}

TEST_F(BrowseAPVendorTest, WithoutTheRightAddChangeDeleteAreRefusedButDeactivateAndRecalculateRun) {
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MayChangeVendors = 0;
  ASSERT_EQ(USERFILE.put(), 0);
  const char* refusal = "Your user access level is insufficient to make changes to the Vendor File.";
  ScriptDriver script;
  script.press("?INSERT:2").answer("OK", refusal)
      .press("?CHANGE:2").answer("OK", refusal)
      .press("?DELETE:2").answer("OK", refusal)
      .press("?DEACTIVATE")
      .then([](Window& w) { EXPECT_EQ(w.title, "Deactivate Vendors"); })
      .press("?Close")
      .press("?RECALC")
      .answer("&Yes", "This process will recalculate the Current Balance|and Paid YTD amount for all vendors.||Do you "
                      "wish to proceed?")
      .answer("OK", "The recalculation process has been completed.")
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_TRUE(requests.empty());
}

TEST_F(BrowseAPVendorTest, ViewModeOpensNoFormAndRefusesDeactivationAndRecalculation) {
  const char* refusal = "Your user access level is insufficient to make changes to the Vendor File.";
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_TRUE(w.control("?SELECT").hidden); })
      .press("?INSERT:2")
      .press("?DEACTIVATE").answer("OK", refusal)
      .press("?RECALC").answer("OK", refusal)
      .press("?CLOSE");
  GLOBALREQUEST = ViewRecord;
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
}

TEST_F(BrowseAPVendorTest, AnUnreadableUserRowIsReportedAndLeavesTheListReadOnly) {
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  ASSERT_EQ(USERFILE.remove(), 0);
  GLOBALREPORTLIMIT = 1492;
  ScriptDriver script;
  script.answer("OK", "Getting User Record")
      .press("?CHANGE:2").answer("OK", "Your user access level is insufficient to make changes to the Vendor File.")
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);
}

TEST_F(BrowseAPVendorTest, AddRemovesAStrayIdZeroRowAndRunsTheForm) {
  add_vendor({0, "Stray"});
  APV.VendorID = 0;
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver script;
  script.press("?INSERT:2").press("?CHANGE:2").press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_EQ(requests, (std::vector<int>{InsertRecord, ChangeRecord}));
  EXPECT_FALSE(read_vendor(0));
}

// A new vendor saved (the form staying open for the next one, then cancelled) stays
// highlighted, and the locator starts afresh: what is typed next is not added to the text
// typed before the vendor was added.
TEST_F(BrowseAPVendorTest, ASavedNewVendorStaysHighlightedAndTheLocatorStartsAfresh) {
  klvap::BrowseAPVendorUpdateProcedure = [] { klvap::UpdateAPVendor(); };
  const auto highlighted = [](Window& w) {
    auto& list = w.control("?BROWSE:1");
    return clip(list.cell(list.selected, 3));
  };
  ScriptDriver script;
  script.focus("?VENDORLOCATOR")
      .keys("?VENDORLOCATOR", "Car")
      .then([&](Window& w) { EXPECT_EQ(highlighted(w), "Carter Glass"); })
      .press("?INSERT:2")
      .type("?APV:VENDORNAME", "Baxter Paving")
      .press("?OK")
      .press("?Cancel")
      .then([&](Window& w) {
        EXPECT_EQ(w.title, "Accounts Payable Vendors");
        EXPECT_EQ(highlighted(w), "Baxter Paving");
        EXPECT_EQ(clip(w.control("?VENDORLOCATOR").shown()), "");
      })
      .focus("?BROWSE:1")
      .keys("?BROWSE:1", "Ba")
      .then([&](Window& w) {
        EXPECT_EQ(clip(w.control("?VENDORLOCATOR").shown()), "Ba");
        EXPECT_EQ(highlighted(w), "Baker Steel");
      })
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
}

TEST_F(BrowseAPVendorTest, DeleteAsksThenRemovesTheAttachmentsAndLogsOnceTheVendorIsGone) {
  GLO::LogUserActivity = 2;
  for (klv::rt::ULong id : {1u, 1u, 3u}) {
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = id;
    ASSERT_EQ(IMAGES.add(), 0);
  }
  // The vendor form's delete, which takes the vendor's attachments with it.
  on_update = [] {
    if (GLOBALREQUEST == DeleteRecord) klvap::UpdateAPVendor();
  };
  ScriptDriver script;
  script.select_row("?BROWSE:1", "Able Concrete")
      .press("?DELETE:2").answer("&No", "Are you sure you want to delete the highlighted vendor?")
      .press("?DELETE:2").answer("&Yes")
      .then([](Window& w) { EXPECT_EQ(names(w), (std::vector<std::string>{"Baker Steel", "Carter Glass"})); })
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_EQ(requests, (std::vector<int>{DeleteRecord}));
  EXPECT_FALSE(read_vendor(1));
  EXPECT_EQ(IMAGES.records(), 1);  // vendor 3's attachment stays
  ASSERT_EQ(USERLOG.records(), 1);
  USERLOG.set();
  ASSERT_EQ(USERLOG.next(), 0);
  EXPECT_EQ(clip(USL.Text), "Deleted vendor (1) Able Concrete");
  EXPECT_EQ(clip(USL.Area), "AP Vendors");
  GLO::LogUserActivity = 0;
}

TEST_F(BrowseAPVendorTest, EmailNeedsAnAtSignAndAddressesTheContact) {
  ASSERT_TRUE(read_vendor(1));
  APV.Email = "able.example.com";
  ASSERT_EQ(APVENDOR.put(), 0);
  ASSERT_TRUE(read_vendor(3));
  APV.Email = "glass@carter.example";
  APV.Contact = "Dana Carter";
  ASSERT_EQ(APVENDOR.put(), 0);
  std::vector<std::string> started;
  std::string filter;
  klvmisc::SetMailClientStarter([&](const std::vector<std::string>& args) {
    for (const auto& a : args) started.push_back(a);
    filter = clip(REPORTFILTER);
    return true;
  });
  ScriptDriver script;
  script.select_row("?BROWSE:1", "Able Concrete")
      .press("?SENDEMAIL").answer("OK", "Please enter a valid email address.")
      .select_row("?BROWSE:1", "Carter Glass")
      .press("?SENDEMAIL")
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  klvmisc::SetMailClientStarter({});
  EXPECT_EQ(filter, "Email to Dana Carter <glass@carter.example>");
  bool addressed = false;
  for (const auto& a : started) addressed = addressed || a.find("glass@carter.example") != std::string::npos;
  EXPECT_TRUE(addressed);
}

TEST_F(BrowseAPVendorTest, SearchHighlightsTheChosenVendor) {
  ScriptDriver script;
  script.key(Key::F2)
      .expect_window("Search the Vendor File")
      .type("?SEARCHTEXT", "carter")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:1").selected, 3); })
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_EQ(klvap::SearchVendorID, 3u);
}

TEST_F(BrowseAPVendorTest, RecalculationRebuildsBalancesAndThisYearsPayments) {
  const klv::rt::Long thisYear = klv::rt::year(klv::rt::today());
  add_invoice({1, "1000.00", "400.00"});
  const auto inv = API.InvoiceID;
  APINVPMT.clear();
  APIP.InvoiceID = inv;
  APIP.VendorID = 1;
  APIP.Posted = 1;
  APIP.PaidDate = klv::rt::date(1, 15, thisYear);
  APIP.AmountPaid = std::string_view("350.00");
  APIP.RetentionPaid = std::string_view("50.00");
  ASSERT_EQ(APINVPMT.add(), 0);
  // Instant checks: one credit this year, one debit this year, one of last year.
  auto glt = [&](const char* dc, const char* amount, klv::rt::Long year) {
    GLTRANS.clear();
    GLT.VendorID = 3;
    GLT.JournalCode = "G/J";
    GLT.CheckNo = "501";
    GLT.Description = "Instant Check to Carter Glass";
    GLT.DebitCredit = dc;
    GLT.Amount = std::string_view(amount);
    GLT.TransDate = klv::rt::date(3, 1, year);
    ASSERT_EQ(GLTRANS.add(), 0);
  };
  glt("C", "80.00", thisYear);
  glt("D", "100.00", thisYear);
  glt("C", "999.00", thisYear - 1);
  ScriptDriver script;
  script.press("?RECALC")
      .answer("&Yes", "This process will recalculate the Current Balance|and Paid YTD amount for all "
                      "vendors.||Do you wish to proceed?")
      .answer("OK", "The recalculation process has been completed.")
      .then([](Window& w) { EXPECT_TRUE(w.control("?PERCENTCOMPLETE").hidden); })
      .press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  ASSERT_TRUE(read_vendor(1));
  EXPECT_EQ(APV.CurrentBalance.units(), 60000);
  EXPECT_EQ(APV.PaidThisYear.units(), 40000);
  ASSERT_TRUE(read_vendor(3));
  EXPECT_EQ(APV.PaidThisYear.units(), -2000);
  APHIST.clear();
  APH.VendorID = 3;
  APH.Year = static_cast<klv::rt::Short>(thisYear);
  ASSERT_EQ(APHIST.get(APHIST.KeyVendorYear), 0);
  EXPECT_EQ(APH.Amount.units(), -2000);
}

// Keeps every position the progress bar is drawn with.
struct BarDriver : ScriptDriver {
  std::vector<long> drawn;
  void refresh(Window& window, klv::ui::Control* control) override {
    if (control && control->equate() == "?PERCENTCOMPLETE" && !control->hidden) drawn.push_back(control->progress);
    ScriptDriver::refresh(window, control);
  }
};

TEST_F(BrowseAPVendorTest, TheRecalculationBarShowsTheWholePartOfTheRunningPercentage) {
  BarDriver script;
  script.press("?RECALC").answer("&Yes").answer("OK", "The recalculation process has been completed.").press("?CLOSE");
  klvap::BrowseAPVendor();
  script.verify_done();
  EXPECT_EQ(script.drawn, (std::vector<long>{33, 66, 100}));
}

}  // namespace

}  // namespace vendors_BrowseAPVendor_test
