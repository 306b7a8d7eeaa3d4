// The purchase order on a user-designed layout: its dictionary (length, names, captions),
// the shipped sample run through the dispatcher for the current user's rows only (another
// user's work rows never printed), the sample order with its lines, the numbers written only
// by a run that printed or made its PDF, the e-mail to the order's vendor at a loopback
// listener, and a layout of another type refused; the designed listing's dictionary and a
// run of its shipped sample; the group footers of both printing their group's last record;
// the zoom each preview opens at.
#include <cstdlib>
#include <fstream>
#include <functional>

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/PrintPOListFM.hpp"
#include "klvap/purchasing/PrintPurchaseOrder.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/exports.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/designer_window.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/smtp_listener.hpp"
#include "platform/rt/ini.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_designed_form_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace pm = klvap::purchasing;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
using klv::ui::ScriptDriver;

fs::path sample_folder() { return fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms"; }

TEST(PurchaseOrderDictionary, Is338NamesIn13391Characters) {
  const std::string& text = klvap::PurchaseOrderDictionary();
  EXPECT_EQ(text.size(), 13391u);
  const auto entries = rpt::parse_dictionary(text);
  std::map<std::string, std::string> caption;
  int fields = 0;
  for (const auto& e : entries) {
    if (e.kind != rpt::EntryKind::Field) continue;
    ++fields;
    caption[e.name] = e.caption;
  }
  EXPECT_EQ(fields, 338);
  EXPECT_EQ(entries[0], (rpt::DictionaryEntry{"@ProcessedFiles", rpt::EntryKind::Top, 0, "PrintPurchaseOrder", ""}));
  EXPECT_EQ(entries[1], (rpt::DictionaryEntry{"'POPrint'", rpt::EntryKind::Primary, -1, "POPrint", ""}));
  EXPECT_EQ(entries[2], (rpt::DictionaryEntry{"User ID", rpt::EntryKind::Field, 2, "POP:UserID", "@s3"}));
  const std::pair<const char*, const char*> captions[] = {
      {"POP:ShipToAddress1", "Ship To Address 1"}, {"POP:ApprovalUserID1", "Approval User ID 1"},
      {"POP:PONumber", "PON umber"},               {"POP:POAmount", "POA mount"},
      {"POD:INVQuantity", "INVQ uantity"},         {"JCH:WCState", "WCS tate"},
      {"APV:UD3", "User Defined Field 3"},         {"JCH:UD10", "User Defined Field 10"},
      {"JCH:UD11", "UD 11"},                       {"JCH:Closed", "Job is Closed"},
      {"JCH:DefaultAIARetainage", "Default AIA Retainage"},
      {"POP:Reconciled", "0=Unreconciled\r\n1=Partially Reconciled\r\n2=Fully Reconciled"},
      {"UserID", "User ID"},
  };
  for (auto [name, want] : captions) EXPECT_EQ(caption[name], want) << name;
}

class PODesignedForm : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    fs::create_directories(root / "co" / "forms");
    fs::copy_file(sample_folder() / "Purchase Order.klf", root / "co" / "forms" / "Purchase Order.klf",
                  fs::copy_options::overwrite_existing);
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.POForm = "FormMaker";
    SYS.POFormFile = "forms\\Purchase Order.klf";
    ASSERT_EQ(SYSTEMS.put(), 0);
    po(1, "P-100").POAmount = std::string_view("100.00");
    add_po();
    add_line(1, 1, 1, "PIPE-2", "Copper pipe 2 in", "2", 50, "100.00");
    po(2, "", 200).POAmount = std::string_view("80.00");
    add_po();
    add_line(2, 2, 1, "SAND", "Washed sand", "2", 40, "80.00");
    // Another user's work row: never printed here.
    POPRINT.clear();
    POP.UserID = "ZED";
    POP.POID = 1;
    POP.PONumber = "THEIRS-9";
    ASSERT_EQ(POPRINT.add(), 0);
  }
  std::string printed_text() { return printer->jobs().empty() ? "" : squeezed(pdf_text(printer->jobs().back().path)); }
};

TEST_F(PODesignedForm, TheCompanysLayoutPrintsTheUsersOrdersAndNumbersThemOncePrinted) {
  pm::PrintCondition = "U";
  pm::AssignPONumber = "B";
  pm::SetPrintedFlag = 1;
  pm::PONumber = 700;
  // A preview closed without printing or a PDF: nothing printed, nothing numbered.
  GLO::PrintPreview = 1;
  DECIMALVARIABLE = 0;
  ScriptDriver s;
  s.expect_window("Purchase Order").press(peq::EXIT);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_TRUE(printer->jobs().empty());
  EXPECT_TRUE(clip(read_po(2).PONumber).empty());
  EXPECT_EQ(pm::PONumber, 700);
  // Printed from the preview: both of the user's orders, the blank one numbered.
  s.expect_window("Purchase Order").press(peq::PRINT);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  ASSERT_EQ(printer->jobs().size(), 1u);
  const std::string text = printed_text();
  EXPECT_NE(text.find("P-100"), std::string::npos) << text;
  EXPECT_NE(text.find("700"), std::string::npos) << text;
  EXPECT_NE(text.find("Copper pipe 2 in"), std::string::npos) << text;
  EXPECT_NE(text.find("Washed sand"), std::string::npos) << text;
  EXPECT_NE(text.find("Test Builders"), std::string::npos) << text;
  EXPECT_NE(text.find("Able Concrete"), std::string::npos) << text;  // each order's vendor by name
  EXPECT_NE(text.find("Baker Steel"), std::string::npos) << text;
  EXPECT_EQ(text.find("THEIRS-9"), std::string::npos) << text;
  EXPECT_EQ(clip(read_po(2).PONumber), "700");
  EXPECT_EQ(clip(read_po(1).PrintFlag), "1");
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
}

TEST_F(PODesignedForm, TheSamplePrintsItsLinesOnTheLayout) {
  DECIMALVARIABLE = 999999999;
  ScriptDriver s;
  s.expect_window("Purchase Order").press(peq::PRINT);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  ASSERT_EQ(printer->jobs().size(), 1u);
  const std::string text = printed_text();
  EXPECT_NE(text.find("JG-2991349"), std::string::npos) << text;
  EXPECT_NE(text.find("First Line Item on Purchase Order"), std::string::npos) << text;
  EXPECT_NE(text.find("Fifth Line Item on Purchase Order"), std::string::npos) << text;
  EXPECT_EQ(PODETAIL.records(), 2);
}

// The pages of a PDF's text, in order.
std::vector<std::string> pdf_pages(const fs::path& pdf) {
  std::vector<std::string> pages;
  std::string text = pdf_text(pdf);
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\f', at), text.size());
    if (end > at) pages.push_back(squeezed(text.substr(at, end - at)));
    at = end + 1;
  }
  return pages;
}

// A group footer prints the last record of its group: each order's totals under its own
// lines, not under those of the order that follows it.
TEST_F(PODesignedForm, EachOrdersFooterPrintsItsOwnTotals) {
  POMASTER.clear();
  POM.POID = 1;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.PreTaxAmount = std::string_view("100.00");
  POM.TaxAmount = std::string_view("8.25");
  POM.POAmount = std::string_view("108.25");
  ASSERT_EQ(POMASTER.put(), 0);
  add_line(3, 1, 2, "VALVE", "Gate valve", "1", 0, "0.00");
  POM.POID = 2;
  ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
  POM.PreTaxAmount = std::string_view("80.00");
  POM.TaxAmount = std::string_view("6.40");
  POM.POAmount = std::string_view("86.40");
  ASSERT_EQ(POMASTER.put(), 0);
  pm::PrintCondition = "U";
  DECIMALVARIABLE = 0;
  ScriptDriver s;
  s.expect_window("Purchase Order").press(peq::PRINT);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  ASSERT_EQ(printer->jobs().size(), 1u);
  auto pages = pdf_pages(printer->jobs().back().path);
  ASSERT_EQ(pages.size(), 2u);
  if (pages[0].find("Gate valve") == std::string::npos) std::swap(pages[0], pages[1]);
  EXPECT_NE(pages[0].find("Gate valve"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Tax 8.25"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Total 108.25"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("86.40"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Washed sand"), std::string::npos) << pages[1];
  EXPECT_NE(pages[1].find("Total 86.40"), std::string::npos) << pages[1];
  EXPECT_EQ(pages[1].find("108.25"), std::string::npos) << pages[1];
}

// The listing's group footer likewise prints the last order of its vendor with that vendor.
TEST_F(PODesignedForm, TheListingsVendorFooterPrintsItsOwnLastOrder) {
  po(3, "P-300").POAmount = std::string_view("30.00");
  add_po();
  po(4, "P-400", 200).POAmount = std::string_view("40.00");
  add_po();
  std::ofstream(root / "co" / "forms" / "Vendor Footers.klf")
      << "KLVLAYOUT 1\n"
         "type \"PrintPOListFM\"\n"
         "name \"Vendor Footers\"\n"
         "paper 1\n"
         "orientation portrait\n"
         "margins 500 500 500 500\n"
         "font \"Arial\" 9\n"
         "filter \"POM:PONumber <> ''\"\n"
         "order \"POM:VendorID,POM:PONumber\"\n"
         "printer \"\"\n"
         "copies 1\n"
         "band groupheader on \"POM:VendorID\" height 250\n"
         "  field 0 0 6000 200 \"'Vendor ' & APV:VendorName\"\n"
         "band detail height 200\n"
         "  field 0 0 1300 200 \"POM:PONumber\" picture \"@s15\"\n"
         "band groupfooter on \"POM:VendorID\" height 250\n"
         "  field 0 0 6000 200 \"'Last of ' & POM:PONumber & ' ' & APV:VendorName & ' ' & CompanyName\"\n"
         "end\n";
  rpt::FRB::REPORTSEARCHPATH = "forms";
  rpt::FRB::REPORTFILENAME = "Vendor Footers.klf";
  ScriptDriver s;
  s.press("?Preview:Button2").press("?OK").press(peq::EXIT);
  klvap::PrintPOListFM();
  s.verify_done();
  const std::string text = squeezed(pdf_text(PDFFILENAME.clipped()));
  EXPECT_NE(text.find("Last of P-300 Able Concrete Test Builders"), std::string::npos) << text;
  EXPECT_NE(text.find("Last of P-400 Baker Steel Test Builders"), std::string::npos) << text;
}

// The designed form previews at 50 % unless the user's setting names a zoom (2 stands for
// 100 and is kept so), the listing at 100 %; setting 1 fits the page's width.
TEST_F(PODesignedForm, TheFormPreviewsAtHalfAndTheListingAtFullSize) {
  fs::copy_file(sample_folder() / "Purchase Order List.klf", root / "co" / "forms" / "Purchase Order List.klf",
                fs::copy_options::overwrite_existing);
  GLO::PrintPreview = 1;
  DECIMALVARIABLE = 1;
  const auto zoom_of = [](const std::function<void()>& run, const char* title) {
    std::string shown;
    ScriptDriver s;
    s.expect_window(title).then([&shown](klv::ui::Window& w) { shown = w.control(peq::ZOOM_TEXT).text; }).press(peq::EXIT);
    run();
    s.verify_done();
    return shown;
  };
  const auto form = [] { klvap::PrintPurchaseOrderServer(); };
  const auto listing = [] {
    rpt::FRB::REPORTSEARCHPATH = "forms";
    rpt::FRB::REPORTFILENAME = "Purchase Order List.klf";
    klvap::PrintPOListFM();
  };
  struct Case {
    int setting;
    bool listing;
    const char* shown;
    int after;
  } cases[] = {{0, true, "100%", 0},  {0, false, "50%", 0},        {1, false, "Page Width", 1},
               {2, false, "100%", 100}, {1, true, "Page Width", 1}, {75, true, "75%", 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + " " + c.shown);
    // Each preview opens on the setting's zoom, not on the zoom an earlier one kept.
    const std::string kept = klv::rt::resolve_ini_path("CPCSRPTS.INI");
    ASSERT_EQ(kept.rfind(root.string(), 0), 0u) << kept;
    ASSERT_TRUE(klv::rt::IniFile(kept).put("~KLVPO.TXT", "Zoom", ""));
    GLO::PreviewZoom = static_cast<klv::rt::Byte>(c.setting);
    EXPECT_EQ(c.listing ? zoom_of(listing, "Purchase Order List") : zoom_of(form, "Purchase Order"), c.shown);
    EXPECT_EQ(GLO::PreviewZoom, c.after);
  }
}

TEST_F(PODesignedForm, EmailGoesToTheOrdersVendor) {
  APVENDOR.clear();
  APV.VendorID = 100;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Email = "orders@able.example";
  ASSERT_EQ(APVENDOR.put(), 0);
  klv_test::SmtpListener server;
  klv::rt::IniFile ini((root / "co" / klvdata::CompanyIniName).string());
  ASSERT_TRUE(ini.put("Mail", "Server", "127.0.0.1"));
  ASSERT_TRUE(ini.put("Mail", "Port", std::to_string(server.port)));
  ASSERT_TRUE(ini.put("Mail", "Security", "None"));
  ASSERT_TRUE(ini.put("Mail", "Sender", "ap@builders.example"));
  GLO::PrintPreview = 1;
  DECIMALVARIABLE = 1;
  ScriptDriver s;
  s.expect_window("Purchase Order")
      .press("?Preview:Button2")
      .press(peq::EXIT)
      .expect_window("Email Report")
      .press(previewkit::emailer_equates::SEND);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  ASSERT_EQ(server.rcpt.size(), 1u);
  EXPECT_EQ(server.rcpt[0], "RCPT TO:<orders@able.example>");
  EXPECT_NE(server.data.find("Subject: Purchase Order #P-100 from Test Builders"), std::string::npos);
  EXPECT_NE(server.data.find("Please see attached Purchase Order."), std::string::npos);
  // The PDF was made, so the order counts as printed.
  EXPECT_EQ(clip(read_po(1).PrintFlag), "");  // a single order is never flagged by the batch options
}

TEST_F(PODesignedForm, ALayoutOfAnotherTypeIsRefused) {
  std::ifstream in(sample_folder() / "Purchase Order.klf");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.replace(text.find("\"PrintPurchaseOrder\""), 20, "\"PrintVendorListFM\"");
  std::ofstream(root / "co" / "forms" / "Purchase Order.klf") << text;
  DECIMALVARIABLE = 1;
  ScriptDriver s;
  s.answer(1, " File contain report of type \"PrintVendorListFM\"");
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_TRUE(printer->jobs().empty());
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

TEST(POListDictionary, Is318NamesIn12591Characters) {
  const std::string& text = klvap::POListDictionary();
  EXPECT_EQ(text.size(), 12591u);
  const auto entries = rpt::parse_dictionary(text);
  std::map<std::string, std::string> caption;
  int fields = 0;
  for (const auto& e : entries) {
    if (e.kind != rpt::EntryKind::Field) continue;
    ++fields;
    caption[e.name] = e.caption;
  }
  EXPECT_EQ(fields, 318);
  EXPECT_EQ(entries[0], (rpt::DictionaryEntry{"@ProcessedFiles", rpt::EntryKind::Top, 0, "PrintPOListFM", ""}));
  EXPECT_EQ(entries[1], (rpt::DictionaryEntry{"'POMaster'", rpt::EntryKind::Primary, -1, "POMaster", ""}));
  EXPECT_EQ(entries.back(), (rpt::DictionaryEntry{"Company Name", rpt::EntryKind::Field, 2, "CompanyName", "@s50"}));
  const std::pair<const char*, const char*> captions[] = {
      {"POM:ShipToType", "Ship To Type"},  {"POM:SortPONumber", "Sort PON umber"}, {"POM:ShipToCity", "City"},
      {"POM:Reconciled", "0=Unreconciled\r\n1=Partially Reconciled\r\n2=Fully Reconciled"},
      {"JCH:DistOther1Desc", "Dist Other 1 Desc"},
      {"APV:DBA", "Vendor is an individual Doing Business As a company name"},
      {"APV:UD10", "User Defined Field 10"},
  };
  for (auto [name, want] : captions) EXPECT_EQ(caption[name], want) << name;
}

TEST_F(PODesignedForm, TheDesignedListingRunsItsSampleToAPdf) {
  fs::copy_file(sample_folder() / "Purchase Order List.klf", root / "co" / "forms" / "Purchase Order List.klf",
                fs::copy_options::overwrite_existing);
  rpt::FRB::REPORTSEARCHPATH = "forms";
  rpt::FRB::REPORTFILENAME = "Purchase Order List.klf";
  rpt::FRB::REPORTEDITACTION = 0;
  MM::ToAddress = "clerk@elsewhere.example";
  ScriptDriver s;
  s.press("?Preview:Button2").press("?OK").press(peq::EXIT);
  klvap::PrintPOListFM();
  s.verify_done();
  EXPECT_TRUE(MM::ToAddress.blank());
  EXPECT_EQ(PDFFILENAME.clipped(), (root / "pdf" / "Purchase Order Listing.pdf").string());
  const std::string text = squeezed(pdf_text(PDFFILENAME.clipped()));
  EXPECT_NE(text.find("Purchase Order List"), std::string::npos) << text;
  EXPECT_NE(text.find("P-100"), std::string::npos) << text;
  EXPECT_NE(text.find("Able Concrete"), std::string::npos) << text;
  EXPECT_NE(text.find("Baker Steel"), std::string::npos) << text;
  EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
}

// The menu's design entries open the designer on the company's form and on its listing.
TEST_F(PODesignedForm, TheMenuDesignsTheCompanysFormAndListing) {
  fs::copy_file(sample_folder() / "Purchase Order List.klf", root / "co" / "forms" / "Purchase Order List.klf",
                fs::copy_options::overwrite_existing);
  auto run = [](const std::string& name) {
    for (const auto& p : klvap::ExportedProcedures())
      if (p.name == name) return p.run();
    FAIL() << name;
  };
  for (auto [entry, title] : {std::pair{"DesignPOForm", "Purchase Order (Purchase Order Form)"},
                              std::pair{"DesignPOListFM", "Purchase Order List (Purchase Order List)"}}) {
    SCOPED_TRACE(entry);
    rpt::FRB::REPORTSEARCHPATH = "";
    rpt::FRB::REPORTFILENAME = "";
    ScriptDriver s;
    s.then([title](klv::ui::Window& w) {
      EXPECT_EQ(w.title, "Report Designer");
      EXPECT_EQ(w.control(rpt::designer_equates::TITLE_TEXT).text, title);
    });
    s.press(rpt::designer_equates::CLOSE);
    run(entry);
    s.verify_done();
    EXPECT_EQ(rpt::FRB::REPORTEDITACTION, 0);
    EXPECT_EQ(rpt::FRB::DESKTOPTHREAD.load(), 0u);
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_designed_form_test
