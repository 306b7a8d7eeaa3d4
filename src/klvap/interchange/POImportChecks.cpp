// The purchase order import's record checks (vendor, quantity, price and amount, item
// defaults, detail type and account, the line's order) and its order checks (totals from
// the lines, numbers already on file, orders without a number).
#include "klvap/interchange/POImportChecks.hpp"

#include <algorithm>

namespace klvap::interchange {

namespace {

using klv::rt::Dec;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool Blank(std::string_view s) { return Trim(s).empty(); }

// The duplicate POID in Header is the one refusal that passes false for whole_order; the others
// keep the default of true.
POVerdict Drop(std::string text, bool whole_order = true) {
  return {POVerdict::Drop, POErrorText(std::move(text)), whole_order};
}

// A negative `places` means no fixed number of decimals: the value goes through a double instead
// of being rounded. Detail asks for this with -1 for unit prices, while OneRecord and ImportLine
// round to 4.
Dec Place(const Dec& v, int places) {
  if (places >= 0) return v.round(places);
  return Dec::from_double(v.to_double());
}

}  // namespace

// Fills in whichever of quantity, price and amount is missing when the other two are given; an
// amount alone becomes quantity 1 at that price. Three given values stay as they are, even if they
// disagree, and a lone quantity or price changes nothing. Amount 100 with quantity 3 at 4 price
// places gives price 33.3333.
void CompleteQuantityPriceAmount(Dec& q, Dec& p, Dec& a, int quantity_places, int price_places) {
  if (!a.is_zero() && !q.is_zero() && p.is_zero()) {
    p = Place(Dec::div(a, q), price_places);
  } else if (!a.is_zero() && q.is_zero() && !p.is_zero()) {
    // The amount is not recomputed from the rounded quantity: amount 10 at price 3 with 2 places
    // gives quantity 3.33, and the amount stays 10.
    q = Dec::div(a, p).round(quantity_places);
  } else if (a.is_zero() && !q.is_zero() && !p.is_zero()) {
    a = Dec::mul(q, p).round(2);
  } else if (!a.is_zero() && q.is_zero() && p.is_zero()) {
    q = 1;
    p = a;
  }
}

// The comparison is case-sensitive. An unknown or blank type gives an empty word, which makes
// TypeAndAccount infer the type from the fields that are filled in.
std::string DetailTypeWord(std::string_view type) {
  type = Trim(type);
  if (type == "J" || type == "Job") return "Job";
  if (type == "E" || type == "Equipment") return "Equipment";
  if (type == "G" || type == "G/L Account") return "G/L Account";
  if (type == "I" || type == "Inventory") return "Inventory";
  return {};
}

// The rate is a percentage: tax 5 on a pre-tax 80 gives 6.25. A zero on either side gives a zero
// rate, which also keeps the division from meeting a zero divisor.
Dec ImportTaxRate(const Dec& tax, const Dec& pre_tax) {
  if (tax.is_zero() || pre_tax.is_zero()) return {};
  return Dec::from_double(Dec::div(Dec::mul(tax, 100), pre_tax).to_double());
}

// A non-zero VendorID decides alone, and the external ID is then not consulted. Otherwise the
// external ID is looked up and the vendor found is written into the row, so later steps can rely
// on VendorID.
POVerdict POImportCheck::Vendor(POImportRow& row) {
  if (row.VendorID != 0) {
    if (!lookups_.VendorExists(row.VendorID)) return Drop("Vendor ID: " + std::to_string(row.VendorID));
    return {};
  }
  if (Blank(row.ExternalVendorID)) return Drop("Missing Vendor ID");
  if (auto v = lookups_.VendorOfExternalID(Trim(row.ExternalVendorID))) {
    row.VendorID = *v;
    return {};
  }
  return Drop("Vendor ID: " + std::string(Trim(row.ExternalVendorID)));
}

POVerdict POImportCheck::Header(POImportRow& row) {
  // The POID is recorded before the vendor is checked, so a second order with the same POID counts
  // as a duplicate even when the first was dropped for its vendor.
  if (!ids_.insert(row.POID).second) return Drop("Duplicate POID: " + std::to_string(row.POID), false);
  return Vendor(row);
}

// Returns a pointer into `orders`, good only until that list grows or is reordered, or null when
// no order has the ID. Callers are expected to keep appending to one list between calls, since
// only a shorter list is recognised as a different one.
POImportRow* POImportCheck::OrderOf(std::vector<POImportRow>& orders, std::uint32_t id) {
  if (orders.size() < indexed_) {
    // Not the list indexed so far: index it afresh.
    order_at_.clear();
    indexed_ = 0;
  }
  // Only orders added since the last call are indexed, so a lookup per line stays cheap. emplace
  // keeps the first order when a POID occurs twice.
  for (; indexed_ < orders.size(); ++indexed_) order_at_.emplace(orders[indexed_].POID, indexed_);
  const auto it = order_at_.find(id);
  return it == order_at_.end() ? nullptr : &orders[it->second];
}

void POImportCheck::LineDefaults(std::string_view item, std::string& description, Dec& q, Dec& p, Dec& a,
                                 std::uint32_t vendor, int quantity_places, int price_places) {
  // This runs before the catalog is asked, so a price that follows from the line's own figures
  // wins over the catalog price.
  CompleteQuantityPriceAmount(q, p, a, quantity_places, price_places);
  if (Blank(item)) return;
  const std::optional<std::string> item_description = lookups_.ItemDescription(Trim(item));
  if (!item_description) return;
  if (Blank(description)) description = *item_description;
  // The catalog price is used only for a line with a quantity but neither price nor amount, and
  // only when the vendor is known.
  if (!q.is_zero() && p.is_zero() && a.is_zero() && vendor != 0)
    if (auto price = lookups_.CatalogPrice(Trim(item), vendor)) p = Place(*price, price_places);
  // The completion above ran before the catalog price was known, so the amount is worked out here:
  // quantity 4 at 2.50 gives 10.00.
  if (a.is_zero()) a = Dec::mul(q, p).round(2);
}

// Settles the detail type first, then the account that follows from it. An account found through
// the job or equipment replaces the one in the file; G/L and inventory lines keep theirs.
void POImportCheck::TypeAndAccount(std::string& type, std::string& account, std::string& job,
                                   std::string_view cost_code, std::string_view equipment,
                                   std::string_view category, bool line_import) {
  std::string word = DetailTypeWord(type);
  if (word.empty()) {
    // In a line import a cost code alone is enough to make a job line, and the order's default job
    // fills the gap. Elsewhere the job itself must be given.
    if (line_import && (!Blank(job) || !Blank(cost_code))) {
      word = "Job";
      if (Blank(job)) job = order_.DefaultJob;
    } else if (!line_import && !Blank(job)) {
      word = "Job";
    } else if (!Blank(equipment)) {
      word = "Equipment";
    } else {
      word = "G/L Account";
    }
  }
  type = word;
  std::string found;
  if (word == "Job")
    found = lookups_.CostCodeAccount(Trim(job), Trim(cost_code)).value_or(lookups_.DefaultJobAccount());
  else if (word == "Equipment")
    found = lookups_.EquipmentAccount(Trim(equipment), Trim(category)).value_or(lookups_.DefaultEquipmentAccount());
  // A job or equipment line with no account from its cost records nor a company default
  // keeps the file's.
  if (!Blank(found)) account = std::string(Trim(found));
}

bool POImportCheck::AccountFails(std::string_view type, std::string_view account) {
  // Job and equipment lines are costed to their job or equipment: they need no account.
  if (Blank(account) && (type == "Job" || type == "Equipment")) return false;
  return !lookups_.AccountExists(Trim(account));
}

POVerdict POImportCheck::Detail(PODetailRow& row, std::vector<POImportRow>& orders) {
  if (!Blank(row.PONumber)) by_number_ = true;
  POImportRow* order = OrderOf(orders, row.POID);
  // Text lines skip the defaults and the account check but still have to belong to an order.
  if (row.TextFlag == 0) {
    const std::uint32_t vendor = order != nullptr ? order->VendorID : 0;
    LineDefaults(row.ItemID, row.Description, row.QuantityOrdered, row.UnitPrice, row.TotalAmount, vendor, 2, -1);
    TypeAndAccount(row.DetailType, row.Account, row.JobID, row.CostCode, row.EquipmentID, row.CostCategory, false);
    if (AccountFails(row.DetailType, row.Account)) return Drop("Bad Account#: " + std::string(Trim(row.Account)));
  }
  // Lines with a PO number are not added up here; CheckImportedOrders totals them once all orders
  // are known. Coming after the account check, this keeps dropped lines out of the order's count
  // and total.
  if (Blank(row.PONumber)) {
    if (order == nullptr) return Drop("Detail with no Purchase Order Header: " + std::to_string(row.POID));
    ++order->DetailCount;
    order->DetailTotal += row.TotalAmount;
  }
  return {};
}

// The record is an order and its single line at once, so the line's amount becomes the order's
// pre-tax amount. Whichever of tax rate and tax amount is missing is derived from the other: 200
// at 8.25 percent gives tax 16.50 and an order amount of 216.50. If both are given, both stay.
POVerdict POImportCheck::OneRecord(POImportRow& row) {
  LineDefaults(row.DetailItemID, row.DetailDescription, row.DetailQtyOrdered, row.DetailUnitPrice,
               row.DetailTotalAmount, row.VendorID, 4, 4);
  row.PreTaxAmount = row.DetailTotalAmount;
  row.DetailTotal = row.DetailTotalAmount;
  if (!row.TaxRate.is_zero() && row.TaxAmount.is_zero())
    row.TaxAmount = Dec::div(Dec::mul(row.PreTaxAmount, row.TaxRate), 100).round(2);
  else if (row.TaxRate.is_zero() && !row.TaxAmount.is_zero() && !row.PreTaxAmount.is_zero())
    row.TaxRate = ImportTaxRate(row.TaxAmount, row.PreTaxAmount);
  row.POAmount = row.PreTaxAmount + row.TaxAmount;
  TypeAndAccount(row.DetailType, row.DetailAccount, row.DetailJobID, row.DetailCostCode, row.DetailEquipmentID,
                 row.DetailCostCategory, false);
  if (AccountFails(row.DetailType, row.DetailAccount))
    return Drop("Bad Account#: " + std::string(Trim(row.DetailAccount)));
  return Vendor(row);
}

POVerdict POImportCheck::ImportLine(POImportRow& row) {
  if (!Blank(row.Text)) return {};
  LineDefaults(row.DetailItemID, row.DetailDescription, row.DetailQtyOrdered, row.DetailUnitPrice,
               row.DetailTotalAmount, order_.VendorID, 4, 4);
  TypeAndAccount(row.DetailType, row.DetailAccount, row.DetailJobID, row.DetailCostCode, row.DetailEquipmentID,
                 row.DetailCostCategory, true);
  return {};
}

// Needs the complete reading, because totals, links and refusals depend on all orders and lines
// together. Refused orders take their lines with them, and each refusal is added to the reading's
// errors.
void CheckImportedOrders(POReading& reading, POLookups& lookups, bool linked_by_number) {
  std::unordered_set<std::uint32_t> dropped;
  std::unordered_set<std::string> dropped_numbers, numbers;
  // The pointers into reading.Details hold only while that list is unchanged, so they must not be
  // used after the erasing further down.
  std::unordered_map<std::string, std::vector<PODetailRow*>> lines_of_number;
  if (linked_by_number)
    for (PODetailRow& d : reading.Details)
      if (!Blank(d.PONumber)) lines_of_number[std::string(Trim(d.PONumber))].push_back(&d);
  // The orders kept are moved up in place (only when one before them goes).
  std::vector<std::string> asked;
  for (const POImportRow& o : reading.Orders)
    if (!Blank(o.PONumber)) asked.emplace_back(Trim(o.PONumber));
  lookups.ExpectPONumbers(asked);
  std::size_t kept = 0;
  for (std::size_t at = 0; at < reading.Orders.size(); ++at) {
    POImportRow& o = reading.Orders[at];
    if (linked_by_number) {
      o.DetailTotal = {};
      o.DetailCount = 0;
      if (const auto it = lines_of_number.find(std::string(Trim(o.PONumber))); !Blank(o.PONumber) && it != lines_of_number.end())
        for (PODetailRow* d : it->second) {
          // From here on the line carries its order's POID, whatever the file gave it.
          d->POID = o.POID;
          o.DetailTotal += d->TotalAmount;
          ++o.DetailCount;
        }
      o.PreTaxAmount = o.DetailTotal;
      o.POAmount = o.PreTaxAmount + o.TaxAmount;
    } else if (o.DetailCount > 0 && o.PreTaxAmount != o.DetailTotal) {
      // The lines' total wins either way; the mismatch is reported only when the file gave an
      // order amount. Pre-tax 500 with lines of 480 and tax 40 becomes 480 and 520, and the order
      // is kept.
      if (!o.POAmount.is_zero())
        reading.Errors.push_back({0, POErrorText("Totals don't match on POID: " + std::to_string(o.POID))});
      o.PreTaxAmount = o.DetailTotal;
      o.POAmount = o.PreTaxAmount + o.TaxAmount;
    }
    std::string refusal;
    if (Blank(o.PONumber)) {
      if (!lookups.AutoNumbering()) refusal = "No PO Number (automatic numbering is off)";
    } else if (lookups.PONumberExists(Trim(o.PONumber))) {
      refusal = "Purchase Order Alredy Exists: " + std::string(Trim(o.PONumber));
    }
    if (refusal.empty()) {
      // Moving an order onto itself could empty it, hence the test.
      if (kept != at) reading.Orders[kept] = std::move(o);
      ++kept;
      continue;
    }
    reading.Errors.push_back({0, POErrorText(std::move(refusal))});
    dropped.insert(o.POID);
    if (!Blank(o.PONumber)) dropped_numbers.emplace(Trim(o.PONumber));
  }
  reading.Orders.erase(reading.Orders.begin() + static_cast<std::ptrdiff_t>(kept), reading.Orders.end());
  std::erase_if(reading.Details, [&](const PODetailRow& d) {
    // A numbered line is judged by its number alone: if it matched no order, its POID is still the
    // file's and could coincide with that of a dropped order.
    if (linked_by_number && !Blank(d.PONumber)) return dropped_numbers.contains(std::string(Trim(d.PONumber)));
    return dropped.contains(d.POID);
  });
  // Lines that name an order the files do not hold are reported, not silently left out.
  if (linked_by_number) {
    // Collected after the refused orders and their lines are gone, so those lines are not reported
    // a second time as having no header.
    for (const POImportRow& o : reading.Orders) numbers.emplace(Trim(o.PONumber));
    std::erase_if(reading.Details, [&](const PODetailRow& d) {
      if (Blank(d.PONumber)) return false;
      const bool found = numbers.contains(std::string(Trim(d.PONumber)));
      if (!found)
        reading.Errors.push_back({d.Line, POErrorText("Detail with no Purchase Order Header: " + std::string(Trim(d.PONumber)))});
      return !found;
    });
  }
}

}  // namespace klvap::interchange
