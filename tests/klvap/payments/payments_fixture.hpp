#pragma once
// The payment selection tests: a company of their own with a user who may select
// payments (ADM, "Pat Jones") and one who may not (CLK), vendors, jobs and posted
// invoices added as each test needs them, and a script driver that keeps every message.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "support/company_fixture.hpp"

namespace paytest {

using namespace klvdata;

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

struct Invoice {
  klv::rt::Long id = 0;
  klv::rt::Long vendor = 0;
  std::string type = "T";
  std::string job = {};
  klv::rt::Long invoice_date = 0, due_date = 0, discount_expires = 0;
  std::string approved = "100.00", retention = "0", payments = "0", pending = "0", discount = "0",
              discount_taken = "0", retention_applied = "0", retention_to_be_posted = "0";
  std::string status = "O";
};

class PaymentsTest : public klv_test::CompanyTest {
 protected:
  PaymentsTest() : klv_test::CompanyTest("klvpay") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    user("ADM", "Pat Jones", 1);
    user("CLK", "Chris Clerk", 0);
    USERID = "ADM";
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
  }

  static void user(const char* id, const char* name, int maySelect) {
    USERFILE.clear();
    USR.UserID = id;
    const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
    USR.UserName = name;
    USR.MaySelectPayments = static_cast<klv::rt::Byte>(maySelect);
    ASSERT_EQ(exists ? USERFILE.put() : USERFILE.add(), 0) << USERFILE.error();
  }
  static void vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  static void job(const char* id, const char* name) {
    JCHEADER.clear();
    JCH.JobID = id;
    JCH.JobName = name;
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
  }
  static void invoice(const Invoice& i) {
    APINV.clear();
    API.InvoiceID = i.id;
    API.VendorID = i.vendor;
    API.Type = i.type;
    API.JobID = i.job;
    API.InvoiceNo = "INV-" + std::to_string(i.id);
    API.InvoiceDate = i.invoice_date;
    API.DueDate = i.due_date;
    API.DiscountExpires = i.discount_expires;
    API.ApprovedAmount = std::string_view(i.approved);
    API.Retention = std::string_view(i.retention);
    API.Payments = std::string_view(i.payments);
    API.PendingPayments = std::string_view(i.pending);
    API.Discount = std::string_view(i.discount);
    API.DiscountTaken = std::string_view(i.discount_taken);
    API.RetentionBillingsApplied = std::string_view(i.retention_applied);
    API.RetentionToBePosted = std::string_view(i.retention_to_be_posted);
    API.PayStatusFlag = i.status;
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }
  // An entry of the limits record's vendor or job list.
  static void list_entry(klv::rt::ULong limitId, const char* type, klv::rt::Long number, const char* text) {
    LIMLIST.clear();
    LL.LimitFile = "APLimits";
    LL.LimitID = static_cast<klv::rt::Long>(limitId);
    LL.LimitType = type;
    LL.NumericValue = number;
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0) << LIMLIST.error();
  }
};

}  // namespace paytest
