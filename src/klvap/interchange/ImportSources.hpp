#pragma once
// Import sources: the JCLIMITS records of the kinds "AP Invoice Import" and "PO Import"
// that tell the invoice and purchase order imports how their text files are laid out, and
// the field map held in JCL:FieldMap.
//
// A map is two parts, header and detail, joined by a separator ("###" for invoices, "####"
// for purchase orders). Each part is a run of units, one per column of a line: the column's
// code (one character for invoices, two for purchase orders) and its length as two digits
// ("V00", "VI10"). Every part of every family has a code table of its own, case-sensitive;
// the same code may name different fields in the header and the detail part.
//
// FieldMap is the map as a value: its two column lists, read from and written to the map's
// text. The source forms edit the lists; the import readers read the columns in order.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace klvap::interchange {

enum class Family { Invoice, PurchaseOrder };
enum class MapPart { Header, Detail };

// Kinds of JCLIMITS record (JCL:Report).
inline constexpr std::string_view InvoiceSourceKind = "AP Invoice Import";
inline constexpr std::string_view PurchaseOrderSourceKind = "PO Import";
std::string_view SourceKind(Family family);

// The format (JCL:PrintOrder) and the file type (JCL:Skip) of a source.
inline constexpr std::string_view CommaDelimited = "C";
inline constexpr std::string_view TabDelimited = "T";
inline constexpr std::string_view FixedPosition = "F";
enum ImportFileType : unsigned char { TwoSeparateFiles = 0, OneFileHeaderDetail = 1, OneFileOneRecord = 2 };
// One invoice sources of file type 2 (JCL:TypeE).
enum InvoiceGrouping : unsigned char { InvoicePerVendor = 0, InvoicePerRow = 1 };

// The twelve date formats in the order the forms offer them.
std::span<const std::string_view> DateFormats();

// One entry of a code table.
struct ColumnCode {
  std::string_view code;
  std::string_view field;
};

std::span<const ColumnCode> CodeTable(Family family, MapPart part);
// The field a code stands for in that part; "Unused" for a code the table doesn't hold.
std::string_view FieldOfCode(Family family, MapPart part, std::string_view code);
// The code of a field name (matched exactly); the unused code for a name the table
// doesn't hold.
std::string_view CodeOfField(Family family, MapPart part, std::string_view field);

inline constexpr std::string_view UnusedField = "Unused";
inline constexpr std::string_view HeaderRecordType = "Record Type (H)";
inline constexpr std::string_view DetailRecordType = "Record Type (D)";

std::size_t UnitSize(Family family);          // 3 or 4
std::string_view Separator(Family family);    // "###" or "####"
inline constexpr std::size_t MapWidth = 500;  // the characters of JCL:FieldMap
// The most columns a map holds, both parts together: 165 or 124.
std::size_t MostColumns(Family family);
inline constexpr int MostLength = 99;  // a length is written in two digits

// One column of a part, as the source forms list it.
struct FieldColumn {
  int Number = 0;        // 1 to n ("Field #")
  std::string Column;    // spreadsheet letters of the number ("Column")
  std::string Field;     // the field's name in the part's table ("Field Contents")
  int Length = 0;        // 0 to 99 ("Length")
  int Position = 0;      // first position in a fixed-position line ("Start Position")
  bool operator==(const FieldColumn&) const = default;
};
using ColumnList = std::vector<FieldColumn>;

// The choices of a column window's "Contents of Field", in the order offered, "Unused"
// last: by family, part, file type (JCL:Skip) and GENERIC; a purchase order line-import
// source's header list offers the line's fields.
std::vector<std::string_view> ColumnChoices(Family family, MapPart part, int file_type, bool generic,
                                            bool line_import = false);

// Number, letters and start position of every column from its place in the list.
void RenumberColumns(ColumnList& columns);

// The source forms' move buttons: the column at `row` (from 1) goes to the top, one place
// up, one place down or to the bottom, the columns between shifting by one, and the list
// is renumbered. Returns the moved column's row (`row` when it cannot move; 0 when there
// is no such row).
enum class ColumnMove { Top, Up, Down, Bottom };
std::size_t MoveColumn(ColumnList& columns, std::size_t row, ColumnMove move);

// The refusal of a further column when the two lists already hold the most a map can
// keep, or empty when one more fits.
std::string RefuseNewColumn(Family family, const ColumnList& header, const ColumnList& detail);
// The refusal of a typed length above 99, or empty when the length can be kept.
std::string RefuseLength(long length);

struct FieldMap {
  Family family = Family::Invoice;
  ColumnList header;
  ColumnList detail;

  // The map's text read into numbered lists: trailing blanks dropped, a partial unit at the
  // end ignored, the first separator switching to the detail part (a later one yields no
  // column), an unknown code read as "Unused".
  static FieldMap Load(Family family, std::string_view map);
  // The map's text: header units, the separator (always) and detail units, cut to the 500
  // characters of the field.
  std::string Save() const;

  bool operator==(const FieldMap&) const = default;
};

// The two lists to and from the JCLIMITS record buffer's JCL:FieldMap.
void LoadFieldMap(Family family, ColumnList& header, ColumnList& detail);
void SaveFieldMap(Family family, const ColumnList& header, const ColumnList& detail);

// The built-in source of a family, which reads the family's export file.
std::string BuiltInTitle(Family family);    // by GENERIC and GNAME
std::string BuiltInMap(Family family);      // by GENERIC (purchase orders: one map)
// True for either of the family's built-in titles (trailing blanks ignored).
bool IsBuiltInTitle(Family family, std::string_view title);
// Adds the family's built-in source unless a source of the family has one of its titles:
// made by USERID today, with "P" in JCL:Orientation. The JCLIMITS buffer holds the new
// record after an add. Returns an error text ("" when nothing failed).
std::string EnsureBuiltInSource(Family family, bool* created = nullptr);

// The file a source names (JCL:NameFrom, JCL:NameTo): a relative name lies in the company
// folder (the demo's sources name the files of its import folder so), any other is taken
// as it stands.
std::filesystem::path ImportFilePath(std::string_view name);
// Where the file picker for a source's file opens: at the file the source names (in the
// company folder when the name is relative), or, with no file named yet, in the company
// folder itself, never the folder the program was started in.
std::string ImportPickerStart(std::string_view name);

}  // namespace klvap::interchange
