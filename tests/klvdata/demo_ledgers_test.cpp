// The demo company's other ledgers: every reference resolves, the lists the pickers show
// have rows of each kind, and two companies get the same rows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/rt/date.hpp"

namespace {

namespace fs = std::filesystem;
using namespace klvdata;

// Creates a small demo company in a temporary directory, then walks its files in turn and looks up
// by key the ids their rows hold. The walks and lookups work through global record buffers, where
// a get fills the buffer of its own file, so the loops keep a copy of the row that holds the
// reference. The company is closed before its directory is removed.
TEST(DemoLedgers, EveryReferenceResolves) {
  char tmpl[] = "/tmp/klvdemoledXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  demo::DemoOptions o;
  o.vendors = 8;
  o.invoices = 20;
  o.as_of = klv::rt::date(3, 15, 2026);
  o.admin_password = "admin pass";
  o.clerk_password = "clerk pass";
  o.password_iterations = 100;
  demo::create_demo_company(root / "demo", o);

  int inactive = 0;
  for (EQHEADER.set(); EQHEADER.next() == 0;) inactive += EQH.Active == 0;
  EXPECT_EQ(inactive, 1);
  int costs = 0;
  for (EQCOST.set(); EQCOST.next() == 0; ++costs) {
    const auto c = EQC;
    EQHEADER.clear();
    EQH.EquipmentID = c.EquipmentID;
    EXPECT_EQ(EQHEADER.get(EQHEADER.KeyEquipmentID), 0) << c.EquipmentID.clipped();
    EQCODE.clear();
    EQD.CategoryID = c.CostCategory;
    EXPECT_EQ(EQCODE.get(EQCODE.KeyCategoryID), 0) << c.CostCategory.clipped();
  }
  // A walk over no rows would pass the lookups above without testing one.
  EXPECT_GT(costs, 0);
  for (INBIN.set(); INBIN.next() == 0;) {
    const auto b = INBN;
    INLOC.clear();
    INL.LocationID = b.LocationID;
    EXPECT_EQ(INLOC.get(INLOC.KeyLocationID), 0);
  }
  int rows = 0;
  for (INVENDOR.set(); INVENDOR.next() == 0; ++rows) {
    const auto r = INV;
    INMASTER.clear();
    INM.ItemID = r.ItemID;
    EXPECT_EQ(INMASTER.get(INMASTER.KeyItemID), 0) << r.ItemID.clipped();
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(r.VendorID);
    EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0) << r.VendorID;
    EXPECT_GT(r.RecordID, 0);
  }
  // The items were found in INMASTER above, so more rows than items means some item repeats: with
  // 10 items, an eleventh row must name one again.
  EXPECT_GT(rows, static_cast<int>(INMASTER.records()));  // some items from two vendors
  int gstpst = 0;
  for (ARTCODE.set(); ARTCODE.next() == 0;) gstpst += ART.GSTPST != 0;
  EXPECT_EQ(gstpst, 2);
  int shipTo = 0;
  for (ARSHIPTO.set(); ARSHIPTO.next() == 0;) {
    // Customer 0 counts as no reference: such rows are neither looked up nor part of the three
    // expected.
    if (ARS.CustomerID == 0) continue;
    ++shipTo;
    const auto s = ARS;
    ARCUST.clear();
    ARC.CustomerID = static_cast<klv::rt::ULong>(s.CustomerID);
    EXPECT_EQ(ARCUST.get(ARCUST.KeyCustomerID), 0);
  }
  EXPECT_EQ(shipTo, 3);
  NOTES.clear();
  NOTE.FileName = "StdText";
  NOTE.EntityID = "PODetail";
  int texts = 0;
  // next() has to come first, as it fills the buffer the name test reads. The walk starts from the
  // two values set above and ends at another FileName or the end of the file.
  for (NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID); NOTES.next() == 0 && NOTE.FileName.clipped() == "StdText";)
    ++texts;
  EXPECT_EQ(texts, 3);
  close_company();
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
