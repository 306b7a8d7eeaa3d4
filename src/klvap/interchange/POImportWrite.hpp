#pragma once
// The purchase order import's writing and its look-ups in the company's files: the orders
// and lines a preview kept written as new purchase orders, or the lines written into one
// existing order, each run in one transaction over every file, booking the committed cost
// of the lines written as the order form's save books it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/interchange/POImportChecks.hpp"
#include "platform/rt/types.hpp"

namespace klvap::interchange {

// The checks' look-ups on the company's files (the record buffers kept as they were).
class CompanyPOLookups : public POLookups {
public:
  CompanyPOLookups();
  bool VendorExists(std::uint32_t vendor) override;
  std::optional<std::uint32_t> VendorOfExternalID(std::string_view external) override;
  std::optional<std::string> ItemDescription(std::string_view item) override;
  std::optional<klv::rt::Dec> CatalogPrice(std::string_view item, std::uint32_t vendor) override;
  std::optional<std::string> CostCodeAccount(std::string_view job, std::string_view cost_code) override;
  std::optional<std::string> EquipmentAccount(std::string_view equipment, std::string_view category) override;
  bool AccountExists(std::string_view account) override;
  bool PONumberExists(std::string_view number) override;
  void ExpectPONumbers(const std::vector<std::string>& numbers) override;
  std::string DefaultJobAccount() override { return job_account_; }
  std::string DefaultEquipmentAccount() override { return equipment_account_; }
  bool AutoNumbering() override { return auto_numbering_; }

private:
  std::string job_account_, equipment_account_;
  bool auto_numbering_ = false;
  // Each vendor, account and cost record is looked up once per reading.
  std::map<std::uint32_t, bool> vendors_;
  std::map<std::string, bool, std::less<>> accounts_;
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> cost_codes_, equipment_;
  // The order numbers looked for at once (ExpectPONumbers), each with whether it is on file.
  std::map<std::string, bool, std::less<>> po_numbers_;
};


// Writes the kept orders of `reading` (read by a source of `file_type`) as new purchase
// orders with their lines, in one transaction waiting `seconds` for the files. Answers ""
// when all was written (`written` gets the new orders' ids), else what failed, and then
// nothing of it stands. An order whose number is on file by the time of the write (another
// station imported or entered it since the preview) is left out with its lines, its
// refusal added to `refused`.
std::string WriteImportedOrders(const POReading& reading, int file_type, double seconds,
                                std::vector<klv::rt::Long>* written = nullptr,
                                std::vector<std::string>* refused = nullptr);

// Writes the kept lines of a line-import reading into the purchase order `poid`, numbered on
// from its last line, and recomputes the order's totals and books the new lines' committed
// cost; the order is left in POM as stored. A new order that its form has not saved yet
// (not on file, in POM) gets its lines only: the form's save writes the order and books
// them.
std::string WriteImportedLines(const POReading& reading, klv::rt::Long poid, double seconds);

}  // namespace klvap::interchange
