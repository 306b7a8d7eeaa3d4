// The vendor form's own buttons: copy from another ledger, e-mail, the zip and phone
// editors, the default remit-to address, envelopes, notes printing and the list exports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CMMASTER.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/PREMP.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/SENDVIAEMAILCLIENT.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Actions_test {

namespace {

using namespace v2test;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

std::string shown(Window& w, const char* equate) { return w.control(equate).shown(); }

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class UpdateAPVendorActionsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    add_vendor(7, "Acme Supply", "1 Main St");
  }
  void TearDown() override {
    klvmisc::SetMailClientStarter({});
    REPORTFILTER = "";
    JOBFIELD = "";
    TAGQUE2.free();
    FormTest::TearDown();
  }
  static void add_deposit(klv::rt::Long employee, const char* bank) {
    PRDDEP.clear();
    PRDD.EmployeeID = employee;
    PRDD.BankName = bank;
    PRDD.Routing = "123456789";
    ASSERT_EQ(PRDDEP.add(), 0);
  }
  // The direct-deposit rows of a vendor (vendor != 0) or an employee, by bank name.
  static std::vector<std::string> deposits(klv::rt::ULong vendor, klv::rt::Long employee) {
    std::vector<std::string> out;
    PRDDEP.set(PRDDEP.KeyRecordID);
    while (PRDDEP.next() == 0)
      if ((vendor != 0 && PRDD.VendorID == vendor) || (vendor == 0 && PRDD.EmployeeID == employee))
        out.push_back(clip(PRDD.BankName));
    return out;
  }
};

TEST_F(UpdateAPVendorActionsTest, CopyFromCustomerAfterACancelledChoice) {
  ARCUST.clear();
  ARC.CustomerID = 55;
  ARC.CustomerName = "Builder Co";
  ARC.Address = "9 Elm St";
  ARC.City = "Denver";
  ARC.State = "CO";
  ARC.Zip = "80202";
  ARC.Phone = "303-555-1000";
  ARC.Email = "ap@builder.example";
  ARC.WebSite = "www.builder.example";
  ARC.Contact = "Pat Lee";
  ASSERT_EQ(ARCUST.add(), 0);
  ScriptDriver script;
  script.press("?COPYFROM")
      .answer("Cancel", "Copy name and address information from which file?")
      .then([](Window& w) { EXPECT_EQ(shown(w, "?APV:VENDORNAME"), ""); })
      .press("?COPYFROM")
      .answer("Customer")
      .expect_window("Select a Customer")
      .select_row("?List", "Builder Co")
      .press("?Select")
      .then([](Window& w) {
        EXPECT_EQ(shown(w, "?APV:VENDORNAME"), "Builder Co");
        EXPECT_EQ(shown(w, "?APV:ADDRESS"), "9 Elm St");
        EXPECT_EQ(shown(w, "?APV:City"), "Denver");
        EXPECT_EQ(shown(w, "?APV:Zip"), "80202");
        EXPECT_EQ(shown(w, "?APV:Email"), "ap@builder.example");
        EXPECT_EQ(shown(w, "?APV:WebSite"), "www.builder.example");
        EXPECT_EQ(shown(w, "?APV:Contact"), "Pat Lee");
      })
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, CopyFromIsOfferedForANewVendorOnly) {
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_FALSE(w.control("?COPYFROM").visible()); }).press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, CopyFromContactClearsTheFilterWhateverTheAnswer) {
  CMMASTER.clear();
  CMM.Name = "Roof Pros";
  CMM.City = "Boulder";
  CMM.Contact = "Sam Ortiz";
  CMM.WebSite = std::string(45, 'w');
  ASSERT_EQ(CMMASTER.add(), 0);
  ScriptDriver script;
  script.press("?COPYFROM")
      .answer("Contact")
      .then([](Window&) { EXPECT_EQ(clip(REPORTFILTER), "Called From APVendor"); })
      .press("?Close")
      .then([](Window& w) {
        EXPECT_EQ(clip(REPORTFILTER), "");
        EXPECT_EQ(shown(w, "?APV:VENDORNAME"), "");
      })
      .press("?COPYFROM")
      .answer("Contact")
      .select_row("?List", "Roof Pros")
      .press("?Select")
      .then([](Window& w) {
        EXPECT_EQ(clip(REPORTFILTER), "");
        EXPECT_EQ(shown(w, "?APV:VENDORNAME"), "Roof Pros");
        EXPECT_EQ(shown(w, "?APV:City"), "Boulder");
        EXPECT_EQ(shown(w, "?APV:Contact"), "Sam Ortiz");
        EXPECT_EQ(shown(w, "?APV:WebSite"), std::string(40, 'w'));
      })
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, CopyFromTheSameEmployeeTwiceCopiesTheDepositsTwice) {
  PREMP.clear();
  PRE.EmployeeID = 31;
  PRE.EmployeeName = "Ann Jones";
  PRE.LastName = "Jones";
  PRE.NameSuffix = "Jr.";
  PRE.FirstName = "Ann";
  PRE.MiddleName = "Marie";
  PRE.Address = "12 Elm St";
  PRE.City = "Dayton";
  PRE.State = "OH";
  PRE.Zip = "45402";
  PRE.Phone = "(937) 555-0100";
  PRE.Email = "ann@example.com";
  ASSERT_EQ(PREMP.add(), 0);
  add_deposit(31, "First Bank");
  add_deposit(31, "Second Bank");
  add_deposit(32, "Not Hers");
  klv::rt::ULong id = 0;
  ScriptDriver script;
  for (int i = 0; i < 2; ++i)
    script.press("?COPYFROM").answer("Employee").expect_window("Select an Employee").select_row("?List", 1).press("?Select");
  script
      .then([&](Window& w) {
        EXPECT_EQ(shown(w, "?APV:VENDORNAME"), "Jones, Jr.; Ann Marie");
        EXPECT_EQ(shown(w, "?APV:ADDRESS"), "12 Elm St");
        EXPECT_EQ(shown(w, "?APV:City"), "Dayton");
        EXPECT_EQ(shown(w, "?APV:Email"), "ann@example.com");
        id = APV.VendorID;
      })
      .press("?OK")
      .press("?Cancel");
  run(InsertRecord);
  script.verify_done();
  ASSERT_TRUE(read_vendor(id));
  EXPECT_EQ(clip(APV.VendorName), "Jones, Jr.; Ann Marie");
  EXPECT_EQ(deposits(id, 0), (std::vector<std::string>{"First Bank", "Second Bank", "First Bank", "Second Bank"}));
  EXPECT_EQ(deposits(0, 31), (std::vector<std::string>{"First Bank", "Second Bank"}));
  PRDDEP.set(PRDDEP.KeyRecordID);
  while (PRDDEP.next() == 0) {
    if (PRDD.VendorID == id) {
      EXPECT_EQ(PRDD.EmployeeID, 0);
    }
  }
}

TEST_F(UpdateAPVendorActionsTest, EmailNeedsAnAtSignAndGoesTheUsersWay) {
  struct Case {
    const char* method;
    const char* contact;
    const char* email;
    const char* line;    // the address line handed on; empty: refused
    bool own_program;    // the desktop's mail program rather than the suite's mailer
  } cases[] = {
      {"SMTP", "", "no-at-sign.example", "", false},
      {"None", "Jo Smith", "jo@", "Email to Jo Smith <jo@>", true},
      {"SMTP", "", "ap@acme.example", "Email to ap@acme.example", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    USERFILE.clear();
    USR.UserID = "V2U";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.EmailMethod = c.method;
    ASSERT_EQ(USERFILE.put(), 0);
    std::vector<std::string> started;
    klvmisc::SetMailClientStarter([&](const std::vector<std::string>& args) {
      started = args;
      return true;
    });
    REPORTFILTER = "";
    ASSERT_TRUE(read_vendor(7));
    ScriptDriver script;
    script.type("?APV:Contact", c.contact).type("?APV:Email", c.email).press("?SENDEMAIL");
    if (std::string(c.line).empty()) {
      script.answer("&OK", "Please enter a valid email address.");
    } else if (!c.own_program) {
      script.expect_window("Send E-mail")
          .then([&](Window& w) { EXPECT_EQ(shown(w, "?To"), c.email); })
          .press("?Cancel");
    }
    script.press("?Cancel");
    run(ChangeRecord);
    script.verify_done();
    EXPECT_EQ(clip(REPORTFILTER), c.line);
    EXPECT_EQ(!started.empty(), c.own_program);
    if (c.own_program) {
      std::string all;
      for (const auto& a : started) all += a + " ";
      EXPECT_NE(all.find(c.email), std::string::npos) << all;
    }
  }
}

TEST_F(UpdateAPVendorActionsTest, ZipPhoneAndFaxEditorsReplaceTheField) {
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.type("?APV:Zip", "802021234")
      .type("?APV:Phone", "3035551212")
      .type("?APV:Fax", "5551212")
      .then([](Window& w) {
        EXPECT_EQ(shown(w, "?APV:Zip"), "80202-1234");
        EXPECT_EQ(shown(w, "?APV:Phone"), "(303) 555-1212");
        EXPECT_EQ(shown(w, "?APV:Fax"), "555-1212");
        EXPECT_EQ(clip(APV.Phone), "(303) 555-1212");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, SetAsDefaultTakesTheHighlightedAddress) {
  klv::rt::ULong ids[2] = {};
  for (int i = 0; i < 2; ++i) {
    ARSHIPTO.clear();
    ARS.VendorID = 7;
    ARS.Name = i == 0 ? "North Office" : "South Office";
    ASSERT_EQ(ARSHIPTO.add(), 0);
    ids[i] = ARS.RecordID;
  }
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 8)
      .select_row("?LIST:5", "South Office")
      .press("?REMITTODEFAULT")
      .then([&](Window& w) {
        EXPECT_EQ(clip(APV.DefaultRemitTo), std::to_string(ids[1]));
        EXPECT_EQ(shown(w, "?RemitOption"), "Default to one of the addresses below");
        auto& list = w.control("?LIST:5");
        EXPECT_EQ(clip(list.cell(list.find_row("South Office"), 1)), "*");
        EXPECT_EQ(clip(list.cell(list.find_row("North Office"), 1)), "");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, MapOnlyForAnAddressAndTheFocusGoesToIt) {
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.press("?MAPADDRESS")
      .then([](Window&) { EXPECT_EQ(clip(JOBFIELD), "Vendor"); })
      .answer("&OK")
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APV:ADDRESS"); })
      .type("?APV:ADDRESS", "")
      .focus("?APV:City")
      .press("?MAPADDRESS")  // no map for a blank address
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?APV:ADDRESS"); })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, NotesAndEnvelopeGetTheirGlobals) {
  ASSERT_TRUE(read_vendor(7));
  JOBFIELD = "J-100";
  ScriptDriver script;
  script.press("?PRINTENVELOPE")
      .expect_window("Envelopes and Labels")
      .then([](Window&) { EXPECT_EQ(REPORTFILTER.str().substr(0, 11), "APVendor  7"); })
      .press("?Close")
      .choose("?CURRENTTAB", 10)
      .press("?INSERT:4")
      .expect_window("Update Note")
      .then([](Window&) { EXPECT_EQ(clip(JOBFIELD), ""); })
      .press("?Cancel")
      .press("?PRINTNOTES")
      .then([](Window&) {
        EXPECT_EQ(clip(JOBFIELD), "Vendor");
        EXPECT_EQ(clip(REPORTFILTER), "7");
      })
      .answer("&OK", "There are no tagged notes to print.")
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, SendToButtonsFollowTheirLists) {
  add_vendor(8, "Empty Co");
  ASSERT_TRUE(read_vendor(8));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SENDTO").enabled());
        EXPECT_FALSE(w.control("?SENDTO:2").enabled());
      })
      .choose("?INVOICESHEET", 4)
      .then([](Window& w) {
        EXPECT_FALSE(w.control("?SENDTO:PAYMENTLIST").enabled());
        EXPECT_FALSE(w.control("?SENDTO:PAYMENTDISTRIBUTION").enabled());
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorActionsTest, PaymentListToATextFile) {
  add_invoice(1, 7, "P");
  add_invoice(2, 7, "P");
  struct Pay {
    klv::rt::Long invoice;
    klv::rt::ULong transaction;
    const char* check;
    klv::rt::Long date;
    const char* amount;
  } pays[] = {{1, 500, "1001", 80000, "40.00"}, {2, 500, "1001", 80000, "1060.00"}};
  for (const auto& p : pays) {
    APINVPMT.clear();
    APIP.VendorID = 7;
    APIP.InvoiceID = p.invoice;
    APIP.GLTID = p.transaction;
    APIP.CheckNo = p.check;
    APIP.PaidDate = p.date;
    APIP.AmountPaid = std::string_view(p.amount);
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  const fs::path out = root / "payments.txt";
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 4)
      .press("?SENDTO:PAYMENTLIST")
      .expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(shown(w, "?SendTo:Header"), "Payments to (7) Acme Supply"); })
      .choose("?SendTo:Target", 1)
      .press("?SendTo:Send")
      .choose_file(out.string())
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
  std::string date = clip(klv::rt::format(klv::rt::Value(80000), "@d1b"));
  date.erase(0, date.find_first_not_of(' '));
  EXPECT_EQ(read_file(out),
            "Check Number\tPaid Date\tAmount Paid\tRetention Paid\r\n1001\t" + date + "\t1,100.00\r\n");
}

TEST_F(UpdateAPVendorActionsTest, InvoiceListToACsvFileHoldsEveryRow) {
  // More invoices than one page of the list.
  for (int i = 1; i <= 45; ++i) {
    APINV.clear();
    API.InvoiceID = i;
    API.VendorID = 7;
    API.PayStatusFlag = "O";
    API.InvoiceNo = "INV-" + std::to_string(100 + i);
    API.Description = i == 1 ? "Lumber, \"select\"" : "Stock";
    API.ApprovedAmount = std::string_view("10.00");
    ASSERT_EQ(APINV.add(), 0);
  }
  const fs::path out = root / "invoices.csv";
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .press("?SENDTO")
      .expect_window("Send List Contents To...")
      .choose("?SendTo:Target", 2)
      .press("?SendTo:Send")
      .choose_file(out.string())
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
  const std::string csv = read_file(out);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  ASSERT_EQ(lines.size(), 46u);
  EXPECT_NE(lines[0].find("Invoice #,Description,Invoice Date,"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(",Amount,Amt. Paid,"), std::string::npos) << lines[0];
  EXPECT_NE(csv.find("INV-101,\"Lumber, \"\"select\"\"\""), std::string::npos) << lines[1];
  EXPECT_NE(csv.find("INV-145,"), std::string::npos);
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Actions_test
