// The purchase order lists sent to the suite's "Send List Contents To..." window: the
// browse's orders and the order form's lines, each titled as its window gives it and
// remembering the user's choice in its own folder under the application-data folder.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "klvap/purchasing/BrowsePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_send_list_test {
using namespace ::po_test;

namespace po_test {
namespace {

namespace fs = std::filesystem;
using klv::ui::ScriptDriver;
using klv::ui::Window;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class POSendList : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    GLO::ConfirmCancel = 0;
    GLO::RecordCounts = 0;
    PRESERVEWINDOWLOCATIONS = 0;
    INIPATH = root.string();
    APPDATAFOLDER = (root / "appdata").string();
    TAGQUE.free();
  }
  void TearDown() override {
    APPDATAFOLDER = "";
    TAGQUE.free();
    GLOBALREQUEST = 0;
    POTest::TearDown();
  }
};

TEST_F(POSendList, TheBrowseSendsItsOrdersUnderItsTitle) {
  po(1, "P-100");
  POM.POAmount = std::string_view("500.00");
  add_po();
  const fs::path csv = root / "orders.csv";
  ScriptDriver s;
  s.expect_window("Purchase Orders")
      .then([](Window& w) { EXPECT_FALSE(w.control("?SendTo").disabled); })
      .press("?SendTo")
      .expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Header").shown(), "Purchase Orders"); })
      .choose("?SendTo:Target", 2)
      .press("?SendTo:Send")
      .choose_file(csv.string())
      .press("?Close");
  GLOBALREQUEST = 0;
  klvap::BrowsePOMaster();
  s.verify_done();
  EXPECT_NE(read_text(csv).find("P-100"), std::string::npos) << read_text(csv);
  // The choice is kept under the application-data folder itself, not under a copy of its
  // path.
  EXPECT_TRUE(fs::exists(root / "appdata" / "Brintacor" / "Purchase Order Browse" / "SendTo.ini"));
}

TEST_F(POSendList, TheOrderFormSendsItsLinesOnceItHasAny) {
  po(1, "P-100");
  add_po();
  po(2, "P-200", 200);
  add_po();
  add_line(11, 2, 1, "NAIL", "Framing nails", "5", 2.5, "12.50");
  add_text_line(12, 2, 2, "Deliver to the north gate");
  const fs::path txt = root / "lines.txt";

  ScriptDriver empty;
  empty.then([](Window& w) { EXPECT_TRUE(w.control("?SendLines").disabled); }).press("?Cancel");
  read_po(1);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdatePOMaster();
  empty.verify_done();

  ScriptDriver s;
  s.then([](Window& w) { EXPECT_FALSE(w.control("?SendLines").disabled); })
      .press("?SendLines")
      .expect_window("Send List Contents To...")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?SendTo:Header").shown(), "Line Item Detail for PO P-200, Vendor (200) Baker Steel");
      })
      .choose("?SendTo:Target", 1)
      .press("?SendTo:Send")
      .choose_file(txt.string())
      .press("?Cancel");
  read_po(2);
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdatePOMaster();
  s.verify_done();
  const std::string text = read_text(txt);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Line\tID\tDescription\tQuantity\tUnit Price\tTotal");
  EXPECT_NE(text.find("1\tNAIL\tFraming nails\t5.0000\t2.5000\t12.50"), std::string::npos) << text;
  EXPECT_NE(text.find("Deliver to the north gate"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(root / "appdata" / "Brintacor" / "Purchase Order Line Items" / "SendTo.ini"));
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_send_list_test
