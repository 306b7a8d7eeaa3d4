#pragma once
// The invoice import's reading: the lines of an invoice import source's files cut into
// fields by its field map, each record's values converted and checked, and the kept
// records gathered as invoices and their distribution lines, with a line-numbered error
// for every record listed. Nothing is written here; the import run writes what it kept.
//
// Lines come from a LineSource (the text-file driver's lines, or text in memory), so the
// reading streams: each file is passed over twice, once to tell its encoding (UTF-8 when
// the whole file is valid UTF-8 or begins with the UTF-8 mark, else Windows-1252) and once
// to read it. Values are kept as Windows-1252 text.
//
// A record is rejected (and its whole invoice dropped) for a value that cannot be read, a
// character the program cannot hold, text past the last column of the map, an unknown
// vendor, a posted invoice number the company keeps unique, a bad checking account, a job,
// cost code, equipment code or account that doesn't exist, or a line too long to read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/ImportText.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/types.hpp"

namespace klvap::interchange {

// One invoice (a header record, or a line of file type 2).
struct ImportInvoice {
  std::uint32_t InvoiceID = 0;
  std::uint32_t VendorID = 0;
  std::string Type;           // "S" or "T"
  std::string InvoiceNo;      // 30
  klv::rt::Date InvoiceDate = 0, DueDate = 0, DiscountExpires = 0, PaidDate = 0;
  std::string JobID;          // 10
  std::string CostCode;       // 14
  klv::rt::Dec Quantity, Tax, Discount, Retention, ApprovedAmount;  // 2 places
  std::string Description;    // 50
  std::string PurchaseOrderID;  // 15
  std::string RecordType;     // 1
  klv::rt::Dec UnitCost;      // 4 places
  std::string EquipmentID, CostCategory;  // 10
  std::string GLAccount;      // 12
  std::string CheckNumber;    // 15
  std::string CheckingAccount;  // 12
  klv::rt::Dec DetailTotal;   // the amounts of the invoice's kept lines
  unsigned DetailCount = 0;
  std::uint32_t MeterReading = 0;
  std::int64_t Line = 0;      // the line it was read from
  bool operator==(const ImportInvoice&) const = default;
};

// One distribution line.
struct ImportDetail {
  std::uint32_t InvoiceID = 0;
  klv::rt::Dec Quantity, UnitCost, Amount;  // 2 places
  std::string JobID;          // 10
  std::string CostCode;       // 14
  std::string EquipmentID, CostCategory;  // 10
  std::uint32_t MeterReading = 0;
  std::string GLAccount;      // 10
  std::string Description;    // 100
  std::string RecordType;     // 1
  std::int64_t Line = 0;
  bool operator==(const ImportDetail&) const = default;
};

// What the checks look up in the company's files.
class InvoiceLookups {
public:
  virtual ~InvoiceLookups() = default;
  virtual bool VendorExists(std::uint32_t vendor) = 0;
  virtual bool JobExists(std::string_view job) = 0;
  // The account of a job cost code; nullopt when the cost code doesn't exist.
  virtual std::optional<std::string> CostCodeAccount(std::string_view job, std::string_view cost_code) = 0;
  // The account of an equipment cost category; nullopt when it doesn't exist.
  virtual std::optional<std::string> EquipmentAccount(std::string_view equipment, std::string_view category) = 0;
  virtual bool AccountExists(std::string_view account) = 0;
  // True when the company keeps vendor invoice numbers unique and the vendor has a posted
  // invoice with the number.
  virtual bool PostedInvoiceNumberTaken(std::uint32_t vendor, std::string_view invoice_no) = 0;
  // When the company keeps vendor invoice numbers unique and an invoice of an unposted
  // batch has the vendor and number: that batch's number.
  virtual std::optional<std::string> UnpostedInvoiceBatch(std::uint32_t vendor, std::string_view invoice_no) = 0;
  // The product's name (for "already exists in ..."; blank: "is already posted").
  virtual std::string ProductName() = 0;
  // Whether the company keeps vendor invoice numbers unique, so that a number a file holds
  // twice for one vendor is refused the second time.
  virtual bool UniqueInvoiceNumbers() { return true; }
};

// The layout of a source, from its JCLIMITS record.
struct InvoiceSourceLayout {
  std::string Format = "C";  // "C", "T" or "F"
  int FileType = OneFileHeaderDetail;
  bool HeaderTitleLine = false;  // JCL:TypeB: the first line of the (header) file is a title
  bool DetailTitleLine = false;  // JCL:TypeL: the same for the detail file
  std::string DateFormat = "MM/DD/YYYY";
  FieldMap Map;
};

struct InvoiceReading {
  std::vector<ImportInvoice> Invoices;
  std::vector<ImportDetail> Details;
  std::vector<ImportError> Errors;
  bool Stopped = false;  // too many errors: nothing may be imported
  // The company's files could not be read (the database server lost, say): what the
  // clerk is told instead of the file's errors, and nothing may be imported.
  std::string Failure;
};

inline constexpr std::size_t MostImportErrors = 10000;
// A file that gives this many errors before anything is kept, half of them or more for
// characters no text holds, is not a text file: the reading stops there.
inline constexpr std::size_t NotTextErrors = 20;
inline constexpr std::size_t ErrorTextWidth = 50;

// Reads the file (file types 1 and 2) or the header and detail files (file type 0; a null
// detail file gives invoices without lines) and runs the totals step.
InvoiceReading ReadInvoiceFiles(const InvoiceSourceLayout& layout, LineSource& header_file, LineSource* detail_file,
                                InvoiceLookups& lookups, klv::rt::Date today);

// The refusal of an invoice whose number its vendor has already: in the batch `batch`, or
// posted when there is none ("already exists in <product>", or "is already posted" when
// `product` is blank).
std::string NumberTakenText(std::string_view number, const std::optional<std::string>& batch,
                            std::string_view product);

// The field cursor over one line: each call cuts the next field by the format and returns
// its value; Rest() is the text past the last field cut.
class FieldCursor {
public:
  FieldCursor(std::string_view line, char format);
  std::string Next(int length);
  // The text the cursor has not reached (empty once a field ran to the end of the line).
  std::string_view Rest() const;
  // What was wrong with the quotes of the field last cut (comma lines): text between its
  // closing quote and the comma, or no closing quote (the field ran to the line's end).
  enum Quotes { Sound, TextAfterQuote, Unclosed };
  Quotes LastQuotes() const { return quotes_; }
  // The field last cut as it stands in the line, quotes and all.
  std::string_view LastRaw() const { return raw_; }
  // The field last cut was not in the line at all: a comma or tab line ended before it (a
  // fixed-width line's blank end is clipped, so its fields are blank, never missing).
  bool Missing() const { return missing_; }

private:
  std::string_view line_;  // without trailing blanks
  char format_;
  std::size_t pos_ = 0;
  Quotes quotes_ = Sound;
  std::string_view raw_;
  bool ended_ = false;  // the last field cut ran to the end of the line
  bool missing_ = false;
};

// The file's text is UTF-8 (marked by a byte-order mark, UTF-16 decoded by the source, or
// valid UTF-8 throughout).
bool IsUtf8File(LineSource& file);
// The line as Windows-1252 text; `bad_column` is set (from 1, counting characters) at the
// first character that is a control character, a byte Windows-1252 leaves undefined, a broken
// UTF-8 sequence or a character Windows-1252 cannot hold. Tabs are kept.
std::string LineText(std::string_view line, bool utf8, int& bad_column);

}  // namespace klvap::interchange
