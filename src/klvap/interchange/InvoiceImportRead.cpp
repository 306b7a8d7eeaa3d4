// The invoice import's reading: lines cut into fields by the source's map (comma, tab or
// fixed positions), values converted (texts cut to their fields, amounts deformatted, dates
// by the source's format), header and detail records checked against the company's files
// through InvoiceLookups, rejected records' invoices dropped whole, and the totals step.
// It needs no data library, so the fuzz target fuzz_import_invoice builds it with stand-in
// lookups.
#include "klvap/interchange/InvoiceImportRead.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "klvap/interchange/ImportDate.hpp"
#include "klvap/interchange/ImportText.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/encoding.hpp"

namespace klvap::interchange {

namespace {

using klv::rt::Dec;


std::string cut(std::string_view s, std::size_t width) { return std::string(s.substr(0, std::min(s.size(), width))); }

std::string error_text(std::string s) {
  if (s.size() > ErrorTextWidth) s.resize(ErrorTextWidth);
  return s;
}

bool is_header_line(std::string_view line) {
  auto h = [](char c) { return c == 'H' || c == 'h'; };
  return (!line.empty() && h(line[0])) || (line.size() > 1 && h(line[1]));
}

// Thousands separators, currency signs and blanks removed.
std::string deformat(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ',' && c != '$' && c != ' ' && c != '\x80' && c != '\xA3' && c != '\xA5') out.push_back(c);
  return out;
}

// An amount of `places` places and at most `whole` digits before the point; nullopt when
// the text is no such number. Empty text is zero.
// `rounded_away` is set when a value that is not zero rounds to zero.
std::optional<Dec> amount(std::string_view text, bool deformatted, int whole, int places, bool* rounded_away = nullptr) {
  const std::string t = deformatted ? deformat(text) : std::string(ClipView(text));
  if (t.find_first_not_of(' ') == std::string::npos) return Dec();
  std::optional<Dec> d;
  try {
    d = Dec::parse(t);
    if (!d) return std::nullopt;
    const bool was_zero = d->is_zero();
    d = d->round(places);
    if (rounded_away) *rounded_away = !was_zero && d->is_zero();
    Dec limit = 1;
    for (int k = 0; k < whole; ++k) limit *= Dec(10);
    if (Dec::cmp(*d, limit) >= 0 || Dec::cmp(*d, -limit) <= 0) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  return d;
}

// A whole number 0 to 4294967295; nullopt when the text is no such number.
std::optional<std::uint32_t> whole_number(std::string_view text, bool deformatted) {
  const std::optional<Dec> d = amount(text, deformatted, 10, 4);
  if (!d || d->sign() < 0 || Dec::cmp(*d, d->trunc(0)) != 0) return std::nullopt;
  const std::int64_t n = d->to_int64();
  if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// The first error found while storing a record's values, and the first warning (the record
// is kept, the warning listed).
struct ValueErrors {
  std::string text;
  std::string warning;
  bool blank_total = false;  // the total column ("A") was there and blank
  void bad(std::string_view kind, std::string_view field, std::string_view value) {
    if (text.empty()) text = std::string(kind) + " (" + std::string(field) + "): " + std::string(ClipView(value));
  }
  void warn(std::string_view kind, std::string_view field, std::string_view value) {
    note(std::string(kind) + " (" + std::string(field) + "): " + std::string(ClipView(value)));
  }
  void note(std::string text) {
    if (warning.empty()) warning = std::move(text);
  }
};

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Quotes that leave a field's end in doubt reject the line: text after a closing quote, or
// a quote that never closes in a column that is not the map's last (the export leaves only
// the last text of a line open).
void quote_faults(const FieldCursor& cursor, bool last_column, std::string_view field, ValueErrors& e) {
  if (cursor.LastQuotes() == FieldCursor::TextAfterQuote) e.bad("Text after quote", field, cursor.LastRaw());
  else if (cursor.LastQuotes() == FieldCursor::Unclosed && !last_column) e.bad("Unclosed quote", field, cursor.LastRaw());
}

class Reader {
public:
  Reader(const InvoiceSourceLayout& layout, InvoiceLookups& lookups, klv::rt::Date today)
      : layout_(layout), lookups_(lookups), today_(today),
        format_(layout.Format.empty() ? 'C' : layout.Format[0]) {
    for (const FieldColumn& c : layout.Map.header) header_codes_.push_back(CodeOfField(Family::Invoice, MapPart::Header, c.Field));
    for (const FieldColumn& c : layout.Map.detail) detail_codes_.push_back(CodeOfField(Family::Invoice, MapPart::Detail, c.Field));
  }

  void ReadFile(LineSource& file, bool title, int kind);  // kind: 0 one file, 1 header file, 2 detail file
  void Finish();
  InvoiceReading result;

private:
  void Error(std::int64_t line, std::string text) {
    if (result.Stopped) return;
    result.Errors.push_back({line, error_text(std::move(text))});
    if (result.Errors.size() >= MostImportErrors) {
      result.Errors.push_back({0, "Too many errors; reading stopped"});
      result.Stopped = true;
    } else if (result.Errors.size() == NotTextErrors && result.Invoices.empty() &&
               bad_character_lines_ * 2 >= NotTextErrors) {
      result.Errors.push_back({0, "Not a text file; reading stopped"});
      result.Stopped = true;
    }
  }
  void Reject(std::int64_t line, std::string text, std::optional<std::uint32_t> unit) {
    Error(line, std::move(text));
    if (unit) rejected_units_.push_back(*unit);
  }
  // Cuts a line into its part's fields and stores them; the first bad value's text, or an
  // extra column's, in `errors`.
  void ReadHeader(std::string_view line, ImportInvoice& iq, ValueErrors& errors, bool one_file);
  void ReadDetail(std::string_view line, ImportDetail& dq, ValueErrors& errors, bool one_file);
  void ExtraColumn(const FieldCursor& cursor, std::size_t columns, ValueErrors& errors) {
    const std::string_view rest = cursor.Rest();
    if (rest.find_first_not_of(format_ == 'T' ? " \t" : format_ == 'C' ? " ," : " ") == std::string_view::npos) return;
    if (errors.text.empty())
      errors.text = "Extra column " + std::to_string(columns + 1) + ": " + std::string(ClipView(rest));
  }
  // The header checks: "" when kept, else the rejection's text.
  std::string CheckHeader(ImportInvoice& iq);
  std::string CheckDetail(ImportDetail& dq);
  // The invoice id of a line of the detail file too long to read, from its beginning.
  std::optional<std::uint32_t> DetailIdOfHead(std::string_view head, bool utf8);
  klv::rt::Date ReadDate(std::string_view value, std::string_view field, ValueErrors& errors) {
    const ImportDate d = ParseImportDate(value, layout_.DateFormat, today_);
    if (d.verdict == DateVerdict::Bad) errors.bad("Bad Date", field, value);
    return d.date;
  }
  Dec ReadAmount(std::string_view value, std::string_view field, bool deformatted, int whole, int places,
                 ValueErrors& errors) {
    bool rounded_away = false;
    const std::optional<Dec> d = amount(value, deformatted, whole, places, &rounded_away);
    if (!d) errors.bad("Bad Amount", field, value);
    if (rounded_away) errors.warn("Rounds to 0", field, value);
    return d ? *d : Dec();
  }
  std::uint32_t ReadWhole(std::string_view value, std::string_view field, bool deformatted, ValueErrors& errors) {
    const std::optional<std::uint32_t> n = whole_number(value, deformatted);
    if (!n) errors.bad("Bad Number", field, value);
    return n ? *n : 0;
  }

  const InvoiceSourceLayout& layout_;
  InvoiceLookups& lookups_;
  klv::rt::Date today_;
  char format_;
  std::uint32_t header_count_ = 0;
  // The verdict on the last header record of a one-file layout: kept, or its text.
  bool header_kept_ = false;
  bool header_seen_ = false;
  std::string header_text_;
  bool header_too_long_ = false;  // refused as a line too long to read
  std::set<std::uint32_t> accepted_;
  // The vendors and numbers (InvoiceNumberKey) of the invoices kept so far.
  std::set<std::pair<std::uint32_t, std::string>> file_numbers_;
  // The invoices of the header file refused: their lines in the detail file go with them.
  std::set<std::uint32_t> refused_;
  std::unordered_map<std::uint32_t, std::size_t> invoice_at_;
  std::vector<std::uint32_t> rejected_units_;
  // The last detail line read had no account column at all (a comma or tab line cut
  // short): what its refusal says in place of a bad account.
  std::string detail_account_missing_;
  std::set<std::uint32_t> blank_totals_;
  std::size_t bad_character_lines_ = 0;
  // The code of each column of the map's parts.
  std::vector<std::string_view> header_codes_, detail_codes_;
};

void Reader::ReadHeader(std::string_view line, ImportInvoice& iq, ValueErrors& e, bool one_file) {
  FieldCursor cursor(line, format_);
  const ColumnList& columns = layout_.Map.header;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const FieldColumn& c = columns[k];
    const std::string v = cursor.Next(c.Length);
    if (one_file) iq.InvoiceID = header_count_;
    const std::string_view code = header_codes_[k];
    const std::string_view name = c.Field;
    quote_faults(cursor, k + 1 == columns.size(), name, e);
    if (code == "A") e.blank_total = blank(v);
    if (code.size() != 1) continue;
    switch (code[0]) {
      case '*': if (one_file) iq.RecordType = cut(v, 1); break;
      case 'I': iq.InvoiceID = ReadWhole(v, name, true, e); break;
      case 'V': iq.VendorID = ReadWhole(v, name, true, e); break;
      case '#': iq.InvoiceNo = cut(v, 30); break;
      case 'T': iq.Type = cut(v, 1); break;
      case 'N': iq.Description = cut(v, 50); break;
      case 'J': iq.JobID = cut(v, 10); break;
      case 'C': iq.CostCode = cut(v, 14); break;
      case 'P': iq.PurchaseOrderID = cut(v, 15); break;
      case 'k': iq.CheckNumber = cut(v, 15); break;
      case 'a': iq.CheckingAccount = cut(v, 12); break;
      case 'D': iq.InvoiceDate = ReadDate(v, name, e); break;
      case 'U': iq.DueDate = ReadDate(v, name, e); break;
      case 'E': iq.DiscountExpires = ReadDate(v, name, e); break;
      case 'p': iq.PaidDate = ReadDate(v, name, e); break;
      case 'Q': iq.Quantity = ReadAmount(v, name, true, 13, 2, e); break;
      case 'X': iq.Tax = ReadAmount(v, name, true, 13, 2, e); break;
      case 'S': iq.Discount = ReadAmount(v, name, true, 13, 2, e); break;
      case 'R': iq.Retention = ReadAmount(v, name, true, 13, 2, e); break;
      case 'A': iq.ApprovedAmount = ReadAmount(v, name, true, 13, 2, e); break;
      case 'u': if (one_file) iq.UnitCost = ReadAmount(v, name, true, 11, 4, e); break;
      case 'e': if (one_file) iq.EquipmentID = cut(v, 10); break;
      case 'y': if (one_file) iq.CostCategory = cut(v, 10); break;
      case 'G': if (one_file) iq.GLAccount = cut(v, 12); break;
      case 'm': if (one_file) iq.MeterReading = ReadWhole(v, name, false, e); break;
      default: break;
    }
  }
  ExtraColumn(cursor, columns.size(), e);
}

void Reader::ReadDetail(std::string_view line, ImportDetail& dq, ValueErrors& e, bool one_file) {
  FieldCursor cursor(line, format_);
  const ColumnList& columns = layout_.Map.detail;
  detail_account_missing_.clear();
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const FieldColumn& c = columns[k];
    const std::string v = cursor.Next(c.Length);
    if (cursor.Missing() && detail_codes_[k] == "G")
      detail_account_missing_ = "Line cut short: no account (column " + std::to_string(k + 1) + " of " +
                                std::to_string(columns.size()) + ")";
    if (one_file) dq.InvoiceID = header_count_;
    const std::string_view code = detail_codes_[k];
    const std::string_view name = c.Field;
    quote_faults(cursor, k + 1 == columns.size(), name, e);
    if (code == "A") e.blank_total = blank(v);
    if (code.size() != 1) continue;
    switch (code[0]) {
      case '*': if (one_file) dq.RecordType = cut(v, 1); break;
      case 'I': dq.InvoiceID = ReadWhole(v, name, true, e); break;
      case 'J': dq.JobID = cut(v, 10); break;
      case 'C': dq.CostCode = cut(v, 14); break;
      case 'E': dq.EquipmentID = cut(v, 10); break;
      case 'Y': dq.CostCategory = cut(v, 10); break;
      case 'G': dq.GLAccount = cut(v, 10); break;
      case 'D': dq.Description = cut(v, 100); break;
      case 'Q': dq.Quantity = ReadAmount(v, name, false, 9, 2, e); break;
      case 'M': dq.MeterReading = ReadWhole(v, name, false, e); break;
      case 'U': dq.UnitCost = ReadAmount(v, name, true, 9, 2, e); break;
      case 'A': dq.Amount = ReadAmount(v, name, true, 9, 2, e); break;
      default: break;
    }
  }
  ExtraColumn(cursor, columns.size(), e);
}

std::string Reader::CheckHeader(ImportInvoice& iq) {
  if (accepted_.contains(iq.InvoiceID)) return "Duplicate Invoice ID: " + std::to_string(iq.InvoiceID);
  if (iq.Type != "S" && iq.Type != "T") iq.Type = "T";
  if (iq.Type == "S") {
    if (!lookups_.CostCodeAccount(iq.JobID, iq.CostCode)) return "Cost Code: " + iq.CostCode;
  } else if (!ClipView(iq.JobID).empty() && !lookups_.JobExists(iq.JobID)) {
    return "Job: " + iq.JobID;
  }
  if (!lookups_.VendorExists(iq.VendorID)) return "Vendor ID: " + std::to_string(iq.VendorID);
  // The number left-aligned, as the invoice form's entry holds it.
  const std::string number = [&] {
    std::string_view n = ClipView(iq.InvoiceNo);
    while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
    return std::string(n);
  }();
  iq.InvoiceNo = number;
  if (!number.empty() && lookups_.PostedInvoiceNumberTaken(iq.VendorID, iq.InvoiceNo))
    return NumberTakenText(number, std::nullopt, lookups_.ProductName());
  // An invoice waiting in a batch (a file imported a second time) is as much a duplicate.
  if (!number.empty())
    if (const auto batch = lookups_.UnpostedInvoiceBatch(iq.VendorID, iq.InvoiceNo))
      return NumberTakenText(number, batch, "");
  // The file's own duplicate: a number an invoice kept earlier in the file has for the vendor.
  if (!number.empty() && lookups_.UniqueInvoiceNumbers() &&
      file_numbers_.contains({iq.VendorID, invoices::InvoiceNumberKey(number)}))
    return "Invoice No: " + number + " is already in this file.";
  if (!ClipView(iq.CheckingAccount).empty() && !lookups_.AccountExists(iq.CheckingAccount))
    return "Bad Checking Account#: " + iq.CheckingAccount;
  return "";
}

std::string Reader::CheckDetail(ImportDetail& dq) {
  if (!ClipView(dq.JobID).empty()) {
    const std::optional<std::string> account = lookups_.CostCodeAccount(dq.JobID, dq.CostCode);
    if (!account) return "Bad Cost Code: " + dq.CostCode;
    if (!account->empty()) dq.GLAccount = cut(*account, 10);
  } else if (!ClipView(dq.EquipmentID).empty()) {
    const std::optional<std::string> account = lookups_.EquipmentAccount(dq.EquipmentID, dq.CostCategory);
    if (!account) {
      std::string id = dq.EquipmentID;
      id.resize(10, ' ');
      return "Bad Equipment Code: " + id + dq.CostCategory;
    }
    if (!account->empty()) dq.GLAccount = cut(*account, 10);
  }
  // Job and equipment lines take the account their cost record holds, if it holds one, and
  // may leave it blank; a line of neither kind names its own.
  const bool cost_line = !ClipView(dq.JobID).empty() || !ClipView(dq.EquipmentID).empty();
  if ((!cost_line || !ClipView(dq.GLAccount).empty()) && !lookups_.AccountExists(dq.GLAccount))
    return detail_account_missing_.empty() ? "Bad Account#: " + dq.GLAccount : detail_account_missing_;
  if (!invoice_at_.contains(dq.InvoiceID)) return "Detail with no Invoice: " + std::to_string(dq.InvoiceID);
  return "";
}

void Reader::ReadFile(LineSource& file, bool title, int kind) {
  const bool utf8 = IsUtf8File(file);
  file.Rewind();
  const bool one_file = kind == 0;
  std::string raw;
  for (;;) {
    if (result.Stopped) return;
    const LineSource::Result got = file.Next(raw);
    if (got == LineSource::End) break;
    const std::int64_t number = file.Number();
    if (number == 1 && title) continue;
    const bool header = kind == 1 || (one_file && (layout_.FileType == OneFileOneRecord || is_header_line(raw)));
    if (got == LineSource::TooLong) {
      // The long line's own record is dropped: a header record of a one-file layout begins an
      // invoice of its own (its detail records go with it), a line of the detail file takes
      // its invoice's id from the beginning of the line.
      static constexpr const char* too_long = "Line longer than 65535 characters";
      std::optional<std::uint32_t> unit;
      if (header && one_file) {
        ++header_count_, header_seen_ = true, header_kept_ = false, header_text_ = too_long;
        header_too_long_ = true;
        unit = header_count_;
      } else if (one_file && header_seen_) {
        unit = header_count_;
      } else if (kind == 2) {
        unit = DetailIdOfHead(raw, utf8);
      }
      Reject(number, too_long, unit);
      continue;
    }
    if (ClipView(raw).empty()) continue;
    int bad_column = 0;
    const std::string line = LineText(raw, utf8, bad_column);
    ValueErrors e;
    if (bad_column > 0) {
      e.text = "Bad character at column " + std::to_string(bad_column);
      ++bad_character_lines_;
    }

    if (header) {
      ImportInvoice iq;
      if (one_file) ++header_count_;
      if (bad_column == 0) ReadHeader(line, iq, e, one_file);
      if (one_file) iq.InvoiceID = header_count_;
      iq.Line = number;
      std::string text = e.text.empty() ? CheckHeader(iq) : e.text;
      if (one_file) header_seen_ = true, header_kept_ = text.empty(), header_text_ = text, header_too_long_ = false;
      if (!text.empty()) {
        const bool known = e.text.empty() || one_file;
        Reject(number, std::move(text), known ? std::optional<std::uint32_t>(iq.InvoiceID) : std::nullopt);
        if (kind == 1 && known && !result.Stopped && !invoice_at_.contains(iq.InvoiceID))
          refused_.insert(iq.InvoiceID);
        continue;
      }
      accepted_.insert(iq.InvoiceID);
      file_numbers_.insert({iq.VendorID, invoices::InvoiceNumberKey(iq.InvoiceNo)});
      if (layout_.FileType == OneFileOneRecord) {
        iq.DetailTotal = iq.ApprovedAmount;
        if (e.blank_total && (iq.Quantity.is_zero() || iq.UnitCost.is_zero())) e.note("Blank amount (Total Amount)");
      } else if (e.blank_total) {
        blank_totals_.insert(iq.InvoiceID);  // told at the end when no line gives the total
      }
      if (!e.warning.empty()) Error(number, e.warning);
      invoice_at_[iq.InvoiceID] = result.Invoices.size();
      result.Invoices.push_back(std::move(iq));
    } else {
      ImportDetail dq;
      dq.Line = number;
      if (one_file && !header_seen_) {
        Reject(number, e.text.empty() ? "No invoice header above this line" : e.text, std::nullopt);
        continue;
      }
      if (one_file && !header_kept_) {
        // A header too long to read says so on its own line only: a short line under it is
        // listed as a line of the refused invoice, as a detail file's lines are.
        Reject(number,
               header_too_long_ ? "Line of refused Invoice ID: " + std::to_string(header_count_) : header_text_,
               header_count_);
        continue;
      }
      if (bad_column == 0) ReadDetail(line, dq, e, one_file);
      if (one_file) dq.InvoiceID = header_count_;
      // A line of an invoice the header file refused: the refusal names the invoice once,
      // with its reason; its lines are left out with it, not listed one by one.
      if (e.text.empty() && !invoice_at_.contains(dq.InvoiceID) && refused_.contains(dq.InvoiceID)) continue;
      std::string text = e.text.empty() ? CheckDetail(dq) : e.text;
      if (!text.empty()) {
        Reject(number, std::move(text), dq.InvoiceID);
        continue;
      }
      if (e.blank_total && (dq.Quantity.is_zero() || dq.UnitCost.is_zero())) e.note("Blank amount (Amount)");
      if (!e.warning.empty()) Error(number, e.warning);
      ImportInvoice& iq = result.Invoices[invoice_at_.at(dq.InvoiceID)];
      ++iq.DetailCount;
      iq.DetailTotal += dq.Amount;
      result.Details.push_back(std::move(dq));
    }
  }
}

std::optional<std::uint32_t> Reader::DetailIdOfHead(std::string_view head, bool utf8) {
  // The last field of the beginning may be cut: only the fields before it are read.
  if (format_ != 'F') {
    const auto last = head.find_last_of(format_ == 'T' ? '\t' : ',');
    head = head.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  int bad_column = 0;
  const std::string line = LineText(head, utf8, bad_column);
  if (bad_column > 0) return std::nullopt;
  ImportDetail dq;
  ValueErrors e;
  ReadDetail(line, dq, e, false);
  if (dq.InvoiceID == 0) return std::nullopt;
  return dq.InvoiceID;
}

void Reader::Finish() {
  // A rejected line drops its whole invoice.
  std::set<std::uint32_t> dropped;
  for (std::uint32_t id : rejected_units_)
    if (invoice_at_.contains(id) && dropped.insert(id).second)
      Error(0, "Invoice ID " + std::to_string(id) + " dropped: a line was rejected");
  if (!dropped.empty()) {
    std::erase_if(result.Invoices, [&](const ImportInvoice& iq) { return dropped.contains(iq.InvoiceID); });
    std::erase_if(result.Details, [&](const ImportDetail& dq) { return dropped.contains(dq.InvoiceID); });
  }
  // Totals: an invoice's total is its lines plus its tax.
  for (ImportInvoice& iq : result.Invoices) {
    if (iq.DetailCount == 0 && blank_totals_.contains(iq.InvoiceID)) Error(iq.Line, "Blank amount (Total Amount)");
    const Dec lines_and_tax = iq.DetailTotal + iq.Tax;
    if (iq.DetailCount > 0 && !iq.ApprovedAmount.is_zero() && Dec::cmp(iq.ApprovedAmount, lines_and_tax) != 0)
      Error(0, "Totals don't match on InvoiceID: " + std::to_string(iq.InvoiceID));
    if (iq.Type == "T" && layout_.FileType != OneFileOneRecord) iq.ApprovedAmount = lines_and_tax;
  }
}

}  // namespace

std::string NumberTakenText(std::string_view number, const std::optional<std::string>& batch,
                            std::string_view product) {
  if (batch) return "Invoice No: " + std::string(number) + " is already in batch " + std::string(ClipView(*batch)) + ".";
  const std::string name(ClipView(product));
  return "Invoice No: " + std::string(number) + (name.empty() ? " is already posted." : " already exists in " + name + ".");
}

FieldCursor::FieldCursor(std::string_view line, char format) : line_(ClipView(line)), format_(format) {}

std::string_view FieldCursor::Rest() const { return pos_ < line_.size() ? line_.substr(pos_) : std::string_view(); }

std::string FieldCursor::Next(int length) {
  const std::size_t len = line_.size();
  const std::size_t start = pos_;
  quotes_ = Sound;
  raw_ = {};
  // A comma or tab line that ended with the field before has no such field at all.
  missing_ = ended_;
  if (format_ != 'F' && (start >= len || line_.find(format_ == 'T' ? '\t' : ',', start) == std::string_view::npos))
    ended_ = true;
  if (start >= len) return "";
  if (format_ == 'F') {
    const std::size_t end = std::min(len, start + static_cast<std::size_t>(std::max(length, 0)));
    pos_ = end;
    return std::string(line_.substr(start, end - start));
  }
  const char delimiter = format_ == 'T' ? '\t' : ',';
  if (format_ != 'T' && line_[start] == '"') {
    // Quoted: to the closing quote; a doubled quote is one quote of the value.
    std::string value;
    std::size_t i = start + 1;
    for (; i < len; ++i) {
      if (line_[i] != '"') {
        value.push_back(line_[i]);
      } else if (i + 1 < len && line_[i + 1] == '"') {
        value.push_back('"');
        ++i;
      } else {
        break;
      }
    }
    if (i >= len) {
      pos_ = len;  // no closing quote: the rest of the line
      quotes_ = Unclosed;
      raw_ = line_.substr(start);
      return value;
    }
    const std::size_t comma = line_.find(',', i + 1);
    const std::size_t end = comma == std::string_view::npos ? len : comma;
    // Text between the closing quote and the comma belongs to no field: the line is damaged.
    if (line_.substr(i + 1, end - i - 1).find_first_not_of(' ') != std::string_view::npos) quotes_ = TextAfterQuote;
    raw_ = line_.substr(start, end - start);
    pos_ = comma == std::string_view::npos ? len : comma + 1;
    return value;
  }
  const std::size_t end = line_.find(delimiter, start);
  const std::string_view field = line_.substr(start, (end == std::string_view::npos ? len : end) - start);
  pos_ = end == std::string_view::npos ? len : end + 1;
  if (format_ == 'T' && !field.empty() && field.front() == '"')
    return field.size() >= 2 ? std::string(field.substr(1, field.size() - 2)) : std::string();
  return std::string(field);
}

namespace {

// The length of the valid UTF-8 sequence at `i`, 0 when broken.
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n;
  std::uint32_t cp;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07;
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

bool bad_byte(unsigned char c) {
  return (c < 0x20 && c != '\t') || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

bool IsUtf8File(LineSource& file) {
  file.Rewind();
  if (file.Marked()) return true;
  std::string line;
  for (;;) {
    const LineSource::Result got = file.Next(line);
    if (got == LineSource::End) return true;
    if (got == LineSource::TooLong) continue;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t n = utf8_length(line, i);
      if (n == 0) return false;
      i += n;
    }
  }
}

std::string LineText(std::string_view line, bool utf8, int& bad_column) {
  bad_column = 0;
  if (!utf8) {
    for (std::size_t i = 0; i < line.size(); ++i)
      if (bad_byte(static_cast<unsigned char>(line[i]))) {
        bad_column = static_cast<int>(i + 1);
        break;
      }
    return std::string(line);
  }
  std::string out;
  out.reserve(line.size());
  int column = 0;
  for (std::size_t i = 0; i < line.size();) {
    ++column;
    const std::size_t n = utf8_length(line, i);
    if (n == 0) {
      bad_column = column;
      return out;
    }
    if (n == 1) {
      if (bad_byte(static_cast<unsigned char>(line[i]))) {
        bad_column = column;
        return out;
      }
      out.push_back(line[i]);
    } else {
      std::string unkept;
      const std::string c = klv::rt::utf8_to_cp1252(line.substr(i, n), unkept);
      if (!unkept.empty() || c.size() != 1 || bad_byte(static_cast<unsigned char>(c[0]))) {
        bad_column = column;
        return out;
      }
      out += c;
    }
    i += n;
  }
  return out;
}

InvoiceReading ReadInvoiceFiles(const InvoiceSourceLayout& layout, LineSource& header_file, LineSource* detail_file,
                                InvoiceLookups& lookups, klv::rt::Date today) {
  Reader reader(layout, lookups, today);
  if (layout.FileType == TwoSeparateFiles) {
    reader.ReadFile(header_file, layout.HeaderTitleLine, 1);
    if (detail_file) reader.ReadFile(*detail_file, layout.DetailTitleLine, 2);
  } else {
    reader.ReadFile(header_file, layout.HeaderTitleLine, 0);
  }
  reader.Finish();
  return std::move(reader.result);
}

}  // namespace klvap::interchange
