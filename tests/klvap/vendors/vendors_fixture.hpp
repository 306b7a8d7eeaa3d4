#pragma once
// The vendor tests' fixtures, one family over one base: every test works in a company of
// its own, copied from a template (klv_test::CompanyTest). The namespaces hold what each
// group of tests adds to it:
//   v1test    the vendor list, search, balance and deactivation tests: helpers that add
//             vendors and invoices;
//   v2test    the vendor form: a user with the right to change vendors, company defaults
//             in SYSTEMS, helpers for vendors, invoices, notes and the id pick list;
//   v3test    the small vendor windows and the payment recalculation: a signed-in user
//             and a script driver that keeps every message box and menu;
//   hbtest    the vendor form's history buttons: posted invoices and payments of vendor 7
//             and stand-ins for the windows of other subsystems;
//   histlists invoices, purchase orders and payments of vendor 7 for the history lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "support/company_fixture.hpp"

// ---------------------------------------------------------------- shared by the family
namespace vendors_test {

using namespace klvdata;
namespace fs = std::filesystem;

// Reads a vendor back from the file into APV.
inline bool read_vendor(klv::rt::ULong id) {
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

// A script driver that keeps every message box and menu it answers.
struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  std::vector<klv::ui::PopupMenu> menus;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
  int popup(klv::ui::Window* window, const klv::ui::PopupMenu& menu) override {
    menus.push_back(menu);
    return ScriptDriver::popup(window, menu);
  }
};

inline void add_user(const std::string& id, int mayChangeVendors) {
  USERFILE.clear();
  USR.UserID = id;
  USR.MayChangeVendors = static_cast<klv::rt::Byte>(mayChangeVendors);
  ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
}

}  // namespace vendors_test

// ---------------------------------------------------------------- v1test
namespace v1test {

using namespace klvdata;
namespace fs = std::filesystem;
using vendors_test::read_vendor;

struct Vendor {
  klv::rt::ULong id = 0;
  std::string name;
  int active = 1;
  std::string address = {}, city = {}, state = {}, zip = {}, external = {};
};

inline klv::rt::ULong add_vendor(const Vendor& v) {
  APVENDOR.clear();
  APV.VendorID = v.id;
  APV.VendorName = v.name;
  APV.Active = static_cast<klv::rt::Byte>(v.active);
  APV.Address = v.address;
  APV.City = v.city;
  APV.State = v.state;
  APV.Zip = v.zip;
  APV.ExternalID = v.external;
  EXPECT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  return APV.VendorID;
}

struct Invoice {
  klv::rt::Long vendor = 0;
  std::string approved = "0", payments = "0", retention_applied = "0", discount = "0";
  klv::rt::Date invoice_date = 0, paid_date = 0;
};

// The id add_invoice gave last; every test starts again at 1000, so the ids a test sees
// do not depend on the tests that ran before it.
inline klv::rt::Long last_invoice_id = 1000;

// Adds an invoice with the next id (1001, 1002 ... within a test) and returns the id.
inline klv::rt::Long add_invoice(const Invoice& i) {
  APINV.clear();
  API.InvoiceID = ++last_invoice_id;
  API.VendorID = i.vendor;
  API.ApprovedAmount = std::string_view(i.approved);
  API.Payments = std::string_view(i.payments);
  API.RetentionBillingsApplied = std::string_view(i.retention_applied);
  API.DiscountTaken = std::string_view(i.discount);
  API.InvoiceDate = i.invoice_date;
  API.PaidDate = i.paid_date;
  EXPECT_EQ(APINV.add(), 0) << APINV.error();
  return API.InvoiceID;
}

class CompanyTest : public klv_test::CompanyTest {
 protected:
  CompanyTest() : klv_test::CompanyTest("klvv1") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    last_invoice_id = 1000;
    USERID = "ADM";
    GLO::ListBoxGreenBar = 0xE0FFE0;
    GLO::RecordCounts = 0;
  }
};

}  // namespace v1test

// ---------------------------------------------------------------- v2test
namespace v2test {

using namespace klvdata;
namespace fs = std::filesystem;
using vendors_test::read_vendor;

inline void add_vendor(klv::rt::ULong id, std::string name, std::string address = {}) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Address = address;
  APV.Active = 1;
  APV.Type = "V";
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

inline void add_invoice(klv::rt::Long id, klv::rt::Long vendor, const char* status, int hold = 0, unsigned remit = 0) {
  APINV.clear();
  API.InvoiceID = id;
  API.VendorID = vendor;
  API.PayStatusFlag = status;
  API.HoldPayment = static_cast<klv::rt::Byte>(hold);
  API.RemitToID = remit;
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
}

// The first SYSTEMS row, changed by `edit` and written back.
template <class F>
void edit_systems(F edit) {
  SYSTEMS.set();
  const bool found = SYSTEMS.next() == 0;
  if (!found) SYSTEMS.clear();
  edit(SYS);
  ASSERT_EQ(found ? SYSTEMS.put() : SYSTEMS.add(), 0);
}

inline std::vector<std::string> notes_of(klv::rt::ULong vendor) {
  std::vector<std::string> out;
  NOTES.set(NOTES.KeyRecordID);
  while (NOTES.next() == 0)
    if (NOTE.VendorID == vendor) out.push_back(klv::rt::clip(NOTE.Note));
  return out;
}

class FormTest : public klv_test::CompanyTest {
 protected:
  FormTest() : klv_test::CompanyTest("klvv2") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    USERID = "V2U";
    USERFILE.clear();
    USR.UserID = "V2U";
    USR.MayChangeVendors = 1;
    ASSERT_EQ(USERFILE.add(), 0);
    GLO::ConfirmCancel = 0;
    GLO::LogUserActivity = 0;
    GENERIC = 0;
  }
};

// The rows the id pick list shows, clipped.
inline std::vector<std::string> pick_rows(klv::ui::Window& w) {
  std::vector<std::string> out;
  auto& c = w.control("?VENDORPICKLIST");
  for (long i = 1; i <= c.row_count(); ++i) {
    std::string s = c.cell(i, 1);
    const auto a = s.find_first_not_of(' ');
    s = a == std::string::npos ? "" : s.substr(a);
    out.push_back(klv::rt::clip(s));
  }
  return out;
}

}  // namespace v2test

// ---------------------------------------------------------------- v3test
namespace v3test {

using namespace klvdata;
namespace fs = std::filesystem;
using vendors_test::add_user;
using vendors_test::BoxDriver;

inline void add_vendor(klv::rt::ULong id, const std::string& name) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Active = 1;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

class CompanyTest : public klv_test::CompanyTest {
 protected:
  CompanyTest() : klv_test::CompanyTest("klvv3") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    add_user("ADM", 1);
    add_user("CLK", 0);
    USERID = "ADM";
  }
};

}  // namespace v3test

// ---------------------------------------------------------------- hbtest
namespace hbtest {

using namespace v2test;

// What a linked window saw when it was opened.
struct Seen {
  klv::rt::Long report_limit = 0;
  std::string decimal;
  std::string job;
};

// Links a stand-in under `name` for as long as it lives; the window linked before comes
// back afterwards.
class Fake {
 public:
  explicit Fake(std::string name) : name_(std::move(name)), before_(klvap::Linked(name_)) {
    klvap::Link(name_, [this] {
      calls.push_back({GLOBALREPORTLIMIT, DECIMALVARIABLE.to_string(), klv::rt::clip(JOBFIELD)});
    });
  }
  ~Fake() { klvap::Link(name_, before_); }
  Fake(const Fake&) = delete;
  Fake& operator=(const Fake&) = delete;
  std::vector<Seen> calls;

 private:
  std::string name_;
  klvap::LinkedProcedure before_;
};

class HistoryButtonsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    USR.UserID = "V2U";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.UserName = "Pat Jones";
    USR.MayPrintLienWaivers = 1;
    USR.MaySelectPayments = 1;
    USR.MayVoidChecks = 1;
    USR.MayVoidInvoices = 1;
    ASSERT_EQ(USERFILE.put(), 0);
    add_vendor(7, "Acme");
    add_vendor(8, "Second Bank");
    REPORTFILTER = "";
  }

  // A posted invoice of vendor 7; `edit` sets the rest.
  template <class F>
  void invoice(klv::rt::Long id, const char* number, const char* status, F edit) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = 7;
    API.InvoiceNo = number;
    API.PayStatusFlag = status;
    API.ApprovedAmount = std::string_view("500.00");
    edit();
    ASSERT_EQ(APINV.add(), 0);
  }
  void invoice(klv::rt::Long id, const char* number, const char* status) {
    invoice(id, number, status, [] {});
  }

  void payment(klv::rt::Long record, klv::rt::Long invoice_id, const char* check, const char* amount,
               klv::rt::Long co_payee = 0) {
    APINVPMT.clear();
    APIP.RecordID = record;
    APIP.VendorID = 7;
    APIP.InvoiceID = invoice_id;
    APIP.CheckNo = check;
    APIP.AmountPaid = std::string_view(amount);
    APIP.PaidDate = 46000 + record;
    APIP.JobID = "J-100";
    APIP.CoPayee = co_payee;
    APIP.GLTID = static_cast<klv::rt::ULong>(900 + record);
    ASSERT_EQ(APINVPMT.add(), 0);
  }

  static APINV_Record read_invoice(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
    return API;
  }

  // Opens vendor 7 on its invoice history with the invoice `number` highlighted, plays
  // `steps`, and cancels the form.
  template <class F>
  void on_invoice(const char* number, F steps) {
    ASSERT_TRUE(read_vendor(7));
    klv::ui::ScriptDriver script;
    script.choose("?CURRENTTAB", 6).select_row("?BROWSE:2", number);
    steps(script);
    script.press("?Cancel");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
    script.verify_done();
    messages = script.messages();
  }
  std::vector<klv::ui::MessageBox> messages;
};

}  // namespace hbtest

// ---------------------------------------------------------------- histlists
namespace histlists {

using namespace klvdata;

// An invoice of vendor 7; `edit` sets what the test needs besides id, number and status.
inline void add_invoice(klv::rt::Long id, const char* number, const char* status,
                        const std::function<void()>& edit = {}) {
  APINV.clear();
  API.InvoiceID = id;
  API.VendorID = 7;
  API.InvoiceNo = number;
  API.PayStatusFlag = status;
  if (edit) edit();
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
}

inline void add_po(klv::rt::ULong id, const char* number, klv::rt::Long issued, const char* job, const char* amount,
                   const char* reconciled, int attachments = 0) {
  POMASTER.clear();
  POM.POID = id;
  POM.VendorID = 7;
  POM.PONumber = number;
  POM.IssueDate = issued;
  POM.DefaultJob = job;
  POM.POAmount = std::string_view(amount);
  POM.AmountReconciled = std::string_view(reconciled);
  POM.Attachments = static_cast<klv::rt::Byte>(attachments);
  ASSERT_EQ(POMASTER.add(), 0) << POMASTER.error();
}

inline void add_payment(klv::rt::Long invoice, klv::rt::ULong transaction, const char* check, klv::rt::Long paid) {
  APINVPMT.clear();
  APIP.VendorID = 7;
  APIP.InvoiceID = invoice;
  APIP.GLTID = transaction;
  APIP.CheckNo = check;
  APIP.PaidDate = paid;
  APIP.AmountPaid = std::string_view("10.00");
  ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
}

// A column of a list, clipped, row by row.
inline std::vector<std::string> column(klv::ui::Window& w, const char* list, int c) {
  std::vector<std::string> out;
  auto& l = w.control(list);
  for (long r = 1; r <= l.row_count(); ++r) {
    std::string s = klv::rt::clip(l.cell(r, c));
    const auto a = s.find_first_not_of(' ');
    out.push_back(a == std::string::npos ? std::string() : s.substr(a));
  }
  return out;
}

// The highlighted row's cell, clipped.
inline std::string highlighted(klv::ui::Window& w, const char* list, int c) {
  auto& l = w.control(list);
  return l.selected >= 1 ? klv::rt::clip(l.cell(l.selected, c)) : std::string();
}

}  // namespace histlists
