// The invoice import's reading on the company's files: import files read line by line in
// place through the text-file driver, the header and detail checks' look-ups in the
// company's files with the record buffers kept, the source's layout from its JCLIMITS
// record, and the errors handed to ErrQue.
#include "klvap/interchange/InvoiceImportFiles.hpp"

#include "klvap/interchange/ImportCostAccounts.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"

namespace klvap::interchange {

using namespace klvdata;


CompanyInvoiceLookups::CompanyInvoiceLookups() {
  const klv::abc::BufferGuard keep(SYS);
  SYSTEMS.set();
  unique_numbers_ = Noted(SYSTEMS.next() == 0) && SYS.CheckDuplicateInvoiceNo == 1;
}

bool CompanyInvoiceLookups::VendorExists(std::uint32_t vendor) {
  if (vendor == 0) return false;
  if (auto it = vendors_.find(vendor); it != vendors_.end()) return it->second;
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = vendor;
  return vendors_[vendor] = Noted(APVENDOR.get(APVENDOR.KeyVendorID) == 0);
}

bool CompanyInvoiceLookups::JobExists(std::string_view job) {
  if (auto it = jobs_.find(job); it != jobs_.end()) return it->second;
  const klv::abc::BufferGuard keep(JCH);
  JCHEADER.clear();
  JCH.JobID = job;
  return jobs_[std::string(job)] = Noted(JCHEADER.get(JCHEADER.KeyJobID) == 0);
}

std::optional<std::string> CompanyInvoiceLookups::CostCodeAccount(std::string_view job, std::string_view cost_code) {
  const auto key = std::make_pair(std::string(job), std::string(cost_code));
  if (auto it = cost_codes_.find(key); it != cost_codes_.end()) return it->second;
  return cost_codes_[key] = FindCostCode(job, cost_code);
}

// A job line takes the cost code's account over the file's; a blank one leaves the file's.
std::optional<std::string> CompanyInvoiceLookups::FindCostCode(std::string_view job, std::string_view cost_code) {
  return Noted(JobCostAccountOnFile(job, cost_code));
}

std::optional<std::string> CompanyInvoiceLookups::EquipmentAccount(std::string_view equipment,
                                                                   std::string_view category) {
  const auto key = std::make_pair(std::string(equipment), std::string(category));
  if (auto it = equipment_.find(key); it != equipment_.end()) return it->second;
  return equipment_[key] = FindEquipment(equipment, category);
}

std::optional<std::string> CompanyInvoiceLookups::FindEquipment(std::string_view equipment,
                                                                std::string_view category) {
  return Noted(EquipmentCostAccountOnFile(equipment, category));
}

bool CompanyInvoiceLookups::AccountExists(std::string_view account) {
  if (klv::rt::clip(account).empty()) return false;
  if (auto it = accounts_.find(account); it != accounts_.end()) return it->second;
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = account;
  return accounts_[std::string(account)] = Noted(GLMASTER.get(GLMASTER.KeyAccount) == 0);
}

// Numbers compare as invoices::InvoiceNumberKey: " inv-7" in the file is the posted "INV-7".
const invoices::VendorInvoiceNumbers& CompanyInvoiceLookups::NumbersOf(std::uint32_t vendor) {
  if (auto it = numbers_.find(vendor); it != numbers_.end()) return it->second;
  return numbers_.emplace(vendor, Noted(invoices::InvoiceNumbersOf(vendor))).first->second;
}

bool CompanyInvoiceLookups::PostedInvoiceNumberTaken(std::uint32_t vendor, std::string_view invoice_no) {
  if (!unique_numbers_) return false;
  return NumbersOf(vendor).posted.contains(invoices::InvoiceNumberKey(invoice_no));
}

std::optional<std::string> CompanyInvoiceLookups::UnpostedInvoiceBatch(std::uint32_t vendor,
                                                                        std::string_view invoice_no) {
  if (!unique_numbers_) return std::nullopt;
  const auto& batched = NumbersOf(vendor).batched;
  if (const auto it = batched.find(invoices::InvoiceNumberKey(invoice_no)); it != batched.end()) return it->second;
  return std::nullopt;
}

std::string CompanyInvoiceLookups::ProductName() { return klv::rt::clip(GNAME.view()); }

InvoiceSourceLayout InvoiceSourceOfBuffer() {
  InvoiceSourceLayout l;
  l.Format = klv::rt::clip(JCL.PrintOrder.view());
  if (l.Format.empty()) l.Format.push_back('C');
  l.FileType = JCL.Skip;
  l.HeaderTitleLine = JCL.TypeB != 0;
  l.DetailTitleLine = JCL.TypeL != 0;
  l.DateFormat = klv::rt::clip(JCL.JobTo.view());
  l.Map = FieldMap::Load(Family::Invoice, JCL.FieldMap.view());
  return l;
}

InvoiceReading ReadInvoiceSource() {
  const InvoiceSourceLayout layout = InvoiceSourceOfBuffer();
  CompanyInvoiceLookups lookups;
  FileLines header(ImportFilePath(JCL.NameFrom.view()));
  InvoiceReading r;
  if (layout.FileType == TwoSeparateFiles) {
    FileLines detail(ImportFilePath(JCL.NameTo.view()));
    r = ReadInvoiceFiles(layout, header, detail.ok() ? &detail : nullptr, lookups, klv::rt::today());
  } else {
    r = ReadInvoiceFiles(layout, header, nullptr, lookups, klv::rt::today());
  }
  // A look-up the company's files did not answer makes the file's findings worthless (a
  // vendor on file would read as missing): the failure is told instead, nothing kept.
  if (!lookups.Failure().empty()) {
    r = InvoiceReading{};
    r.Stopped = true;
    r.Failure = lookups.Failure();
  }
  FillErrQue(r);
  return r;
}

void FillErrQue(const InvoiceReading& reading) {
  auto& q = ErrQue();
  q.free();
  for (const ImportError& e : reading.Errors) {
    q.buf.EQRecord = static_cast<klv::rt::ULong>(e.Line);
    q.buf.EQDescription = e.Text;
    q.add();
  }
}

}  // namespace klvap::interchange
