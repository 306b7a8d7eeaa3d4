#pragma once
// Posted checks to void, made through the posting controller on the posting tests' small
// company (a chart of accounts, the periods of 2026, vendors 100, 200 and 300):
//
//   1001  vendor 100: invoice 1 (980.00, 20.00 discount) and invoice 2 (200.00) in full
//   1002  vendor 100: part of invoice 4 (300.00 of 500.00)
//   2001  vendor 200: subcontract invoice 3, 900.00 and 100.00 retention paid
//   1003  vendor 100's invoice 6 (100.00) with vendor 300's invoice 5 (250.00)
//   100:1, 100:2  vendor 300: invoices 7 and 8 (40.00 each)
//   Card, Card    vendor 300: invoices 9 and 10 by card (30.00 and 20.00)
//
// all dated 10 December 2026 in period 12; batch 5 waits for unposted copies.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "../../posting/posting_fixture.hpp"
#include "klvap/checks/voids/CheckVoidModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APVOID.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"

namespace checkvoid_test {

using namespace posting_test;
using klv::ui::Window;

struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

class CheckVoidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvckvoidXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    MakeCompany(root);
    klvap::InstallReportFrameServices();
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CurrentFiscalPeriod = 12;
    ASSERT_EQ(SYSTEMS.put(), 0);
    GLO::ConfirmCancel = 0;
    GLO::RecordCounts = 1;
    GLOBALREPORTLIMIT = 0;
    JOBFIELD = "";
    klvap::checkvoids::VoidingQueue().free();
    AddBatch(1);
    auto add = [](klv::rt::ULong id, klv::rt::ULong vendor, Cents amount, char type = 'T', Cents retention = 0) {
      AddInvoice(1, {.id = id, .vendor = vendor, .type = type,
                     .lines = {{.account = type == 'S' ? "5200" : "5100", .amount = amount}}, .retention = retention});
    };
    add(1, 100, 100000);
    add(2, 100, 20000);
    add(3, 200, 100000, 'S', 10000);
    add(4, 100, 50000);
    add(5, 300, 25000);
    add(6, 100, 10000);
    add(7, 300, 4000);
    add(8, 300, 4000);
    add(9, 300, 3000);
    add(10, 300, 2000);
    AddBatch(5);
    klv::ui::ScriptDriver s;
    ASSERT_EQ(Post({1}), 99);
    ASSERT_EQ(klv::db::logout_all(5), 0);
    PrintedPayment(1, "1001", 98000, 2000);
    PrintedPayment(2, "1001", 20000);
    PrintedPayment(4, "1002", 30000);
    PrintedPayment(3, "2001", 90000, 0, 10000);
    PrintedPayment(6, "1003", 10000);
    PrintedPayment(5, "1003", 25000);
    PrintedPayment(7, "100:1", 4000);
    PrintedPayment(8, "100:2", 4000);
    PrintedPayment(9, "Card", 3000, 0, 0, 2);
    PrintedPayment(10, "Card", 2000, 0, 0, 2);
    ASSERT_EQ(PostChecks(), 99);
    s.verify_done();
  }
  void TearDown() override {
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The ledger row of a posted check.
  static klv::rt::ULong CheckRow(const std::string& check) {
    APINVPMT.clear();
    EXPECT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0)
      if (APIP.CheckNo.clipped() == check && APIP.Posted == 1) return static_cast<klv::rt::ULong>(APIP.GLTID);
    ADD_FAILURE() << "no check " << check;
    return 0;
  }

  // Every check of every vendor (vendor, ledger row) and whether the void form's amount
  // test passes for it.
  static std::map<std::pair<klv::rt::ULong, klv::rt::ULong>, bool> AmountTests() {
    std::set<std::pair<klv::rt::ULong, klv::rt::ULong>> checks;
    APINVPMT.clear();
    EXPECT_EQ(APINVPMT.set(), 0);
    while (APINVPMT.next() == 0) {
      if (APIP.Posted != 1 || APIP.CheckNo.blank()) continue;
      const klv::rt::Long invoice = APIP.InvoiceID;
      const klv::rt::ULong row = static_cast<klv::rt::ULong>(APIP.GLTID);
      const APINVPMT_Record kept = APIP;
      APINV.clear();
      API.InvoiceID = invoice;
      if (APINV.get(APINV.KeyInvoiceID) == 0) checks.insert({static_cast<klv::rt::ULong>(API.VendorID), row});
      APIP = kept;
    }
    std::map<std::pair<klv::rt::ULong, klv::rt::ULong>, bool> out;
    for (const auto& [vendor, row] : checks) {
      const auto paid = klvap::checkvoids::ReadCheckPayments(vendor, row);
      out[{vendor, row}] = paid.net.units() != 0 && paid.net.units() == klvap::checkvoids::LedgerAmount(row).units();
    }
    return out;
  }

  fs::path root;
};

}  // namespace checkvoid_test
