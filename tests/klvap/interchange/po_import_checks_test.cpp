// The purchase order import's checks: quantity, price and amount, item defaults, detail
// types and accounts, vendors, the line's order, and the order checks of totals and numbers.
#include "klvap/interchange/POImportChecks.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_po_import_checks_test {

namespace {

using namespace klvap::interchange;
using klv::rt::Dec;

Dec D(std::string_view s) { return *Dec::parse(s); }

struct Files : POLookups {
  std::set<std::uint32_t> vendors{2001, 2002};
  std::map<std::string, std::uint32_t> external{{"ACME", 2002}};
  std::map<std::string, std::string> items{{"2X4-8", "Stud 8 ft"}};
  std::map<std::pair<std::string, std::uint32_t>, Dec> catalog{{{"2X4-8", 2001}, D("2.5")}};
  std::map<std::pair<std::string, std::string>, std::string> cost_codes{{{"900001", "01-100M"}, "5010"}};
  std::map<std::pair<std::string, std::string>, std::string> equipment{{{"EQ1", "FUEL"}, "6100"}};
  std::set<std::string> accounts{"5000", "5010", "6000", "6100", "1400"};
  std::set<std::string> numbers{"P-OLD"};
  bool auto_numbering = true;

  bool VendorExists(std::uint32_t v) override { return vendors.contains(v); }
  std::optional<std::uint32_t> VendorOfExternalID(std::string_view e) override {
    auto it = external.find(std::string(e));
    return it == external.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> ItemDescription(std::string_view i) override {
    auto it = items.find(std::string(i));
    return it == items.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<Dec> CatalogPrice(std::string_view i, std::uint32_t v) override {
    auto it = catalog.find({std::string(i), v});
    return it == catalog.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> CostCodeAccount(std::string_view j, std::string_view c) override {
    auto it = cost_codes.find({std::string(j), std::string(c)});
    return it == cost_codes.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::string> EquipmentAccount(std::string_view e, std::string_view c) override {
    auto it = equipment.find({std::string(e), std::string(c)});
    return it == equipment.end() ? std::nullopt : std::optional(it->second);
  }
  bool AccountExists(std::string_view a) override { return accounts.contains(std::string(a)); }
  bool PONumberExists(std::string_view n) override { return numbers.contains(std::string(n)); }
  std::string DefaultJobAccount() override { return "5000"; }
  std::string DefaultEquipmentAccount() override { return "6000"; }
  bool AutoNumbering() override { return auto_numbering; }
};

TEST(POImportChecks, QuantityPriceAmount) {
  struct Case {
    const char *q, *p, *a;
    const char *q2, *p2, *a2;
  } cases[] = {
      {"4", "0", "10", "4", "2.5", "10"},      // price from amount and quantity
      {"0", "2.5", "10", "4", "2.5", "10"},    // quantity from amount and price
      {"4", "2.5", "0", "4", "2.5", "10"},     // amount from quantity and price
      {"0", "0", "12.34", "1", "12.34", "12.34"},  // one unit at the amount
      {"3", "0", "10", "3", "3.3333", "10"},   // the price to its places
      {"-2", "2.5", "0", "-2", "2.5", "-5"},   // a negative line
      {"4", "2.5", "11", "4", "2.5", "11"},    // all three read: left as read
      {"0", "0", "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    Dec q = D(c.q), p = D(c.p), a = D(c.a);
    CompleteQuantityPriceAmount(q, p, a, 4, 4);
    EXPECT_EQ(q, D(c.q2)) << c.q << " " << c.p << " " << c.a;
    EXPECT_EQ(p, D(c.p2)) << c.q << " " << c.p << " " << c.a;
    EXPECT_EQ(a, D(c.a2)) << c.q << " " << c.p << " " << c.a;
  }
}

TEST(POImportChecks, DetailTypesAndAccounts) {
  Files files;
  POImportCheck check(files);
  std::vector<POImportRow> orders(1);
  orders[0].POID = 1;
  orders[0].VendorID = 2001;
  struct Case {
    std::string type, job, cost_code, equipment, category, account;
    std::string word, account_written;
  } cases[] = {
      {"J", "900001", "01-100M", "", "", "9999", "Job", "5010"},       // the cost code's account replaces the file's
      {"Job", "900001", "02-000", "", "", "", "Job", "5000"},          // no budget line: the default
      {"E", "", "", "EQ1", "FUEL", "", "Equipment", "6100"},
      {"E", "", "", "EQ2", "FUEL", "", "Equipment", "6000"},
      {"G", "", "", "", "", "1400", "G/L Account", "1400"},
      {"Inventory", "", "", "", "", "1400", "Inventory", "1400"},
      {"x", "900001", "01-100M", "", "", "", "Job", "5010"},           // derived from the job
      {"", "", "", "EQ1", "FUEL", "", "Equipment", "6100"},
      {"", "", "", "", "", "1400", "G/L Account", "1400"},
  };
  for (const Case& c : cases) {
    PODetailRow d;
    d.POID = 1;
    d.DetailType = c.type, d.JobID = c.job, d.CostCode = c.cost_code, d.EquipmentID = c.equipment;
    d.CostCategory = c.category, d.Account = c.account;
    d.TotalAmount = 5;
    EXPECT_EQ(check.Detail(d, orders).kind, POVerdict::Keep) << c.type;
    EXPECT_EQ(d.DetailType, c.word) << c.type;
    EXPECT_EQ(d.Account, c.account_written) << c.type;
  }
  EXPECT_EQ(orders[0].DetailCount, 9u);
  EXPECT_EQ(orders[0].DetailTotal, Dec(45));
}

TEST(POImportChecks, DetailRejections) {
  Files files;
  POImportCheck check(files);
  std::vector<POImportRow> orders(1);
  orders[0].POID = 1;
  orders[0].VendorID = 2001;
  PODetailRow bad;
  bad.POID = 1, bad.DetailType = "G", bad.Account = "7777";
  POVerdict v = check.Detail(bad, orders);
  EXPECT_EQ(v.kind, POVerdict::Drop);
  EXPECT_EQ(v.message, "Bad Account#: 7777");
  PODetailRow orphan;
  orphan.POID = 9, orphan.DetailType = "G", orphan.Account = "1400";
  v = check.Detail(orphan, orders);
  EXPECT_EQ(v.message, "Detail with no Purchase Order Header: 9");
  PODetailRow text;  // a text line: no account, still linked
  text.POID = 1, text.TextFlag = 1, text.Text = "Deliver to gate 2";
  EXPECT_EQ(check.Detail(text, orders).kind, POVerdict::Keep);
  EXPECT_EQ(orders[0].DetailCount, 1u);
  // The catalogue price of the order's vendor, and the item's description.
  PODetailRow item;
  item.POID = 1, item.ItemID = "2X4-8", item.QuantityOrdered = 4, item.DetailType = "I", item.Account = "1400";
  EXPECT_EQ(check.Detail(item, orders).kind, POVerdict::Keep);
  EXPECT_EQ(item.UnitPrice, D("2.5"));
  EXPECT_EQ(item.TotalAmount, Dec(10));
  EXPECT_EQ(item.Description, "Stud 8 ft");
  EXPECT_FALSE(check.LinkedByNumber());
}

TEST(POImportChecks, Vendors) {
  Files files;
  POImportCheck check(files);
  struct Case {
    std::uint32_t poid, vendor;
    std::string external;
    POVerdict::Kind kind;
    std::string message;
    std::uint32_t vendor_after;
  } cases[] = {
      {1, 2001, "", POVerdict::Keep, "", 2001},
      {2, 0, "ACME", POVerdict::Keep, "", 2002},
      {3, 3000, "", POVerdict::Drop, "Vendor ID: 3000", 3000},
      {4, 0, "NOBODY", POVerdict::Drop, "Vendor ID: NOBODY", 0},
      {5, 0, " ", POVerdict::Drop, "Missing Vendor ID", 0},
      {1, 2001, "", POVerdict::Drop, "Duplicate POID: 1", 2001},
  };
  for (const Case& c : cases) {
    POImportRow row;
    row.POID = c.poid, row.VendorID = c.vendor, row.ExternalVendorID = c.external;
    const POVerdict v = check.Header(row);
    EXPECT_EQ(v.kind, c.kind) << c.poid;
    EXPECT_EQ(v.message, c.message) << c.poid;
    EXPECT_EQ(row.VendorID, c.vendor_after) << c.poid;
  }
}

TEST(POImportChecks, DuplicateIdKeepsTheFirstOrdersLines) {
  Files files;
  POImportCheck check(files);
  POSourceLayout l;
  l.FileType = TwoSeparateFiles;
  l.Map = FieldMap::Load(Family::PurchaseOrder, "PO00VI00PN00####PO00DT00AC00AM00");
  POTextLines header("1,2001,A\r\n1,2001,B\r\n"), detail("1,G,1400,7\r\n");
  POReading r = ReadPurchaseOrderFiles(l, header, &detail, check, 0);
  ASSERT_EQ(r.Orders.size(), 1u);
  EXPECT_EQ(r.Orders[0].PONumber, "A");
  EXPECT_EQ(r.Orders[0].DetailCount, 1u);
  EXPECT_EQ(r.Details.size(), 1u);
  EXPECT_EQ(r.Errors, (std::vector<POImportError>{{2, "Duplicate POID: 1"}}));
}

TEST(POImportChecks, OneRecordTax) {
  Files files;
  POImportCheck check(files);
  struct Case {
    const char *rate, *tax, *amount;
    const char *rate2, *tax2, *po;
  } cases[] = {
      {"8", "0", "200", "8", "16", "216"},
      {"0", "16", "200", "8", "16", "216"},
      {"0", "0", "200", "0", "0", "200"},
      {"8", "5", "200", "8", "5", "205"},
  };
  for (const Case& c : cases) {
    POImportRow row;
    row.VendorID = 2001, row.TaxRate = D(c.rate), row.TaxAmount = D(c.tax), row.DetailTotalAmount = D(c.amount);
    row.DetailType = "G", row.DetailAccount = "1400";
    EXPECT_EQ(check.OneRecord(row).kind, POVerdict::Keep);
    EXPECT_EQ(row.TaxRate, D(c.rate2)) << c.rate << c.tax;
    EXPECT_EQ(row.TaxAmount, D(c.tax2)) << c.rate << c.tax;
    EXPECT_EQ(row.PreTaxAmount, D(c.amount));
    EXPECT_EQ(row.POAmount, D(c.po)) << c.rate << c.tax;
  }
  POImportRow bad;
  bad.VendorID = 3000, bad.DetailType = "G", bad.DetailAccount = "7777";
  EXPECT_EQ(check.OneRecord(bad).message, "Bad Account#: 7777");  // before the vendor
  // The catalogue price makes the order's amount too.
  POImportRow item;
  item.VendorID = 2001, item.DetailItemID = "2X4-8", item.DetailQtyOrdered = 4, item.DetailType = "I";
  item.DetailAccount = "1400";
  EXPECT_EQ(check.OneRecord(item).kind, POVerdict::Keep);
  EXPECT_EQ(item.PreTaxAmount, Dec(10));
}

TEST(POImportChecks, LineImportDefaults) {
  Files files;
  POImportCheck check(files, {2001, "900001"});
  POImportRow row;
  row.DetailCostCode = "01-100M", row.DetailQtyOrdered = 4, row.DetailItemID = "2X4-8";
  EXPECT_EQ(check.ImportLine(row).kind, POVerdict::Keep);
  EXPECT_EQ(row.DetailType, "Job");
  EXPECT_EQ(row.DetailJobID, "900001");  // the order's default job
  EXPECT_EQ(row.DetailAccount, "5010");
  EXPECT_EQ(row.DetailTotalAmount, Dec(10));
  POImportRow text;
  text.Text = "Call first";
  text.DetailType = "x";
  EXPECT_EQ(check.ImportLine(text).kind, POVerdict::Keep);
  EXPECT_EQ(text.DetailType, "x");  // text rows are left as read
}

POImportRow Order(std::uint32_t id, const char* number, const char* pre_tax, const char* tax, const char* po) {
  POImportRow o;
  o.POID = id, o.PONumber = number, o.PreTaxAmount = D(pre_tax), o.TaxAmount = D(tax), o.POAmount = D(po);
  return o;
}

PODetailRow Line(std::uint32_t id, const char* number, const char* amount) {
  PODetailRow d;
  d.POID = id, d.PONumber = number, d.TotalAmount = D(amount);
  return d;
}

TEST(POImportChecks, OrderTotalsAndNumbers) {
  Files files;
  POReading r;
  r.Orders = {Order(1, "P-1", "100", "8", "110"), Order(2, "P-2", "100", "0", "0"), Order(3, "P-OLD", "5", "0", "5"),
              Order(4, "", "7", "0", "7")};
  r.Orders[0].DetailCount = 2, r.Orders[0].DetailTotal = 90;
  r.Orders[1].DetailCount = 2, r.Orders[1].DetailTotal = 90;
  r.Orders[2].DetailCount = 1, r.Orders[2].DetailTotal = 5;
  r.Details = {Line(1, "", "60"), Line(1, "", "30"), Line(2, "", "90"), Line(3, "", "5")};
  CheckImportedOrders(r, files, false);
  ASSERT_EQ(r.Orders.size(), 3u);
  EXPECT_EQ(r.Orders[0].PreTaxAmount, Dec(90));
  EXPECT_EQ(r.Orders[0].POAmount, Dec(98));  // the lines and the tax
  EXPECT_EQ(r.Orders[1].POAmount, Dec(90));
  EXPECT_EQ(r.Orders[2].PONumber, "");  // numbered when written
  const std::vector<POImportError> errors{{0, "Totals don't match on POID: 1"},
                                          {0, "Purchase Order Alredy Exists: P-OLD"}};
  EXPECT_EQ(r.Errors, errors);
  EXPECT_EQ(r.Details.size(), 3u);  // the existing number's line goes with its order

  files.auto_numbering = false;
  POReading unnumbered;
  unnumbered.Orders = {Order(1, "  ", "7", "0", "7")};
  CheckImportedOrders(unnumbered, files, false);
  EXPECT_TRUE(unnumbered.Orders.empty());
  EXPECT_EQ(unnumbered.Errors, (std::vector<POImportError>{{0, "No PO Number (automatic numbering is off)"}}));
}

TEST(POImportChecks, LinesLinkedByNumber) {
  Files files;
  POReading r;
  r.Orders = {Order(1, "P-1", "0", "4", "0"), Order(2, "P-2", "0", "0", "0")};
  r.Details = {Line(0, "P-2", "10"), Line(0, "P-1", "20"), Line(0, "P-1", "30"), Line(0, "P-9", "1")};
  r.Details[3].Line = 7;
  CheckImportedOrders(r, files, true);
  EXPECT_EQ(r.Orders[0].DetailTotal, Dec(50));
  EXPECT_EQ(r.Orders[0].PreTaxAmount, Dec(50));
  EXPECT_EQ(r.Orders[0].POAmount, Dec(54));
  EXPECT_EQ(r.Orders[1].POAmount, Dec(10));
  ASSERT_EQ(r.Details.size(), 3u);
  EXPECT_EQ(r.Details[0].POID, 2u);
  EXPECT_EQ(r.Details[1].POID, 1u);
  EXPECT_EQ(r.Errors, (std::vector<POImportError>{{7, "Detail with no Purchase Order Header: P-9"}}));
}

TEST(POImportChecks, TaxRateWritten) {
  EXPECT_EQ(ImportTaxRate(Dec(16), Dec(200)), Dec(8));
  EXPECT_TRUE(ImportTaxRate(Dec(16), Dec(0)).is_zero());  // no pre-tax amount: no rate
  EXPECT_TRUE(ImportTaxRate(Dec(0), Dec(200)).is_zero());
}

}  // namespace

}  // namespace interchange_po_import_checks_test
