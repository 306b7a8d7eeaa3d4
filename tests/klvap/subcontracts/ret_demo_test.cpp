// The demo company with its history leaves retention to release: posted subcontract
// invoices still holding retention, and one retention payment invoice entered and not
// posted, whose lines the posted invoices carry as pending ('U').
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>

#include "demo/demo_history.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

TEST(RetentionDemo, TheHistoryLeavesAnUnpostedRetentionPaymentAndRetentionToRelease) {
  char tmpl[] = "/tmp/klvretdemoXXXXXX";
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

  // What the unposted retention payment invoices release, by posted invoice.
  std::map<klv::rt::Long, std::int64_t> named;
  int retention_invoices = 0;
  for (APINVB.set(); APINVB.next() == 0;) {
    if (APIB.Type.clipped() != "R") continue;
    ++retention_invoices;
    const klv::rt::ULong id = APIB.InvoiceID;
    std::int64_t lines = 0;
    APDETB.clear();
    APDB.InvoiceID = id;
    for (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID); APDETB.next() == 0 && APDB.InvoiceID == id;) {
      named[static_cast<klv::rt::Long>(APDB.RecInvID)] += APDB.AmtRec.units();
      lines += APDB.AmtRec.units();
    }
    APINVB.clear();
    APIB.InvoiceID = id;
    ASSERT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
    EXPECT_EQ(APIB.ApprovedAmount.units(), lines);  // the lines add up to the payment
    EXPECT_GT(lines, 0);
  }
  EXPECT_EQ(retention_invoices, 2);  // the history's release and the proof listing's case
  // Beside them, the retention that pending payments (selected for the next check run) pay.
  std::map<klv::rt::Long, std::int64_t> selected;
  for (APINVPMT.set(); APINVPMT.next() == 0;)
    if (APIP.Posted != 1) selected[APIP.InvoiceID] += APIP.RetentionPaid.units();
  int pending = 0, to_release = 0;
  for (APINV.set(); APINV.next() == 0;) {
    const std::int64_t held = API.Retention.units() - API.RetentionBillingsApplied.units();
    EXPECT_EQ(API.RetentionToBePosted.units(), named[API.InvoiceID] + selected[API.InvoiceID]) << API.InvoiceID;
    EXPECT_LE(API.RetentionToBePosted.units(), held) << API.InvoiceID;
    EXPECT_EQ(API.PayStatusFlag.clipped() == "U", named[API.InvoiceID] != 0) << API.InvoiceID;
    if (named[API.InvoiceID] != 0) ++pending;
    if (API.Type.clipped() == "S" && held > API.RetentionToBePosted.units()) ++to_release;
  }
  EXPECT_GE(pending, 1);
  EXPECT_GE(to_release, 1);
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
