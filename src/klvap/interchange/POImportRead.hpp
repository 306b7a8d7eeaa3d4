#pragma once
// The purchase order import's reading: the lines of a purchase order import source's files
// split into fields by its format and field map, each record's values converted into the
// rows of an order (or, for line-import sources, an order line) and of its detail lines,
// and every rejected record listed with the number of the line it came from.
//
// Lines are numbered from 1, a skipped title line and blank lines counted. In the delimited
// formats a value in double quotes may hold the separator, a doubled quote stands for one
// quote, and a line break inside the quotes continues the value on the next line when that
// line closes it (a quote followed by the separator or the line's end); otherwise the value
// runs open to its line's end, as the export file writes its last text. Values are cut to
// their fields' widths. A value that cannot be read, a character the program cannot hold,
// text past the map's last column or a line too long to read rejects its record; a rejected
// record drops its whole order. After 10,000 errors the reading stops and nothing may be
// imported.
//
// Files are read as they stream from the text-file driver (twice: once to tell UTF-8 from
// Windows-1252, once to read), or from text in memory. Nothing is written here; the checks
// of each record are handed to a POImportChecks, which the import run fills in.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/ImportText.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::interchange {

// The lines of a purchase order import file: those of either import (ImportText.hpp).
using POImportLines = LineSource;
using POTextLines = TextLines;
using POFileLines = FileLines;

// One purchase order (ImportQueue); in the line-import mode one order line.
struct POImportRow {
  std::uint32_t POID = 0;
  std::uint32_t VendorID = 0;
  std::string PreparedBy;  // 20
  klv::rt::Date PreparedDate = 0;
  std::string PONumber;  // 15
  klv::rt::Date IssueDate = 0, DeliverAfterDate = 0, DeliveryDate = 0, DeadlineDate = 0;
  klv::rt::Dec PreTaxAmount, TaxRate, TaxAmount, POAmount;
  std::string ShipToType;  // 8
  std::string ShipToJob;   // 10
  std::uint32_t ShipToVendor = 0, ShipToCustomer = 0;
  std::string ShipToName, ShipToAddress1, ShipToAddress2;  // 30
  std::string ShipToCity;     // 20
  std::string ShipToState;    // 2
  std::string ShipToZip;      // 10
  std::string ShipToContact;  // 20
  std::string ShipVia;        // 10
  std::string ShipToInstructions, FOB, Terms, ExternalVendorID;  // 20
  std::string DetailItemID;       // 15
  std::string DetailDescription;  // 60
  klv::rt::Dec DetailQtyOrdered, DetailUnitPrice;  // 4 places
  std::string DetailUnitName;  // 8
  klv::rt::Dec DetailTotalAmount;
  std::string DetailType;     // 11
  std::string DetailAccount;  // 12
  std::string DetailJobID;    // 10
  std::string DetailCostCode;  // 14
  std::string DetailEquipmentID, DetailCostCategory;  // 10
  std::string Text;  // 1000
  klv::rt::Dec DetailTotal;
  unsigned DetailCount = 0;
  std::string DetailVendorCatalog;  // 20
  std::int64_t Line = 0;            // the line it was read from
  bool operator==(const POImportRow&) const = default;
};

// One order line of the two-file and the one-file layouts (DetailQueue).
struct PODetailRow {
  std::uint32_t POID = 0;
  std::string PONumber;  // 20
  std::uint8_t TextFlag = 0;
  std::string Text;         // 1000
  std::string ItemID;       // 15
  std::string Description;  // 60
  klv::rt::Dec QuantityOrdered;  // 2 places
  klv::rt::Dec UnitPrice;
  std::string UnitName;  // 8
  klv::rt::Dec TotalAmount;  // 2 places
  std::string DetailType;  // 11
  std::string Account;     // 12
  std::string JobID;       // 10
  std::string CostCode;    // 14
  std::string EquipmentID, CostCategory;  // 10
  klv::rt::Date DeliverAfterDate = 0, DeliveryDate = 0, DeadlineDate = 0;
  std::uint32_t NewPOID = 0;
  std::string VendorCatalog;  // 20
  std::int64_t Line = 0;
  bool operator==(const PODetailRow&) const = default;
};

// One row of ErrQuePO.
using POImportError = ImportError;

// The verdict of a record's checks.
struct POVerdict {
  enum Kind { Drop, Keep, KeepWithMessage };
  Kind kind = Keep;
  std::string message;
  bool whole_order = true;  // a dropped record drops the rest of its order too
};

// The checks of each record read (the import run's). The reader keeps what they keep.
class POImportChecks {
public:
  virtual ~POImportChecks() = default;
  // An order of the two-file and one-file layouts (before its lines are read).
  virtual POVerdict Header(POImportRow&) { return {}; }
  // An order of the one-record layout: its line derivations and the order's checks.
  virtual POVerdict OneRecord(POImportRow&) { return {}; }
  // An order line of the line-import mode.
  virtual POVerdict ImportLine(POImportRow&) { return {}; }
  // An order line; `orders` the orders kept so far.
  virtual POVerdict Detail(PODetailRow&, std::vector<POImportRow>& /*orders*/) { return {}; }
};

// The layout of a source, from its JCLIMITS record.
struct POSourceLayout {
  std::string Format = "C";  // "C", "T" or "F"
  int FileType = OneFileHeaderDetail;
  bool HeaderTitleLine = false;  // JCL:TypeB
  bool DetailTitleLine = false;  // JCL:TypeL
  std::string DateFormat = "MM/DD/YYYY";
  FieldMap Map{Family::PurchaseOrder, {}, {}};
  bool LineImport = false;  // lines added to existing orders
};

struct POReading {
  std::vector<POImportRow> Orders;
  std::vector<PODetailRow> Details;
  std::vector<POImportError> Errors;
  bool Stopped = false;  // too many errors: nothing may be imported
};

inline constexpr std::size_t MostPOImportErrors = 10000;
// A file that gives this many errors before an order is kept, half of them or more for
// characters no text holds, is not a text file: the reading stops there.
inline constexpr std::size_t NotTextPOErrors = 20;
inline constexpr std::size_t POErrorTextWidth = 50;
// A rejection's text as the error list holds it: cut at POErrorTextWidth characters.
inline std::string POErrorText(std::string text) {
  if (text.size() > POErrorTextWidth) text.resize(POErrorTextWidth);
  return text;
}

// Reads the header file (or the only file) and, for the two-file layout, the detail file
// (a null one gives orders without lines), then drops every order of which a record was
// rejected.
POReading ReadPurchaseOrderFiles(const POSourceLayout& layout, POImportLines& header_file, POImportLines* detail_file,
                                 POImportChecks& checks, klv::rt::Date today);

// The fields of one line (1-based in the result's order) by the quote rules above.
// `text_after_quote`, when given, is set to the number (from 1) of the first field with text
// between its closing quote and the separator, which no field holds (0: none).
std::vector<std::string> SplitPOLine(std::string_view line, char separator, std::size_t* text_after_quote = nullptr);

// The records of a file: physical lines joined where a quoted value runs over a line
// break; each record with the number of its first line.
class PORecordReader {
public:
  PORecordReader(POImportLines& lines, char separator) : lines_(lines), separator_(separator) {}
  // Line, End or TooLong (a physical line too long, or a joined record that would be).
  POImportLines::Result Next(std::string& record, std::int64_t& number);

private:
  bool Fetch(std::string& line, std::int64_t& number, POImportLines::Result& result);
  POImportLines& lines_;
  char separator_;  // 0: no quote rules (fixed-position lines)
  struct Pending {
    POImportLines::Result result;
    std::string text;
    std::int64_t number;
  };
  std::deque<Pending> pending_;
};

}  // namespace klvap::interchange
