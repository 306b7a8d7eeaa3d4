// The purchase order import's reading: the line sources (memory and the text-file
// driver), the records of a file with quoted values running over line breaks, the split of
// a record into fields, the values of each column converted into the order and line rows
// with the bad-value messages, and the whole-order drop of rejected records.
#include "klvap/interchange/POImportRead.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "klvap/interchange/ImportDate.hpp"
#include "platform/rt/encoding.hpp"

namespace klvap::interchange {

namespace {

constexpr std::size_t kMaxLine = MostLineLength;
// Physical lines a quoted value may run over before its line break is taken as the end.
constexpr int kMostJoinedLines = 100;

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// How a line opened inside a quoted value goes on: Closes (a lone quote followed by the
// separator or the line's end), Open (no quote at all: the value may go on), or Breaks
// (anything else: the earlier line ended with an open value).
enum class Continuation { Closes, Open, Breaks };

Continuation Continues(std::string_view line, char sep) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '"') continue;
    if (i + 1 < line.size() && line[i + 1] == '"') {
      ++i;
      continue;
    }
    return (i + 1 == line.size() || line[i + 1] == sep) ? Continuation::Closes : Continuation::Breaks;
  }
  return Continuation::Open;
}

// True when the line ends inside a quoted value.
bool EndsInQuotes(std::string_view line, char sep) {
  bool at_start = true, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"')
          ++i;
        else
          quoted = false;
      }
    } else if (c == sep) {
      at_start = true;
      continue;
    } else if (c == '"' && at_start) {
      quoted = true;
    }
    at_start = false;
  }
  return quoted;
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07u;
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

bool Cp1252Undefined(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// The record as Windows-1252 text, or the character position (from 1) of the first
// character it cannot hold: a control character (but the tab of tab-separated lines and
// the line breaks inside a quoted value), a byte Windows-1252 leaves undefined, or a
// character outside it.
std::string ToCp1252(std::string_view record, bool utf8, bool tabs, std::size_t& bad_at) {
  bad_at = 0;
  std::string out;
  out.reserve(record.size());
  std::size_t column = 0;
  for (std::size_t i = 0; i < record.size();) {
    ++column;
    const auto c = static_cast<unsigned char>(record[i]);
    if (c == '\r' && i + 1 < record.size() && record[i + 1] == '\n') {
      out += "\r\n";
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      if (!(c == '\t' && tabs)) {
        bad_at = column;
        return {};
      }
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (!utf8) {
      if (Cp1252Undefined(c)) {
        bad_at = column;
        return {};
      }
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    std::string unkept;
    const std::string one = klv::rt::utf8_to_cp1252(record.substr(i, n), unkept);
    const bool c1_control = c == 0xC2 && i + 1 < record.size() && static_cast<unsigned char>(record[i + 1]) < 0xA0;
    if (c1_control || !unkept.empty() || one.size() != 1) {
      bad_at = column;
      return {};
    }
    out += one;
    i += n;
  }
  return out;
}

std::string Cut(std::string_view s, std::size_t width) {
  s = TrimRight(s);
  return std::string(s.substr(0, std::min(s.size(), width)));
}

// What a value is read into.
enum class ValueKind { Text, Amount, Id, WholeAsWritten, Date, Ignored };

struct Target {
  ValueKind kind = ValueKind::Ignored;
  std::size_t width = 0;  // texts: the field's characters; amounts: the places (99: as read)
  int digits = 0;         // amounts: digits before the point the field holds (0: any)
  std::uint64_t most = 0; // ids: the largest value
};

// A value read: text, amount, id or date (only the one of the target's kind is set).
struct Value {
  std::string text;
  klv::rt::Dec amount;
  std::uint64_t id = 0;
  klv::rt::Date date = 0;
};

std::string StripFormatting(std::string_view v) {
  std::string s;
  for (char c : v)
    if (c != ' ' && c != '$' && c != ',') s += c;
  return s;
}

// The value converted, or the message that rejects its record.
std::optional<std::string> Convert(std::string_view raw, const Target& t, std::string_view field,
                                   std::string_view date_format, klv::rt::Date today, Value& out) {
  switch (t.kind) {
  case ValueKind::Ignored:
    return std::nullopt;
  case ValueKind::Text:
    out.text = Cut(raw, t.width);
    return std::nullopt;
  case ValueKind::Date: {
    const ImportDate d = ParseImportDate(TrimRight(raw), date_format, today);
    if (d.verdict == DateVerdict::Bad)
      return POErrorText("Bad Date (" + std::string(field) + "): " + std::string(TrimRight(raw)));
    out.date = d.date;
    return std::nullopt;
  }
  case ValueKind::Amount: {
    const std::string s = StripFormatting(raw);
    if (s.empty()) {
      out.amount = {};
      return std::nullopt;
    }
    std::optional<klv::rt::Dec> v;
    try {
      v = klv::rt::Dec::parse(s);
      if (v && t.width != 99) *v = v->round(static_cast<int>(t.width));
      if (v && t.digits > 0) {
        klv::rt::Dec limit = 1;
        for (int k = 0; k < t.digits; ++k) limit *= 10;
        const klv::rt::Dec a = v->sign() < 0 ? -*v : *v;
        if (klv::rt::Dec::cmp(a, limit) != std::strong_ordering::less) v.reset();
      }
    } catch (const std::exception&) {
      v.reset();
    }
    if (!v) return POErrorText("Bad Amount (" + std::string(field) + "): " + std::string(TrimRight(raw)));
    out.amount = *v;
    return std::nullopt;
  }
  case ValueKind::Id:
  case ValueKind::WholeAsWritten: {
    std::string s = t.kind == ValueKind::Id ? StripFormatting(raw) : std::string(raw);
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::uint64_t n = 0;
    bool ok = true;
    for (char c : s) {
      if (c < '0' || c > '9' || n > t.most) {
        ok = false;
        break;
      }
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (!ok || n > t.most)
      return POErrorText("Bad Number (" + std::string(field) + "): " + std::string(TrimRight(raw)));
    out.id = n;
    return std::nullopt;
  }
  }
  return std::nullopt;
}

constexpr std::uint64_t kULong = std::numeric_limits<std::uint32_t>::max();

Target Text(std::size_t w) { return {ValueKind::Text, w, 0, 0}; }
Target Amount(std::size_t places, int digits) { return {ValueKind::Amount, places, digits, 0}; }
Target Real() { return {ValueKind::Amount, 99, 0, 0}; }
Target Id(std::uint64_t most = kULong) { return {ValueKind::Id, 0, 0, most}; }
Target DateT() { return {ValueKind::Date, 0, 0, 0}; }

// The header part's codes: where each value goes in an order row.
struct HeaderField {
  std::string_view code;
  Target target;
  void (*store)(POImportRow&, Value&);
  bool line_only;  // read only by the header-file reader (not in the one-file layout)
};

#define KLV_STORE(member, part) [](POImportRow& r, Value& v) { r.member = std::move(v.part); }
const HeaderField kHeaderFields[] = {
    {"PO", {ValueKind::WholeAsWritten, 0, 0, kULong}, [](POImportRow& r, Value& v) { r.POID = static_cast<std::uint32_t>(v.id); }, true},
    {"VI", Id(), [](POImportRow& r, Value& v) { r.VendorID = static_cast<std::uint32_t>(v.id); }, false},
    {"EV", Text(20), KLV_STORE(ExternalVendorID, text), false},
    {"PB", Text(20), KLV_STORE(PreparedBy, text), false},
    {"PD", DateT(), KLV_STORE(PreparedDate, date), false},
    {"PN", Text(15), KLV_STORE(PONumber, text), false},
    {"D1", DateT(), KLV_STORE(IssueDate, date), false},
    {"D2", DateT(), KLV_STORE(DeliverAfterDate, date), false},
    {"D3", DateT(), KLV_STORE(DeliveryDate, date), false},
    {"D4", DateT(), KLV_STORE(DeadlineDate, date), false},
    {"PT", Amount(2, 9), KLV_STORE(PreTaxAmount, amount), false},
    {"TA", Amount(2, 9), KLV_STORE(TaxAmount, amount), false},
    {"PA", Amount(2, 9), KLV_STORE(POAmount, amount), false},
    {"TR", Real(), KLV_STORE(TaxRate, amount), false},
    {"ST", Text(8), KLV_STORE(ShipToType, text), false},
    {"SJ", Text(10), KLV_STORE(ShipToJob, text), false},
    {"SV", Id(), [](POImportRow& r, Value& v) { r.ShipToVendor = static_cast<std::uint32_t>(v.id); }, false},
    {"SC", Id(), [](POImportRow& r, Value& v) { r.ShipToCustomer = static_cast<std::uint32_t>(v.id); }, false},
    {"SN", Text(30), KLV_STORE(ShipToName, text), false},
    {"S1", Text(30), KLV_STORE(ShipToAddress1, text), false},
    {"S2", Text(30), KLV_STORE(ShipToAddress2, text), false},
    {"SY", Text(20), KLV_STORE(ShipToCity, text), false},
    {"SS", Text(2), KLV_STORE(ShipToState, text), false},
    {"SZ", Text(10), KLV_STORE(ShipToZip, text), false},
    {"SO", Text(20), KLV_STORE(ShipToContact, text), false},
    {"VA", Text(10), KLV_STORE(ShipVia, text), false},
    {"SI", Text(20), KLV_STORE(ShipToInstructions, text), false},
    {"FO", Text(20), KLV_STORE(FOB, text), false},
    {"TM", Text(20), KLV_STORE(Terms, text), false},
    {"id", Text(15), KLV_STORE(DetailItemID, text), true},
    {"de", Text(60), KLV_STORE(DetailDescription, text), true},
    {"vc", Text(20), KLV_STORE(DetailVendorCatalog, text), true},
    {"un", Text(8), KLV_STORE(DetailUnitName, text), true},
    {"dt", Text(11), KLV_STORE(DetailType, text), true},
    {"ac", Text(12), KLV_STORE(DetailAccount, text), true},
    {"jb", Text(10), KLV_STORE(DetailJobID, text), true},
    {"co", Text(14), KLV_STORE(DetailCostCode, text), true},
    {"eq", Text(10), KLV_STORE(DetailEquipmentID, text), true},
    {"ca", Text(10), KLV_STORE(DetailCostCategory, text), true},
    {"qt", Amount(4, 11), KLV_STORE(DetailQtyOrdered, amount), true},
    {"up", Amount(4, 11), KLV_STORE(DetailUnitPrice, amount), true},
    {"ta", Amount(2, 13), KLV_STORE(DetailTotalAmount, amount), true},
    {"tx", Text(1000), KLV_STORE(Text, text), true},
};
#undef KLV_STORE

#define KLV_STORE(member, part) [](PODetailRow& r, Value& v) { r.member = std::move(v.part); }
struct DetailField {
  std::string_view code;
  Target target;
  void (*store)(PODetailRow&, Value&);
};
const DetailField kDetailFields[] = {
    {"PO", Id(), [](PODetailRow& r, Value& v) { r.POID = static_cast<std::uint32_t>(v.id); }},
    {"DN", Text(20), KLV_STORE(PONumber, text)},
    {"TF", {ValueKind::WholeAsWritten, 0, 0, 255}, [](PODetailRow& r, Value& v) { r.TextFlag = static_cast<std::uint8_t>(v.id); }},
    {"TX", Text(1000), KLV_STORE(Text, text)},
    {"II", Text(15), KLV_STORE(ItemID, text)},
    {"DE", Text(60), KLV_STORE(Description, text)},
    {"VC", Text(20), KLV_STORE(VendorCatalog, text)},
    {"UN", Text(8), KLV_STORE(UnitName, text)},
    {"JB", Text(10), KLV_STORE(JobID, text)},
    {"CC", Text(14), KLV_STORE(CostCode, text)},
    {"EQ", Text(10), KLV_STORE(EquipmentID, text)},
    {"CT", Text(10), KLV_STORE(CostCategory, text)},
    {"QO", Amount(2, 9), KLV_STORE(QuantityOrdered, amount)},
    {"AM", Amount(2, 9), KLV_STORE(TotalAmount, amount)},
    {"UP", Real(), KLV_STORE(UnitPrice, amount)},
    {"DT", Text(11), KLV_STORE(DetailType, text)},
    {"AC", Text(12), KLV_STORE(Account, text)},
    {"D1", DateT(), KLV_STORE(DeliverAfterDate, date)},
    {"D2", DateT(), KLV_STORE(DeliveryDate, date)},
    {"D3", DateT(), KLV_STORE(DeadlineDate, date)},
};
#undef KLV_STORE

// One column of a part: its code, number (from 1), first character and length.
struct Column {
  std::string code;
  std::string field;
  std::size_t number = 0;
  std::size_t start = 0;
  std::size_t length = 0;
};

std::vector<Column> Columns(const ColumnList& list, MapPart part) {
  std::vector<Column> out;
  std::size_t start = 1;
  for (const FieldColumn& c : list) {
    const auto len = static_cast<std::size_t>(std::clamp(c.Length, 0, MostLength));
    out.push_back({std::string(CodeOfField(Family::PurchaseOrder, part, c.Field)), c.Field, out.size() + 1, start, len});
    start += len;
  }
  return out;
}

// The values of a record's columns, in map order, with the message of text past the last
// column.
struct Cells {
  std::vector<std::string> values;
  std::string extra;
};

Cells CellsOf(std::string_view record, const std::vector<Column>& columns, const std::string& format) {
  Cells c;
  if (format == FixedPosition) {
    std::size_t end = 0;
    for (const Column& col : columns) {
      std::string v;
      if (col.start - 1 < record.size()) v = std::string(record.substr(col.start - 1, col.length));
      const std::string_view t = TrimRight(v);
      if (t.size() >= 2 && t.front() == '"' && t.back() == '"') v = std::string(t.substr(1, t.size() - 2));
      c.values.push_back(std::move(v));
      end = col.start - 1 + col.length;
    }
    if (end < record.size()) {
      const std::string_view rest = TrimRight(record.substr(end));
      if (!rest.empty()) c.extra = POErrorText("Extra column " + std::to_string(columns.size() + 1) + ": " + std::string(rest));
    }
    return c;
  }
  std::size_t damaged = 0;
  std::vector<std::string> fields = SplitPOLine(record, format == TabDelimited ? '\t' : ',', &damaged);
  for (const Column& col : columns) c.values.push_back(col.number <= fields.size() ? fields[col.number - 1] : "");
  if (damaged != 0) {
    // Text after a closing quote leaves the field's end in doubt: the record is rejected.
    std::string name = "column " + std::to_string(damaged);
    for (const Column& col : columns)
      if (col.number == damaged) name = col.field;
    c.extra = POErrorText("Text after quote (" + name + "): " + fields[damaged - 1]);
    return c;
  }
  for (std::size_t k = columns.size(); k < fields.size(); ++k)
    if (!TrimRight(fields[k]).empty()) {
      c.extra = POErrorText("Extra column " + std::to_string(k + 1) + ": " + fields[k]);
      break;
    }
  return c;
}

class OrderReader {
public:
  OrderReader(const POSourceLayout& layout, POImportChecks& checks, klv::rt::Date today, POReading& out)
      : layout_(layout), checks_(checks), today_(today), out_(out),
        header_(Columns(layout.Map.header, MapPart::Header)), detail_(Columns(layout.Map.detail, MapPart::Detail)) {}

  // Reads one file: the header file (or only file) or the detail file.
  void ReadFile(POImportLines& lines, bool detail_file) {
    if (out_.Stopped) return;
    bool utf8 = true;
    lines.Rewind();
    const bool marked = lines.Marked();
    {
      // One pass to tell the encoding and count the records the lists will hold, so that
      // they are made once at their size (a row is large: moving every row each time a list
      // grows was a good part of a long import's time).
      std::string line;
      POImportLines::Result r;
      std::size_t headers = 0, details = 0;
      const bool typed = layout_.FileType == OneFileHeaderDetail && !detail_file && !layout_.LineImport;
      while ((r = lines.Next(line)) != POImportLines::End) {
        if (r != POImportLines::Line) continue;
        if (utf8 && !marked && !ValidUtf8(line)) utf8 = false;
        if (!typed) {
          ++(detail_file ? details : headers);
          continue;
        }
        auto up = [&](std::size_t i) {
          return i < line.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(line[i]))) : '\0';
        };
        if (up(0) == 'H' || up(1) == 'H') ++headers;
        else if (up(0) == 'D' || up(1) == 'D' || up(0) == 'P' || up(1) == 'P') ++details;
      }
      out_.Orders.reserve(out_.Orders.size() + headers);
      out_.Details.reserve(out_.Details.size() + details);
    }
    lines.Rewind();
    const bool fixed = layout_.Format == FixedPosition;
    const char sep = layout_.Format == TabDelimited ? '\t' : ',';
    PORecordReader records(lines, fixed ? '\0' : sep);
    const bool title = detail_file ? layout_.DetailTitleLine : layout_.HeaderTitleLine;
    std::string record;
    std::int64_t number = 0;
    bool first = true;
    POImportLines::Result r;
    while (!out_.Stopped && (r = records.Next(record, number)) != POImportLines::End) {
      const bool skip_title = first && title;
      first = false;
      if (skip_title) continue;
      if (r == POImportLines::TooLong) {
        TooLong(record, number, detail_file, utf8);
        continue;
      }
      if (TrimRight(record).empty()) continue;
      std::size_t bad_at = 0;
      std::string text = ToCp1252(record, utf8, layout_.Format == TabDelimited, bad_at);
      if (bad_at != 0) {
        ++bad_character_lines_;
        Reject(number, "Bad character at column " + std::to_string(bad_at), detail_file, std::nullopt);
        continue;
      }
      Record(text, number, detail_file);
    }
  }

  void Finish() {
    if (out_.Stopped) {
      out_.Orders.clear();
      out_.Details.clear();
      return;
    }
    // Whole orders: a rejected record drops its order and the order's other lines.
    std::vector<POImportRow> kept;
    if (layout_.LineImport) {
      std::set<std::string> told;
      for (POImportRow& o : out_.Orders)
        if (rejected_numbers_.contains(o.PONumber)) {
          if (told.insert(o.PONumber).second)
            out_.Errors.push_back({0, POErrorText("PO Number " + o.PONumber + " dropped: a line was rejected")});
        } else {
          kept.push_back(std::move(o));
        }
      out_.Orders = std::move(kept);
    } else {
      for (const POImportRow& o : out_.Orders)
        if (rejected_ids_.contains(o.POID))
          out_.Errors.push_back({0, POErrorText("PO ID " + std::to_string(o.POID) + " dropped: a line was rejected")});
      // In place: the rows kept move only when one before them goes.
      std::erase_if(out_.Orders, [&](const POImportRow& o) { return rejected_ids_.contains(o.POID); });
      std::erase_if(out_.Details, [&](const PODetailRow& d) { return rejected_ids_.contains(d.POID); });
    }
  }

private:
  void Error(std::int64_t line, std::string text) {
    if (out_.Stopped) return;
    if (out_.Errors.size() + 1 >= MostPOImportErrors) {
      out_.Errors.push_back({line, POErrorText(std::move(text))});
      out_.Errors.push_back({0, "Too many errors; reading stopped"});
      out_.Stopped = true;
      return;
    }
    out_.Errors.push_back({line, POErrorText(std::move(text))});
    // A file that gives a screenful of errors before anything is kept, half of them or more
    // for characters no text holds, is not a text file.
    if (out_.Errors.size() == NotTextPOErrors && out_.Orders.empty() && bad_character_lines_ * 2 >= NotTextPOErrors) {
      out_.Errors.push_back({0, "Not a text file; reading stopped"});
      out_.Stopped = true;
    }
  }

  // A line too long to read: its own record is dropped, told from the line's beginning.
  void TooLong(std::string_view head, std::int64_t line, bool detail_file, bool utf8) {
    static constexpr const char* text = "Line longer than 65535 characters";
    if (layout_.FileType == OneFileHeaderDetail && !detail_file && !layout_.LineImport) {
      auto up = [&](std::size_t i) {
        return i < head.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(head[i]))) : '\0';
      };
      if (up(0) == 'H' || up(1) == 'H') {
        ++running_;  // an order of its own: its lines go with it
        Reject(line, text, false, running_);
      } else {
        Reject(line, text, true, running_);
      }
      return;
    }
    if (detail_file && layout_.Format != FixedPosition) {
      // The order of a line of the detail file, from the fields before the line's cut end.
      const char sep = layout_.Format == TabDelimited ? '\t' : ',';
      const auto last = head.find_last_of(sep);
      std::size_t bad_at = 0;
      const std::string fields = ToCp1252(head.substr(0, last == std::string_view::npos ? 0 : last + 1), utf8, sep == '\t', bad_at);
      const Cells cells = CellsOf(fields, detail_, layout_.Format);
      for (std::size_t k = 0; k < detail_.size() && bad_at == 0; ++k) {
        Value v;
        if (detail_[k].code == "PO" && !Convert(cells.values[k], Id(), detail_[k].field, layout_.DateFormat, today_, v) &&
            v.id != 0) {
          Reject(line, text, true, static_cast<std::uint32_t>(v.id));
          return;
        }
      }
    }
    Reject(line, text, true, std::nullopt);
  }

  // A record rejected: its message, and its order marked to be dropped (`id` the order it
  // belongs to when known).
  void Reject(std::int64_t line, std::string text, bool detail, std::optional<std::uint32_t> id,
              const std::string* po_number = nullptr) {
    Error(line, std::move(text));
    if (!id && !detail && layout_.FileType == OneFileHeaderDetail && !layout_.LineImport) id = running_;
    if (id) rejected_ids_.insert(*id);
    if (po_number != nullptr) rejected_numbers_.insert(*po_number);
    // A refused order's own message: its lines are listed under it.
    if (id && !detail && !out_.Stopped) refused_at_[*id] = out_.Errors.size() - 1;
  }

  // A line of a one-file order whose header was refused: listed under the order's refusal
  // (after its lines listed before), not as a line without an order.
  void UnderRefusal(std::int64_t line, std::uint32_t id) {
    std::string text = POErrorText("Line of refused PO ID: " + std::to_string(id));
    if (out_.Stopped) return;
    if (out_.Errors.size() + 1 >= MostPOImportErrors) {
      Error(line, std::move(text));
      return;
    }
    const std::size_t at = refused_at_[id] + 1;
    out_.Errors.insert(out_.Errors.begin() + static_cast<std::ptrdiff_t>(at), {line, std::move(text)});
    for (auto& [other, where] : refused_at_)
      if (where >= at) ++where;
    refused_at_[id] = at;
  }

  void Record(std::string_view text, std::int64_t line, bool detail_file) {
    if (layout_.FileType == OneFileHeaderDetail && !detail_file && !layout_.LineImport) {
      auto up = [&](std::size_t i) {
        return i < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))) : '\0';
      };
      if (up(0) == 'H' || up(1) == 'H') {
        ++running_;
        Header(text, line, false);
      } else if (up(0) == 'D' || up(1) == 'D' || up(0) == 'P' || up(1) == 'P') {
        Detail(text, line, true);
      }
      return;
    }
    if (detail_file)
      Detail(text, line, false);
    else
      Header(text, line, true);
  }

  // A cell converted to its field's value and stored in the row; a fault is kept in `bad`
  // when it is the record's first.
  template <class Row, class Field>
  void TakeCell(std::string_view cell, const Target& t, std::string_view name, std::string& bad, Row& row,
                const Field& f) {
    Value v;
    if (auto msg = Convert(cell, t, name, layout_.DateFormat, today_, v)) {
      if (bad.empty()) bad = *msg;
    } else {
      f.store(row, v);
    }
  }

  void Header(std::string_view text, std::int64_t line, bool header_file) {
    const Cells cells = CellsOf(text, header_, layout_.Format);
    POImportRow row;
    row.Line = line;
    std::string bad = cells.extra;
    for (std::size_t k = 0; k < header_.size(); ++k) {
      const Column& col = header_[k];
      for (const HeaderField& f : kHeaderFields) {
        if (f.code != col.code || (f.line_only && !header_file)) continue;
        TakeCell(cells.values[k], f.target, col.field, bad, row, f);
      }
    }
    if (!header_file) row.POID = running_;
    if (!bad.empty()) {
      Reject(line, bad, false, row.POID != 0 || !header_file ? std::optional<std::uint32_t>(row.POID) : std::nullopt,
             layout_.LineImport ? &row.PONumber : nullptr);
      return;
    }
    POVerdict verdict;
    if (layout_.LineImport) {
      verdict = checks_.ImportLine(row);
    } else {
      if (layout_.FileType == OneFileOneRecord && header_file) {
        row.DetailCount = 1;
      } else {
        row.DetailCount = 0;
        row.DetailTotal = {};
      }
      if (row.PreTaxAmount.is_zero()) row.PreTaxAmount = row.POAmount;
      verdict = layout_.FileType == OneFileOneRecord && header_file ? checks_.OneRecord(row) : checks_.Header(row);
    }
    Keep(verdict, line, false, row.POID, layout_.LineImport ? &row.PONumber : nullptr,
         [&] { out_.Orders.push_back(std::move(row)); });
  }

  void Detail(std::string_view text, std::int64_t line, bool one_file) {
    const Cells cells = CellsOf(text, detail_, layout_.Format);
    PODetailRow row;
    row.Line = line;
    std::string bad = cells.extra;
    for (std::size_t k = 0; k < detail_.size(); ++k) {
      const Column& col = detail_[k];
      for (const DetailField& f : kDetailFields) {
        if (f.code != col.code || (one_file && f.code == "PO")) continue;
        Target t = f.target;
        if (one_file && f.code == "TF") t.kind = ValueKind::Id, t.most = 255;
        TakeCell(cells.values[k], t, col.field, bad, row, f);
      }
    }
    if (one_file) row.POID = running_;
    if (!bad.empty()) {
      Reject(line, bad, true, row.POID);
      return;
    }
    if (row.PONumber.find_first_not_of(' ') == std::string::npos && refused_at_.contains(row.POID)) {
      // A line of the detail file whose order the header file refused: the refusal names the
      // order once, with its reason; its lines are left out with it, not listed one by one.
      if (!one_file) return;
      UnderRefusal(line, row.POID);
      return;
    }
    Keep(checks_.Detail(row, out_.Orders), line, true, row.POID, nullptr, [&] { out_.Details.push_back(std::move(row)); });
  }

  template <class Add>
  void Keep(const POVerdict& v, std::int64_t line, bool detail, std::uint32_t id, const std::string* po_number,
            Add add) {
    if (v.kind == POVerdict::Drop) {
      if (!v.whole_order) {
        Error(line, v.message);
        return;
      }
      Reject(line, v.message, detail, id, po_number);
      return;
    }
    if (v.kind == POVerdict::KeepWithMessage) Error(line, v.message);
    add();
  }

  const POSourceLayout& layout_;
  POImportChecks& checks_;
  klv::rt::Date today_;
  POReading& out_;
  std::vector<Column> header_, detail_;
  std::uint32_t running_ = 0;
  std::set<std::uint32_t> rejected_ids_;
  std::set<std::string> rejected_numbers_;
  // Each order whose header was refused: where in the error list its messages end.
  std::map<std::uint32_t, std::size_t> refused_at_;
  std::size_t bad_character_lines_ = 0;
};

}  // namespace

std::vector<std::string> SplitPOLine(std::string_view line, char sep, std::size_t* text_after_quote) {
  std::vector<std::string> fields;
  std::string value;
  bool at_start = true, quoted = false, closed = false;
  if (text_after_quote) *text_after_quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          value += '"';
          ++i;
        } else {
          quoted = false;
          closed = true;
        }
      } else {
        value += c;
      }
      continue;
    }
    if (c == sep) {
      fields.push_back(std::move(value));
      value.clear();
      at_start = true;
      closed = false;
      continue;
    }
    if (closed && c != ' ' && text_after_quote && *text_after_quote == 0) *text_after_quote = fields.size() + 1;
    if (c == '"' && at_start) {
      quoted = true;
    } else {
      value += c;
    }
    at_start = false;
  }
  fields.push_back(std::move(value));
  return fields;
}

bool PORecordReader::Fetch(std::string& line, std::int64_t& number, POImportLines::Result& result) {
  if (!pending_.empty()) {
    line = std::move(pending_.front().text);
    number = pending_.front().number;
    result = pending_.front().result;
    pending_.pop_front();
    return true;
  }
  result = lines_.Next(line);
  number = lines_.Number();
  return result != POImportLines::End;
}

POImportLines::Result PORecordReader::Next(std::string& record, std::int64_t& number) {
  POImportLines::Result result;
  if (!Fetch(record, number, result)) return POImportLines::End;
  if (result != POImportLines::Line || separator_ == '\0') return result;
  // A quoted value runs over the line break: join the lines up to the one that closes
  // it, or, when none does, leave the value open at this line's end.
  while (EndsInQuotes(record, separator_)) {
    std::vector<Pending> taken;
    std::size_t length = record.size();
    bool joined = false;
    for (int k = 0; k < kMostJoinedLines && !joined; ++k) {
      Pending p;
      if (!Fetch(p.text, p.number, p.result)) break;
      taken.push_back(std::move(p));
      const Pending& last = taken.back();
      if (last.result != POImportLines::Line) break;
      length += 2 + last.text.size();
      if (length > kMaxLine) break;
      const Continuation c = Continues(last.text, separator_);
      if (c == Continuation::Breaks) break;
      if (c == Continuation::Closes) joined = true;
    }
    if (!joined) {
      for (auto it = taken.rbegin(); it != taken.rend(); ++it) pending_.push_front(std::move(*it));
      break;
    }
    for (const Pending& q : taken) record += "\r\n" + q.text;
  }
  return result;
}

POReading ReadPurchaseOrderFiles(const POSourceLayout& layout, POImportLines& header_file, POImportLines* detail_file,
                                 POImportChecks& checks, klv::rt::Date today) {
  POReading out;
  OrderReader reader(layout, checks, today, out);
  reader.ReadFile(header_file, false);
  if (layout.FileType == TwoSeparateFiles && !layout.LineImport && detail_file != nullptr)
    reader.ReadFile(*detail_file, true);
  reader.Finish();
  return out;
}

}  // namespace klvap::interchange
