// The purchase order listing's selection: number keys and ranges (9..10, 10..9, 9A),
// whole purchase orders against lines within limits, jobs of orders and of lines, open
// amounts (fully reconciled, over-reconciled), reconciliation rows, address lines, vendor
// ranges opened upwards and the sequences.
#include "klvap/purchasing/POListingSelection.hpp"

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POREC.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_listing_selection_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klvap::purchasing::BuildListingQueues;
using klvap::purchasing::POListingSortKey;
using klvap::purchasing::POListingTables;
using klvap::purchasing::SortListing;

class POListingSelection : public POTest {
 protected:
  void SetUp() override {
    POTest::SetUp();
    COSTCODELEN = 7;
    JCHEADER.clear();
    JCH.JobID = "J200";
    JCH.JobName = "Old Mill";
    JCH.Closed = 1;
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.add(), 0);
    JCHEADER.clear();
    JCH.JobID = "J100";
    ASSERT_EQ(JCHEADER.get(JCHEADER.KeyJobID), 0);
    JCH.Active = 1;
    ASSERT_EQ(JCHEADER.put(), 0);
  }
  // A new listing format as the form starts one.
  static void format() {
    POLIMITS.clear();
    POL.LimitID = 1;
    POL.Report = "PO Listing";
    POL.UserID = "TST";
    POL.Unreconciled = POL.PartiallyReconciled = POL.FullyReconciled = 1;
    POL.PartiallyReconciledPackSlip = POL.FullyReconciledPackSlip = 1;
    POL.Sequence = "P";
    POL.DateLimitType = "I";
    POL.SelectedRef = 3;
    POL.SortDetail = "W";
    POL.CatFrom = "1";
    POL.CatTo = "1";
  }
  static void job_line(klv::rt::Long detail, klv::rt::Long poid, klv::rt::Long seq, const char* job, const char* code,
                       const char* total) {
    add_line(detail, poid, seq, "", "Line", "1", 0, total);
    POD.DetailType = "Job";
    POD.JobID = job;
    POD.CostCode = code;
    ASSERT_EQ(PODETAIL.put(), 0);
  }
  static std::string listed(const POListingTables& t) {
    std::string s;
    for (const auto& m : t.masters) {
      bool lines = false;
      for (const auto& d : t.details) lines = lines || d.PORef == m.POID;
      if (!lines) continue;
      s += (s.empty() ? "" : " ") + klv::rt::clip(m.PONumber);
    }
    return s;
  }
  static std::string lines_of(const POListingTables& t, klv::rt::Long poid) {
    std::string s;
    for (const auto& d : t.details)
      if (d.PORef == poid) s += (s.empty() ? "" : " ") + std::to_string(d.DetailID);
    return s;
  }
};

TEST(POListingSortKey, NumbersByValueBeforeEveryOtherNumber) {
  EXPECT_EQ(POListingSortKey("9"), "000000000000009");
  EXPECT_EQ(POListingSortKey("10"), "000000000000010");
  EXPECT_EQ(POListingSortKey("9A"), "A0000000000009A");
  EXPECT_EQ(POListingSortKey("ABCDEFGHIJKLMNOPQ"), "AABCDEFGHIJKLMN");
  EXPECT_EQ(POListingSortKey(""), "A00000000000000");
  EXPECT_LT(POListingSortKey("10"), POListingSortKey("9A"));
}

TEST(ComposeAddressLines, StreetLinesPresentThenTheCityLine) {
  using klvap::purchasing::ComposeAddressLines;
  using Lines = std::array<std::string, 3>;
  EXPECT_EQ(ComposeAddressLines("1 Main", "Suite 4", "Tulsa", "OK", "74103"), (Lines{"1 Main", "Suite 4", "Tulsa, OK  74103"}));
  EXPECT_EQ(ComposeAddressLines("", "Suite 4", "Tulsa", "OK", "74103"), (Lines{"Suite 4", "Tulsa, OK  74103", ""}));
  EXPECT_EQ(ComposeAddressLines("", "", "", "OK", "74103"), (Lines{"OK  74103", "", ""}));
}

TEST_F(POListingSelection, PurchaseOrderNumberRangesAndTheOrderWithoutLines) {
  for (auto [id, number] : {std::pair{1, "9"}, {2, "10"}, {3, "9A"}, {4, "11"}}) {
    po(id, number);
    add_po();
    if (id != 4) job_line(id * 10, id, 1, "J100", "01-100", "10.00");  // 11 has no lines
  }
  // Sequence "P" puts the numbers in text order; "R" in reference order (9, 10, 9A).
  struct Case {
    int selected;
    const char *from, *to, *sequence, *want;
  } cases[] = {{0, "", "", "P", "10 9 9A"},  {0, "", "", "R", "9 10 9A"}, {1, "9", "10", "R", "9 10"},
               {1, "10", "9", "R", ""},       {1, "9A", "", "R", "9A"},     {1, "10", "", "R", "10 9A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    format();
    POL.SelectedPONumbers = static_cast<klv::rt::Byte>(c.selected);
    POL.POFrom = c.from;
    POL.POTo = c.to;
    auto t = BuildListingQueues();
    SortListing(t, c.sequence);
    EXPECT_EQ(listed(t), c.want);
  }
}

TEST_F(POListingSelection, WholeOrdersAgainstLinesWithinLimits) {
  po(1, "1");
  add_po();
  job_line(11, 1, 1, "J100", "01-100", "10.00");
  job_line(12, 1, 2, "J100", "09-900", "20.00");
  po(2, "2").DefaultJob = "";
  add_po();
  job_line(21, 2, 1, "J100", "01-200", "5.00");
  job_line(22, 2, 2, "", "01-300", "7.00");
  po(3, "3").DefaultJob = "J200";  // a closed job
  add_po();
  job_line(31, 3, 1, "J200", "01-100", "1.00");
  struct Case {
    const char* name;
    const char* detail;
    int ref, costs;
    bool closed;
    const char *want1, *want2, *want3;
  } cases[] = {
      {"all, whole", "W", 3, 0, true, "11 12", "21 22", "31"},
      {"cost codes 01-000..01-999, whole", "W", 3, 1, true, "", "21 22", "31"},
      {"cost codes 01-000..01-999, lines", "L", 3, 1, true, "11", "21 22", "31"},
      {"jobs only, whole: the order's default job", "W", 1, 0, true, "11 12", "", "31"},
      {"jobs only, lines: each line's job", "L", 1, 0, true, "11 12", "21", "31"},
      {"closed jobs left out, whole", "W", 3, 0, false, "11 12", "21 22", ""},
      {"closed jobs left out, lines", "L", 3, 0, false, "11 12", "21 22", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    format();
    POL.SortDetail = c.detail;
    POL.SelectedRef = static_cast<klv::rt::Byte>(c.ref);
    POL.SelectedCostCodes = static_cast<klv::rt::Byte>(c.costs);
    POL.CostCodeFrom = "01-000";
    POL.CostCodeTo = "01-999";
    POL.CatTo = c.closed ? "1" : "";
    const auto t = BuildListingQueues();
    EXPECT_EQ(lines_of(t, 1), c.want1);
    EXPECT_EQ(lines_of(t, 2), c.want2);
    EXPECT_EQ(lines_of(t, 3), c.want3);
  }
}

TEST_F(POListingSelection, ListsAndTheJobRangeRead) {
  for (auto [id, job] : {std::pair{1, "J100"}, {2, "J200"}, {3, ""}}) {
    po(id, std::to_string(id).c_str(), id == 2 ? 200 : 100).DefaultJob = job;
    add_po();
    job_line(id * 10, id, 1, job, "01-100", "10.00");
  }
  auto add_member = [](const char* kind, klv::rt::Long number, const char* text) {
    LIMLIST.clear();
    LL.LimitFile = "POLimits";
    LL.LimitID = 1;
    LL.LimitType = kind;
    LL.NumericValue = number;
    LL.StringValue = text;
    ASSERT_EQ(LIMLIST.add(), 0);
  };
  add_member("VendorID", 200, "");
  add_member("PONumber", 1, "");
  add_member("PONumber", 2, "");
  // Another limits file's members of the same id are not the format's.
  LIMLIST.clear();
  LL.LimitFile = "APLimits";
  LL.LimitID = 1;
  LL.LimitType = "VendorID";
  LL.NumericValue = 100;
  ASSERT_EQ(LIMLIST.add(), 0);
  format();
  POL.SelectedVendors = 2;
  EXPECT_EQ(listed(BuildListingQueues()), "2");
  format();
  POL.SelectedPONumbers = 2;
  EXPECT_EQ(listed(BuildListingQueues()), "1 2");
  format();  // vendor range 100..0: from 100 up
  POL.SelectedVendors = 1;
  POL.VendorFrom = 150;
  EXPECT_EQ(listed(BuildListingQueues()), "2");
  EXPECT_EQ(POL.VendorTo, 99999999u);
  format();  // a job range, whole orders, jobs only: read by the default job
  POL.SelectedJobs = 1;
  POL.JobFrom = "J150";
  POL.SelectedRef = 1;
  EXPECT_EQ(listed(BuildListingQueues()), "2");
  format();  // a blank default job passes a job range, unless jobs only
  POL.SelectedJobs = 1;
  POL.JobFrom = "J150";
  auto t = BuildListingQueues();
  SortListing(t, "P");
  EXPECT_EQ(listed(t), "2 3");
}

TEST_F(POListingSelection, OpenAmountsTypesStatesAndReconciliationRows) {
  po(1, "1").TaxAmount = klv::rt::Dec(std::int64_t{2});
  POM.POAmount = klv::rt::Dec(std::int64_t{32});
  add_po();
  add_line(11, 1, 1, "PIPE-1234", "Pipe", "3", 10, "30.00");
  POD.AmountInvoiced = klv::rt::Dec(std::int64_t{20});
  POD.QtyInvoiced = klv::rt::Dec(std::int64_t{2});
  POD.QtyRcvdNotInvoiced = klv::rt::Dec(std::int64_t{3});
  POD.DetailType = "Inventory";
  ASSERT_EQ(PODETAIL.put(), 0);
  for (int i : {1, 2}) {
    APINV.clear();
    API.InvoiceID = 500 + i;
    API.InvoiceNo = "INV-" + std::to_string(i);
    API.InvoiceDate = date(3, i, 2025);
    ASSERT_EQ(APINV.add(), 0);
    POREC.clear();
    POR.DetailID = 11;
    POR.InvoiceID = static_cast<klv::rt::ULong>(500 + i);
    POR.QtyReconciled = klv::rt::Dec(std::int64_t{1});
    POR.PriceReconciled = 10;
    POR.TotalReconciled = klv::rt::Dec(std::int64_t{10});
    ASSERT_EQ(POREC.add(), 0);
  }
  POREC.clear();  // a link without an invoice and without a packing-slip quantity
  POR.DetailID = 11;
  ASSERT_EQ(POREC.add(), 0);
  po(2, "2").Reconciled = 2;  // fully reconciled with an invoice
  POM.TaxAmount = klv::rt::Dec(std::int64_t{1});
  add_po();
  add_line(21, 2, 1, "", "Open still", "1", 5, "5.00");
  po(3, "3").Reconciled = 1;  // over-reconciled
  POM.SubCommitment = 1;
  add_po();
  add_line(31, 3, 1, "", "Billed twice", "1", 5, "5.00");
  POD.AmountInvoiced = klv::rt::Dec(std::int64_t{9});
  ASSERT_EQ(PODETAIL.put(), 0);

  format();
  auto t = BuildListingQueues();
  ASSERT_EQ(t.masters.size(), 3u);
  EXPECT_EQ(t.masters[0].POAmount.to_string(), "12");  // 30 - 20 + tax 2
  EXPECT_EQ(t.masters[0].OriginalAmount.to_string(), "32");
  EXPECT_EQ(t.masters[0].VendorString, "(100) Able Concrete");
  EXPECT_EQ(t.masters[0].JobString3, "(J100) Riverside Clinic");
  EXPECT_EQ(t.masters[1].POAmount.to_string(), "0");
  EXPECT_EQ(t.masters[1].TaxAmount.to_string(), "0");
  EXPECT_EQ(t.masters[2].POAmount.to_string(), "0");
  ASSERT_EQ(t.details.size(), 3u);
  EXPECT_EQ(t.details[0].ItemID, "PIPE-12");
  EXPECT_EQ(t.details[0].SubsidiaryString, "");
  EXPECT_EQ(t.details[0].Received.to_string(), "5");
  ASSERT_EQ(t.reconciles.size(), 3u);
  EXPECT_EQ(t.reconciles[0].Description, "Reconciled by Pack Slip");
  EXPECT_EQ(t.reconciles[0].Quantity.to_string(), "3");
  EXPECT_EQ(t.reconciles[1].Description, "Reconciled by Invoice #INV-1 (03/01/25)");
  EXPECT_EQ(t.reconciles[2].Description, "Reconciled by Invoice #INV-2 (03/02/25)");
  EXPECT_EQ(t.reconciles[2].Amount.to_string(), "10");

  format();
  POL.ColorCoding = 1;
  POL.POType = 2;
  t = BuildListingQueues();
  ASSERT_EQ(t.masters.size(), 1u);
  EXPECT_EQ(t.masters[0].POAmount.to_string(), "-4");
  format();
  POL.POType = 1;
  POL.FullyReconciled = 0;
  EXPECT_EQ(listed(BuildListingQueues()), "1");
}

TEST_F(POListingSelection, Sequences) {
  const struct {
    int id;
    const char *number, *job;
    klv::rt::Long vendor;
  } orders[] = {{1, "30", "J200", 100}, {2, "20", "J100", 200}, {3, "10", "J200", 200}};
  for (const auto& o : orders) {
    po(o.id, o.number, o.vendor).DefaultJob = o.job;
    add_po();
    job_line(o.id * 10 + 2, o.id, 2, o.job, "01-100", "1.00");
    job_line(o.id * 10 + 1, o.id, 1, o.job, "01-100", "1.00");
  }
  format();
  struct Case {
    const char *sequence, *want;
  } cases[] = {{"P", "10 20 30"}, {"R", "30 20 10"}, {"J", "20 30 10"}, {"j", "20 10 30"}, {"x", "30 20 10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    auto t = BuildListingQueues();
    SortListing(t, c.sequence);
    EXPECT_EQ(listed(t), c.want);
    EXPECT_EQ(lines_of(t, 1), "11 12");
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_listing_selection_test
