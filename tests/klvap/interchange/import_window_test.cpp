// The invoice import window: the built-in source made once and kept from deletion, the
// source form opened through the link table, the preview columns by code, a preview asking
// for its file and storing it, cancel and proceed in the error list, the record count, the
// import into the batch (the over-budget list on the way) closing the window, and a batch
// the user may not change or another station holds left untouched.
#include "klvap/interchange/ImportAPInv.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "klvdata/company.hpp"
#include "support/company_fixture.hpp"
#include "support/held_station.hpp"
#include "import_company.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_import_window_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// Two invoices of the built-in layout: the first charges a job's cost code past its
// budget, the second names an account that doesn't exist (line 4) and is dropped.
constexpr const char* kFile =
    "H,1042,\"A-1\", 5/ 7/2024, 0/ 0/0000,T,\"first\",\"900001\",\"01-100M\",1,0,0, 0/ 0/0000,0,\"\",10\r\n"
    "D,1,10,10,\"900001\",\"01-100M\",\"\",\"\",\"5000\",\"line one\r\n"
    "H,1042,\"A-2\", 5/ 7/2024, 0/ 0/0000,T,\"second\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",25\r\n"
    "D,1,25,25,\"\",\"\",\"\",\"\",\"6000\",\"bad account\r\n";

class ImportWindow : public klv_test::CompanyTest {
 protected:
  ImportWindow() : klv_test::CompanyTest("klvimportwin") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    GENERIC = 0;
    GLO::RecordCounts = 1;
    ASSERT_NO_FATAL_FAILURE(interchange_test::AddImportCompany("100", "95"));
    ASSERT_NO_FATAL_FAILURE(interchange_test::AddImportBatch());
    file = root / "invoices.csv";
    std::ofstream(file, std::ios::binary) << kFile;
    previous_form = klvap::Linked("UpdateAPInvImport");
  }
  void TearDown() override {
    klvap::Link("UpdateAPInvImport", previous_form);
    GLO::RecordCounts = 0;
    ErrQue().free();
    OverBudgetQ().free();
    klv_test::CompanyTest::TearDown();
  }
  static std::vector<std::string> sources() {
    std::vector<std::string> titles;
    JCLIMITS.clear();
    JCL.Report = InvoiceSourceKind;
    JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport);
    while (JCLIMITS.next() == 0 && clip(JCL.Report) == InvoiceSourceKind) titles.push_back(clip(JCL.ReportTitle));
    return titles;
  }
  static long invoices() {
    long n = 0;
    APINVB.set(APINVB.KeyInvoiceID);
    while (APINVB.next() == 0) ++n;
    return n;
  }
  // The batch browse's hand-over: the batch in the APBATCH buffer.
  static void open_for_batch(unsigned batch) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(batch);
    ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    ImportAPInv();
  }
  fs::path file;
  klvap::LinkedProcedure previous_form;
};

TEST_F(ImportWindow, PreviewColumnsByCode) {
  const auto columns = PreviewColumns("*02V05010###*00Q00");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0], (PreviewColumn{1, "*", "Record Type", 2, "20L(2)|*~HD~L(2)@s2@"}));
  EXPECT_EQ(columns[1], (PreviewColumn{2, "V", "Vendor ID", 5, "39R(1)|*~Vendor ID~L(2)@n_5@"}));
  EXPECT_EQ(columns[2], (PreviewColumn{3, "0", "Not Used", 10, "40L(2)|*~Unused~L(2)@s20@"}));
  // Case counts ("u" is the unit cost, "U" the due date); a partial unit and the detail
  // part give no column.
  const auto cased = PreviewColumns("u00U00a1   ");
  ASSERT_EQ(cased.size(), 2u);
  EXPECT_EQ(cased[0].Field, "Unit Cost");
  EXPECT_EQ(cased[1].Field, "Due Date");
  EXPECT_TRUE(PreviewColumns("###V00").empty());
}

TEST_F(ImportWindow, BuiltInSourceMadeOnceKeptFromDeleteAndColumnsOfTheSelectedSource) {
  ASSERT_TRUE(sources().empty());
  ScriptDriver s;
  s.expect_window("Import AP Invoices")
      .then([](Window& w) {
        auto& list = w.control("?SourceList");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(clip(list.cell(1, 1)), "*Invoices Exported from Kelvora");
        EXPECT_TRUE(w.control("?Import").disabled);
        EXPECT_EQ(clip(w.control("?RecordCount").shown()), "0 Records");
        // The built-in map's header part: 16 columns, the first "HD".
        const auto& cols = w.control("?PreviewList").format.columns;
        ASSERT_EQ(cols.size(), 16u);
        EXPECT_EQ(cols[0].header.value_or(""), "HD");
        EXPECT_EQ(cols[15].header.value_or(""), "Total Amount");
      })
      .press("?Delete")
      .answer("&OK", "This Import Type cannot be deleted.")
      .key(Key::F10);
  ImportAPInv();
  s.verify_done();
  EXPECT_EQ(s.messages().at(0).title, "Cannot Delete");

  // A source of the codes "*", "V" and "0": its columns show once it is chosen.
  JCLIMITS.clear();
  JCL.Report = InvoiceSourceKind;
  JCL.ReportTitle = "Plain vendors";
  JCL.FieldMap = "*02V05010###";
  ASSERT_EQ(JCLIMITS.add(), 0);
  ScriptDriver again;
  again.select_row("?SourceList", "Plain vendors")
      .then([](Window& w) {
        const auto& cols = w.control("?PreviewList").format.columns;
        ASSERT_EQ(cols.size(), 3u);
        EXPECT_EQ(cols[0].header.value_or(""), "HD");
        EXPECT_EQ(cols[1].header.value_or(""), "Vendor ID");
        EXPECT_EQ(cols[2].header.value_or(""), "Unused");
      })
      .press("?Close");
  ImportAPInv();
  again.verify_done();
  EXPECT_EQ(sources(), (std::vector<std::string>{"*Invoices Exported from Kelvora", "Plain vendors"}));
}

// Add (and the Insert key), Change and Delete hand the source to the form linked under
// "UpdateAPInvImport" with the request in GLOBALREQUEST.
TEST_F(ImportWindow, SourceFormThroughTheLinkTable) {
  std::vector<std::pair<int, std::string>> handed;
  klvap::Link("UpdateAPInvImport", [&handed] {
    handed.emplace_back(GLOBALREQUEST, clip(JCL.Report) + "/" + clip(JCL.ReportTitle));
    if (GLOBALREQUEST == InsertRecord) {
      JCL.ReportTitle = "Added " + std::to_string(handed.size());
      ASSERT_EQ(JCLIMITS.add(), 0);
    } else if (GLOBALREQUEST == DeleteRecord) {
      ASSERT_EQ(JCLIMITS.remove(), 0);
    }
    GLOBALRESPONSE = RequestCompleted;
  });
  ScriptDriver s;
  s.press("?Add")
      .key("?SourceList", Key::Insert)
      .select_row("?SourceList", "Added 1")
      .press("?Change")
      .select_row("?SourceList", "Added 2")
      .press("?Delete")
      .then([](Window& w) { EXPECT_EQ(w.control("?SourceList").row_count(), 2); })
      .press("?Close");
  ImportAPInv();
  s.verify_done();
  const std::vector<std::pair<int, std::string>> expected{{InsertRecord, "AP Invoice Import/"},
                                                          {InsertRecord, "AP Invoice Import/"},
                                                          {ChangeRecord, "AP Invoice Import/Added 1"},
                                                          {DeleteRecord, "AP Invoice Import/Added 2"}};
  EXPECT_EQ(handed, expected);
  EXPECT_EQ(sources(), (std::vector<std::string>{"*Invoices Exported from Kelvora", "Added 1"}));
  EXPECT_EQ(GLOBALREQUEST, 0);
}

TEST_F(ImportWindow, PreviewAsksForTheFileCancelEmptiesProceedImportsAndCloses) {
  const std::string name = file.string();
  ScriptDriver s;
  s.press("?Preview")
      // No file chosen yet: said so (it read "The selected import file,  does not exist.").
      .answer("&Yes", "No import file has been selected.  Do you wish to select one?")
      .choose_file(name)
      .expect_window("Errors Were Encountered")
      .then([](Window& w) {
        auto& list = w.control("?List");
        ASSERT_EQ(list.row_count(), 2);
        EXPECT_EQ(klv::rt::trim(list.cell(1, 1)), "4");
        EXPECT_EQ(klv::rt::trim(list.cell(2, 1)), "0");
      })
      .press("?Cancel")
      .expect_window("Import AP Invoices")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PreviewList").row_count(), 0);
        EXPECT_TRUE(w.control("?Import").disabled);
        EXPECT_FALSE(w.control("?Preview").disabled);
        EXPECT_EQ(clip(w.control("?RecordCount").shown()), "0 Records");
      })
      .press("?Preview")  // the file is the source's now: no question
      .expect_window("Errors Were Encountered")
      .press("?Proceed")
      .expect_window("Import AP Invoices")
      .then([](Window& w) {
        auto& list = w.control("?PreviewList");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(clip(list.cell(1, 1)), "H");
        EXPECT_EQ(klv::rt::trim(list.cell(1, 2)), "1042");
        EXPECT_EQ(clip(list.cell(1, 3)), "A-1");
        EXPECT_EQ(klv::rt::trim(list.cell(1, 16)), "10.00");
        EXPECT_FALSE(w.control("?Import").disabled);
        EXPECT_TRUE(w.control("?Preview").disabled);
        EXPECT_EQ(clip(w.control("?RecordCount").shown()), "1 Record");
      })
      .press("?Import")
      .expect_window("Cost Codes that will be Pushed Over Budget")
      .key(Key::F10);  // and the import window closes by itself
  open_for_batch(7);
  s.verify_done();
  EXPECT_EQ(sources().size(), 1u);
  EXPECT_EQ(clip(JCL.NameFrom), name);  // stored in the source
  APINVB.set(APINVB.KeyInvoiceID);
  ASSERT_EQ(APINVB.next(), 0);
  EXPECT_EQ(clip(APIB.InvoiceNo), "A-1");
  EXPECT_EQ(clip(APIB.BatchNo), "7");
  EXPECT_EQ(APIB.ApprovedAmount.to_string(), "10");
  EXPECT_NE(APINVB.next(), 0);
  EXPECT_EQ(APB.BatchID, 7);  // the browse's batch is still in its buffer
}

TEST_F(ImportWindow, NoToTheFileQuestionEndsThePreview) {
  ScriptDriver s;
  s.press("?Preview")
      .answer("&No", "No import file has been selected.")
      .press("?Preview")
      .answer("&Yes", "No import file has been selected.")
      .cancel_dialog()
      .then([](Window& w) { EXPECT_TRUE(w.control("?Import").disabled); })
      .press("?Close");
  open_for_batch(7);
  s.verify_done();
  EXPECT_EQ(clip(JCL.NameFrom), "");
}

// A batch another user secured, or one another signed-in user is working in: refused
// with a message, nothing written, the window still open.
TEST_F(ImportWindow, ABatchTheUserMayNotChangeIsRefused) {
  struct Case {
    const char* owner;
    int secure;
    const char* in_use_by;
    const char* message;
  };
  const Case cases[] = {
      {"CLK", 1, "", "This batch can only be modified by user CLK."},
      {"CLK", 2, "", "This batch can only be modified by user CLK."},
      {"ADM", 0, "CLK", "This invoice batch is in use by user CLK.  Nothing was imported."},
  };
  NETUSER.clear();
  NET.UserID = "CLK";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.add(), 0);
  // The built-in source reading the file.
  ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
  JCL.NameFrom = file.string();
  ASSERT_EQ(JCLIMITS.put(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    APBATCH.clear();
    APB.BatchID = 7;
    ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
    APB.UserID = c.owner;
    APB.SECURE = static_cast<klv::rt::Byte>(c.secure);
    APB.InUseBy = c.in_use_by;
    ASSERT_EQ(APBATCH.put(), 0);
    ScriptDriver s;
    s.press("?Preview")
        .press("?Proceed")  // the error list
        .press("?Import")
        .answer("&OK", c.message)
        .then([](Window& w) { EXPECT_FALSE(w.control("?Import").disabled); })
        .press("?Close");
    open_for_batch(7);
    s.verify_done();
    EXPECT_EQ(invoices(), 0);
  }
  // The same batch once the other user has signed out: imported.
  NETUSER.clear();
  NET.UserID = "CLK";
  NET.CompanyID = COMPANYID;
  ASSERT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
  ASSERT_EQ(NETUSER.remove(), 0);
  ScriptDriver s;
  s.press("?Preview").press("?Proceed").press("?Import").key(Key::F10);
  open_for_batch(7);
  s.verify_done();
  EXPECT_EQ(invoices(), 1);
}

}  // namespace

}  // namespace interchange_import_window_test

namespace interchange_import_window_test {
namespace {

// The batch is posted at another station (a process with a host name of its own: its row
// goes) while the clerk reads the preview: Import names the batch that is gone, not a batch
// to be highlighted; nothing is written and the window stays open.
TEST_F(ImportWindow, ABatchPostedAtAnotherStationWhileThePreviewIsReadIsNamed) {
  ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
  JCL.NameFrom = file.string();
  ASSERT_EQ(JCLIMITS.put(), 0);
  // Station B opens the company on its own (started while this one has it closed, so that it
  // holds no connection of this one's) and waits for the word to post the batch.
  klvdata::close_company();
  klv_test::HeldStation b = klv_test::StartHeldStation("station-b", [this](const klv_test::StationPipes& pipes) {
    klvdata::open_company(root / "co");
    pipes.Say('r');
    pipes.WaitGo();
    APBATCH.clear();
    APB.BatchID = 7;
    const int status = APBATCH.get(APBATCH.KeyBatchID) != 0 ? 2 : APBATCH.remove() != 0 ? 3 : 0;
    pipes.Say('d');
    klvdata::close_company();
    return status;
  });
  klvdata::open_company(root / "co");
  ASSERT_EQ(b.Next(), 'r');
  ScriptDriver s;
  s.press("?Preview")
      .press("?Proceed")  // the error list
      .then([&b](Window&) {
        b.Go();
        EXPECT_EQ(b.Next(), 'd') << "station B did not post the batch";
      })
      .press("?Import")
      .answer("&OK", "Batch 7 is no longer on file: it was posted or deleted at another station.  Nothing was "
                     "imported.")
      .then([](Window& w) { EXPECT_FALSE(w.control("?Import").disabled); })
      .press("?Close");
  open_for_batch(7);
  s.verify_done();
  EXPECT_EQ(b.End(), 0);
  ASSERT_EQ(s.messages().size(), 1u) << s.transcript_text();
  EXPECT_EQ(s.messages()[0].title, "Unable to Import");
  EXPECT_EQ(invoices(), 0);
}

}  // namespace
}  // namespace interchange_import_window_test
