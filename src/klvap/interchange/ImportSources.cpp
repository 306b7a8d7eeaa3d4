// Import sources and their field maps: the code tables of both families, reading and
// writing a map, numbering the column lists, the refusals of the forms' column limits, and
// the built-in source of each family.
#include "klvap/interchange/ImportSources.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/GETCOLUMNNAME.hpp"

namespace klvap::interchange {

namespace {

constexpr std::array<std::string_view, 12> kDateFormats = {
    "MM/DD/YY",   "MM-DD-YY",   "MMDDYY",   "MM/DD/YYYY", "MM-DD-YYYY", "MMDDYYYY",
    "DD/MM/YY",   "DD-MM-YY",   "DDMMYY",   "DD/MM/YYYY", "DD-MM-YYYY", "DDMMYYYY"};

constexpr ColumnCode kInvoiceHeader[] = {
    {"*", "Record Type (H)"}, {"I", "Invoice ID"},      {"V", "Vendor ID"},        {"#", "Invoice Number"},
    {"D", "Invoice Date"},    {"U", "Due Date"},        {"p", "Paid Date"},        {"k", "Check Number"},
    {"a", "Checking Account"}, {"T", "Invoice Type"},   {"N", "Description"},      {"J", "Job ID"},
    {"C", "Cost Code"},       {"Q", "Quantity"},        {"X", "Tax Amount"},       {"S", "Discount Amount"},
    {"E", "Discount Expires"}, {"R", "Retention Amount"}, {"P", "Purchase Order"}, {"A", "Total Amount"},
    {"u", "Unit Cost"},       {"e", "Equipment ID"},    {"y", "Cost Category"},    {"m", "Meter Reading"},
    {"G", "GL Account"},      {"0", "Unused"}};

constexpr ColumnCode kInvoiceDetail[] = {
    {"*", "Record Type (D)"}, {"I", "Invoice ID"},   {"Q", "Quantity"},      {"U", "Unit Cost"},
    {"A", "Amount"},          {"J", "Job ID"},       {"C", "Cost Code"},     {"E", "Equipment ID"},
    {"Y", "Cost Category"},   {"M", "Meter Reading"}, {"G", "GL Account"},   {"D", "Description"},
    {"0", "Unused"}};

constexpr ColumnCode kPurchaseOrderHeader[] = {
    {"R1", "Record Type (H)"}, {"PO", "POID"},              {"VI", "Vendor ID"},
    {"EV", "External Vendor ID"}, {"PB", "Prepared By"},     {"PD", "Prepared Date"},
    {"PN", "PO Number"},       {"D1", "Issue Date"},        {"D2", "Deliver After Date"},
    {"D3", "Delivery Date"},   {"D4", "Deadline Date"},     {"PT", "Pre Tax Amount"},
    {"TR", "Tax Rate"},        {"TA", "Tax Amount"},        {"PA", "PO Amount"},
    {"SJ", "Ship To Job"},     {"SV", "Ship To Vendor"},    {"SC", "Ship To Customer"},
    {"SN", "Ship To Name"},    {"S1", "Ship To Address 1"}, {"S2", "Ship To Address 2"},
    {"SY", "Ship To City"},    {"SS", "Ship To State"},     {"SZ", "Ship To Zip"},
    {"SO", "Ship To Contact"}, {"VA", "Ship Via"},          {"SI", "Ship To Instructions"},
    {"FO", "FOB"},             {"TM", "Terms"},             {"ST", "Ship To Type"},
    {"id", "Detail Item ID"},  {"de", "Detail Description"}, {"vc", "Detail Vend Catalog"},
    {"qt", "Detail Qty Ordered"}, {"up", "Detail Unit Price"}, {"un", "Detail Unit Name"},
    {"ta", "Detail Amount"},   {"dt", "Detail Type"},       {"ac", "Detail Account"},
    {"jb", "Detail Job ID"},   {"co", "Detail Cost Code"},  {"eq", "Detail Equipment ID"},
    {"ca", "Detail Cost Category"}, {"tx", "Detail Text"},  {"00", "Unused"}};

constexpr ColumnCode kPurchaseOrderDetail[] = {
    {"R2", "Record Type (D)"}, {"PO", "POID"},             {"DN", "PO Number"},
    {"TF", "Text Flag"},       {"TX", "Text"},             {"II", "Item ID"},
    {"DE", "Description"},     {"VC", "Vendor Catalog"},   {"QO", "Quantity Ordered"},
    {"UP", "Unit Price"},      {"UN", "Unit Name"},        {"AM", "Total Amount"},
    {"DT", "Detail Type"},     {"AC", "Account"},          {"JB", "Job ID"},
    {"CC", "Cost Code"},       {"EQ", "Equipment ID"},     {"CT", "Cost Category"},
    {"D1", "Deliver After Date"}, {"D2", "Delivery Date"}, {"D3", "Deadline Date"},
    {"00", "Unused"}};

constexpr std::string_view kInvoiceMap =
    "*00V00#00D00U00T00N00J00C00Q00X00S00E00R00P00A00###*00Q00U00A00J00C00E00Y00G00D00";
constexpr std::string_view kInvoiceMapGeneric = "*00V00#00D00U00T00N00Q00X00S00E00P00A00###*00Q00U00A00G00D00";
constexpr std::string_view kPurchaseOrderMap =
    "R100VI00PB00PD00PN00D100D200D300D400PT00TR00TA00PA00SN00S100S200SY00SS00SZ00SO00VA00SI00FO00TM00"
    "####R200TF00TX00II00DE00QO00UP00UN00AM00DT00AC00JB00CC00EQ00CT00D100D200D300";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The two digits of a unit's length as a number; anything but digits (a leading blank
// allowed) reads as 0.
int unit_length(std::string_view digits) {
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

void append_units(std::string& out, Family family, MapPart part, const ColumnList& columns) {
  for (const FieldColumn& c : columns) {
    out += CodeOfField(family, part, c.Field);
    const int length = std::clamp(c.Length, 0, MostLength);
    out += static_cast<char>('0' + length / 10);
    out += static_cast<char>('0' + length % 10);
  }
}

}  // namespace

std::string_view SourceKind(Family family) {
  return family == Family::Invoice ? InvoiceSourceKind : PurchaseOrderSourceKind;
}

std::span<const std::string_view> DateFormats() { return kDateFormats; }

std::span<const ColumnCode> CodeTable(Family family, MapPart part) {
  if (family == Family::Invoice) {
    if (part == MapPart::Header) return kInvoiceHeader;
    return kInvoiceDetail;
  }
  if (part == MapPart::Header) return kPurchaseOrderHeader;
  return kPurchaseOrderDetail;
}

std::string_view FieldOfCode(Family family, MapPart part, std::string_view code) {
  for (const ColumnCode& c : CodeTable(family, part))
    if (c.code == code) return c.field;
  return UnusedField;
}

std::string_view CodeOfField(Family family, MapPart part, std::string_view field) {
  const auto table = CodeTable(family, part);
  for (const ColumnCode& c : table)
    if (c.field == field) return c.code;
  return table.back().code;  // every table ends with "Unused"
}

std::size_t UnitSize(Family family) { return family == Family::Invoice ? 3 : 4; }

std::string_view Separator(Family family) { return family == Family::Invoice ? "###" : "####"; }

std::size_t MostColumns(Family family) { return MapWidth / UnitSize(family) - 1; }

void RenumberColumns(ColumnList& columns) {
  int start = 1;
  int k = 0;
  for (FieldColumn& c : columns) {
    c.Number = ++k;
    c.Column = klvmisc::GETCOLUMNNAME(k);
    c.Position = start;
    start += c.Length;
  }
}

std::string RefuseNewColumn(Family family, const ColumnList& header, const ColumnList& detail) {
  if (header.size() + detail.size() < MostColumns(family)) return {};
  return "An import source holds at most " + std::to_string(MostColumns(family)) + " columns.";
}

std::string RefuseLength(long length) {
  if (length >= 0 && length <= MostLength) return {};
  return "The field length must be between 0 and 99.";
}

FieldMap FieldMap::Load(Family family, std::string_view map) {
  FieldMap m;
  m.family = family;
  map = trimmed(map);
  const std::size_t unit = UnitSize(family);
  const std::string_view separator = Separator(family);
  MapPart part = MapPart::Header;
  for (std::size_t at = 0; at + unit <= map.size(); at += unit) {
    const std::string_view u = map.substr(at, unit);
    if (u == separator) {
      part = MapPart::Detail;
      continue;
    }
    FieldColumn c;
    c.Field = std::string(FieldOfCode(family, part, u.substr(0, unit - 2)));
    c.Length = unit_length(u.substr(unit - 2));
    (part == MapPart::Header ? m.header : m.detail).push_back(std::move(c));
  }
  RenumberColumns(m.header);
  RenumberColumns(m.detail);
  return m;
}

std::string FieldMap::Save() const {
  std::string out;
  append_units(out, family, MapPart::Header, header);
  out += Separator(family);
  append_units(out, family, MapPart::Detail, detail);
  if (out.size() > MapWidth) out.resize(MapWidth);
  return out;
}

void LoadFieldMap(Family family, ColumnList& header, ColumnList& detail) {
  FieldMap m = FieldMap::Load(family, klvdata::JCL.FieldMap.str());
  header = std::move(m.header);
  detail = std::move(m.detail);
}

void SaveFieldMap(Family family, const ColumnList& header, const ColumnList& detail) {
  klvdata::JCL.FieldMap = FieldMap{family, header, detail}.Save();
}

std::string BuiltInTitle(Family family) {
  std::string title;
  if (klvdata::GENERIC != 0)
    title = std::string(family == Family::Invoice ? "*Invoices from " : "*Purchase Orders Exported from ") +
            klv::rt::clip(klvdata::GNAME.str());
  else
    title = family == Family::Invoice ? "*Invoices Exported from Kelvora" : "*Purchase Orders Exported from Kelvora";
  if (title.size() > 40) title.resize(40);
  return title;
}

std::string BuiltInMap(Family family) {
  if (family == Family::PurchaseOrder) return std::string(kPurchaseOrderMap);
  return std::string(klvdata::GENERIC != 0 ? kInvoiceMapGeneric : kInvoiceMap);
}

bool IsBuiltInTitle(Family family, std::string_view title) {
  title = trimmed(title);
  const std::string_view kelvora =
      family == Family::Invoice ? "*Invoices Exported from Kelvora" : "*Purchase Orders Exported from Kelvora";
  std::string product = std::string(family == Family::Invoice ? "*Invoices from " : "*Purchase Orders Exported from ") +
                        klv::rt::clip(klvdata::GNAME.str());
  if (product.size() > 40) product.resize(40);
  return title == kelvora || title == trimmed(product);
}

std::string EnsureBuiltInSource(Family family, bool* created) {
  using klvdata::JCL;
  using klvdata::JCLIMITS;
  if (created != nullptr) *created = false;
  const std::string kind(SourceKind(family));
  JCLIMITS.clear();
  JCL.Report = kind;
  if (JCLIMITS.set(JCLIMITS.KeyReport, JCLIMITS.KeyReport) == 0)
    while (JCLIMITS.next() == 0 && trimmed(JCL.Report.str()) == kind)
      if (IsBuiltInTitle(family, JCL.ReportTitle.str())) return {};

  JCLIMITS.clear();
  std::string error;
  if (JCLIMITS.prime_number(JCLIMITS.KeyLimitID) != 0) error = JCLIMITS.error() + " Auto Incrementing JCLimits";
  JCL.UserID = klvdata::USERID.str();
  JCL.ModifyDate = klv::rt::today();
  JCL.Report = kind;
  JCL.ReportTitle = BuiltInTitle(family);
  JCL.FieldMap = BuiltInMap(family);
  JCL.Skip = OneFileHeaderDetail;
  JCL.PrintOrder = std::string(CommaDelimited);
  JCL.JobTo = "MM/DD/YYYY";
  JCL.ChangeOrderDetail = 0;
  JCL.Orientation = "P";
  if (JCLIMITS.add() != 0) {
    if (!error.empty()) error += "\n";
    error += JCLIMITS.error() + " Inserting JCLimits";
    return error;
  }
  if (created != nullptr) *created = true;
  return error;
}

}  // namespace klvap::interchange
