// The demo company's unposted subcontract invoices as the subcontract forms write them: one
// billing a commitment has a distribution line and a link row per billed commitment line,
// adding up to the invoice; the others have no link rows.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

TEST(CommitmentDemo, AnUnpostedInvoiceBillsACommitmentThroughItsLinesAndLinks) {
  char tmpl[] = "/tmp/klvcomdemoXXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  demo::DemoOptions o;
  o.vendors = 12;
  o.invoices = 300;
  o.seed = 1;
  o.as_of = klv::rt::date(6, 25, 2026);
  o.admin_password = "demo-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = 1000;
  demo::create_demo_company(root / "demo", o);

  std::vector<APINVB_Record> invoices;
  for (APINVB.set(); APINVB.next() == 0;)
    if (APIB.Type.clipped() == "S") invoices.push_back(APIB);
  int billing = 0;
  for (const auto& inv : invoices) {
    SCOPED_TRACE(inv.InvoiceNo.clipped());
    std::int64_t links = 0;
    POREC.clear();
    POR.InvoiceID = inv.InvoiceID;
    for (POREC.set(POREC.KeyInvoiceID, POREC.KeyInvoiceID); POREC.next() == 0 && POR.InvoiceID == inv.InvoiceID;) {
      EXPECT_EQ(POR.LinkType.clipped(), "I");
      links += POR.TotalThisInvoice.units();
      PODETAIL.clear();
      POD.DetailID = static_cast<klv::rt::Long>(POR.DetailID);
      ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
      EXPECT_EQ(static_cast<klv::rt::ULong>(POD.POID), inv.POID);  // a line of the invoice's commitment
      EXPECT_TRUE(POD.TotalThisInvoice.is_zero());                   // no working amount left on it
    }
    if (inv.POID == 0) {
      EXPECT_EQ(links, 0);
      continue;
    }
    ++billing;
    POMASTER.clear();
    POM.POID = static_cast<klv::rt::Long>(inv.POID);
    ASSERT_EQ(POMASTER.get(POMASTER.KeyPOID), 0);
    EXPECT_EQ(POM.SubCommitment, 1);
    EXPECT_EQ(POM.PONumber.clipped(), inv.PurchaseOrderID.clipped());
    std::int64_t lines = 0;
    APDETB.clear();
    APDB.InvoiceID = inv.InvoiceID;
    for (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID); APDETB.next() == 0 && APDB.InvoiceID == inv.InvoiceID;)
      lines += APDB.Amount.units();
    EXPECT_GT(lines, 0);
    EXPECT_EQ(lines, links);
    EXPECT_EQ(lines, inv.ApprovedAmount.units() + inv.BackCharged.units());
  }
  EXPECT_EQ(billing, 1);
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
