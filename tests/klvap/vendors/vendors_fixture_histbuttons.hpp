#pragma once
// The vendor form's history buttons: a vendor with posted invoices and payments, the
// user's rights, and stand-ins for the windows of other subsystems that record what the
// form handed them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/linked.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "vendors_fixture_v2.hpp"

namespace hbtest {

using namespace v2test;

// What a linked window saw when it was opened.
struct Seen {
  klv::rt::Long report_limit = 0;
  std::string decimal;
  std::string job;
};

// Links a stand-in under `name` for as long as it lives.
class Fake {
 public:
  explicit Fake(std::string name) : name_(std::move(name)) {
    klvap::Link(name_, [this] {
      calls.push_back({GLOBALREPORTLIMIT, DECIMALVARIABLE.to_string(), klv::rt::clip(JOBFIELD)});
    });
  }
  ~Fake() { klvap::Link(name_, {}); }
  Fake(const Fake&) = delete;
  Fake& operator=(const Fake&) = delete;
  std::vector<Seen> calls;

 private:
  std::string name_;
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
