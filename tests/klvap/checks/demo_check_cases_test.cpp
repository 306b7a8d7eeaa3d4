// The demo company's pending payments give the check window each of its cases, and the
// demo has a closed and a locked period.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <set>

#include "demo/demo_history.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

namespace fs = std::filesystem;
namespace ck = klvap::checks;
using namespace klvdata;

TEST(DemoCheckCases, EveryCaseOfTheCheckWindowIsPending) {
  char tmpl[] = "/tmp/klvdemockXXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  {
    klv::ui::ScriptDriver ui;
    demo::DemoOptions o;
    o.vendors = 12;
    o.invoices = 300;
    o.seed = 1;
    o.as_of = klv::rt::date(6, 25, 2026);
    o.admin_password = "demo-pass";
    o.clerk_password = "clerk-pass";
    o.password_iterations = 1000;
    klvap::create_demo_company_with_history(root / "co", o);
    klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);
    USERID = "ADM";
    APPDATAFOLDER = (root / "appdata").string();

    ck::SeparateChecksByJob = 0;
    ck::SeparateChecksBySub = 0;
    ck::VendorSort = 1;
    ck::BuildCheckRunQueue();
    int one_invoice = 0, remit_to = 0, eft = 0, co_payee = 0, prenote = 0;
    std::map<klv::rt::ULong, int> checks_of;
    for (const auto& e : ck::AvailableQueue) {
      one_invoice += e.AVOneCheck == 1;
      remit_to += e.AVRemitTo != 0;
      eft += e.AVEFT == 3;
      co_payee += e.AVCoPayee != 0;
      prenote += klv::rt::clip(std::string(e.AVCheckNo.view())) == "PreNote";
      ++checks_of[e.AVVendorID];
    }
    EXPECT_GE(one_invoice, 1);
    EXPECT_GE(remit_to, 1);
    EXPECT_GE(eft, 1);
    EXPECT_GE(co_payee, 1);
    EXPECT_GE(prenote, 1);
    EXPECT_GE(ck::NegativeCheckQueue.records(), 1);

    // A check of twenty lines or more: the payments of one listed check.
    std::map<klv::rt::Long, int> payments_of_mark;
    for (APINVPMT.set(); APINVPMT.next() == 0;)
      if (APIP.Posted >= 11) ++payments_of_mark[APIP.Posted];
    int longest = 0;
    for (const auto& [mark, n] : payments_of_mark) longest = std::max(longest, n);
    EXPECT_GE(longest, 20);

    // Split by job and cost code, one vendor's pending subcontract billings make two checks.
    std::map<klv::rt::ULong, int> before = checks_of;
    ck::SeparateChecksByJob = 1;
    ck::SeparateChecksBySub = 1;
    ck::BuildCheckRunQueue();
    std::map<klv::rt::ULong, int> after;
    for (const auto& e : ck::AvailableQueue) ++after[e.AVVendorID];
    int split = 0;
    for (const auto& [vendor, n] : after) split += n > before[vendor];
    EXPECT_GE(split, 1);

    // Hand checks and card payments wait beside the list.
    ck::BuildHandPaymentList();
    std::set<std::string> paid_by;
    for (const auto& h : ck::HandPaymentQueue) paid_by.insert(klv::rt::clip(std::string(h.HCPaidBy.view())).substr(0, 4));
    EXPECT_EQ(paid_by.count("Ck #"), 1u);
    EXPECT_EQ(paid_by.count("Card"), 1u);
    ck::ReleaseRunMarks();
    ck::EndCheckWindow();
    for (APINVPMT.set(); APINVPMT.next() == 0;) EXPECT_LT(APIP.Posted, 2) << APIP.RecordID;

    // The periods before today's are closed and the next one is locked.
    std::set<std::string> statuses;
    for (GLFISCAL.set(); GLFISCAL.next() == 0;) statuses.insert(klv::rt::clip(std::string(GLF.Status.view())));
    EXPECT_EQ(statuses.count("C"), 1u);
    EXPECT_EQ(statuses.count("L"), 1u);
    klv::rt::release_clock();
    close_company();
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
