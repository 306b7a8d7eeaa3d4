#pragma once
// The posting tests' small company (tests/klvap/posting/posting_fixture.hpp) with four
// invoices posted in November 2026 and nothing paid on them yet:
//   1 "INV-1"  Harbor Steel (100)     1,000.00, two lines, one on the job
//   2 "INV-2"  HARTWELL Supply (300)    200.00
//   3 "INV-3"  Acme Concrete (200)    1,000.00 subcontract with 100.00 retention
//   4 "INV-4"  Harbor Steel (100)       500.00
// and batch 5 left to receive unposted copies. ADM (the signed-in user) may post.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../posting/posting_fixture.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

namespace invoice_void_test {

using namespace posting_test;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class InvoiceVoidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = klv_test::make_temp_folder("klvinvvoid");
    MakeCompany(root);
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.CurrentFiscalPeriod = 12;
    ASSERT_EQ(SYSTEMS.put(), 0);
    for (auto [id, name] : {std::pair{100u, "Harbor Steel"}, {200u, "Acme Concrete"}, {300u, "HARTWELL Supply"}}) {
      APVENDOR.clear();
      APV.VendorID = id;
      ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
      APV.VendorName = name;
      ASSERT_EQ(APVENDOR.put(), 0);
    }
    AddBatch(1);
    AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 60000, .job = "J1", .cost_code = "01-100M"}, {.amount = 40000}}});
    AddInvoice(1, {.id = 2, .vendor = 300, .lines = {{.amount = 20000}}});
    AddInvoice(1, {.id = 3, .vendor = 200, .type = 'S',
                   .lines = {{.account = "5200", .amount = 100000, .job = "J1", .cost_code = "02-200S"}}, .retention = 10000});
    AddInvoice(1, {.id = 4, .vendor = 100, .lines = {{.amount = 50000}}});
    AddBatch(5);
    ScriptDriver quiet;
    ASSERT_EQ(Post({1}), 99);
    quiet.verify_done();
    TAGQUE.free();
    GLOBALREPORTLIMIT = 0;
    BADTYPE = "";
    DECIMALVARIABLE = 0;
  }
  void TearDown() override {
    TAGQUE.free();
    GLOBALREPORTLIMIT = 0;
    close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static APINV_Record Invoice(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    EXPECT_EQ(APINV.get(APINV.KeyInvoiceID), 0) << id;
    return API;
  }
  // Changes a posted invoice in place (the list and the tag test read these fields).
  template <class Fn>
  static void Change(klv::rt::Long id, Fn fn) {
    Invoice(id);
    fn(API);
    ASSERT_EQ(APINV.put(), 0);
  }
  // The invoice numbers the list shows, in order.
  static std::vector<std::string> Listed(Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?BROWSE:1");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(clip(list.cell(r, 4)));
    return out;
  }
  static std::string Activity(const char* user) {
    NETUSER.clear();
    NET.UserID = user;
    NET.CompanyID = COMPANYID;
    EXPECT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
    return clip(NET.Activity);
  }
  fs::path root;
};

}  // namespace invoice_void_test
