#pragma once
// The invoice import's reading on the company's files: the import files' lines through the
// text-file driver, the checks' look-ups in the company's vendors, jobs, cost codes,
// equipment costs, accounts and posted invoices, and the errors put into ErrQue for the
// error list.
#include <filesystem>
#include <map>
#include <string>

#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/InvoiceImportRead.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "platform/db/errors.hpp"

namespace klvap::interchange {

// The checks' look-ups in the company's files (the record buffers are kept as they were).
// Each vendor, job, cost code and account is looked up once per reading.
class CompanyInvoiceLookups : public InvoiceLookups {
public:
  CompanyInvoiceLookups();
  bool VendorExists(std::uint32_t vendor) override;
  bool JobExists(std::string_view job) override;
  std::optional<std::string> CostCodeAccount(std::string_view job, std::string_view cost_code) override;
  std::optional<std::string> EquipmentAccount(std::string_view equipment, std::string_view category) override;
  bool AccountExists(std::string_view account) override;
  bool PostedInvoiceNumberTaken(std::uint32_t vendor, std::string_view invoice_no) override;
  std::optional<std::string> UnpostedInvoiceBatch(std::uint32_t vendor, std::string_view invoice_no) override;
  std::string ProductName() override;
  bool UniqueInvoiceNumbers() override { return unique_numbers_; }
  // The first look-up that failed otherwise than by finding nothing (the server lost):
  // its words, empty when every look-up was answered.
  const std::string& Failure() const { return failure_; }

private:
  // Notes the data layer's last answer after a look-up; answers `found`.
  template <class T>
  T Noted(T found) {
    if (failure_.empty() && klv::db::errorcode() == klv::db::DriverError) {
      failure_ = klv::db::error_sentence();
      if (failure_.empty()) failure_ = klv::db::error();
    }
    return found;
  }
  std::string failure_;
  // A vendor's posted invoice numbers and its unposted ones with their batches, each
  // vendor's read once per reading.
  const invoices::VendorInvoiceNumbers& NumbersOf(std::uint32_t vendor);
  std::map<std::uint32_t, invoices::VendorInvoiceNumbers> numbers_;
  std::optional<std::string> FindCostCode(std::string_view job, std::string_view cost_code);
  std::optional<std::string> FindEquipment(std::string_view equipment, std::string_view category);
  bool unique_numbers_ = false;
  std::map<std::uint32_t, bool> vendors_;
  std::map<std::string, bool, std::less<>> jobs_, accounts_;
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> cost_codes_, equipment_;
};

// The source in the JCLIMITS buffer as a layout.
InvoiceSourceLayout InvoiceSourceOfBuffer();

// Reads the files of the source in the JCLIMITS buffer (JCL:NameFrom, and JCL:NameTo for
// two files) and fills ErrQue with the errors.
InvoiceReading ReadInvoiceSource();
void FillErrQue(const InvoiceReading& reading);

}  // namespace klvap::interchange
