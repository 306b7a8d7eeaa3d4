// The subcontract invoice utility on the demo company with its posted history: every
// posted subcontract invoice has the line the posting wrote, with payment shares on it, and
// a Proceed removes none of them: the books agree before and after and every row of the
// files the subcontract figures are read from is unchanged.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "demo/demo_history.hpp"
#include "klvap/subcontracts/FixAPDetail.hpp"
#include "platform/db/database.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/script_driver.hpp"
#include "../posting/posting_fixture.hpp"

namespace fix_apdetail_demo_test {
namespace {

using namespace posting_test;

TEST(SubRepairDemo, TheDemosPostedLinesStayAndTheBooksAgree) {
  char tmpl[] = "/tmp/klvsubfixdemoXXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  demo::DemoOptions o;
  o.vendors = 12;
  o.invoices = 300;
  o.seed = 1;
  o.as_of = klv::rt::date(6, 25, 2026);
  o.admin_password = "demo-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = 1000;
  demo::create_demo_company(root / "demo", klvap::with_history(o));
  klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);  // the books' "this year" is the demo's
  USERID = "ADM";

  // What the old utility took: the first line of each posted subcontract invoice, many of
  // them with payment shares.
  long subcontractLines = 0, shared = 0;
  APINV.clear();
  ASSERT_EQ(APINV.set(), 0);
  std::vector<klv::rt::Long> subcontracts;
  while (APINV.next() == 0)
    if (API.Type == "S") subcontracts.push_back(API.InvoiceID);
  for (const auto id : subcontracts)
    for (const auto& line : klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, id)) {
      ++subcontractLines;
      if (!klv::db::rows(APDETPMT, APDETPMT.KeyDetailID, line.DetailID).empty()) ++shared;
    }
  ASSERT_GT(subcontractLines, 20);
  ASSERT_GT(shared, 5);

  ExpectBooksAgree();
  const std::string before = Snapshot();
  EXPECT_TRUE(klvap::subcontracts::PlanSubcontractRepair().removals.empty());
  klv::ui::ScriptDriver s;
  s.expect_window("Subcontract Invoice Utility")
      .press("?Proceed")
      .answer(1, "The process has been completed.  0 records were deleted");
  klvap::FixAPDetail();
  s.verify_done();
  EXPECT_EQ(Snapshot(), before);
  ExpectBooksAgree();

  klv::rt::release_clock();
  klvdata::close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace fix_apdetail_demo_test
