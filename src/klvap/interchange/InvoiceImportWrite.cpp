// The invoice import's writing into the batch: new invoices with dates, terms, accounts,
// discount and prepaid payments completed, one-record rows merged into this run's invoices
// of the same vendor and number, distribution lines with their tax shares, account text and
// payment shares, the over-budget totals, all in one transaction over the four batch files
// (the rows sent to a database server in bulk).
#include "klvap/interchange/InvoiceImportWrite.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/InvoiceImportRules.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/bulk.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/process_lock.hpp"
#include "platform/db/transaction.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::interchange {

std::string ImportKeptOut(std::string_view what) {
  // The thread's error is the refusal itself (the transaction's or the lock's).
  const klv::db::Failure f = klv::db::errorcode() != 0 ? klv::db::last_failure() : klv::db::Failure{};
  constexpr const char* kNothing = "|Nothing was imported.";
  // The station at work named (the lock's explainer), or a server's own sentence.
  if (!f.sentence.empty() && (f.code != klv::db::FileLocked || f.advice.empty()))
    return f.sentence + kNothing + (f.advice.empty() ? std::string() : "|" + f.advice);
  return "Another station is importing or posting " + std::string(what) +
         ", or writing to the company's files, and kept them longer than this station waits." + kNothing +
         "|Please try again when it has finished.";
}

ImportAtWork::ImportAtWork(std::string_view what, double seconds)
    : name_(std::string(what) + " import of " + klvdata::COMPANYID.clipped()) {
  klv::db::ProcessLockHolder holder;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    holder = {};
    const int rc = klv::db::take_process_lock(name_, klvdata::USERID.clipped(), &holder);
    if (rc == 0) {
      held_ = true;
      return;
    }
    // The lock that cannot be tried (the server lost) keeps the import's own refusals.
    if (rc != klv::db::FileLocked) return;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::string station = holder.station.empty() ? std::string("another station") : "station " + holder.station;
  refusal_ = (holder.owner.empty() ? "Another user" : "User " + holder.owner) + " at " + station + " is importing " +
             std::string(what) + "s and kept them longer than this station waits.|Nothing was imported.|Please try "
             "again when that import has finished.";
}

ImportAtWork::~ImportAtWork() {
  if (held_) klv::db::release_process_lock(name_);
}

std::string BatchGoneText(long batch) {
  return "Batch " + std::to_string(batch) +
         " is no longer on file: it was posted or deleted at another station.  Nothing was imported.";
}

using namespace klvdata;
using klv::rt::Dec;
using klv::rt::clip;

namespace {

struct WriteFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A write that failed ends the import, which writes nothing: the data layer's sentence
// (the server's reason with the row it refused, a connection lost) is told whole.
void check(int rc, klv::db::File& file, const char* what) {
  if (rc == 0) return;
  const std::string sentence = klv::db::error_sentence();
  throw WriteFailed((sentence.empty() ? file.error() + " " + what : sentence) + "|Nothing was imported.");
}

Dec row_total(const ImportInvoice& iq) {
  if (!iq.ApprovedAmount.is_zero()) return iq.ApprovedAmount;
  if (!iq.Quantity.is_zero() && !iq.UnitCost.is_zero()) return (iq.Quantity * iq.UnitCost).round(2);
  return Dec();
}

// A distribution line (APDB) of `invoice` from an invoice row or a detail line: its
// quantity, unit cost and codes, the amount given (the quantity times the unit cost when it
// is zero) and the tax given.
template <class Row>
void FillLine(const Row& r, unsigned long invoice, Dec amount, const Dec& tax) {
  APDETB.clear();
  APDB.InvoiceID = static_cast<klv::rt::ULong>(invoice);
  APDB.Quantity = r.Quantity;
  APDB.UnitCost = r.UnitCost;
  if (amount.is_zero() && !r.Quantity.is_zero() && !r.UnitCost.is_zero()) amount = (r.Quantity * r.UnitCost).round(2);
  APDB.Amount = amount;
  APDB.TaxAmount = tax;
  APDB.TotalAmount = amount + tax;
  APDB.JobID = r.JobID;
  APDB.CostCode = r.CostCode;
  APDB.EquipmentID = r.EquipmentID;
  APDB.CostCategory = r.CostCategory;
  APDB.Meter = static_cast<klv::rt::Long>(r.MeterReading);
  APDB.ControlAccount = r.GLAccount;
  APDB.Description = r.Description;
}

// One job cost code's charges of the batch.
struct Charge {
  std::string job, cost_code, description;
  Dec budget, to_date, this_batch;
};

// Takes out of the reading the invoices (with their lines) whose number their vendor has
// now, posted or in a batch, and answers their refusals, each number's once.
std::vector<ImportError> RefuseTakenNumbers(InvoiceReading& r) {
  std::set<invoices::VendorNumber> asked;
  for (const ImportInvoice& iq : r.Invoices) asked.insert({iq.VendorID, invoices::InvoiceNumberKey(iq.InvoiceNo)});
  const std::map<invoices::VendorNumber, invoices::NumberTaken> taken = invoices::NumbersTaken(asked);
  std::vector<ImportError> refused;
  std::set<std::pair<std::uint32_t, std::string>> told;
  std::set<std::uint32_t> dropped;  // the file's invoice ids
  const std::string product = clip(GNAME.view());
  std::erase_if(r.Invoices, [&](const ImportInvoice& iq) {
    const std::string key = invoices::InvoiceNumberKey(iq.InvoiceNo);
    if (key.empty()) return false;
    const auto it = taken.find({iq.VendorID, key});
    if (it == taken.end()) return false;
    dropped.insert(iq.InvoiceID);
    if (told.emplace(iq.VendorID, key).second)
      refused.push_back({iq.Line, NumberTakenText(clip(iq.InvoiceNo), it->second.batch, product)});
    return true;
  });
  if (!dropped.empty()) std::erase_if(r.Details, [&](const ImportDetail& d) { return dropped.contains(d.InvoiceID); });
  return refused;
}

class Writer {
public:
  Writer(const ImportTarget& t, klv::rt::Date today) : t_(t), today_(today) {
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    defaults_ = SYS;
  }
  void Run(InvoiceReading& r);
  bool UniqueNumbers() const { return defaults_.CheckDuplicateInvoiceNo == 1; }
  // Sends the rows still held back, each file's failure told as its add's.
  void Flush() {
    check(bulk_.flush(APINVB), APINVB, "Adding APINVB");
    check(bulk_.flush(APINVPMB), APINVPMB, "Adding APINVPMB");
    check(bulk_.flush(APDETB), APDETB, "Adding APDETB");
    check(bulk_.flush(APDETPMB), APDETPMB, "Adding APDETPMB");
  }
  void FinishOverBudget();
  ImportWritten written;

private:
  struct Payment {
    unsigned long id = 0;
    std::string check;
  };
  void NewInvoice(ImportInvoice& iq, const std::vector<ImportDetail*>& lines);
  void AddRow(const ImportInvoice& iq);
  void RowLine(const ImportInvoice& iq, unsigned long invoice, klv::rt::Date paid, const Payment& pay);
  void AddLine(const Dec& paid_amount, klv::rt::Date paid, const Payment& pay);
  void Charge(std::string_view job, std::string_view cost_code, const Dec& amount);
  std::string Display();
  void ReadVendor(std::uint32_t id) {
    auto it = vendors_.find(id);
    if (it == vendors_.end()) {
      APVENDOR.clear();
      APV.VendorID = id;
      if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
      it = vendors_.emplace(id, APV).first;
    }
    APV = it->second;
  }

  // The first account of the ledger (in file order) marked as a credit card account
  // (type "V"), read once per run; blank when none is.
  const std::string& FirstCardAccount() {
    if (!card_account_) {
      card_account_.emplace();
      GLMASTER.clear();
      if (GLMASTER.set() == 0)
        while (GLMASTER.next() == 0)
          if (clip(GLM.AccountType.view()) == "V") {
            *card_account_ = clip(GLM.Account.view());
            break;
          }
    }
    return *card_account_;
  }

  // The new rows, sent to a database server many in one statement, each numbered as it
  // is added; added one by one when rows merge into invoices of this run, each of which
  // is read back (the rows held would be sent before each such read).
  klv::db::BulkAdd bulk_{klv::db::BulkAdd::Numbers::Reserved};
  bool one_by_one_ = false;
  // Each row added in bulk is named by the invoice and the line of the file it came from,
  // should the server refuse it.
  int Add(klv::db::File& f) { return one_by_one_ ? f.add() : bulk_.add(f, row_words_); }
  std::string row_words_;
  void NameRows(const std::string& invoice_no, std::int64_t line, bool detail) {
    row_words_ = "invoice " + clip(invoice_no);
    if (line > 0)
      row_words_ += ", line " + std::to_string(line) +
                    (detail && t_.FileType == TwoSeparateFiles ? " of the detail file" : " of the file");
  }
  const ImportTarget& t_;
  klv::rt::Date today_;
  std::optional<std::string> card_account_;
  SYSTEMS_Record defaults_;
  std::map<std::pair<std::string, std::string>, struct Charge> charges_;
  std::map<std::uint32_t, APVENDOR_Record> vendors_;
  std::map<std::string, std::string> job_names_, code_names_, equipment_names_, category_names_, account_names_;
  // This run's invoices of one-record rows by vendor, number, job and cost code.
  std::map<std::tuple<std::uint32_t, std::string, std::string, std::string>, std::pair<unsigned long, Payment>> merged_;
};

void Writer::Charge(std::string_view job, std::string_view cost_code, const Dec& amount) {
  const auto key = std::make_pair(clip(job), clip(cost_code));
  if (key.first.empty()) return;
  auto it = charges_.find(key);
  if (it == charges_.end()) {
    JCCOST.clear();
    JCC.JobID = key.first;
    JCC.EntryMask = key.second;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return;
    if (clip(JCC.JobID.view()) != key.first || clip(JCC.EntryMask.view()) != key.second) return;
    if (Dec(JCC.CurrentBudget).is_zero()) return;
    struct Charge c{key.first, key.second, clip(JCC.Description.view()).substr(0, 50), Dec(JCC.CurrentBudget),
                    Dec(JCC.CostToDate), Dec()};
    it = charges_.emplace(key, std::move(c)).first;
  }
  it->second.this_batch += amount;
}

std::string Writer::Display() {
  LineAccountParts p;
  p.JobID = APDB.JobID.str();
  p.CostCode = APDB.CostCode.str();
  p.EquipmentID = APDB.EquipmentID.str();
  p.CostCategory = APDB.CostCategory.str();
  p.Account = APDB.ControlAccount.str();
  // Each description is read once per run.
  auto once = [](std::map<std::string, std::string>& seen, const std::string& key, auto read) {
    auto it = seen.find(key);
    if (it == seen.end()) it = seen.emplace(key, read()).first;
    return it->second;
  };
  if (!clip(p.CostCode).empty()) {
    p.JobName = once(job_names_, clip(p.JobID), [&] {
      JCHEADER.clear();
      JCH.JobID = APDB.JobID;
      return JCHEADER.get(JCHEADER.KeyJobID) == 0 ? JCH.JobName.str() : std::string();
    });
    p.CostCodeDescription = once(code_names_, clip(p.JobID) + '\n' + clip(p.CostCode), [&] {
      JCCOST.clear();
      JCC.JobID = APDB.JobID;
      JCC.EntryMask = APDB.CostCode;
      return JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
                     clip(JCC.JobID.view()) == clip(p.JobID) && clip(JCC.EntryMask.view()) == clip(p.CostCode)
                 ? JCC.Description.str()
                 : std::string();
    });
  } else if (!clip(p.EquipmentID).empty()) {
    p.EquipmentDescription = once(equipment_names_, clip(p.EquipmentID), [&] {
      EQHEADER.clear();
      EQH.EquipmentID = APDB.EquipmentID;
      return EQHEADER.get(EQHEADER.KeyEquipmentID) == 0 ? EQH.Description.str() : std::string();
    });
    p.CategoryDescription = once(category_names_, clip(p.CostCategory), [&] {
      EQCODE.clear();
      EQD.CategoryID = APDB.CostCategory;
      return EQCODE.get(EQCODE.KeyCategoryID) == 0 ? EQD.Description.str() : std::string();
    });
  } else {
    p.AccountDescription = once(account_names_, clip(p.Account), [&] {
      GLMASTER.clear();
      GLM.Account = APDB.ControlAccount;
      return GLMASTER.get(GLMASTER.KeyAccount) == 0 ? GLM.Description.str() : std::string();
    });
  }
  return LineAccountDisplay(p);
}

void Writer::AddLine(const Dec& paid_amount, klv::rt::Date paid, const Payment& pay) {
  APDB.Taxable = 1;
  APDB.DetailType = !clip(APDB.JobID.view()).empty()         ? "Job"
                    : !clip(APDB.EquipmentID.view()).empty() ? "Equipment"
                                                             : "G/L Account";
  if (paid != 0) APDB.Payments = paid_amount;
  APDB.AccountDisplay = Display();
  APDB.DetailID = 0;
  check(Add(APDETB), APDETB, "Adding APDETB");
  ++written.lines;
  if (clip(APDB.DetailType.view()) == "Job") Charge(APDB.JobID.view(), APDB.CostCode.view(), Dec(APDB.Amount));
  if (paid != 0) {
    APDETPMB.clear();
    APDPB.DetailID = APDB.DetailID;
    APDPB.APIPID = static_cast<klv::rt::ULong>(pay.id);
    APDPB.CheckNo = pay.check;
    APDPB.AmountPaid = paid_amount;
    check(Add(APDETPMB), APDETPMB, "Adding APDETPMB");
  }
}

void Writer::RowLine(const ImportInvoice& iq, unsigned long invoice, klv::rt::Date paid, const Payment& pay) {
  FillLine(iq, invoice, row_total(iq) - iq.Tax, iq.Tax);
  AddLine(Dec(APDB.TotalAmount), paid, pay);
}

void Writer::AddRow(const ImportInvoice& iq) {
  NameRows(iq.InvoiceNo, iq.Line, false);
  auto key = std::make_tuple(iq.VendorID, clip(iq.InvoiceNo), t_.MultipleJobs ? "" : clip(iq.JobID),
                             t_.MultipleJobs ? "" : clip(iq.CostCode));
  const auto found = merged_.find(key);
  if (found == merged_.end()) return;  // not reached: the caller looks first
  APINVB.clear();
  APIB.InvoiceID = static_cast<klv::rt::ULong>(found->second.first);
  check(APINVB.get(APINVB.KeyInvoiceID), APINVB, "Getting APINVB");
  if (APIB.InvoiceDate == today_ && iq.InvoiceDate != 0) APIB.InvoiceDate = iq.InvoiceDate;
  APIB.Quantity = Dec(APIB.Quantity) + iq.Quantity;
  APIB.Tax = Dec(APIB.Tax) + iq.Tax;
  APIB.Discount = Dec(APIB.Discount) + iq.Discount;
  APIB.Retention = Dec(APIB.Retention) + iq.Retention;
  if (APIB.DiscountExpires == 0) APIB.DiscountExpires = iq.DiscountExpires;
  if (clip(APIB.Description.view()).empty()) APIB.Description = iq.Description;
  if (clip(APIB.PurchaseOrderID.view()).empty()) APIB.PurchaseOrderID = iq.PurchaseOrderID;
  const Dec total = row_total(iq);
  APIB.ApprovedAmount = Dec(APIB.ApprovedAmount) + total;
  APIB.PreTaxAmount = Dec(APIB.ApprovedAmount) - Dec(APIB.Tax);
  const Payment pay = found->second.second;
  // A prepaid invoice stays paid in full: its amount paid grows with its payment.
  if (pay.id != 0) APIB.Payments = Dec(APIB.ApprovedAmount);
  check(APINVB.put(), APINVB, "Updating APINVB");
  if (pay.id != 0) {
    // The invoice's own payment grows with the row.
    APINVPMB.clear();
    APIPB.RecordID = static_cast<klv::rt::ULong>(pay.id);
    check(APINVPMB.get(APINVPMB.KeyRecordID), APINVPMB, "Getting APINVPMB");
    APIPB.AmountPaid = Dec(APIB.ApprovedAmount);
    check(APINVPMB.put(), APINVPMB, "Updating APINVPMB");
  }
  RowLine(iq, found->second.first, pay.id != 0 ? APIB.PaidDate : 0, pay);
}

void Writer::NewInvoice(ImportInvoice& iq, const std::vector<ImportDetail*>& lines) {
  NameRows(iq.InvoiceNo, iq.Line, false);
  APINVB.clear();
  APIB.BatchNo = std::to_string(t_.BatchID);
  APIB.EnterDate = today_;
  APIB.VendorID = iq.VendorID;
  APIB.Type = iq.Type;
  APIB.InvoiceNo = iq.InvoiceNo;
  APIB.InvoiceDate = iq.InvoiceDate != 0 ? iq.InvoiceDate : today_;
  ReadVendor(iq.VendorID);
  const bool prepaid = iq.PaidDate != 0 || !clip(iq.CheckNumber).empty();
  if (prepaid) {
    APIB.PayStatusFlag = "P";
    if (IsCardPayment(iq.CheckNumber)) {
      APIB.Prepaid = 2;
      APIB.CheckingAccount =
          FirstAccount({iq.CheckingAccount, t_.CreditCardAccount, APV.DefaultCreditCard.view(), FirstCardAccount()});
      APIB.CheckNo = "Card";
    } else {
      APIB.Prepaid = 1;
      APIB.CheckingAccount =
          FirstAccount({iq.CheckingAccount, t_.CheckingAccount, defaults_.DefaultCheckingAccount.view()});
      APIB.CheckNo = iq.CheckNumber;
    }
    APIB.PaidDate = iq.PaidDate != 0 ? iq.PaidDate : APIB.InvoiceDate;
    APIB.Payments = iq.ApprovedAmount;
  } else {
    APIB.Prepaid = 0;
    APIB.PayStatusFlag = "O";
  }
  APIB.APAccount = FirstAccount({APV.APAccount.view(), defaults_.DefaultAPAccount.view()});
  APIB.SPAccount = FirstAccount({APV.SPAccount.view(), defaults_.DefaultSPAccount.view()});
  VendorTerms terms;
  terms.DueType = APV.DueType.str();
  terms.DueDays = APV.DueDays;
  terms.DueCutoff = APV.DueCutoff;
  terms.DiscountType = APV.DiscountType.str();
  terms.DiscountDays = APV.DiscountDays;
  terms.DiscountCutoff = APV.DiscountCutoff;
  terms.DiscountRate = Dec(APV.DiscountRate);
  if (!prepaid) {
    APIB.Terms = APV.DueTerms;
    APIB.DueDate = iq.DueDate != 0 ? iq.DueDate : TermsDueDate(APIB.InvoiceDate, terms);
  }
  APIB.JobID = iq.JobID;
  APIB.CostCode = iq.CostCode;
  APIB.Quantity = iq.Quantity;
  APIB.Tax = iq.Tax;
  APIB.Discount = iq.Discount;
  APIB.Retention = iq.Retention;
  APIB.DiscountExpires = iq.DiscountExpires;
  APIB.Description = iq.Description;
  APIB.PurchaseOrderID = iq.PurchaseOrderID;
  APIB.ApprovedAmount = row_total(iq);
  if (prepaid) APIB.Payments = Dec(APIB.ApprovedAmount);
  APIB.PreTaxAmount = Dec(APIB.ApprovedAmount) - Dec(APIB.Tax);
  APIB.NonDiscountable = Dec(APIB.Tax);
  if (Dec(APIB.Discount).is_zero() && !terms.DiscountRate.is_zero()) {
    APIB.Discount = TermsDiscount(Dec(APIB.PreTaxAmount), terms);
    APIB.DiscountExpires = TermsDiscountDate(APIB.InvoiceDate, terms);
  }
  APIB.InvoiceID = 0;
  check(Add(APINVB), APINVB, "Adding APINVB");
  ++written.invoices;
  const unsigned long invoice = APIB.InvoiceID;
  if (clip(APIB.Type.view()) == "S") Charge(APIB.JobID.view(), APIB.CostCode.view(), Dec(APIB.ApprovedAmount));
  Payment pay;
  if (prepaid) {
    APINVPMB.clear();
    APIPB.InvoiceID = static_cast<klv::rt::ULong>(invoice);
    APIPB.VendorID = APIB.VendorID;
    APIPB.PaidDate = APIB.PaidDate;
    APIPB.CheckNo = APIB.CheckNo;
    APIPB.CheckingAccount = APIB.CheckingAccount;
    APIPB.AmountPaid = Dec(APIB.ApprovedAmount);
    APIPB.APAccount = APIB.APAccount;
    check(Add(APINVPMB), APINVPMB, "Adding APINVPMB");
    pay = {APIPB.RecordID, clip(APIB.CheckNo.view())};
  }
  const klv::rt::Date paid = prepaid ? APIB.PaidDate : 0;
  if (t_.FileType == OneFileOneRecord) {
    merged_[std::make_tuple(iq.VendorID, clip(iq.InvoiceNo), t_.MultipleJobs ? "" : clip(iq.JobID),
                            t_.MultipleJobs ? "" : clip(iq.CostCode))] = {invoice, pay};
    RowLine(iq, invoice, paid, pay);
    return;
  }
  std::vector<Dec> amounts;
  for (const ImportDetail* d : lines) amounts.push_back(d->Amount);
  const std::vector<Dec> shares = TaxShares(iq.Tax, Dec(APIB.ApprovedAmount), amounts);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ImportDetail& d = *lines[k];
    NameRows(iq.InvoiceNo, d.Line, true);
    FillLine(d, invoice, d.Amount, shares[k]);
    AddLine(Dec(APDB.TotalAmount), paid, pay);
  }
}

void Writer::Run(InvoiceReading& r) {
  std::map<std::uint32_t, std::vector<ImportDetail*>> lines;
  for (ImportDetail& d : r.Details) lines[d.InvoiceID].push_back(&d);
  if (t_.FileType == OneFileOneRecord && t_.Grouping == InvoicePerVendor) {
    std::set<std::tuple<std::uint32_t, std::string, std::string, std::string>> seen;
    for (const ImportInvoice& iq : r.Invoices)
      if (!seen.emplace(iq.VendorID, clip(iq.InvoiceNo), t_.MultipleJobs ? "" : clip(iq.JobID),
                        t_.MultipleJobs ? "" : clip(iq.CostCode))
               .second) {
        one_by_one_ = true;
        break;
      }
  }
  static const std::vector<ImportDetail*> none;
  for (ImportInvoice& iq : r.Invoices) {
    if (t_.FileType == OneFileOneRecord && t_.Grouping == InvoicePerVendor &&
        merged_.contains(std::make_tuple(iq.VendorID, clip(iq.InvoiceNo), t_.MultipleJobs ? "" : clip(iq.JobID),
                                         t_.MultipleJobs ? "" : clip(iq.CostCode)))) {
      AddRow(iq);
      continue;
    }
    auto it = lines.find(iq.InvoiceID);
    NewInvoice(iq, it == lines.end() ? none : it->second);
  }
  r.Invoices.clear();
  r.Details.clear();
}

void Writer::FinishOverBudget() {
  auto& q = OverBudgetQ();
  q.free();
  std::string job;
  std::string name;
  for (const auto& [key, c] : charges_) {  // in job and cost code order
    if (c.to_date + c.this_batch <= c.budget) continue;
    if (c.job != job) {
      job = c.job;
      JCHEADER.clear();
      JCH.JobID = job;
      name = JCHEADER.get(JCHEADER.KeyJobID) == 0 ? clip(JCH.JobName.view()) : "";
    }
    q.buf = {};
    q.buf.JobID = c.job;
    q.buf.JobName = name;
    q.buf.CostCode = c.cost_code;
    q.buf.CostCodeDesc = c.description;
    q.buf.CurrentBudget = c.budget;
    q.buf.CostToDate = c.to_date;
    q.buf.TotalThisBatch = c.this_batch;
    q.add();
  }
}

}  // namespace

ImportWritten WriteImportedBatch(InvoiceReading& reading, const ImportTarget& target, klv::rt::Date today,
                                 double seconds) {
  // The callers' record buffers are kept as they were.
  const klv::abc::BufferGuard k1(APIB);
  const klv::abc::BufferGuard k2(APDB);
  const klv::abc::BufferGuard k3(APIPB);
  const klv::abc::BufferGuard k4(APDPB);
  const klv::abc::BufferGuard k5(APV);
  const klv::abc::BufferGuard k6(JCC);
  const klv::abc::BufferGuard k7(JCH);
  const klv::abc::BufferGuard k8(GLM);
  const klv::abc::BufferGuard k9(EQH);
  const klv::abc::BufferGuard k10(EQD);
  const klv::abc::BufferGuard k11(SYS);
  const klv::abc::BufferGuard k12(APB);
  ImportWritten result;
  // Another station's import at work is named (a frozen one too); then the files.
  const ImportAtWork at_work("invoice", seconds);
  if (!at_work.refusal().empty()) {
    result.error = at_work.refusal();
    return result;
  }
  klv::db::Transaction tx;
  if (tx.begin(seconds, {&APINVB, &APDETB, &APINVPMB, &APDETPMB}) != 0) {
    result.error = ImportKeptOut("invoices");
    return result;
  }
  // What the preview checked is checked again under the locks another station's import or
  // posting takes too: the batch is still on file, and no invoice of the file has a number
  // its vendor was given since.
  if (klvmisc::HoldInvoiceNumbersLock() != 0 || klvmisc::HoldInvoiceBatchLock(target.BatchID) != 0) {
    result.error = ImportKeptOut("invoices");
    return result;
  }
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(target.BatchID);
  if (APBATCH.get(APBATCH.KeyBatchID) != 0) {
    result.error = BatchGoneText(target.BatchID);
    return result;
  }
  Writer w(target, today);
  if (w.UniqueNumbers()) result.refused = RefuseTakenNumbers(reading);
  try {
    w.Run(reading);
    w.Flush();
  } catch (const WriteFailed& e) {
    tx.rollback();
    result.error = e.what();
    return result;
  }
  if (tx.commit() != 0) {
    const std::string sentence = klv::db::error_sentence();
    result.error = (sentence.empty() ? APINVB.error() + " Committing the import" : sentence) + "|Nothing was imported.";
    return result;
  }
  result.invoices = w.written.invoices;
  result.lines = w.written.lines;
  w.FinishOverBudget();
  return result;
}

}  // namespace klvap::interchange
