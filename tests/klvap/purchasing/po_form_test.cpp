// The built-in purchase order form run through the print dispatcher: two orders in one
// batch (the first longer than a page) printed page by page with "n of m" per order, the
// column decimals, the tax and shipping lines, the catalogue heading and the vendor's name;
// the export rows; the preview's PDF and e-mail buttons (the recipients chosen in
// "Select Email Recipient(s)", the mail read at a loopback listener); nothing to print;
// the dispatcher's message and layout path (too long refused); the logo's shape; numbers
// and printed flags written only by a run that printed; the sample's lines and recipient.
// Page 1 is kept as a picture.
#include <cstdlib>
#include <sstream>

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/POEmailRecipients.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PrintPurchaseOrderStandard.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/render.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "platform/report/smtp_listener.hpp"
#include "platform/rt/ini.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_form_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace pm = klvap::purchasing;
namespace peq = klv::report::preview_equates;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST(POFormValues, VendorNameDecimalsAndPictures) {
  EXPECT_EQ(pm::POVendorPrintName("Baker; Sam"), "Sam Baker");
  EXPECT_EQ(pm::POVendorPrintName("Baker;Sam"), "am Baker");  // the character after ";" is skipped
  EXPECT_EQ(pm::POVendorPrintName("Able Concrete"), "Able Concrete");
  const std::pair<const char*, int> decimals[] = {{"10", 0}, {"1.5", 1}, {"3.125", 3}, {"2.2500", 2}, {"0.123456", 6}};
  for (const auto& [text, n] : decimals) EXPECT_EQ(pm::PlainDecimals(text), n) << text;
  const std::pair<int, const char*> pictures[] = {{0, "@n-15.2b"}, {3, "@n-15.3b"}, {4, "@n-15.4b"}, {6, "@n-15.5b"}};
  for (const auto& [n, picture] : pictures) EXPECT_EQ(pm::ColumnPicture(n), picture) << n;
}

TEST(POFormValues, LayoutPathSplitsAtTheLastSeparator) {
  EXPECT_EQ(pm::SplitLayoutPath("C:\\Forms\\po.frm").folder, "C:\\Forms\\");
  EXPECT_EQ(pm::SplitLayoutPath("C:\\Forms\\po.frm").file, "po.frm");
  EXPECT_EQ(pm::SplitLayoutPath("po.frm").folder, "");
  EXPECT_EQ(pm::SplitLayoutPath("po.frm").file, "po.frm");
}

class POForm : public POTest {
 protected:
  struct BoxDriver : ScriptDriver {
    std::vector<klv::ui::MessageBox> boxes;
    int message(const klv::ui::MessageBox& box) override {
      boxes.push_back(box);
      return ScriptDriver::message(box);
    }
  };

  // P-100: 45 lines (two taxable ones of 100.00 and 50.00 among them), 6% tax, 25.00
  // freight, a catalogue number; P-200: two lines, no tax, no freight, vendor "Baker; Sam".
  void two_orders() {
    add_vendor(300, "Baker; Sam", "7 Elm St", "", "Boulder", "CO", "80301");
    po(1, "P-100").TaxRate = 6;
    POM.Taxable = 1;
    POM.FreightAmount = std::string_view("25.00");
    POM.PreTaxAmount = std::string_view("1140.00");
    POM.TaxAmount = std::string_view("9.01");  // as stored, a cent off the rate's 9.00
    POM.POAmount = std::string_view("1174.00");
    POM.ShipToName = "Riverside Clinic site";
    POM.ShipToAddress1 = "9 River Rd";
    POM.ShipToCity = "Golden";
    POM.ShipToState = "CO";
    POM.ShipToZip = "80401";
    add_po();
    add_line(1, 1, 1, "PIPE-2", "Copper pipe 2 in", "1.5", 10, "100.00", true, "CAT-77");
    add_line(2, 1, 2, "ELB-90", "Elbow 90 degrees", "2.25", 3.125, "50.00", true);
    for (int i = 3; i <= 45; ++i)
      add_line(i, 1, i, "BOLT", ("Anchor bolt lot " + std::to_string(i)).c_str(), "4", 5, "20.00");
    add_text_line(46, 1, 46, "Deliver to the north gate before noon.");
    po(2, "P-200", 300).POAmount = std::string_view("80.00");
    add_po();
    add_line(60, 2, 1, "SAND", "Washed sand", "2", 40, "80.00");
  }

  std::string printed_text() {
    if (printer->jobs().empty()) return {};
    return pdf_text(printer->jobs().back().path);
  }
  static std::vector<std::string> pages_of(const std::string& text) {
    std::vector<std::string> pages;
    std::string page;
    for (char c : text) {
      if (c == '\f') {
        pages.push_back(page);
        page.clear();
      } else {
        page += c;
      }
    }
    if (!klv::rt::trim(page).empty()) pages.push_back(page);
    return pages;
  }
  static void set_mail(const klv_test::SmtpListener& server, const fs::path& company) {
    klv::rt::IniFile ini((company / klvdata::CompanyIniName).string());
    ASSERT_TRUE(ini.put("Mail", "Server", "127.0.0.1"));
    ASSERT_TRUE(ini.put("Mail", "Port", std::to_string(server.port)));
    ASSERT_TRUE(ini.put("Mail", "Security", "None"));
    ASSERT_TRUE(ini.put("Mail", "Sender", "ap@builders.example"));
  }
};

TEST_F(POForm, TwoOrdersPrintPageByPageWithTheirOwnNumbersAndTotals) {
  two_orders();
  DECIMALVARIABLE = 0;
  BoxDriver s;
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 1);
  ASSERT_EQ(printer->jobs().size(), 1u);
  const auto pages = pages_of(printed_text());
  ASSERT_EQ(pages.size(), 3u) << printed_text();
  const std::string p1 = squeezed(pages[0]), p2 = squeezed(pages[1]), p3 = squeezed(pages[2]);

  // Each order starts a page of its own and counts its pages apart.
  EXPECT_NE(p1.find("NUMBER: P-100"), std::string::npos);
  EXPECT_NE(p1.find("PAGE: 1 of 2"), std::string::npos) << p1;
  EXPECT_NE(p2.find("PAGE: 2 of 2"), std::string::npos) << p2;
  EXPECT_NE(p3.find("NUMBER: P-200"), std::string::npos);
  EXPECT_NE(p3.find("PAGE: 1 of 1"), std::string::npos) << p3;

  // Heading blocks.
  EXPECT_NE(p1.find("Test Builders"), std::string::npos);
  EXPECT_NE(p1.find("100 Commerce Way"), std::string::npos);
  EXPECT_NE(p1.find("Denver, CO 80202"), std::string::npos);  // the company's city line
  EXPECT_NE(p1.find("303-555-0199"), std::string::npos);
  EXPECT_NE(p1.find("VENDOR Able Concrete"), std::string::npos) << p1;
  EXPECT_NE(p1.find("SHIP TO Riverside Clinic site"), std::string::npos);
  EXPECT_NE(p1.find("Golden, CO 80401"), std::string::npos);
  EXPECT_NE(p1.find("PROJECT Riverside Clinic"), std::string::npos);
  EXPECT_NE(p1.find("DELIVERY DATE 05/02/25"), std::string::npos) << p1;
  EXPECT_NE(p1.find("JOB # J100"), std::string::npos);
  EXPECT_NE(p3.find("VENDOR Sam Baker"), std::string::npos) << p3;

  // Quantities with two decimals and prices with three for the whole order; the catalogue
  // heading for the whole order when one line has a catalogue number.
  EXPECT_NE(p1.find("1 PIPE-2 1.50 EA Copper pipe 2 in CAT-77 10.000 100.00"), std::string::npos) << p1;
  EXPECT_NE(p1.find("2 ELB-90 2.25 EA Elbow 90 degrees 3.125 50.00"), std::string::npos);
  EXPECT_NE(p1.find("VENDOR CAT.#"), std::string::npos);
  EXPECT_NE(p2.find("VENDOR CAT.#"), std::string::npos);
  EXPECT_EQ(p3.find("VENDOR CAT.#"), std::string::npos);
  EXPECT_NE(p3.find("1 SAND 2.00 EA Washed sand 40.00 80.00"), std::string::npos) << p3;
  EXPECT_NE(p2.find("46 Deliver to the north gate before noon."), std::string::npos);

  // Totals: the first order's on its last page only; the tax as the order stores it, so the
  // total foots (not the rate's 6% of the taxable 150.00).
  EXPECT_EQ(p1.find("TOTAL SUM OF"), std::string::npos);
  EXPECT_NE(p2.find("Subtotal: 1,140.00"), std::string::npos) << p2;
  EXPECT_NE(p2.find("Tax (6.000%): 9.01"), std::string::npos) << p2;
  EXPECT_NE(p2.find("Shipping: 25.00"), std::string::npos);
  EXPECT_NE(p2.find("TOTAL SUM OF 1,174.00"), std::string::npos);
  EXPECT_EQ(p3.find("Subtotal:"), std::string::npos);
  EXPECT_NE(p3.find("TOTAL SUM OF 80.00"), std::string::npos);

  // The foot of every page names the company and the order's vendor.
  EXPECT_NE(p2.find("By_________________________________ Date_____________"), std::string::npos);
  EXPECT_NE(p3.find("Sam Baker"), std::string::npos);
  EXPECT_EQ(p3.find("Able Concrete"), std::string::npos);

  EXPECT_EQ(PDFFILENAME.clipped(), (root / "pdf" / "Purchase Orders.pdf").string());
  EXPECT_EQ(clip(pm::eSubject), "Purchase Order #P-200 from Test Builders");

  // Page 1 as a picture for a person to look at (CI keeps it).
  const char* dir = std::getenv("KLV_SCREENSHOTS");
  const fs::path png = (dir ? fs::path(dir) : root) / "po_form_page1";
  const std::string cmd = "pdftoppm -png -r 70 -f 1 -l 1 -singlefile '" + printer->jobs().back().path + "' '" +
                          png.string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(fs::exists(png.string() + ".png"));
}

TEST_F(POForm, TheLogoAndTheCompanyBlockFollowThePlacementLetter) {
  two_orders();
  // A small picture stored as the company's purchase order logo.
  klv::report::Page blank;
  blank.width = 8500;
  blank.height = 11000;
  const fs::path picture = root / "logo.png";
  klv::report::write_png(blank, 1, picture.string(), 10);
  IMAGES.clear();
  IMG.Type = "POLogo";
  IMG.NumericID = 1;
  IMG.FileName = picture.string();
  ASSERT_EQ(IMAGES.add(), 0) << IMAGES.error();
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  struct Case {
    const char* placement;
    bool picture, company;
  };
  const Case cases[] = {{"", true, true}, {"C", true, true}, {"L", true, false}, {"N", false, true}, {"B", false, false}};
  for (const auto& c : cases) {
    IMAGES.clear();
    IMG.Type = "POLogo";
    IMG.NumericID = 1;
    ASSERT_EQ(IMAGES.get(IMAGES.KeyTypeNumericID), 0);
    IMG.IDRange = c.placement;
    ASSERT_EQ(IMAGES.put(), 0);
    DECIMALVARIABLE = 2;
    ScriptDriver s;
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
    const std::string job = printer->jobs().back().path;
    std::string images;
    {
      FILE* f = popen(("pdfimages -list '" + job + "' 2>/dev/null").c_str(), "r");
      ASSERT_NE(f, nullptr);
      char buf[4096];
      while (std::size_t n = fread(buf, 1, sizeof buf, f)) images.append(buf, n);
      pclose(f);
    }
    EXPECT_EQ(images.find(" image ") != std::string::npos, c.picture) << c.placement << "\n" << images;
    EXPECT_EQ(squeezed(pdf_text(job)).find("100 Commerce Way") != std::string::npos, c.company) << c.placement;
  }
}

// A logo keeps its shape inside its box (850 high, 3000 wide): a wide one is shrunk to the
// box's width, a tall one to its height, neither drawn out of shape.
TEST_F(POForm, WideAndTallLogosKeepTheirShapeInsideTheirBox) {
  two_orders();
  struct Case {
    const char* name;
    klv::rt::Long width, height;  // in pixels
    double max_width, max_height;  // on the page, inches
  };
  const Case cases[] = {{"wide", 2000, 40, 3.0, 0.85}, {"tall", 40, 2000, 3.0, 0.85}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    klv::report::Page picture;
    picture.width = c.width * 10;
    picture.height = c.height * 10;
    const fs::path file = root / (std::string(c.name) + ".png");
    klv::report::write_png(picture, 1, file.string(), 100);
    IMAGES.clear();
    IMG.Type = "POLogo";
    IMG.NumericID = 1;
    if (IMAGES.get(IMAGES.KeyTypeNumericID) == 0) {
      ASSERT_EQ(IMAGES.remove(), 0);
    }
    IMAGES.clear();
    IMG.Type = "POLogo";
    IMG.NumericID = 1;
    IMG.FileName = file.string();
    ASSERT_EQ(IMAGES.add(), 0) << IMAGES.error();
    ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
    DECIMALVARIABLE = 2;
    ScriptDriver s;
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
    // pdfimages -list: "page num type width height color comp bpc enc interp object ID x-ppi y-ppi ..."
    std::string list;
    {
      FILE* f = popen(("pdfimages -list '" + printer->jobs().back().path + "' 2>/dev/null").c_str(), "r");
      ASSERT_NE(f, nullptr);
      char buf[4096];
      while (std::size_t n = fread(buf, 1, sizeof buf, f)) list.append(buf, n);
      pclose(f);
    }
    std::istringstream lines(list);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    ASSERT_TRUE(std::getline(lines, line)) << list;
    std::istringstream row(line);
    std::vector<std::string> cells;
    for (std::string cell; row >> cell;) cells.push_back(cell);
    ASSERT_GE(cells.size(), 14u) << line;
    EXPECT_EQ(std::stol(cells[3]), c.width) << line;
    const double x_ppi = std::stod(cells[12]), y_ppi = std::stod(cells[13]);
    EXPECT_NEAR(x_ppi / y_ppi, 1.0, 0.03) << line;  // its shape
    EXPECT_LE(c.width / x_ppi, c.max_width + 0.02) << line;
    EXPECT_LE(c.height / y_ppi, c.max_height + 0.02) << line;
  }
}

TEST_F(POForm, TheProjectLine) {
  // A job on file gives its name, one missing "Job Not Found"; without job cost the order's
  // project text, and no "JOB #".
  struct Case {
    const char* job;
    bool generic;
    const char* project;
  };
  const Case cases[] = {{"J100", false, "PROJECT Riverside Clinic"},
                        {"J999", false, "PROJECT Job Not Found"},
                        {"J100", true, "PROJECT North wing"}};
  po(9, "P-9").ShipToProvince = "North wing";
  add_po();
  for (const auto& c : cases) {
    POMASTER.clear();
    POM.POID = 9;
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    POM.DefaultJob = c.job;
    ASSERT_EQ(POMASTER.put(), 0);
    GENERIC = c.generic ? 1 : 0;
    DECIMALVARIABLE = 9;
    ScriptDriver s;
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
    const std::string text = squeezed(pdf_text(printer->jobs().back().path));
    EXPECT_NE(text.find(c.project), std::string::npos) << c.job << "\n" << text;
    EXPECT_EQ(text.find("JOB #") != std::string::npos, !c.generic) << c.job;
  }
  GENERIC = 0;
}

TEST_F(POForm, TheExportRowsFollowTheForm) {
  two_orders();
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.Fax = "303-555-0198";  // the phone line: "FAX" and the number without a blank
  ASSERT_EQ(SYSTEMS.put(), 0);
  DECIMALVARIABLE = 2;
  ScriptDriver s;
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  std::vector<std::string> rows;
  for (long i = 1; i <= RXQUEUE.records(); ++i) {
    RXQUEUE.get(i);
    rows.push_back(clip(RXQUEUE.buf.RXLINE.str()));
  }
  ASSERT_EQ(rows.size(), 17u + 1u + 4u);
  EXPECT_EQ(rows[0], "Test Builders\t\t\t\tPURCHASE ORDER");
  EXPECT_EQ(rows[1], "100 Commerce Way\t\t\t\tNUMBER: P-200");
  EXPECT_EQ(rows[3], "303-555-0199  FAX303-555-0198\t\t\t\tISSUE DATE:\t04/01/25");
  EXPECT_EQ(rows[5], "\t\t\t\tVENDOR FAX:\t303-555-0101");
  EXPECT_EQ(rows[7], "VENDOR\tSam Baker\t\tSHIP TO\t");
  EXPECT_EQ(rows[8], "\t7 Elm St\t\t\t");
  EXPECT_EQ(rows[14], "DELIVERY DATE\t05/02/25\tSHIP VIA \tJOB #\tJ100");
  EXPECT_EQ(rows[16], "ITEM\tQUANTITY\tMATERIALS AND/OR SERVICES TO BE FURNISHED\t\tITEM\tAMOUNT");
  EXPECT_EQ(rows[17], "SAND\t2.000\tWashed sand\t\t40.000\t80.00");
  EXPECT_EQ(rows[18], "\t\t\t\t\t");
  EXPECT_EQ(rows[21], "\t\t\t\tTOTAL SUM OF\t80.00");
  EXPECT_EQ(PDFFILENAME.clipped(), (root / "pdf" / "Purchase Order P-200 from Test Builders.pdf").string());
  EXPECT_EQ(pm::POEmailVendorID, 300);
}

TEST_F(POForm, PreviewMakesThePdfWhenAskedEvenUnprinted) {
  two_orders();
  GLO::PrintPreview = 1;
  DECIMALVARIABLE = 1;
  const fs::path pdf = root / "pdf" / "Purchase Order P-100 from Test Builders.pdf";
  BoxDriver s;
  s.expect_window("Purchase Order").then([](Window& w) {
     EXPECT_EQ(w.control("?Preview:Button1").text, "Email PO (pdf)");
     EXPECT_EQ(w.control("?Preview:Button2").text, "Generate PDF File");
     EXPECT_EQ(w.control("?Preview:Button3").text, "Export this PO");
     EXPECT_EQ(w.control(peq::PAGE_TEXT).text, "Page 1 of 2");
   })
      .press("?Preview:Button2")
      .expect_window("PDF Options")
      .press("?OK")
      .press(peq::EXIT);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_TRUE(printer->jobs().empty());
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = squeezed(pdf_text(pdf));
  EXPECT_NE(text.find("PAGE: 2 of 2"), std::string::npos);
  EXPECT_EQ(GLOBALRESPONSE, 1);
}

TEST_F(POForm, EmailGoesToTheRecipientsTaggedForTheVendor) {
  two_orders();
  APVENDOR.clear();
  APV.VendorID = 100;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Email = "orders@able.example";
  APV.Contact = "Order Desk";
  ASSERT_EQ(APVENDOR.put(), 0);
  for (const auto& [first, last, mail] : {std::tuple{"Kim", "Lee", "kim@able.example"}, std::tuple{"Raj", "Rao", ""},
                                          std::tuple{"", "Ortiz", "ortiz@able.example"}}) {
    CONTACT.clear();
    CON.VendorID = 100;
    CON.FirstName = first;
    CON.LastName = last;
    CON.Email = mail;
    ASSERT_EQ(CONTACT.add(), 0) << CONTACT.error();
  }
  USERFILE.clear();
  USR.UserID = "TST";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.EmailSignature = "Regards, Pat";
  ASSERT_EQ(USERFILE.put(), 0);
  klv_test::SmtpListener server;
  set_mail(server, root / "co");
  GLO::PrintPreview = 1;
  DECIMALVARIABLE = 1;
  BoxDriver s;
  s.expect_window("Purchase Order")
      .press("?Preview:Button1")
      .press(peq::EXIT)
      .expect_window("Select Email Recipient(s)")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LIST1").row_count(), 3);
        EXPECT_EQ(w.control("?LIST1").row_text(1), "1 | Order Desk | orders@able.example");
        EXPECT_EQ(w.control("?LIST1").cell_icon(1, 1), "~Checkon.ico");
        EXPECT_TRUE(w.control("?ESUBJECT").hidden);
      })
      .click("?LIST1", klv::ui::Key::MouseLeft, 3, 1)  // Ortiz tagged: the subject shows
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?ESUBJECT").hidden);
        EXPECT_EQ(w.control("?PROCEED").y, 210);
      })
      .type("?ESUBJECT", "PO P-100 for the clinic")
      .press("?PROCEED")
      .expect_window("Email Report")
      .press(previewkit::emailer_equates::SEND);
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  ASSERT_EQ(server.rcpt.size(), 2u);
  EXPECT_EQ(server.rcpt[0], "RCPT TO:<orders@able.example>");
  EXPECT_EQ(server.rcpt[1], "RCPT TO:<ortiz@able.example>");
  EXPECT_NE(server.data.find("Subject: PO P-100 for the clinic"), std::string::npos);
  EXPECT_NE(server.data.find("Please see attached Purchase Order."), std::string::npos);
  EXPECT_NE(server.data.find("Regards, Pat"), std::string::npos);
  EXPECT_NE(server.data.find("Purchase Order P-100 from Test Builders.pdf"), std::string::npos);
  EXPECT_NE(server.data.find("JVBERi0"), std::string::npos);  // "%PDF-" in base64
  EXPECT_EQ(clip(pm::MOD::SignatureBlock), "Please see attached Purchase Order.\r\rRegards, Pat");
}

TEST_F(POForm, GatheringRecipients) {
  pm::POEmailVendorID = 200;  // no address of its own, one contact with one
  CONTACT.clear();
  CON.VendorID = 200;
  CON.FirstName = "Ann";
  CON.LastName = "Ito";
  // An address of the whole 60 characters a contact holds reaches the queue whole.
  const std::string address = "ann.ito.purchasing.department@baker-steel-and-supply.example";
  ASSERT_EQ(address.size(), 60u);
  CON.Email = address;
  ASSERT_EQ(CONTACT.add(), 0);
  klvap::GatherPOEmailRecipients();  // one: no window
  ASSERT_EQ(pm::POEmailQueue.records(), 1);
  EXPECT_EQ(clip(pm::POEmailQueue.at(1).PEQName), "Ann Ito");
  EXPECT_EQ(clip(pm::POEmailQueue.at(1).PEQAddress), address);
  EXPECT_EQ(pm::POEmailQueue.at(1).PEQTag, 1);
  pm::POEmailVendorID = 100;  // none at all: the placeholder
  klvap::GatherPOEmailRecipients();
  ASSERT_EQ(pm::POEmailQueue.records(), 1);
  EXPECT_EQ(clip(pm::POEmailQueue.at(1).PEQName), "add recipient here ...");
  EXPECT_TRUE(pm::POEmailQueue.at(1).PEQAddress.blank());
  EXPECT_EQ(pm::POEmailQueue.at(1).PEQTagIcon, 2);
}

TEST_F(POForm, RecipientWindowUntaggedAllAsksBeforeGivingUp) {
  for (const char* name : {"One", "Two"}) {
    pm::POEmailQueue.clear();
    pm::POEmailQueue.buf.PEQName = name;
    pm::POEmailQueue.buf.PEQAddress = std::string(name) + "@x.example";
    pm::POEmailQueue.buf.PEQTag = pm::POEmailQueue.records() == 0;
    pm::POEmailQueue.buf.PEQTagIcon = pm::POEmailQueue.records() == 0 ? 2 : 1;
    pm::POEmailQueue.add();
  }
  EMAILME = 1;
  BoxDriver s;
  s.expect_window("Select Email Recipient(s)")
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST1").selected, 1); })
      .key("?LIST1", klv::ui::Key::Space)  // One untagged: none left
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LIST1").cell_icon(1, 1), "~Checkoff.ico");
        EXPECT_EQ(w.control("?LIST1").selected, 2);
      })
      .press("?PROCEED")
      .answer("&No", "not be emailed")
      .then([](Window& w) { EXPECT_TRUE(w.control("?ESUBJECT").hidden); })
      .key("?LIST1", klv::ui::Key::Space)  // the space bar moved on: Two tagged
      .press("?PROCEED");
  klvap::POEmailSelect();
  s.verify_done();
  ASSERT_EQ(pm::POEmailQueue.records(), 1);
  EXPECT_EQ(clip(pm::POEmailQueue.at(1).PEQName), "Two");
  EXPECT_EQ(EMAILME, 1);
  // Cancel: the queue stays, no e-mail.
  s.expect_window("Select Email Recipient(s)").press("?CANCEL");
  pm::POEmailQueue.buf.PEQName = "Three";
  pm::POEmailQueue.add();
  klvap::POEmailSelect();
  s.verify_done();
  EXPECT_EQ(pm::POEmailQueue.records(), 2);
  EXPECT_EQ(EMAILME, 0);
}

TEST_F(POForm, NothingToPrintAndTheDesignedLayoutRun) {
  DECIMALVARIABLE = 0;
  BoxDriver s;
  s.answer(1, "The primary file has no records!");
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, 2);
  EXPECT_TRUE(printer->jobs().empty());

  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.POForm = "FormMaker";
  SYS.POFormFile = "/srv/forms/po.frm";
  ASSERT_EQ(SYSTEMS.put(), 0);
  po(5, "P-5");
  add_po();
  DECIMALVARIABLE = 5;
  // The designed layout runs (here one that is not there), never the built-in form.
  s.answer(1, "/srv/forms/po.frm: cannot be opened");
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_EQ(klv::report::FRB::REPORTSEARCHPATH.str(), "/srv/forms/");
  EXPECT_EQ(clip(klv::report::FRB::REPORTFILENAME), "po.frm");
  EXPECT_TRUE(printer->jobs().empty());
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

// The numbers and printed flags a batch gives its orders reach them only when the run printed
// or made its PDF; a preview closed without either writes none. Numbers other orders hold
// (1005, 1006) are passed over. The blank form's next number likewise.
TEST_F(POForm, BatchNumbersAndFlagsAreWrittenOnlyByARunThatPrinted) {
  enum Output { Printed, PreviewCancelled, PreviewPdf };
  struct Case {
    const char* option;
    Output output;
    const char *first, *second;  // the two unprinted orders' numbers afterwards
  };
  const Case cases[] = {
      {"B", Printed, "1007", "X-2"},     {"A", Printed, "1007", "1008"}, {"N", Printed, "", "X-2"},
      {"A", PreviewCancelled, "", "X-2"}, {"B", PreviewPdf, "1007", "X-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.output));
    POMASTER.set();
    while (POMASTER.next() == 0) ASSERT_EQ(POMASTER.remove(), 0);
    po(1, "");
    add_po();
    po(2, "X-2");
    add_po();
    for (auto [id, number] : {std::pair{3, "1005"}, std::pair{4, "1006"}}) {
      po(id, number).PrintFlag = "1";
      add_po();
    }
    pm::PrintCondition = "U";
    pm::AssignPONumber = c.option;
    pm::SetPrintedFlag = 1;
    pm::PONumber = 1005;
    GLO::PrintPreview = c.output == Printed ? 0 : 1;
    DECIMALVARIABLE = 0;
    const auto jobs = printer->jobs().size();
    BoxDriver s;
    if (c.output == PreviewCancelled) s.expect_window("Purchase Order").press(peq::EXIT);
    if (c.output == PreviewPdf)
      s.expect_window("Purchase Order").press("?Preview:Button2").expect_window("PDF Options").press("?OK").press(peq::EXIT);
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
    const bool output = c.output != PreviewCancelled;
    EXPECT_EQ(printer->jobs().size(), jobs + (c.output == Printed ? 1 : 0));
    EXPECT_EQ(clip(read_po(1).PONumber), c.first);
    EXPECT_EQ(clip(read_po(2).PONumber), c.second);
    for (klv::rt::Long id : {1, 2}) EXPECT_EQ(clip(read_po(id).PrintFlag), output ? "1" : "") << id;
    POLIMITS.clear();
    POL.Report = "Generate POs";
    POLIMITS.set(POLIMITS.KeyReport, POLIMITS.KeyReport);
    ASSERT_EQ(POLIMITS.next(), 0);
    const klv::rt::ULong next = std::string(c.option) == "A" ? 1009 : std::string(c.option) == "B" ? 1008 : 1005;
    if (output) {
      EXPECT_EQ(POL.RefFrom, next);
    } else {
      EXPECT_EQ(pm::PONumber, 1005);
    }
    if (c.output == Printed && *c.first) {
      EXPECT_NE(squeezed(printed_text()).find(std::string("NUMBER: ") + c.first), std::string::npos);
    }
  }

  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.AutoPONumber = 1;
  SYS.NextPONumber = 41;
  ASSERT_EQ(SYSTEMS.put(), 0);
  for (bool cancel : {true, false}) {
    pm::MOD::AssignPONumber = 0;
    pm::MOD::AssignedPONumber = "41";
    GLO::PrintPreview = cancel ? 1 : 0;
    DECIMALVARIABLE = std::string_view("0.99");
    BoxDriver s;
    if (cancel) s.expect_window("Purchase Order").press(peq::EXIT);
    klvap::PrintPurchaseOrderServer();
    s.verify_done();
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    EXPECT_EQ(SYS.NextPONumber, cancel ? 41u : 42u) << cancel;
  }
}

// The sample prints its six lines without writing them into the company's order lines (also
// with no limits record on file), and its e-mail offers only the placeholder recipient,
// not the first vendor's addresses.
TEST_F(POForm, TheSampleLeavesTheOrderLinesAndOffersOnlyThePlaceholder) {
  APVENDOR.clear();
  APV.VendorID = 100;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Email = "orders@able.example";
  ASSERT_EQ(APVENDOR.put(), 0);
  add_line(70, 9, 1, "REAL", "A real line", "1", 1, "1.00");
  POLIMITS.set();
  while (POLIMITS.next() == 0) ASSERT_EQ(POLIMITS.remove(), 0);
  GLO::PrintPreview = 1;
  DECIMALVARIABLE = 999999999;
  BoxDriver s;
  // The e-mailer finds no address among the recipients it is given.
  s.expect_window("Purchase Order")
      .press("?Preview:Button1")
      .press(peq::EXIT)
      .answer(1, "No recipient with an e-mail address is chosen.");
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  ASSERT_EQ(pm::POEmailQueue.records(), 1);
  EXPECT_EQ(clip(pm::POEmailQueue.at(1).PEQName), "add recipient here ...");
  EXPECT_EQ(PODETAIL.records(), 1);
  const std::string text = squeezed(pdf_text(PDFFILENAME.clipped()));
  EXPECT_NE(text.find("NUMBER: JG-2991349"), std::string::npos) << text;
  EXPECT_NE(text.find("Item 5 100.00 Each Fifth Line Item on Purchase Order 20.00 2,100.00"), std::string::npos) << text;
  EXPECT_NE(text.find("This is a sample text line."), std::string::npos);
}

// A designed layout's path longer than the designer's names hold is refused, never cut:
// nothing is built or printed.
TEST_F(POForm, ADesignedLayoutPathTooLongIsRefused) {
  po(5, "P-5");
  add_po();
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.POForm = "FormMaker";
  const std::string name = std::string(81, 'p') + ".klf";
  SYS.POFormFile = "/srv/forms/" + name;
  ASSERT_EQ(SYSTEMS.put(), 0);
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  ASSERT_EQ(clip(SYS.POFormFile), "/srv/forms/" + name);
  klv::report::FRB::REPORTFILENAME = "";
  DECIMALVARIABLE = 5;
  BoxDriver s;
  s.answer(1, "is too long.");
  klvap::PrintPurchaseOrderServer();
  s.verify_done();
  EXPECT_TRUE(printer->jobs().empty());
  EXPECT_TRUE(user_rows().empty());
  EXPECT_TRUE(clip(klv::report::FRB::REPORTFILENAME).empty());
  EXPECT_EQ(GLOBALRESPONSE, 2);
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_form_test
