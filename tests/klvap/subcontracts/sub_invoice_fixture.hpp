#pragma once
// The subcontract invoice form's tests: the trade form's company (batch 3 "Week 5", vendors
// 7 Acme Supply and 8 Beta Lumber, job 120000 Main Street Office) with a subcontract cost
// line 100100S of the job let to vendor 7, and helpers that add unposted invoices as the
// subcontract form writes them.
#include <string>
#include <vector>

#include "klvap/invoices/invoice_form_fixture.hpp"
#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoice.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"

namespace subtest {

using namespace invtest;
using Money = klvap::subcontracts::Money;

inline void add_cost_line(const std::string& job, const std::string& code, long vendor, const char* budget,
                          const char* cost_to_date, const char* retention_rate = "10") {
  JCCOST.clear();
  JCC.JobID = job;
  JCC.CostCode = code.substr(0, 6);
  JCC.CostType = code.substr(6, 1);
  JCC.EntryMask = code;
  JCC.RecordID = klvap::subcontracts::CostLineRecordID(job, code, 6);
  JCC.Description = "Drywall " + code;
  JCC.OriginalBudget = Money(budget);
  JCC.OriginalContract = Money(budget);
  JCC.CurrentBudget = Money(budget);
  JCC.CostToDate = Money(cost_to_date);
  JCC.RetentionRate = klv::rt::Decimal<5, 2>(std::string_view(retention_rate));
  JCC.VendorNo = vendor;
  JCC.ContractUnitPrice = Money("12.50");
  JCC.UnitsToDate = Money("100");
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
}

// An unposted subcontract invoice of batch 3 as the form saves one; answers its id.
inline klv::rt::ULong add_sub_invoice(const std::string& number, const char* approved, long codid = 0,
                                      const char* backcharged = "0", const std::string& code = "100100S") {
  APINVB.clear();
  APIB.BatchNo = "3";
  APIB.Type = "S";
  APIB.VendorID = 7;
  APIB.InvoiceNo = number;
  APIB.InvoiceDate = klv::rt::date(1, 15, 2025);
  APIB.PayStatusFlag = "O";
  APIB.JobID = "120000";
  APIB.CostCode = code;
  APIB.CODID = codid;
  APIB.BackChargeAccountType = "None";
  APIB.ApprovedAmount = Money(approved);
  APIB.BackCharged = Money(backcharged);
  EXPECT_EQ(APINVB.add(), 0) << APINVB.error();
  return APIB.InvoiceID;
}

inline std::vector<APINVPMB_Record> payments_of(klv::rt::ULong invoice) {
  std::vector<APINVPMB_Record> out;
  APINVPMB.clear();
  APIPB.InvoiceID = invoice;
  if (APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID) == 0)
    while (APINVPMB.next() == 0 && APIPB.InvoiceID == invoice) out.push_back(APIPB);
  return out;
}

// A posted progress billing of the cost line 100100S of job 120000 (invoice 501, "PB-501",
// 4,000.00), 400.00 of retention held on it, and vendor 7's balance as the posting left it.
inline void add_posted_billing_with_retention() {
  APINV.clear();
  API.InvoiceID = 501;
  API.VendorID = 7;
  API.Type = "S";
  API.InvoiceNo = "PB-501";
  API.InvoiceDate = klv::rt::date(1, 10, 2025);
  API.JobID = "120000";
  API.CostCode = "100100S";
  API.ApprovedAmount = "4000.00";
  API.Retention = "400.00";
  API.Posted = 1;
  API.PayStatusFlag = "O";
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
  APVENDOR.clear();
  APV.VendorID = 7;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.CurrentBalance = "4000.00";  // as the posting left it
  ASSERT_EQ(APVENDOR.put(), 0);
}

inline int run_sub_form(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPSubInvoice();
  return GLOBALRESPONSE;
}

class SubInvoiceTest : public InvoiceFormTest {
 protected:
  void SetUp() override {
    InvoiceFormTest::SetUp();
    COSTCODELEN = 6;
    add_cost_line("120000", "100100S", 7, "10000", "4000");
    edit_systems([](SYSTEMS_Record& s) {
      s.DefaultSPAccount = "2010";
      s.WarnDuplicateInvoice = 1;
      s.UseChangeOrders = 0;
    });
    add_account("2010", "Subcontracts Payable", "L");
  }
  // Change orders on, and change order "CO-7" of job 120000 with a line on cost code
  // 100100S revising its budget by 2,000 (`cost_to_date` billed on it already); answers
  // the line's id.
  klv::rt::ULong add_change_order_line(const char* cost_to_date = "0") {
    edit_systems([](SYSTEMS_Record& s) { s.UseChangeOrders = 1; });
    JCCOH_FILE.clear();
    JCCOH.JobID = "120000";
    JCCOH.ChangeOrderNo = "CO-7";
    JCCOH.Description = "Added partitions";
    EXPECT_EQ(JCCOH_FILE.add(), 0);
    JCCOD_FILE.clear();
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = "120000";
    JCCOD.CostCode = "100100S";
    JCCOD.BudgetRevisionAmt = Money("2000");
    JCCOD.CostToDate = Money(cost_to_date);
    EXPECT_EQ(JCCOD_FILE.add(), 0);
    return JCCOD.CODID;
  }
};

}  // namespace subtest
