// The payment selection's list and its routines: selecting and deselecting invoices
// (pending payments primed, unposted payments and shares deleted, the co-payee asked once a
// run), the totals, the rows' colours, counts, captions and sorts.
#include "klvap/payments/PaySelectList.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/payments/PaySelectLimits.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/shared/LineReaders.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/row_mark.hpp"
#include "platform/db/transaction.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::rt::Long;

namespace {

PayAmount amt(const klv::rt::Dec& d) { return PayAmount(d); }

long failed_writes = 0;
int last_failure = 0;
bool quiet_writes = false;

// A file error: the error text and the operation, no title; the routine goes on (counted:
// a command that selects one invoice writes nothing of it then, PaySelectWritesFailed). In
// a run no box: the run tells afterwards which invoices it left.
void select_failed(const std::string& what) {
  ++failed_writes;
  last_failure = klv::db::errorcode();
  if (!quiet_writes) klv::ui::message(klv::db::error() + what);
}

std::string money_text(const PayAmount& v, const char* picture) {
  return klv::rt::format_text(klv::rt::Value(v), picture);
}

// The unposted payments of the invoice in API, by record id.
std::vector<Long> unposted_payments() {
  std::vector<Long> ids;
  const klv::abc::BufferGuard keep(APIP);
  APINVPMT.clear();
  APIP.InvoiceID = API.InvoiceID;
  if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) != 0) return ids;
  while (APINVPMT.next() == 0 && APIP.InvoiceID == API.InvoiceID)
    if (APIP.Posted != 1) ids.push_back(APIP.RecordID);
  return ids;
}

bool read_payment(Long id) {
  APINVPMT.clear();
  APIP.RecordID = id;
  return APINVPMT.get(APINVPMT.KeyRecordID) == 0;
}

// An unposted payment row of the invoice being selected, as the selection keeps it while
// it writes the invoice's rows: the rows a line's share joins and the sum checked at the
// end, without reading the invoice's payments again for every line.
struct UnpostedPaymentRow {
  Long id = 0;
  Long posted = 0;
  Long coPayee = 0;
  std::string job;
  PayAmount amount{};
  // A row the selection added: as it was last written, and its mark then (it is written
  // again by its mark, not read once more).
  std::optional<APINVPMT_Record> written;
  klv::db::RowMark mark;
};

UnpostedPaymentRow pending_row() {
  return {APIP.RecordID, APIP.Posted, APIP.CoPayee, clip(APIP.JobID), APIP.AmountPaid, std::nullopt, {}};
}

// Deletes the invoice's unposted payments; answers the retention they carried. A row that
// cannot be deleted stays pending: it goes into `left` when given.
PayAmount delete_unposted_payments(std::vector<UnpostedPaymentRow>* left = nullptr) {
  PayAmount retention{};
  for (Long id : unposted_payments()) {
    if (!read_payment(id)) continue;
    retention = amt(retention + APIP.RetentionPaid);
    if (APINVPMT.remove() != 0) {
      select_failed(" Deleting APInvPmt Record");
      if (left) left->push_back(pending_row());
    }
  }
  return retention;
}

// Deletes the line's unposted shares.
void delete_unposted_shares(Long detailId) {
  std::vector<Long> ids;
  APDETPMT.clear();
  APDP.DetailID = detailId;
  if (APDETPMT.set(APDETPMT.KeyDetailID, APDETPMT.KeyDetailID) == 0)
    while (APDETPMT.next() == 0 && APDP.DetailID == detailId)
      if (APDP.Posted != 1) ids.push_back(APDP.RecordID);
  for (Long id : ids) {
    APDETPMT.clear();
    APDP.RecordID = id;
    if (APDETPMT.get(APDETPMT.KeyRecordID) == 0 && APDETPMT.remove() != 0) select_failed(" Deleting APDetPmt");
  }
}

// A line of the invoice as read, with its mark: written back by the mark (put_at_mark)
// in the transaction it was read in, without reading it once more by its id.
struct ReadLine {
  APDETAIL_Record record;
  klv::db::RowMark mark;
};

// The lines of the invoice in API, as read.
std::vector<ReadLine> invoice_line_records() {
  std::vector<ReadLine> lines;
  APDETAIL.clear();
  APD.InvoiceID = API.InvoiceID;
  if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) != 0) return lines;
  while (APDETAIL.next() == 0 && APD.InvoiceID == API.InvoiceID) lines.push_back({APD, klv::db::row_mark(APDETAIL)});
  return lines;
}

std::vector<Long> invoice_lines() {
  std::vector<Long> ids;
  for (const auto& l : invoice_line_records()) ids.push_back(l.record.DetailID);
  return ids;
}

// The line as read, with the buffer's changes to it written by its mark: 0, or the
// write's error (33 when the line is gone since).
int put_read_line(const ReadLine& line) { return klv::db::put_at_mark(APDETAIL, line.mark, &line.record); }

bool read_line(Long id) {
  APDETAIL.clear();
  APD.DetailID = id;
  return APDETAIL.get(APDETAIL.KeyDetailID) == 0;
}

void take_out_of_totals(PaySelection& s) {
  if (auto* r = s.Row()) {
    s.TotalSelected = amt(s.TotalSelected - r->SQAmountSelected);
    s.TotalOpenAmount = amt(s.TotalOpenAmount - r->SQOpenAmount);
    s.TotalOpenRet = amt(s.TotalOpenRet - r->SQOpenRetention);
  }
}

bool read_pay_vendor(Long id) {
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(id);
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

// Whether a payment by `method` of the vendor in the buffer asks for a co-payee: the
// vendor requires one and the payment is a printed check.
bool co_payee_asked(klv::rt::Byte method) { return APV.CoPayeeRequired == 1 && method == 0; }

// The co-payee of the payment: asked when the vendor requires one and the payment is a
// printed check; in a multi-selection run a vendor is asked once.
void choose_co_payee(PaySelection& s, const std::string& question, bool consultRun) {
  auto& m = PaySelectModule();
  if (!co_payee_asked(m.PaymentMethod)) {
    m.CoPayee = 0;
    return;
  }
  const Long vendor = static_cast<Long>(APV.VendorID);
  if (consultRun && s.MultiMode == 1) {
    for (const auto& [v, c] : s.CoPayeeAnswers)
      if (v == vendor) {
        m.CoPayee = c;
        return;
      }
  }
  // The single Select asked before its transaction (CoPayeeAskedFirst).
  if (s.CoPayeeFirstVendor != 0 && s.CoPayeeFirstVendor == vendor) {
    m.CoPayee = s.CoPayeeFirstAnswer;
    return;
  }
  // A run asks before it opens its transaction (AskRunCoPayee); inside it nothing is asked.
  if (quiet_writes) {
    m.CoPayee = 0;
    return;
  }
  if (klv::ui::message(question, "Co-Payee?", MessageIcon::Question, "&Yes|&No") != 1) {
    m.CoPayee = 0;
    // "No" is the vendor's answer for the rest of the run as well.
    if (s.MultiMode == 1) s.CoPayeeAnswers.emplace_back(vendor, 0);
    return;
  }
  m.CoPayee = static_cast<Long>(APV.CoPayeeVendorID);
  m.SelectedVendorName = "";
  if (m.CoPayee != 0) {
    const klv::abc::BufferGuard keep(APVA);
    APVENDORALIAS.clear();
    APVA.VendorID = static_cast<klv::rt::ULong>(m.CoPayee);
    if (APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) != 0) m.CoPayee = 0;
    else m.SelectedVendorName = clip(APVA.VendorName).substr(0, 30);
  }
  const std::string filter = clip(REPORTFILTER.str().substr(0, 255));
  GetCoPayee();
  REPORTFILTER = filter;
  if (s.MultiMode == 1) s.CoPayeeAnswers.emplace_back(vendor, m.CoPayee);
}

// The co-payee question of a full selection of vendor APV's invoice: the check's amount is,
// in a run, what the run pays the vendor (its first invoice may hold only retention, and
// the question then named 0.00), else `pending`.
std::string co_payee_question(const PaySelection& s, Long vendor, const PayAmount& pending) {
  PayAmount check = pending;
  if (s.MultiMode == 1)
    if (const auto run = s.CoPayeeCheckAmounts.find(vendor); run != s.CoPayeeCheckAmounts.end()) check = run->second;
  std::string amount = money_text(check, "@n-12.2");
  amount.erase(0, amount.find_first_not_of(' '));
  return "Vendor (" + std::to_string(APV.VendorID) + ") " + clip(APV.VendorName) +
         " is currently set up to require co-payees on checks.|Do you wish to assign a co-payee for this check in "
         "the amount of $" +
         amount + "?";
}

void unsigned_contract_warning(PaySelection& s, const std::string& job, const std::string& costCode) {
  if (s.WarnUnsignedContract < 0) {
    const klv::abc::BufferGuard keep(SYS);
    SYSTEMS.clear();
    SYSTEMS.set();
    s.WarnUnsignedContract = SYSTEMS.next() == 0 && SYS.WarnUnsignedContract == 1 ? 1 : 0;
  }
  if (s.WarnUnsignedContract != 1) return;
  const klv::abc::BufferGuard keep(JCC);
  // The cost line's entry mask holds the cost code with its type, as the invoice does.
  if (!line_reads::ReadBudget(job, costCode)) return;
  if (JCC.ContractDate == 0 || JCC.ContractSigned != 0) return;
  if (s.GatherUnsignedContracts) {
    PayUnsignedContract u{API.VendorID, clip(APV.VendorName), clip(API.InvoiceNo), clip(job), clip(costCode)};
    if (std::find(s.UnsignedContracts.begin(), s.UnsignedContracts.end(), u) == s.UnsignedContracts.end())
      s.UnsignedContracts.push_back(std::move(u));
    return;
  }
  TellUnsignedContract({API.VendorID, clip(APV.VendorName), clip(API.InvoiceNo), clip(job), clip(costCode)});
}

// A new pending payment row of the invoice in API, with the hand payment values.
void prime_payment(klv::rt::Byte handCheck) {
  const auto& m = PaySelectModule();
  APINVPMT.clear();
  APIP.InvoiceID = API.InvoiceID;
  APIP.VendorID = API.VendorID;
  APIP.CheckNo = m.HandCheckNumber;
  APIP.PaidDate = m.HandCheckDate;
  APIP.CheckingAccount = m.HandCheckAccount;
  APIP.HandCheck = handCheck;
  APIP.Posted = 0;
}

bool contains(const std::vector<Long>& v, Long x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

void TellUnsignedContract(const PayUnsignedContract& u) {
  klv::ui::message("The signed contract form for the subcontract|on Job " + u.JobID + ", Cost Code " + u.CostCode +
                       " has not been|received from the following subcontractor:|(" + std::to_string(u.VendorID) +
                       ") " + u.VendorName,
                   "Unsigned Contract Warning", MessageIcon::Information);
}

PayAmount OpenAmount() {
  return amt(API.ApprovedAmount - API.Retention - API.Payments - API.PendingPayments - API.DiscountTaken -
             API.DiscountToBePosted);
}

PayAmount OpenRetention() { return amt(API.Retention - API.RetentionBillingsApplied - API.RetentionToBePosted); }

long PaySelection::Find(Long invoiceId) const {
  for (long n = 1; n <= Rows.records(); ++n)
    if (Rows.at(n).SQInvoiceID == invoiceId) return n;
  return 0;
}

// ---- the list ------------------------------------------------------------------------

void ColorPaySelectRow(const PaySelection& s, PaySelectRow& r) {
  r.TextColour = r.SelectedTextColour = -1;
  if (r.SQHoldPayment == 1) {
    r.TextColour = PayRed;
    r.SelectedTextColour = PayLightRed;
    return;
  }
  if (!s.ColorCoding) return;
  const bool open = !amt(r.SQApprovedAmount - r.SQRetention - r.SQPayments - r.SQDiscountTaken).is_zero();
  const auto today = klv::rt::today();
  if (!open) return;
  if (r.SQDueDate < today) {
    r.TextColour = PayGreen;
    r.SelectedTextColour = PayLime;
  } else if (r.SQDueDate <= today + 10) {
    r.TextColour = PayBlue;
    r.SelectedTextColour = PayAqua;
  }
}

void CountPaySelectRows(PaySelection& s) {
  const auto n = s.Rows.records();
  s.RecordCountDisplay = klv::abc::RecordCountText(n);  // "30,266 Records", as the vendor list counts
}

namespace {
const char* caption(int column, bool generic) {
  switch (column) {
    case 3: return "Rec";
    case 4: return "ID";
    case 5: return "Name";
    case 7: return "Invoice #";
    case 8: return "Invoice";
    case 9: return "Due";
    case 10: return "Discount";
    case 11: return generic ? "" : "Job";
    default: return nullptr;
  }
}
bool sortable(int column, bool generic) {
  return column == 3 || column == 4 || column == 5 || (column >= 7 && column <= 10) || (column == 11 && !generic);
}

void sort_rows(PaySelection& s) {
  using klv::rt::by;
  using klv::rt::by_desc;
  auto& q = s.Rows;
  const bool d = s.SortDescending;
  switch (s.SortColumn) {
    case 3: d ? q.sort(by_desc(&PaySelectRow::SQInvoiceID)) : q.sort(by(&PaySelectRow::SQInvoiceID)); break;
    case 4:
      d ? q.sort(by_desc(&PaySelectRow::SQVendorID), by(&PaySelectRow::SQInvoiceDate))
        : q.sort(by(&PaySelectRow::SQVendorID), by(&PaySelectRow::SQInvoiceDate));
      break;
    case 5:
      d ? q.sort(by_desc(&PaySelectRow::SQVendorSortName), by(&PaySelectRow::SQInvoiceDate))
        : q.sort(by(&PaySelectRow::SQVendorSortName), by(&PaySelectRow::SQInvoiceDate));
      break;
    case 7: d ? q.sort(by_desc(&PaySelectRow::SQInvoiceNo)) : q.sort(by(&PaySelectRow::SQInvoiceNo)); break;
    case 8: d ? q.sort(by_desc(&PaySelectRow::SQInvoiceDate)) : q.sort(by(&PaySelectRow::SQInvoiceDate)); break;
    case 9: d ? q.sort(by_desc(&PaySelectRow::SQDueDate)) : q.sort(by(&PaySelectRow::SQDueDate)); break;
    case 10: d ? q.sort(by_desc(&PaySelectRow::SQDiscountDate)) : q.sort(by(&PaySelectRow::SQDiscountDate)); break;
    case 11: d ? q.sort(by_desc(&PaySelectRow::SQJobID)) : q.sort(by(&PaySelectRow::SQJobID)); break;
    default: q.sort(by(&PaySelectRow::SQVendorID), by(&PaySelectRow::SQInvoiceDate)); break;
  }
}
}  // namespace

std::string PaySelectHeader(const PaySelection& s, int column) {
  const char* c = caption(column, s.Generic);
  if (!c) return {};
  std::string h = c;
  if (column == s.SortColumn && !h.empty()) h += s.SortDescending ? "[-]" : "[+]";
  return h;
}

void SortPaySelectList(PaySelection& s, int column, bool shift, bool reapply, Long restoreInvoiceId) {
  if (!reapply) {
    if (shift) {
      s.SortColumn = 0;
      s.SortDescending = false;
    } else if (sortable(column, s.Generic)) {
      s.SortDescending = column == s.SortColumn && !s.SortDescending;
      s.SortColumn = column;
    }
  }
  if (reapply || shift || sortable(column, s.Generic)) sort_rows(s);
  CountPaySelectRows(s);
  long row = s.Rows.records() > 0 ? 1 : 0;
  if (restoreInvoiceId != 0)
    if (const long found = s.Find(restoreInvoiceId); found != 0) row = found;
  s.Current = row;
}

std::string PaySelectLogText(const PaySelectRow& r, const PayAmount& before, const PayAmount& after) {
  const auto money = [](const PayAmount& v) { return money_text(v, "@n$-18.2"); };
  std::string number = clip(r.SQInvoiceNo).empty() ? std::string() : " #" + clip(r.SQInvoiceNo);
  std::string vendor = " from vendor (" + std::to_string(r.SQVendorID) + ") " + clip(r.SQVendorName);
  std::string text;
  if (before.is_zero() && after > 0)
    text = "Selected invoice" + number + vendor + " for payment of " + money(after);
  else if (before > 0 && after.is_zero())
    text = "Deselected invoice" + number + vendor + " for payment of " + money(before);
  else if (before > 0 && after > 0)
    text = "Changed pay amount for invoice" + number + vendor + " from " + money(before) + " to " + money(after);
  return text.substr(0, std::min<std::size_t>(text.size(), 100));
}

namespace {
void write_log(const std::string& text) {
  if (!text.empty()) invoices::LogActivity(text, "AP Select Invoices for Payment");
}

// The status of a row from its copied amounts (as loaded).
void status_from_copies(PaySelectRow& r) {
  r.SQFlag = 0;
  if (!r.SQPendingPayments.is_zero() || !r.SQDiscountToBePosted.is_zero())
    r.SQFlag = amt(r.SQApprovedAmount - r.SQRetention - r.SQPayments - r.SQDiscountTaken - r.SQDiscountToBePosted) ==
                       r.SQPendingPayments
                   ? 2
                   : 1;
  if (!r.SQRetentionToBePosted.is_zero()) {
    if (amt(r.SQRetention - r.SQRetentionBillingsApplied) != r.SQRetentionToBePosted) r.SQFlag = 1;
    else if (r.SQFlag == 0) r.SQFlag = 2;
  }
  r.SQFlag_Icon = static_cast<klv::rt::Short>(r.SQFlag + 1);
}

// The invoices with attachments, read in one pass.
std::set<Long> invoices_with_attachments() {
  std::set<Long> ids;
  const klv::abc::BufferGuard keep(IMG);
  IMAGES.clear();
  IMG.Type = "APInv";
  if (IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) != 0) return ids;
  while (IMAGES.next() == 0 && clip(IMG.Type) == "APInv") ids.insert(static_cast<Long>(IMG.NumericID));
  return ids;
}

bool has_attachments(Long invoiceId) {
  const klv::abc::BufferGuard keep(IMG);
  IMAGES.clear();
  IMG.Type = "APInv";
  IMG.NumericID = static_cast<klv::rt::ULong>(invoiceId);
  if (IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) != 0) return false;
  return IMAGES.next() == 0 && clip(IMG.Type) == "APInv" && IMG.NumericID == static_cast<klv::rt::ULong>(invoiceId);
}

// The invoice fields the list's view reads: `used` and every invoice field the filter
// names (a filter the engine cannot run wholly is tested on the row as read).
std::vector<std::string> invoice_fields(const PaySelectFilter& filter, std::vector<std::string> used) {
  const std::string& t = filter.text;
  for (std::size_t at = t.find("API:"); at != std::string::npos; at = t.find("API:", at)) {
    at += 4;
    std::size_t end = at;
    while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '_')) ++end;
    used.push_back(t.substr(at, end - at));
  }
  return used;
}

// The rows of a file kept by invoice (lines, payments) for the listed invoices, read
// alongside the list: the list is read in invoice order, and these rows are read ahead in
// ranges of invoice ids, each range one pass over the file's invoice key (`key`, ordered
// by invoice id and then as the key orders). A range grows while most invoices in it are
// listed and shrinks while few are, so that a long list reads the rows in a few passes and
// a list of invoices far apart reads hardly any rows of invoices it does not show. `item`
// takes what is wanted from the file's buffer; `invoice` is the buffer's invoice id.
template <class Record, class Item>
class ReadAhead {
 public:
  ReadAhead(klv::db::File& file, Record& buffer, klv::db::Key& key, const std::string& field, const std::string& name,
            std::vector<std::string> projection, Long (*invoice)(), Item (*item)())
      : view_(file), buffer_(buffer), invoice_(invoice), item_(item) {
    auto& b = klv::rt::Bindings::current();
    b.bind(name + "From", from_);
    b.bind(name + "To", to_);
    view_.project(file, std::move(projection));
    view_.order(key);
    view_.filter(field + " >= " + name + "From AND " + field + " <= " + name + "To");
    view_.page_size(1000);
  }
  // The range's bounds are bound by reference: a reader stays where it was made.
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The rows of the invoice, in the key's order (none: empty). Invoices are asked in id
  // order.
  const std::vector<Item>& Of(Long invoice) {
    if (!read_ || invoice > to_) ReadFrom(invoice);
    ++asked_;
    const auto found = rows_.find(invoice);
    return found == rows_.end() ? none_ : found->second;
  }

 private:
  void ReadFrom(Long invoice) {
    if (read_) span_ = asked_ * 4 >= span_ ? std::min<Long>(span_ * 2, 4096) : std::max<Long>(span_ / 2, 16);
    asked_ = 0;
    from_ = invoice;
    to_ = invoice > std::numeric_limits<Long>::max() - (span_ - 1) ? std::numeric_limits<Long>::max()
                                                                    : invoice + (span_ - 1);
    rows_.clear();
    const klv::abc::BufferGuard keep(buffer_);
    const int rc = opened_ ? view_.set() : view_.open();
    opened_ = opened_ || rc == 0;
    read_ = true;
    if (rc != 0) return;
    while (view_.next() == 0) rows_[invoice_()].push_back(item_());
  }

  klv::db::View view_;
  Record& buffer_;
  Long (*invoice_)();
  Item (*item_)();
  Long from_ = 0, to_ = 0;
  Long span_ = 16;
  Long asked_ = 0;
  bool read_ = false, opened_ = false;
  std::unordered_map<Long, std::vector<Item>> rows_;
  const std::vector<Item> none_;
};

// A line's job and cost code.
using LineJob = std::pair<std::string, std::string>;
using ListedLines = ReadAhead<APDETAIL_Record, LineJob>;

ListedLines listed_lines() {
  return ListedLines(
      APDETAIL, APD, APDETAIL.KeyInvoiceID, "APD:InvoiceID", "PSL:Lines", {"InvoiceID", "DetailID", "JobID", "CostCode"},
      [] { return static_cast<Long>(APD.InvoiceID); }, [] { return LineJob(clip(APD.JobID), clip(APD.CostCode)); });
}

// The cost code of the invoice's lines on `job` ("Multiple" for more than one, " " for one
// without a code); empty when none is on the job.
std::string line_code(ListedLines& lines, Long invoice, const std::string& job) {
  std::string code;
  for (const auto& [lineJob, lineCode] : lines.Of(invoice)) {
    if (lineJob != job) continue;
    if (!code.empty()) return "Multiple";
    code = lineCode.empty() ? " " : lineCode;
  }
  return code;
}

// What the list shows of a payment of an invoice.
struct PaymentMark {
  Long RecordID;
  Long Posted;
  klv::rt::Byte HandCheck;
};
using ListedPayments = ReadAhead<APINVPMT_Record, PaymentMark>;

ListedPayments listed_payments() {
  return ListedPayments(
      APINVPMT, APIP, APINVPMT.KeyInvoiceID, "APIP:InvoiceID", "PSL:Payments", {"RecordID", "InvoiceID", "Posted", "HandCheck"},
      [] { return static_cast<Long>(APIP.InvoiceID); },
      [] { return PaymentMark{APIP.RecordID, APIP.Posted, APIP.HandCheck}; });
}

// The invoice's job column: the job with the cost code of its lines on that job ("Multiple"
// for more than one; a subcontract or retention invoice shows its own cost code).
std::string job_display(ListedLines& lines) {
  std::string job = clip(API.JobID);
  const std::string type = clip(API.Type);
  if (type == "S" || type == "R") {
    // Nothing to show without a job and a cost code.
    if (job.empty() && clip(API.CostCode).empty()) return job;
    return (job + " - " + clip(API.CostCode)).substr(0, 30);
  }
  if (job.empty()) return job;
  const std::string code = line_code(lines, API.InvoiceID, job);
  if (code.empty()) return job;
  return (job + " - " + clip(code)).substr(0, 30);
}

// Whether the vendor's bank data makes it EFT-ready (any of bank, routing, account).
bool eft_ready(Long vendor) {
  const klv::abc::BufferGuard keep(PRDD);
  PRDDEP.clear();
  PRDD.VendorID = static_cast<klv::rt::ULong>(vendor);
  if (PRDDEP.set(PRDDEP.KeyVendorID, PRDDEP.KeyVendorID) != 0) return false;
  while (PRDDEP.next() == 0 && PRDD.VendorID == static_cast<klv::rt::ULong>(vendor))
    if (!clip(PRDD.BankName).empty() || !clip(PRDD.Routing).empty() || !clip(PRDD.Account).empty()) return true;
  return false;
}
}  // namespace

void LoadPaySelectList(PaySelection& s) {
  klv::ui::WaitCursor busy;
  std::map<Long, PayAmount> before;
  if (GLO::LogUserActivity == 2)
    for (const auto& r : std::as_const(s.Rows)) before[r.SQInvoiceID] = r.SQAmountSelected;
  s.PostedPaymentFound = false;
  s.TotalSelected = s.TotalOpenAmount = s.TotalOpenRet = s.TotalAvailableDiscount = PayAmount{};
  s.Rows.free();
  s.WarnUnsignedContract = -1;
  s.LimitsSet = false;
  const bool found = ReadPaySelectLimits();
  s.LimitsSet = found && PaySelectLimitsSet(APL);
  const bool eftOnly = s.LimitsSet && APL.Overpayments != 0;
  const auto today = klv::rt::today();
  const PaySelectFilter filter = PaySelectLimitFilter(APL, s.LimitsSet, today);

  std::set<Long> vendors;
  const std::set<Long> attached = invoices_with_attachments();
  {
    klv::rt::Bindings::Scope scope;
    filter.Bind(klv::rt::Bindings::current());
    ListedLines lines = listed_lines();
    ListedPayments payments = listed_payments();
    // The view reads only the fields the rows show; the buffers are put back afterwards, so
    // that no partly read record is left in them. Each vendor's name is read once.
    const klv::abc::BufferGuard keepInvoice(API);
    const klv::abc::BufferGuard keepVendor(APV);
    const klv::abc::BufferGuard keepPayment(APIP);
    klv::db::View v(APINV);
    v.project(APINV, invoice_fields(filter, {"InvoiceID", "VendorID", "InvoiceNo", "InvoiceDate", "DueDate",
                                             "DiscountExpires", "JobID", "CostCode", "Type", "ApprovedAmount",
                                             "Retention", "Payments", "PendingPayments", "DiscountTaken",
                                             "DiscountToBePosted", "RetentionToBePosted", "RetentionBillingsApplied",
                                             "Discount", "HoldPayment", "PartialPayment"}));
    v.page_size(500);
    v.order(APINV.KeyInvoiceID);
    v.filter(filter.text);
    std::unordered_map<Long, std::string> names;
    // The vendor's name as the list shows it (blank for a vendor not on file).
    const auto vendor_name = [&names](Long id) -> const std::string& {
      auto [at, added] = names.try_emplace(id);
      if (added) {
        const std::string name = read_pay_vendor(id) ? clip(APV.VendorName) : std::string();
        at->second = name.substr(0, std::min<std::size_t>(30, name.size()));
      }
      return at->second;
    };
    if (v.open() == 0) {
      while (v.next() == 0) {
        PaySelectRow r;
        r.SQInvoiceID = API.InvoiceID;
        r.SQMark = klv::db::row_mark(APINV);
        r.SQVendorID = API.VendorID;
        r.SQInvoiceNo = API.InvoiceNo;
        r.SQInvoiceDate = API.InvoiceDate;
        r.SQDueDate = API.DueDate;
        r.SQDiscountDate = API.DiscountExpires;
        r.SQJobID = API.JobID;
        r.SQApprovedAmount = API.ApprovedAmount;
        r.SQRetention = API.Retention;
        r.SQPayments = API.Payments;
        r.SQPendingPayments = API.PendingPayments;
        r.SQDiscountTaken = API.DiscountTaken;
        r.SQDiscountToBePosted = API.DiscountToBePosted;
        r.SQRetentionToBePosted = API.RetentionToBePosted;
        r.SQRetentionBillingsApplied = API.RetentionBillingsApplied;
        r.SQType = API.Type;
        r.SQDiscountAmount = API.Discount;
        r.SQAvailableDiscount =
            API.DiscountExpires >= today ? amt(API.Discount - API.DiscountTaken) : PayAmount{};
        r.SQHoldPayment = API.HoldPayment;
        status_from_copies(r);
        r.SQVendorName = vendor_name(API.VendorID);
        r.SQVendorSortName = klv::rt::upper(clip(r.SQVendorName));
        r.SQOpenAmount = OpenAmount();
        r.SQOpenRetention = OpenRetention();
        r.SQAmountSelected = amt(API.PendingPayments + API.RetentionToBePosted);
        if (r.SQOpenRetention.is_zero() && r.SQAvailableDiscount.is_zero() && r.SQOpenAmount.is_zero() &&
            r.SQAmountSelected.is_zero() && r.SQDiscountToBePosted.is_zero())
          continue;
        r.SQJobDisplay = job_display(lines);
        r.SQAttachments = attached.count(r.SQInvoiceID) != 0 ? 1 : 0;
        r.SQAttachments_Icon = r.SQAttachments ? 9 : 1;
        for (const PaymentMark& p : payments.Of(r.SQInvoiceID)) {
          if (p.Posted == 1) {
            s.PostedPaymentFound = true;
            const std::string no = clip(r.SQInvoiceNo);
            if (!no.empty() && no[0] != '*') r.SQInvoiceNo = "* " + no;
          } else if (p.RecordID != 0) {
            if (API.PartialPayment > 1) {
              r.SQFlag = 7;
              r.SQFlag_Icon = 8;
            } else if (p.HandCheck >= 1 && p.HandCheck <= 3) {
              r.SQFlag_Icon = static_cast<klv::rt::Short>(4 + p.HandCheck);
            }
          }
        }
        ColorPaySelectRow(s, r);
        vendors.insert(r.SQVendorID);
        s.Rows.buf = r;
        s.Rows.add();
        if (s.Rows.records() == 50 && s.FirstPageLoaded) s.FirstPageLoaded();
      }
    }
  }
  // EFT readiness of the listed vendors; with "EFT Vendors Only" the others' rows go.
  std::set<Long> ready;
  for (Long v : vendors)
    if (eft_ready(v)) ready.insert(v);
  for (long n = s.Rows.records(); n >= 1; --n) {
    PaySelectRow& r = s.Rows.at(n);
    if (ready.count(r.SQVendorID) != 0) {
      r.SQVendorEFT = 1;
      r.SQVendorEFT_Icon = 4;
    } else if (eftOnly) {
      s.Rows.get(n);
      s.Rows.del();
    }
  }
  for (const auto& r : std::as_const(s.Rows)) {
    s.TotalSelected = amt(s.TotalSelected + r.SQAmountSelected);
    s.TotalOpenAmount = amt(s.TotalOpenAmount + r.SQOpenAmount);
    s.TotalOpenRet = amt(s.TotalOpenRet + r.SQOpenRetention);
    s.TotalAvailableDiscount = amt(s.TotalAvailableDiscount + r.SQAvailableDiscount);
  }
  if (GLO::LogUserActivity == 2 && !before.empty()) {
    klv::db::Transaction tx;
    const bool open = tx.begin(5, {&USERLOG}) == 0;
    for (const auto& r : std::as_const(s.Rows))
      if (const auto old = before.find(r.SQInvoiceID); old != before.end() && old->second != r.SQAmountSelected)
        write_log(PaySelectLogText(r, old->second, r.SQAmountSelected));
    if (open) (void)tx.commit();
  }
}

// ---- the routines -----------------------------------------------------------------------

namespace {
// Whether selecting the invoice in API in full takes its discount, for the method.
bool discount_taken(klv::rt::Byte method) {
  const auto& m = PaySelectModule();
  const klv::rt::Date cutoff = m.ForceDiscount ? 0 : klv::rt::today();
  const bool offered = !amt(API.Discount - API.DiscountTaken).is_zero();
  return offered && (((method == 0 || method == 3) && API.DiscountExpires >= cutoff) ||
                     (method == 1 && API.DiscountExpires >= m.HandCheckDate));
}
}  // namespace

PayAmount PendingInFull(klv::rt::Byte method) {
  const PayAmount open = amt(API.ApprovedAmount - API.Retention - API.Payments - API.DiscountTaken);
  return discount_taken(method) ? amt(open - amt(API.Discount - API.DiscountTaken)) : open;
}

void SelectInvoiceForPayment(PaySelection& s) {
  auto& m = PaySelectModule();
  bool card = false;
  if (m.PaymentMethod == 2) {
    card = true;
    m.PaymentMethod = 1;
  } else if (m.PaymentMethod == 4) {
    m.HandCheckNumber = "PreNote";
    m.PaymentMethod = 0;
  }
  if (s.MultiMode == 1 && !API.NotApproved.is_zero()) {
    s.Disputed.push_back({clip(API.InvoiceNo).substr(0, std::min<std::size_t>(20, clip(API.InvoiceNo).size())),
                          API.VendorID, API.NotApproved});
    return;
  }
  take_out_of_totals(s);
  API.PendingPayments = amt(API.ApprovedAmount - API.Retention - API.Payments - API.DiscountTaken);
  API.PendingHandCheck = m.HandCheckNumber.str().substr(0, 12);
  API.PendingHandCheckDate = m.HandCheckDate;
  API.PendingCheckingAccount = m.HandCheckAccount;
  const bool taken = discount_taken(m.PaymentMethod);
  PayAmount remaining{};
  if (taken) {
    API.DiscountToBePosted = amt(API.Discount - API.DiscountTaken);
    API.PendingPayments = amt(API.PendingPayments - API.DiscountToBePosted);
    remaining = API.DiscountToBePosted;
  } else {
    // Selecting in full starts from scratch: a discount chosen earlier and no longer
    // taken does not stay pending.
    API.DiscountToBePosted = PayAmount{};
  }
  if (static_cast<Long>(APV.VendorID) != API.VendorID) read_pay_vendor(API.VendorID);
  // The question's words only where it may be asked (the vendor's printed check).
  choose_co_payee(s, co_payee_asked(m.PaymentMethod) ? co_payee_question(s, API.VendorID, API.PendingPayments) : std::string(), true);
  API.PendingCoPayee = m.CoPayee;
  // The earlier pending rows go, and the retention they were to pay with them.
  std::vector<UnpostedPaymentRow> pending;
  const PayAmount oldRetention = delete_unposted_payments(&pending);
  API.RetentionToBePosted = amt(API.RetentionToBePosted - oldRetention);
  if (API.RetentionToBePosted < 0) API.RetentionToBePosted = PayAmount{};
  if (APINV.put() != 0) select_failed(" Saving APInv Record(2)");
  const klv::rt::Byte handCheck = card ? 2 : m.PaymentMethod;
  bool inserted = false;

  if (clip(API.Type) == "T") {
    // The lines are read once; a line is read again by its id only to be written.
    long counter = 0;
    double openTotal = 0;
    // They are written back as read here, inside the selection's transaction (a line
    // changed since is refused by its write).
    const auto lines = invoice_line_records();
    for (const auto& [line, mark] : lines) {
      const PayAmount open = amt(line.TotalAmount - line.Payments);
      if (open.is_zero()) continue;
      ++counter;
      openTotal += open.to_double();
    }
    const PayAmount toShare = API.DiscountToBePosted;
    for (const auto& read : lines) {
      const APDETAIL_Record& line = read.record;
      const Long id = line.DetailID;
      const PayAmount open = amt(line.TotalAmount - line.Payments);
      // A line with nothing open gets no share of the payment.
      if (open.is_zero()) {
        if (!line.PendingPayments.is_zero()) {
          APD = line;
          APD.PendingPayments = PayAmount{};
          if (const int rc = put_read_line(read); rc != 0 && rc != klv::db::RecordNotAvailable)
            select_failed(" Saving APDetail");
        }
        delete_unposted_shares(id);
        continue;
      }
      APD = line;
      APD.PendingPayments = open;
      APD.CoPayee = API.PendingCoPayee;
      // A line gone since it was read is passed over, as a read of it by its id finds none.
      if (const int rc = put_read_line(read); rc == klv::db::RecordNotAvailable) continue;
      else if (rc != 0) select_failed(" Saving APDetail");
      // The line's discount share: the last counted line takes what rounding left.
      PayAmount share{};
      const bool discount = openTotal != 0 && !toShare.is_zero();
      if (discount) {
        if (counter > 1) {
          share = PayAmount(klv::rt::Dec::from_double(open.to_double() * toShare.to_double() / openTotal).round(2));
          remaining = amt(remaining - share);
          --counter;
        } else {
          share = remaining;
          remaining = PayAmount{};
        }
      }
      // The line's payment row: the first pending row of its co-payee (and of its job
      // for a job line).
      const bool jobLine = clip(APD.DetailType) == "Job";
      UnpostedPaymentRow* row = nullptr;
      for (auto& p : pending) {
        if (p.posted != 0 || p.coPayee != APD.CoPayee) continue;
        if (jobLine && p.job != clip(APD.JobID)) continue;
        if (p.written) APIP = *p.written;
        else if (!read_payment(p.id)) continue;
        row = &p;
        break;
      }
      Long rowId = 0;
      if (row != nullptr) {
        rowId = row->id;
        APIP.AmountPaid = amt(APIP.AmountPaid + open - share);
        APIP.DiscountTaken = klv::rt::Decimal<17, 2>(APIP.DiscountTaken + share);
        APIP.CheckNo = m.HandCheckNumber;
        APIP.PaidDate = m.HandCheckDate;
        APIP.CheckingAccount = m.HandCheckAccount;
        APIP.HandCheck = handCheck;
        if ((row->written ? klv::db::put_at_mark(APINVPMT, row->mark, &*row->written) : APINVPMT.put()) != 0) {
          select_failed(" Saving APInvPmt");
        } else {
          row->amount = APIP.AmountPaid;
          if (row->written) {
            row->written = APIP;
            row->mark = klv::db::row_mark(APINVPMT);
          }
        }
      }
      if (jobLine && COSTCODELEN >= 0 && clip(APD.CostCode).size() > static_cast<std::size_t>(COSTCODELEN) &&
          APD.CostCode.str()[static_cast<std::size_t>(COSTCODELEN)] == 'S')
        unsigned_contract_warning(s, clip(APD.JobID), clip(APD.CostCode));
      if (rowId == 0) {
        prime_payment(handCheck);
        APIP.AmountPaid = amt(open - share);
        APIP.DiscountTaken = share;
        APIP.CoPayee = m.CoPayee;
        APIP.JobID = APD.JobID;
        if (APINVPMT.add() != 0) {
          select_failed(" Inserting APInvPmt");
        } else {
          pending.push_back(pending_row());
          pending.back().written = APIP;
          pending.back().mark = klv::db::row_mark(APINVPMT);
        }
        rowId = APIP.RecordID;
      }
      delete_unposted_shares(id);
      APDETPMT.clear();
      APDP.DetailID = id;
      APDP.APIPID = rowId;
      APDP.CheckNo = m.HandCheckNumber;
      APDP.AmountPaid = open;
      APDP.Posted = 0;
      if (APDETPMT.add() != 0) {
        ++failed_writes;
        last_failure = klv::db::errorcode();
        if (!quiet_writes) klv::ui::message("Error Inserting APDetPmt Record");
      }
    }
  } else {
    if (!API.PendingPayments.is_zero()) {
      prime_payment(handCheck);
      APIP.AmountPaid = API.PendingPayments;
      APIP.DiscountTaken = remaining;
      APIP.CoPayee = m.CoPayee;
      APIP.JobID = API.JobID;
      if (APINVPMT.add() != 0) select_failed(" Inserting APInvPmt");
      else inserted = true;
    }
    unsigned_contract_warning(s, clip(API.JobID), clip(API.CostCode));
  }
  if (s.EFTMode == 2) ++s.EFTSelectedCount;
  m.PaymentMethod = 0;
  // The pending rows must add up to the pending amount; when they do not the selection
  // is undone.
  PayAmount sum{};
  if (clip(API.Type) == "T") {
    for (const auto& p : pending) sum = amt(sum + p.amount);
  } else {
    // The earlier rows are gone: what is pending is the one row written above.
    sum = inserted ? API.PendingPayments : PayAmount{};
  }
  if (sum != API.PendingPayments) {
    if (s.MultiMode == 1) s.DataMismatchFound = 1;
    else
      klv::ui::message("Please use the Partial Payments/Other Options button to select this invoice.",
                       "Data Integrity Mismatch", MessageIcon::Information);
    DeselectInvoiceForPayment(s, false);
    if (s.EFTMode == 2) --s.EFTSelectedCount;
  }
}

void SelectRetentionForPayment(PaySelection& s) {
  auto& m = PaySelectModule();
  take_out_of_totals(s);
  API.PendingHandCheck = m.HandCheckNumber.str().substr(0, 12);
  API.PendingHandCheckDate = m.HandCheckDate;
  API.PendingCheckingAccount = m.HandCheckAccount;
  const PayAmount retention = s.Row() ? s.Row()->SQOpenRetention : OpenRetention();
  API.RetentionToBePosted = amt(API.RetentionToBePosted + retention);
  read_pay_vendor(API.VendorID);
  choose_co_payee(s, "This vendor is currently set up to require co-payees on checks.|Do you wish to assign a co-payee "
                  "for this check?",
                  false);
  API.PendingCoPayee = m.CoPayee;
  prime_payment(m.PaymentMethod);
  APIP.AmountPaid = PayAmount{};
  APIP.DiscountTaken = PayAmount{};
  APIP.RetentionPaid = retention;
  APIP.CoPayee = API.PendingCoPayee;
  APIP.JobID = API.JobID;
  if (m.PaymentMethod == 1 || m.PaymentMethod == 2) {
    APIP.PaidDate = API.PendingHandCheckDate;
    APIP.CheckNo = API.PendingHandCheck;
    APIP.CheckingAccount = API.PendingCheckingAccount;
    // Retention paid by card stays a card payment.
    APIP.HandCheck = m.PaymentMethod;
  } else {
    APIP.PaidDate = 0;
    APIP.CheckNo = "";
    APIP.CheckingAccount = "";
    APIP.HandCheck = m.PaymentMethod == 4 ? 0 : m.PaymentMethod;
    if (m.PaymentMethod == 4) APIP.CheckNo = "PreNote";
  }
  if (APINVPMT.add() != 0) select_failed(" Inserting APInvPmt");
  if (APINV.put() != 0) select_failed(" saving APInv");
}

void DeselectInvoiceForPayment(PaySelection& s, bool takeOutOfTotals) {
  if (takeOutOfTotals) take_out_of_totals(s);
  API.PendingPayments = PayAmount{};
  API.RetentionToBePosted = PayAmount{};
  API.DiscountToBePosted = PayAmount{};
  API.PendingCoPayee = 0;
  API.PendingHandCheck = "";
  API.PendingCheckingAccount = "";
  API.PendingHandCheckDate = 0;
  API.PartialPayment = 0;
  if (APINV.put() != 0) select_failed(" Saving APInv Record(1)");
  if (clip(API.Type) == "T") {
    for (Long id : invoice_lines()) {
      delete_unposted_shares(id);
      if (read_line(id) && !APD.PendingPayments.is_zero()) {
        APD.PendingPayments = PayAmount{};
        if (APDETAIL.put() != 0) select_failed(" Saving APDetail");
      }
    }
  }
  (void)delete_unposted_payments();
}

long PaySelectWritesFailed() { return failed_writes; }

int PaySelectLastFailure() { return last_failure; }

PaySelectQuietWrites::PaySelectQuietWrites() : was_(quiet_writes) { quiet_writes = true; }
PaySelectQuietWrites::~PaySelectQuietWrites() { quiet_writes = was_; }

void AskRunCoPayee(PaySelection& s, Long vendor) {
  auto& m = PaySelectModule();
  if (!read_pay_vendor(vendor)) return;
  const klv::rt::Byte method = m.PaymentMethod;
  m.PaymentMethod = 0;  // the question is a printed check's
  choose_co_payee(s, co_payee_question(s, vendor, PayAmount{}), true);
  m.PaymentMethod = method;
}

CoPayeeAskedFirst::CoPayeeAskedFirst(PaySelection& s, bool retention) : s_(s) {
  auto& m = PaySelectModule();
  s.CoPayeeFirstVendor = 0;
  if (static_cast<Long>(APV.VendorID) != API.VendorID && !read_pay_vendor(API.VendorID)) return;
  // The method the selection writes with (a card is a hand payment, a pre-note a printed check).
  const klv::rt::Byte method = m.PaymentMethod == 2 ? 1 : m.PaymentMethod == 4 ? 0 : m.PaymentMethod;
  if (!co_payee_asked(method)) return;
  if (retention)
    choose_co_payee(s, "This vendor is currently set up to require co-payees on checks.|Do you wish to assign a "
                       "co-payee for this check?",
                    false);
  else
    choose_co_payee(s, co_payee_question(s, API.VendorID, PendingInFull(method)), true);
  s.CoPayeeFirstAnswer = m.CoPayee;
  s.CoPayeeFirstVendor = API.VendorID;
}

CoPayeeAskedFirst::~CoPayeeAskedFirst() { s_.CoPayeeFirstVendor = 0; }

void RefreshPaySelectRow(PaySelection& s) {
  auto* r = s.Row();
  if (!r) return;
  APINV.clear();
  API.InvoiceID = r->SQInvoiceID;
  r->SQMark = APINV.get(APINV.KeyInvoiceID) == 0 ? klv::db::row_mark(APINV) : klv::db::RowMark{};
  PayAmount discount = API.Discount;
  if (!API.DiscountTaken.is_zero() && discount.is_zero()) discount = API.DiscountTaken;
  r->SQAvailableDiscount = amt(discount - API.DiscountTaken);
  r->SQOpenRetention = OpenRetention();
  r->SQOpenAmount = OpenAmount();
  const PayAmount old = r->SQAmountSelected;
  r->SQAmountSelected = amt(API.PendingPayments + API.RetentionToBePosted);
  r->SQHoldPayment = API.HoldPayment;
  r->SQApprovedAmount = API.ApprovedAmount;
  r->SQRetention = API.Retention;
  r->SQPayments = API.Payments;
  r->SQDiscountTaken = API.DiscountTaken;
  r->SQPendingPayments = API.PendingPayments;
  r->SQDiscountToBePosted = API.DiscountToBePosted;
  r->SQRetentionToBePosted = API.RetentionToBePosted;
  r->SQRetentionBillingsApplied = API.RetentionBillingsApplied;
  if (GLO::LogUserActivity == 2 && old != r->SQAmountSelected) write_log(PaySelectLogText(*r, old, r->SQAmountSelected));
  r->SQFlag = 0;
  if (!API.PendingPayments.is_zero() || !API.DiscountToBePosted.is_zero())
    r->SQFlag = amt(API.ApprovedAmount - API.Retention - API.Payments - API.DiscountTaken - API.DiscountToBePosted) ==
                        API.PendingPayments
                    ? 2
                    : 1;
  r->SQAttachments = has_attachments(r->SQInvoiceID) ? 1 : 0;
  r->SQAttachments_Icon = r->SQAttachments ? 9 : 1;
  if (!API.RetentionToBePosted.is_zero()) r->SQFlag = OpenRetention().is_zero() ? 2 : 1;
  r->SQFlag_Icon = static_cast<klv::rt::Short>(r->SQFlag + 1);
  if (API.PartialPayment < 2) {
    const auto ids = unposted_payments();
    if (!ids.empty() && read_payment(ids.front()) && APIP.HandCheck >= 1 && APIP.HandCheck <= 3)
      r->SQFlag_Icon = static_cast<klv::rt::Short>(4 + APIP.HandCheck);
  } else {
    r->SQFlag = 7;
    r->SQFlag_Icon = 8;
  }
  ColorPaySelectRow(s, *r);
  s.TotalSelected = amt(s.TotalSelected + r->SQAmountSelected);
  s.TotalOpenAmount = amt(s.TotalOpenAmount + r->SQOpenAmount);
  s.TotalOpenRet = amt(s.TotalOpenRet + r->SQOpenRetention);
}

// ---- reminders -------------------------------------------------------------------------

void RemindOutstandingLienWaiver(PaySelection& s, Long vendorId) {
  if (contains(s.RemindedVendors, vendorId)) return;
  s.RemindedVendors.push_back(vendorId);
  if (static_cast<Long>(APV.VendorID) != vendorId) read_pay_vendor(vendorId);
  const klv::abc::BufferGuard keep(APLW);
  APLIEN.clear();
  APLW.VendorID = static_cast<klv::rt::ULong>(vendorId);
  if (APLIEN.set(APLIEN.KeyVendorID, APLIEN.KeyVendorID) != 0) return;
  while (APLIEN.next() == 0 && APLW.VendorID == static_cast<klv::rt::ULong>(vendorId)) {
    if (APLW.DateSent == 0 || APLW.DateSigned != 0) continue;
    const auto date = [](klv::rt::Date d) { return klv::rt::format(klv::rt::Value(d), "@d01b"); };
    klv::ui::message("A Lien Waiver has been sent to this vendor which has not|yet been signed and returned.||Vendor:" +
                         std::string(21, ' ') + std::to_string(vendorId) + " " + clip(APV.VendorName) + "|" +
                         "Check Number:      " + clip(APLW.CheckNumber) + "|" + "Payment Amount:  " +
                         klv::rt::format_text(klv::rt::Value(APLW.Amount), "@n-22.2b") + "|" +
                         "Payment Date:         " + date(APLW.CheckDate) + "|" + "Lien Issue Date:        " +
                         date(APLW.DateSent),
                     "Outstanding Lien Waiver Reminder", MessageIcon::Information);
    return;
  }
}

void ShowImportantJobNotes(PaySelection& s) {
  for (const std::string& job : s.NoteJobs) {
    std::vector<NOTES_Record> notes;
    NOTES.clear();
    NOTE.JobID = job;
    if (NOTES.set(NOTES.KeyJobID, NOTES.KeyJobID) == 0)
      while (NOTES.next() == 0 && clip(NOTE.JobID) == job)
        if (NOTE.RemindFlags.str().find('G') != std::string::npos && !contains(s.ShownNotes, NOTE.RecordID))
          notes.push_back(NOTE);
    for (const auto& n : notes) {
      s.ShownNotes.push_back(n.RecordID);
      JCHEADER.clear();
      JCH.JobID = job;
      if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCH.JobName = "";
      klv::ui::message("Job (" + job + ") " + clip(JCH.JobName) + "|" + clip(n.Heading) + "|" + clip(n.Note),
                       "Important Job Note", "~bell.ico", "&OK");
    }
  }
}

void ShowImportantVendorNotes(PaySelection& s) {
  const auto* r = s.Row();
  if (!r) return;
  std::vector<NOTES_Record> notes;
  NOTES.clear();
  NOTE.VendorID = static_cast<klv::rt::ULong>(r->SQVendorID);
  if (NOTES.set(NOTES.KeyVendorID, NOTES.KeyVendorID) == 0)
    while (NOTES.next() == 0 && NOTE.VendorID == static_cast<klv::rt::ULong>(r->SQVendorID))
      if (NOTE.RemindFlags.str().find('B') != std::string::npos && !contains(s.ShownNotes, NOTE.RecordID))
        notes.push_back(NOTE);
  for (const auto& n : notes) {
    s.ShownNotes.push_back(n.RecordID);
    std::string text = clip(n.Note);
    for (std::size_t p = 49; p < text.size();) {
      const auto blank = text.find(' ', p);
      if (blank == std::string::npos) break;
      text[blank] = '|';
      p = blank + 50;
    }
    klv::ui::message("Vendor (" + std::to_string(r->SQVendorID) + ") " + clip(r->SQVendorName) + "|" +
                         clip(n.Heading) + "|" + text,
                     "Important Vendor Note", "~bell.ico", "&OK");
  }
}

}  // namespace klvap
