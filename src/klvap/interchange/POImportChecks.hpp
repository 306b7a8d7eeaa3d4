#pragma once
// The purchase order import's checks: what the import decides about each record read (its
// vendor, its line's quantity, price and amount, item defaults, detail type and account)
// and, once the files are read, about each order as a whole (its lines' totals, its number).
//
// The checks look things up through POLookups, which the import run answers from the
// company's files. A record or order that cannot be imported as it stands is dropped with its
// message; an order is never written with a vendor that does not exist, nor under a number
// an order already has, nor with totals its lines contradict.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "klvap/interchange/POImportRead.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap::interchange {

// What the checks look up in the company's files.
class POLookups {
public:
  virtual ~POLookups() = default;
  virtual bool VendorExists(std::uint32_t vendor) = 0;
  // The vendor whose external id is `external`.
  virtual std::optional<std::uint32_t> VendorOfExternalID(std::string_view external) = 0;
  // The description of an inventory item; nullopt when there is no such item.
  virtual std::optional<std::string> ItemDescription(std::string_view item) = 0;
  // The vendor's catalogue price of an item; nullopt when the catalogue has no such row.
  virtual std::optional<klv::rt::Dec> CatalogPrice(std::string_view item, std::uint32_t vendor) = 0;
  // The account of a job's cost code; nullopt when the budget has no such line.
  virtual std::optional<std::string> CostCodeAccount(std::string_view job, std::string_view cost_code) = 0;
  // The account of an equipment cost category; nullopt when there is none.
  virtual std::optional<std::string> EquipmentAccount(std::string_view equipment, std::string_view category) = 0;
  virtual bool AccountExists(std::string_view account) = 0;
  virtual bool PONumberExists(std::string_view number) = 0;
  // The numbers PONumberExists() is about to be asked, all at once (an answer may then be
  // had for many in one look at the company's orders).
  virtual void ExpectPONumbers(const std::vector<std::string>& /*numbers*/) {}
  // The company's default accounts of job and equipment lines.
  virtual std::string DefaultJobAccount() = 0;
  virtual std::string DefaultEquipmentAccount() = 0;
  // The company numbers new purchase orders itself.
  virtual bool AutoNumbering() = 0;
};

// The order lines are imported into, in the line-import mode.
struct LineImportOrder {
  std::uint32_t VendorID = 0;
  std::string DefaultJob;
};

// A line's quantity, unit price and amount completed from the two of them read: the price
// from amount and quantity, the quantity from amount and price, the amount from quantity and
// price, or one unit at the amount. `price_places` -1 keeps the price as a real number.
void CompleteQuantityPriceAmount(klv::rt::Dec& quantity, klv::rt::Dec& price, klv::rt::Dec& amount,
                                 int quantity_places, int price_places);

// The word written for a detail type read: the letters "J", "E", "G", "I", or the word
// itself; "" for anything else.
std::string DetailTypeWord(std::string_view type);

// The tax rate of an order written: the tax as a percentage of the pre-tax amount; 0 when
// either is 0.
klv::rt::Dec ImportTaxRate(const klv::rt::Dec& tax, const klv::rt::Dec& pre_tax);

// The record checks. One object serves one preview.
class POImportCheck : public POImportChecks {
public:
  explicit POImportCheck(POLookups& lookups, LineImportOrder order = {}) : lookups_(lookups), order_(std::move(order)) {}
  POVerdict Header(POImportRow& row) override;
  POVerdict OneRecord(POImportRow& row) override;
  POVerdict ImportLine(POImportRow& row) override;
  POVerdict Detail(PODetailRow& row, std::vector<POImportRow>& orders) override;
  // A line carried its order's number: lines are linked to orders by number.
  bool LinkedByNumber() const { return by_number_; }

private:
  POVerdict Vendor(POImportRow& row);
  // Item defaults, detail type and account of a line.
  void LineDefaults(std::string_view item, std::string& description, klv::rt::Dec& quantity, klv::rt::Dec& price,
                    klv::rt::Dec& amount, std::uint32_t vendor, int quantity_places, int price_places);
  void TypeAndAccount(std::string& type, std::string& account, std::string& job, std::string_view cost_code,
                      std::string_view equipment, std::string_view category, bool line_import);
  bool AccountFails(std::string_view type, std::string_view account);
  // The first of `orders` whose id is `id` (orders only grow while a file is read, so the
  // index takes in the ones added since the last look); nullptr when none is.
  POImportRow* OrderOf(std::vector<POImportRow>& orders, std::uint32_t id);
  POLookups& lookups_;
  LineImportOrder order_;
  std::unordered_set<std::uint32_t> ids_;
  std::unordered_map<std::uint32_t, std::size_t> order_at_;
  std::size_t indexed_ = 0;
  bool by_number_ = false;
};

// The order checks, once every file is read (purchase order mode): each order's totals from
// its lines, its number against the orders on file. Messages go to the reading's errors.
void CheckImportedOrders(POReading& reading, POLookups& lookups, bool linked_by_number);

}  // namespace klvap::interchange
