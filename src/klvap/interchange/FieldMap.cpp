// The field maps of the import sources: the code tables of both families, reading and
// writing a map's text, numbering the column lists and the refusals of the column limits.
#include "klvap/interchange/ImportSources.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "klvap/interchange/ImportText.hpp"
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

// The choice lists that are fixed, by family, part, file type and GENERIC ("|" between
// the names). The purchase order header's lists are built by ColumnChoices.
struct ChoiceList {
  Family family;
  MapPart part;
  int file_type;
  bool generic;
  std::string_view names;
};

constexpr ChoiceList kChoices[] = {
    {Family::Invoice, MapPart::Header, 0, false,
     "Invoice ID|Vendor ID|Invoice Number|Invoice Date|Due Date|Invoice Type|Description|Job ID|Cost Code|Quantity|"
     "Tax Amount|Discount Amount|Discount Expires|Retention Amount|Purchase Order|Total Amount|Unused"},
    {Family::Invoice, MapPart::Header, 0, true,
     "Invoice ID|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|Invoice Type|"
     "Description|Quantity|Tax Amount|Discount Amount|Discount Expires|Retention Amount|Purchase Order|Total Amount|"
     "Unused"},
    {Family::Invoice, MapPart::Header, 1, false,
     "Record Type (H)|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|"
     "Invoice Type|Description|Job ID|Cost Code|Quantity|Tax Amount|Discount Amount|Discount Expires|"
     "Retention Amount|Purchase Order|Total Amount|Unused"},
    {Family::Invoice, MapPart::Header, 1, true,
     "Record Type (H)|Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|"
     "Invoice Type|Description|Quantity|Tax Amount|Discount Amount|Discount Expires|Retention Amount|Purchase Order|"
     "Total Amount|Unused"},
    {Family::Invoice, MapPart::Header, 2, false,
     "Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|Invoice Type|"
     "Description|Tax Amount|Discount Amount|Discount Expires|Retention Amount|Purchase Order|Total Amount|Quantity|"
     "Unit Cost|Job ID|Cost Code|Equipment ID|Cost Category|Meter Reading|GL Account|Unused"},
    {Family::Invoice, MapPart::Header, 2, true,
     "Vendor ID|Invoice Number|Invoice Date|Due Date|Paid Date|Check Number|Checking Account|Invoice Type|"
     "Description|Tax Amount|Discount Amount|Discount Expires|Purchase Order|Total Amount|Quantity|Unit Cost|"
     "Equipment ID|Cost Category|Meter Reading|GL Account|Unused"},
    {Family::Invoice, MapPart::Detail, 1, false,
     "Record Type (D)|Quantity|Unit Cost|Amount|Job ID|Cost Code|GL Account|Equipment ID|Cost Category|"
     "Meter Reading|Description|Unused"},
    {Family::Invoice, MapPart::Detail, 1, true,
     "Record Type (D)|Quantity|Unit Cost|Amount|GL Account|Equipment ID|Cost Category|Meter Reading|Description|"
     "Unused"},
    {Family::Invoice, MapPart::Detail, 0, false,
     "Invoice ID|Quantity|Unit Cost|Amount|Job ID|Cost Code|Equipment ID|Cost Category|GL Account|Description|"
     "Unused"},
    {Family::Invoice, MapPart::Detail, 0, true,
     "Invoice ID|Quantity|Unit Cost|Amount|GL Account|Equipment ID|Cost Category|Meter Reading|Description|Unused"},
    {Family::PurchaseOrder, MapPart::Detail, 1, false,
     "Record Type (D)|PO Number|Text Flag|Text|Item ID|Description|Vendor Catalog|Quantity Ordered|Unit Price|"
     "Unit Name|Total Amount|Detail Type|Account|Job ID|Cost Code|Equipment ID|Cost Category|Deliver After Date|"
     "Delivery Date|Deadline Date|Unused"},
    {Family::PurchaseOrder, MapPart::Detail, 1, true,
     "Record Type (D)|PO Number|Text Flag|Text|Item ID|Description|Vendor Catalog|Quantity Ordered|Unit Price|"
     "Unit Name|Total Amount|Detail Type|Account|Deliver After Date|Delivery Date|Deadline Date|Unused"},
    {Family::PurchaseOrder, MapPart::Detail, 0, false,
     "POID|Text Flag|Text|Item ID|Description|Vendor Catalog|Quantity Ordered|Unit Price|Unit Name|Total Amount|"
     "Detail Type|Account|Job ID|Cost Code|Equipment ID|Cost Category|Deliver After Date|Delivery Date|"
     "Deadline Date|Unused"},
    {Family::PurchaseOrder, MapPart::Detail, 0, true,
     "POID|PO Number|Text Flag|Text|Item ID|Description|Vendor Catalog|Quantity Ordered|Unit Price|Unit Name|"
     "Total Amount|Detail Type|Account|Deliver After Date|Delivery Date|Deadline Date|Unused"},
};

std::vector<std::string_view> split_names(std::string_view names) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0;;) {
    const std::size_t bar = names.find('|', at);
    out.push_back(names.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) return out;
    at = bar + 1;
  }
}

// The purchase order header list: the order's fields unless a line-import source, then
// the line's fields on a one-record line or a line-import source, "Unused" last.
std::vector<std::string_view> order_header_choices(int file_type, bool generic, bool line_import) {
  std::vector<std::string_view> c;
  if (!line_import) {
    if (file_type == 1) c.push_back("Record Type (H)");
    if (file_type == 0) c.push_back("POID");
    for (std::string_view n : {"Vendor ID", "External Vendor ID", "Prepared By", "Prepared Date", "PO Number",
                               "Issue Date", "Deliver After Date", "Delivery Date", "Deadline Date"})
      c.push_back(n);
    if (file_type != 2) c.push_back("Pre Tax Amount");
    c.push_back("Tax Rate");
    c.push_back("Tax Amount");
    if (file_type != 2) c.push_back("PO Amount");
    c.push_back("Ship To Type");
    if (!generic) c.push_back("Ship To Job");
    for (std::string_view n : {"Ship To Vendor", "Ship To Customer", "Ship To Name", "Ship To Address 1",
                               "Ship To Address 2", "Ship To City", "Ship To State", "Ship To Zip", "Ship To Contact",
                               "Ship Via", "Ship To Instructions", "FOB", "Terms"})
      c.push_back(n);
  }
  if (file_type == 2 || line_import) {
    if (line_import) c.push_back("Detail Text");
    for (std::string_view n : {"Detail Item ID", "Detail Description", "Detail Vend Catalog", "Detail Qty Ordered",
                               "Detail Unit Price", "Detail Unit Name", "Detail Amount", "Detail Type",
                               "Detail Account"})
      c.push_back(n);
    if (!generic) {
      c.push_back("Detail Job ID");
      c.push_back("Detail Cost Code");
    }
    c.push_back("Detail Equipment ID");
    c.push_back("Detail Cost Category");
  }
  c.push_back("Unused");
  return c;
}

}  // namespace

std::vector<std::string_view> ColumnChoices(Family family, MapPart part, int file_type, bool generic,
                                            bool line_import) {
  if (family == Family::PurchaseOrder && part == MapPart::Header)
    return order_header_choices(file_type, generic, line_import);
  // Detail lists: file types 0 and 2 share one.
  const int type = part == MapPart::Detail && file_type == 2 ? 0 : file_type;
  for (const ChoiceList& l : kChoices)
    if (l.family == family && l.part == part && l.file_type == type && l.generic == generic)
      return split_names(l.names);
  return {UnusedField};
}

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

std::size_t MoveColumn(ColumnList& columns, std::size_t row, ColumnMove move) {
  if (row < 1 || row > columns.size()) return 0;
  std::size_t to = row;
  switch (move) {
    case ColumnMove::Top: to = 1; break;
    case ColumnMove::Up: to = row > 1 ? row - 1 : row; break;
    case ColumnMove::Down: to = row < columns.size() ? row + 1 : row; break;
    case ColumnMove::Bottom: to = columns.size(); break;
  }
  const auto from = columns.begin() + static_cast<std::ptrdiff_t>(row - 1);
  const auto target = columns.begin() + static_cast<std::ptrdiff_t>(to - 1);
  if (to < row) std::rotate(target, from, from + 1);
  if (to > row) std::rotate(from, from + 1, target + 1);
  RenumberColumns(columns);
  return to;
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
  map = ClipView(map);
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

}  // namespace klvap::interchange
