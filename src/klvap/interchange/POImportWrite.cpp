// The purchase order import on the company's files: import files read through the text-file
// driver, the checks' look-ups (vendors, items and
// their catalogue prices, cost records, accounts, order numbers, the company's defaults),
// the writing of new orders with their lines and agents, and of lines into one order, each
// in one transaction with the lines' committed cost booked.
#include "klvap/interchange/POImportWrite.hpp"

#include <map>
#include <unordered_map>
#include <unordered_set>

#include "klvap/interchange/ImportCostAccounts.hpp"
#include "klvap/interchange/InvoiceImportWrite.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::interchange {

using namespace klvdata;
using klv::rt::Dec;

namespace {

bool AllBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

constexpr const char* kAgentList = "POM Purchasing Agent";

// The agent's name added to the purchasing agents' drop list when it is missing.
std::string AddAgent(std::string_view name) {
  if (AllBlanks(name)) return {};
  const klv::abc::BufferGuard keep(DPL);
  DROPLIST.clear();
  DPL.FieldName = std::string(kAgentList);
  DPL.StringVal = name;
  if (DROPLIST.get(DROPLIST.KeyFieldValue) == 0) return {};
  DROPLIST.clear();
  DPL.FieldName = std::string(kAgentList);
  DPL.StringVal = name;
  DPL.UserID = USERID;
  DPL.DateAdded = klv::rt::today();
  if (DROPLIST.add() != 0) return klv::db::error() + " Inserting DropList";
  return {};
}

// A line's fields from a line of the file (not a text line).
void LineFromDetail(const PODetailRow& d) {
  POD.ItemID = d.ItemID;
  POD.Description = d.Description;
  POD.VendorCatalogID = d.VendorCatalog;
  POD.QtyOrdered = d.QuantityOrdered;
  POD.UnitPrice = d.UnitPrice.to_double();
  POD.UnitName = d.UnitName;
  POD.TotalAmount = d.TotalAmount;
  POD.DetailType = DetailTypeWord(d.DetailType);
  POD.JobID = d.JobID;
  POD.CostCode = d.CostCode;
  POD.Account = d.Account;
  POD.EquipmentID = d.EquipmentID;
  POD.CostCategory = d.CostCategory;
  POD.DeliverAfterDate = d.DeliverAfterDate;
  POD.DeliveryDate = d.DeliveryDate;
  POD.DeadlineDate = d.DeadlineDate;
}

// A line's fields from an order row (the one-record layout and the line-import mode): the
// row's line, delivered on the order's dates.
void LineFromRow(const POImportRow& r) {
  LineFromDetail({.PONumber = r.PONumber,
                  .Text = r.Text,
                  .ItemID = r.DetailItemID,
                  .Description = r.DetailDescription,
                  .QuantityOrdered = r.DetailQtyOrdered,
                  .UnitPrice = r.DetailUnitPrice,
                  .UnitName = r.DetailUnitName,
                  .TotalAmount = r.DetailTotalAmount,
                  .DetailType = r.DetailType,
                  .Account = r.DetailAccount,
                  .JobID = r.DetailJobID,
                  .CostCode = r.DetailCostCode,
                  .EquipmentID = r.DetailEquipmentID,
                  .CostCategory = r.DetailCostCategory,
                  .DeliverAfterDate = POM.DeliverAfterDate,
                  .DeliveryDate = POM.DeliveryDate,
                  .DeadlineDate = POM.DeadlineDate,
                  .VendorCatalog = r.DetailVendorCatalog});
}

// The line commits cost or stock on order when it is booked: a job or inventory line.
bool Commits(const PODETAIL_Record& line) {
  if (line.TextFlag == 1) return false;
  const std::string type = klv::rt::upper(klv::rt::clip(line.DetailType.view()));
  return type == "JOB" || type == "INVENTORY";
}

std::string AddLine(klv::rt::Long sequence, klv::db::BulkAdd* bulk = nullptr) {
  POD.SequenceNo = sequence;
  if ((bulk ? bulk->add(PODETAIL) : PODETAIL.add()) != 0) return klv::db::error() + " Inserting PODetail";
  return {};
}

// The order in POM: its subtotal, tax and total from its lines on file, as the order form
// makes them.
void OrderTotals() {
  std::int64_t subtotal = 0, taxable = 0;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
    if (l.TextFlag == 1) continue;
    const auto total = static_cast<std::int64_t>(l.TotalAmount.units());
    subtotal += total;
    if (l.Taxable == 1) taxable += total;
  }
  POM.PreTaxAmount.set_units(subtotal);
  if (SYS.UseGSTPST == 1) {
    POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.DiscountAmount.units() + POM.OtherCharges.units());
    return;
  }
  POM.TaxAmount = Dec::from_double(POM.TaxRate * static_cast<double>(taxable) / 10000.0).round(2);
  POM.POAmount.set_units(POM.PreTaxAmount.units() + POM.TaxAmount.units() + POM.FreightAmount.units());
}

bool ReadCompany() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}

}  // namespace

CompanyPOLookups::CompanyPOLookups() {
  const klv::abc::BufferGuard keep(SYS);
  if (!ReadCompany()) return;
  job_account_ = klv::rt::clip(SYS.POImportJobAccount.view());
  equipment_account_ = klv::rt::clip(SYS.POImportEquipmentAccount.view());
  auto_numbering_ = SYS.AutoPONumber != 0 && SYS.NextPONumber != 0;
}

bool CompanyPOLookups::VendorExists(std::uint32_t vendor) {
  if (vendor == 0) return false;
  if (const auto it = vendors_.find(vendor); it != vendors_.end()) return it->second;
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = vendor;
  return vendors_[vendor] = APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

std::optional<std::uint32_t> CompanyPOLookups::VendorOfExternalID(std::string_view external) {
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.ExternalID = external;
  if (APVENDOR.get(APVENDOR.KeyExternalID) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(APV.VendorID);
}

std::optional<std::string> CompanyPOLookups::ItemDescription(std::string_view item) {
  const klv::abc::BufferGuard keep(INM);
  INMASTER.clear();
  INM.ItemID = item;
  if (INMASTER.get(INMASTER.KeyItemID) != 0) return std::nullopt;
  return klv::rt::clip(INM.Description.view());
}

std::optional<Dec> CompanyPOLookups::CatalogPrice(std::string_view item, std::uint32_t vendor) {
  const klv::abc::BufferGuard keep(INV);
  INVENDOR.clear();
  INV.ItemID = item;
  INV.VendorID = static_cast<klv::rt::Long>(vendor);
  if (INVENDOR.get(INVENDOR.KeyItemVendor) != 0) return std::nullopt;
  return INV.Price.dec();
}

// The account a job or equipment cost record holds; nullopt when there is no such record or
// it holds none, so that the company's default serves.
std::optional<std::string> CompanyPOLookups::CostCodeAccount(std::string_view job, std::string_view cost_code) {
  const auto key = std::make_pair(std::string(job), std::string(cost_code));
  if (const auto it = cost_codes_.find(key); it != cost_codes_.end()) return it->second;
  std::optional<std::string> account = JobCostAccountOnFile(job, cost_code);
  if (account && account->empty()) account.reset();
  return cost_codes_[key] = account;
}

std::optional<std::string> CompanyPOLookups::EquipmentAccount(std::string_view equipment, std::string_view category) {
  const auto key = std::make_pair(std::string(equipment), std::string(category));
  if (const auto it = equipment_.find(key); it != equipment_.end()) return it->second;
  std::optional<std::string> account = EquipmentCostAccountOnFile(equipment, category);
  if (account && account->empty()) account.reset();
  return equipment_[key] = account;
}

bool CompanyPOLookups::AccountExists(std::string_view account) {
  if (AllBlanks(account)) return false;
  if (const auto it = accounts_.find(account); it != accounts_.end()) return it->second;
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = account;
  return accounts_[std::string(account)] = GLMASTER.get(GLMASTER.KeyAccount) == 0;
}

void CompanyPOLookups::ExpectPONumbers(const std::vector<std::string>& numbers) {
  po_numbers_.clear();  // answers of an earlier check may be out of date
  std::vector<std::vector<klv::rt::Value>> values;
  values.reserve(numbers.size());
  for (const std::string& n : numbers) values.push_back({klv::rt::Value(n)});
  std::vector<bool> found;
  const klv::abc::BufferGuard keep(POM1);
  if (klv::db::keys_on_file(POMASTERALIAS, POMASTERALIAS.KeyPONumber, values, found) != 0) return;  // asked one by one
  for (std::size_t i = 0; i < numbers.size(); ++i) po_numbers_[numbers[i]] = found[i];
}

bool CompanyPOLookups::PONumberExists(std::string_view number) {
  if (const auto it = po_numbers_.find(number); it != po_numbers_.end()) return it->second;
  const klv::abc::BufferGuard keep(POM1);
  POMASTERALIAS.clear();
  POM1.PONumber = number;
  return POMASTERALIAS.get(POMASTERALIAS.KeyPONumber) == 0;
}

std::string WriteImportedOrders(const POReading& reading, int file_type, double seconds,
                                std::vector<klv::rt::Long>* written, std::vector<std::string>* refused) {
  const klv::abc::BufferGuard keep_pom(POM);
  const klv::abc::BufferGuard keep_pod(POD);
  const klv::abc::BufferGuard keep_sys(SYS);
  const ImportAtWork at_work("purchase order", seconds);
  if (!at_work.refusal().empty()) return at_work.refusal();
  klv::db::Transaction tx;
  if (const int rc = tx.begin_all(seconds); rc != 0 && rc != klv::db::TransactionActive)
    return ImportKeptOut("purchase orders");
  auto fail = [&](std::string e) {
    tx.rollback();
    return e;
  };
  // The numbers the preview found free are looked for again under the lock another
  // station's import takes too: an order whose number is on file by now is left out, with
  // its lines, and told as the preview tells it.
  if (klvmisc::HoldOrderNumbersLock() != 0) return fail(ImportKeptOut("purchase orders"));
  std::unordered_set<std::uint32_t> taken;  // the file's order ids left out
  {
    std::vector<const POImportRow*> numbered;
    std::vector<std::string> numbers;
    for (const POImportRow& o : reading.Orders) {
      const std::size_t first = o.PONumber.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      numbered.push_back(&o);
      numbers.push_back(klv::rt::clip(std::string_view(o.PONumber).substr(first)));
    }
    CompanyPOLookups now;
    now.ExpectPONumbers(numbers);
    for (std::size_t k = 0; k < numbered.size(); ++k) {
      if (!now.PONumberExists(numbers[k])) continue;
      taken.insert(numbered[k]->POID);
      if (refused != nullptr) refused->push_back(POErrorText("Purchase Order Alredy Exists: " + numbers[k]));
    }
  }
  // The new orders and lines, sent to a database server many in one statement, each
  // numbered as it is added.
  klv::db::BulkAdd bulk(klv::db::BulkAdd::Numbers::Reserved);
  std::unordered_set<std::string> agents;
  std::unordered_map<std::uint32_t, klv::rt::Long> new_ids;  // the file's order id to the new POID
  std::vector<klv::rt::Long> ids;
  std::unordered_set<klv::rt::Long> committing;  // the new orders with a job or inventory line
  // The job of each order's first line that has one.
  std::unordered_map<std::uint32_t, std::string> first_job;
  if (file_type != OneFileOneRecord)
    for (const PODetailRow& d : reading.Details)
      if (!AllBlanks(d.JobID)) first_job.emplace(d.POID, d.JobID);
  for (const POImportRow& o : reading.Orders) {
    if (taken.contains(o.POID)) continue;
    POMASTER.clear();
    POM.VendorID = static_cast<klv::rt::Long>(o.VendorID);
    POM.SortVendorID = POM.VendorID;
    POM.PreparedBy = o.PreparedBy;
    POM.PreparedDate = o.PreparedDate;
    if (AllBlanks(o.PONumber)) {
      std::string e;
      if (purchasing::TakeNextPONumber(e) == 0) return fail(e.empty() ? "No PO Number (automatic numbering is off)" : e);
      if (!e.empty()) return fail(e);
    } else {
      POM.PONumber = o.PONumber;
    }
    POM.SortPONumber = POM.PONumber;
    POM.IssueDate = o.IssueDate;
    POM.DeliverAfterDate = o.DeliverAfterDate;
    POM.DeliveryDate = o.DeliveryDate;
    POM.DeadlineDate = o.DeadlineDate;
    POM.PreTaxAmount = o.PreTaxAmount;
    POM.TaxAmount = o.TaxAmount;
    POM.POAmount = o.POAmount;
    POM.TaxRate = ImportTaxRate(o.TaxAmount, o.PreTaxAmount).to_double();
    POM.Taxable = 1;
    POM.Active = 1;
    POM.ShipToType = o.ShipToType;
    POM.ShipToJob = o.ShipToJob;
    POM.ShipToVendor = static_cast<klv::rt::Long>(o.ShipToVendor);
    POM.ShipToCustomer = static_cast<klv::rt::Long>(o.ShipToCustomer);
    POM.ShipToName = o.ShipToName;
    POM.ShipToAddress1 = o.ShipToAddress1;
    POM.ShipToAddress2 = o.ShipToAddress2;
    POM.ShipToCity = o.ShipToCity;
    POM.ShipToState = o.ShipToState;
    POM.ShipToZip = o.ShipToZip;
    POM.ShipToContact = o.ShipToContact;
    POM.ShipVia = o.ShipVia;
    POM.ShipToInstructions = o.ShipToInstructions;
    POM.FOB = o.FOB;
    POM.Terms = o.Terms;
    if (file_type == OneFileOneRecord) {
      POM.DefaultJob = o.DetailJobID;
    } else {
      if (const auto it = first_job.find(o.POID); it != first_job.end()) POM.DefaultJob = it->second;
    }
    if (bulk.add(POMASTER) != 0) return fail(klv::db::error() + " Inserting POMaster");
    const klv::rt::Long poid = POM.POID;
    new_ids[o.POID] = poid;
    ids.push_back(poid);
    // Each agent's name is looked up once per run (found, or added by the first order).
    if (agents.insert(klv::rt::clip(POM.PreparedBy.view())).second)
      if (std::string e = AddAgent(klv::rt::clip(POM.PreparedBy.view())); !e.empty()) return fail(e);
    if (file_type == OneFileOneRecord) {
      PODETAIL.clear();
      POD.POID = poid;
      LineFromRow(o);
      POD.Taxable = 1;
      POD.ApplyShipping = 1;
      if (std::string e = AddLine(1, &bulk); !e.empty()) return fail(e);
      if (Commits(POD)) committing.insert(poid);
    }
  }
  klv::rt::Long position = 0;
  for (const PODetailRow& d : reading.Details) {
    ++position;
    const auto it = new_ids.find(d.POID);
    if (it == new_ids.end()) continue;
    PODETAIL.clear();
    POD.POID = it->second;
    if (d.TextFlag == 1) {
      POD.TextFlag = 1;
      POD.Text = d.Text;
    } else {
      LineFromDetail(d);
      POD.Taxable = 1;
    }
    if (std::string e = AddLine(position, &bulk); !e.empty()) return fail(e);
    if (Commits(POD)) committing.insert(POD.POID);
  }
  if (bulk.flush(POMASTER) != 0) return fail(klv::db::error() + " Inserting POMaster");
  if (bulk.flush(PODETAIL) != 0) return fail(klv::db::error() + " Inserting PODetail");
  // What the new orders commit, booked as a new order's save books it (only job and
  // inventory lines commit anything, so an order without one has nothing to book).
  for (klv::rt::Long poid : ids) {
    if (!committing.contains(poid)) continue;
    purchasing::CommitmentSnapshot booked;
    if (std::string e = purchasing::BookLinesNow({}, poid, booked); !e.empty()) return fail(e);
  }
  if (tx.commit() != 0) return klv::db::error() + " Committing Files";
  if (written != nullptr) *written = std::move(ids);
  return {};
}

std::string WriteImportedLines(const POReading& reading, klv::rt::Long poid, double seconds) {
  const klv::abc::BufferGuard keep_pod(POD);
  const klv::abc::BufferGuard keep_sys(SYS);
  // A new order still on its form is not on file: the buffer holds it as the form has it.
  const POMASTER_Record caller = POM;
  klv::db::Transaction tx;
  if (const int rc = tx.begin_all(seconds); rc != 0 && rc != klv::db::TransactionActive)
    return ImportKeptOut("purchase orders");
  bool on_file = true;
  auto fail = [&](std::string e) {
    tx.rollback();
    if (!on_file) {
      POM = caller;
      return e;
    }
    POMASTER.clear();
    POM.POID = poid;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) POMASTER.clear();
    return e;
  };
  POMASTER.clear();
  POM.POID = poid;
  if (POMASTER.get(POMASTER.KeyPOID) != 0) {
    if (poid == 0 || caller.POID != poid) return fail(klv::db::error() + " Reading POMaster");
    on_file = false;
    POM = caller;
  }
  ReadCompany();
  const purchasing::CommitmentSnapshot before = purchasing::TakeSnapshot(poid);
  klv::rt::Long sequence = 0;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid)) sequence = std::max(sequence, l.SequenceNo);
  for (const POImportRow& r : reading.Orders) {
    PODETAIL.clear();
    POD.POID = poid;
    if (!AllBlanks(r.Text)) {
      POD.TextFlag = 1;
      POD.Text = r.Text;
    } else {
      LineFromRow(r);
      if (AllBlanks(POD.JobID.view())) POD.JobID = POM.DefaultJob;
      POD.Taxable = POM.Taxable;
    }
    if (std::string e = AddLine(++sequence); !e.empty()) return fail(e);
  }
  // An order on file takes its new totals and books its new lines, as the form's save of
  // the lines would; the lines of a new order not yet saved are booked by that save, which
  // writes the order with the totals its form shows.
  if (on_file) {
    OrderTotals();
    if (POMASTER.put() != 0) return fail(klv::db::error() + " Saving POMaster");
    purchasing::CommitmentSnapshot now;
    if (std::string e = purchasing::BookLinesNow(before, poid, now); !e.empty()) return fail(e);
  }
  if (tx.commit() != 0) return fail(klv::db::error() + " Committing Files");
  return {};
}

}  // namespace klvap::interchange
