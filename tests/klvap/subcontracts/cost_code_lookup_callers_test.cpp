// The cost code lookup of every invoice form that bills a job: F2 on the cost code lists the
// job's cost codes and nothing else, a code the job lacks opens the list on the nearest code
// without taking it, and a change-order line is chosen through the change order lookup and
// saved with the invoice.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "platform/ui/event.hpp"
#include "sub_invoice_fixture.hpp"

namespace {

using namespace subtest;
using klv::ui::Window;

class CostCodeLookupCallersTest : public SubInvoiceTest {
 protected:
  void SetUp() override {
    SubInvoiceTest::SetUp();
    edit_systems([](SYSTEMS_Record& s) { s.UseChangeOrders = 1; });
    add_cost_line("120000", "100200S", 8, "5000", "0");
    JCCOH_FILE.clear();
    JCCOH.JobID = "120000";
    JCCOH.ChangeOrderNo = "CO-7";
    JCCOH.Description = "Added partitions";
    JCCOH.Status = "Approved";
    ASSERT_EQ(JCCOH_FILE.add(), 0) << JCCOH_FILE.error();
    JCCOD_FILE.clear();
    JCCOD.COID = JCCOH.COID;
    JCCOD.JobID = "120000";
    JCCOD.CostCode = "100100S";
    JCCOD.BudgetRevisionAmt = Money("2000");
    ASSERT_EQ(JCCOD_FILE.add(), 0) << JCCOD_FILE.error();
    codid = JCCOD.CODID;
    // Retention held on a posted billing of the change order and on one of the contract.
    post(601, codid, "50.00");
    post(602, 0, "400.00");
  }

  static void post(klv::rt::ULong id, klv::rt::Long line, const char* retention) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = 7;
    API.Type = "S";
    API.InvoiceNo = "PB-" + std::to_string(id);
    API.InvoiceDate = klv::rt::date(1, 10, 2025);
    API.JobID = "120000";
    API.CostCode = "100100S";
    API.CODID = static_cast<klv::rt::ULong>(line);
    API.ApprovedAmount = Money("1000");
    API.Retention = Money(retention);
    API.Posted = 1;
    API.PayStatusFlag = "O";
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
  }

  klv::rt::Long codid = 0;
};

// One form that takes a cost code: its entries and buttons, how it opens on a new record,
// what its save still needs, and the change-order line and cost code it saved.
struct Caller {
  const char* name;
  const char* job;
  const char* code;
  const char* change_order_button;
  std::function<int()> open;
  std::function<void(BoxDriver&)> finish;
  std::function<std::pair<klv::rt::Long, std::string>()> saved;
};

TEST_F(CostCodeLookupCallersTest, F2OnTheCostCodeListsCodesOnlyAndTheChangeOrderLookupChoosesTheLine) {
  klv::rt::ULong invoice = 0;
  const Caller callers[] = {
      {"trade invoice line", "?APDB:JobID", "?APDB:CostCode", "?CALLLOOKUP:CHANGEORDER",
       [&] {
         APB.DEFAULTDETAILTYPE = "Job";
         APINVB.clear();
         APIB.BatchNo = "3";
         APIB.Type = "T";
         APIB.VendorID = 7;
         APIB.InvoiceNo = "T-1";
         EXPECT_EQ(APINVB.add(), 0) << APINVB.error();
         invoice = APIB.InvoiceID;
         APDETB.clear();
         APDB.InvoiceID = invoice;
         GLOBALREQUEST = InsertRecord;
         klvap::UpdateAPDetail();
         return static_cast<int>(GLOBALRESPONSE);
       },
       [](BoxDriver& s) { s.type("?APDB:QUANTITY", "1").type("?APDB:UNITCOST", "10").press("?OK"); },
       [&]() -> std::pair<klv::rt::Long, std::string> {
         const auto lines = lines_of(invoice);
         if (lines.size() != 1) return {-1, ""};
         return {static_cast<klv::rt::Long>(lines[0].ChangeOrderID), clip(lines[0].CostCode)};
       }},
      {"subcontract invoice", "?APIB:JOBID", "?APIB:COSTCODE", "?CALLCHANGEORDERLOOKUP",
       [&] {
         const int r = run_sub_form(InsertRecord);
         invoice = APIB.InvoiceID;
         return r;
       },
       [](BoxDriver& s) { s.type("?APIB:INVOICENO", "S-1").type("?THISINVOICEAMOUNT", "100").press("?OK"); },
       [&]() -> std::pair<klv::rt::Long, std::string> {
         if (!read_invoice(invoice)) return {-1, ""};
         return {APIB.CODID, clip(APIB.CostCode)};
       }},
      {"retention invoice", "?APIB:JOBID", "?APIB:COSTCODE", "?CALLLOOKUP:CO",
       [&] {
         GLOBALREQUEST = InsertRecord;
         klvap::UpdateAPRetInvoice();
         invoice = APIB.InvoiceID;
         return static_cast<int>(GLOBALRESPONSE);
       },
       [&](BoxDriver& s) {
         // The change order's billing alone is released.
         s.then([&](Window&) {
            const auto lines = lines_of(APIB.InvoiceID);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].RecInvID, 601u);
          })
             .type("?THISINVOICEAMOUNT", "30.00")
             .press("?OK");
       },
       [&]() -> std::pair<klv::rt::Long, std::string> {
         if (!read_invoice(invoice)) return {-1, ""};
         return {APIB.CODID, clip(APIB.CostCode)};
       }},
  };
  for (const Caller& c : callers) {
    SCOPED_TRACE(c.name);
    batch_in_buffer();
    ACCOUNTFIELD = "";
    const auto code = [&] {
      return clip(std::string(c.code) == "?APDB:CostCode" ? APDB.CostCode.str() : APIB.CostCode.str());
    };
    BoxDriver s;
    s.type(c.job, "120000")
        .key(c.code, klv::ui::Key::F2)
        .expect_window("Select a Cost Code")
        .then([](Window& w) {
          auto& list = w.control("?List");
          EXPECT_GE(list.row_count(), 2);
          for (long i = 1; i <= list.row_count(); ++i) {
            EXPECT_NE(clip(list.cell(i, 1)), "") << i;
            EXPECT_EQ(list.row_text(i).find("CO-7"), std::string::npos) << list.row_text(i);
          }
        })
        .press("?Close")
        // A code the job lacks: the list opens on the code after it and takes nothing.
        .type(c.code, "100150S")
        .expect_window("Select a Cost Code")
        .then([](Window& w) {
          auto& list = w.control("?List");
          EXPECT_EQ(clip(list.cell(list.selected, 1)), "100200S");
        })
        .press("?Close")
        .then([&](Window& w) {
          EXPECT_NE(code(), "100200S");
          EXPECT_EQ(w.focus()->equate(), c.code);
        })
        .type(c.code, "100100S")
        .press(c.change_order_button)
        .expect_window("Select a Change Order")
        .select_row("?List", "CO-7")
        .press("?Select")
        .then([&](Window&) { EXPECT_EQ(code(), "100100S"); });
    c.finish(s);
    EXPECT_EQ(c.open(), RequestCompleted);
    s.verify_done();
    EXPECT_EQ(c.saved(), (std::pair<klv::rt::Long, std::string>{codid, "100100S"}));
  }
}

}  // namespace
