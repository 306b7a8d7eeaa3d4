#pragma once
// Vendor listings and mailing labels from saved formats ("Vendor List" rows of APLIMITS):
// the formats window and form, the filter text a format gives, the dispatcher that words
// the format's parameter lines and runs the report it names, the four listings (names,
// phones, address blocks, details) and the four label stocks.
//
// The module data below is one per process, as the listings and labels read what the
// dispatcher and the formats window left in it: the parameter lines, whether the format
// has user-defined vendor tests, and the vendors of the format's job.
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "klvap/reports/SavedFormats.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/types.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap {

// Exported: the formats window "Vendor Listings" (GLOBALREQUEST in, GLOBALRESPONSE out).
void BrowseAPVendorListLimits();
// Exported: the format form (GLOBALREQUEST: insert, change, delete or view the format in
// the APLIMITS buffer).
void UpdateAPVendorListLimits();
// Exported: prints the format in the APLIMITS buffer (DECIMALVARIABLE its id,
// JobVendorQueue filled): the parameter lines, then the report its format names.
void PrintAPVendorServer();
// Exported: the listings (DECIMALVARIABLE names the format).
void PrintAPVName();
void PrintAPVPhone();
void PrintAPVAddress();
void PrintAPVDetail();
// Exported: the mailing labels on their stocks.
void Avery5160();
void Avery5161();
void Avery5366();
void Avery5385();

// REPORTFILTER from the format whose id is in the APLIMITS buffer.
void BuildVendorListFilter();

namespace reports {

// The module data of the vendor-list reports.
struct VendorListData {
  std::vector<std::string> RptLimitQueue;  // every parameter line, in order
  std::array<std::string, 14> LIMIT;       // LIMIT1 to LIMIT14: the first fourteen lines
  bool VendorListHasUserTests = false;
  std::set<klv::rt::Long> JobVendorQueue;  // the vendors of the format's job
};
VendorListData& VendorListModule();

// The filter text of the format in the APLIMITS buffer, `today` being T.
std::string VendorListFilterText(klv::rt::Long today);
// Prints the format in the APLIMITS buffer as the formats window and the form do: the
// filter, DECIMALVARIABLE, the job's vendors, the dispatcher; preview is on again after.
void PrintVendorListFormat();

// The parameter lines of the format in the APLIMITS buffer (its LIMLIST rows and the
// vendor user-field labels read); sets VendorListHasUserTests.
std::vector<std::string> VendorListLines();

// JobVendorQueue for the format in the buffer: empty, or with "One Job Only" the vendors
// of the job's cost-code budgets, then those of its posted invoices, each once.
void FillJobVendorQueue();

// Whether the vendor in the APVENDOR buffer passes the format's insurance conditions
// (none chosen: every vendor), judged on day `today`.
bool InsuranceConditionsPass(klv::rt::Long today);

// The letters of a text in upper case (ASCII letters only), as the listings compare names.
std::string UpperCased(std::string s);
// The first `n` characters of a text.
std::string Cut(const std::string& s, std::size_t n);
// The report frame's options the listings and labels share: `procedure`, the formats of
// APLIMITS driven by DECIMALVARIABLE's id, the PDF asked for under `pdfName`, the notice
// counting the vendors.
previewkit::ReportDefinition VendorFormatDefinition(const char* procedure, const char* pdfName);
// Reads the vendors of the format's range or list (every vendor when neither is chosen),
// in its order (by number or by name), and calls `each` with the vendor in the APVENDOR buffer.
void ForEachVendorOfRange(const std::function<void()>& each);
// Reads the vendors the format in the APLIMITS buffer selects, in its order, and calls
// `each` with the vendor in the APVENDOR buffer. `keepBlank`: a vendor of number 0 or a
// blank name is not skipped (the address listing).
void ForEachListedVendor(bool keepBlank, const std::function<void()>& each);

// The reading order of a listing's pages, for `n` entries (numbered from 1) in `columns`
// columns of `rows` rows read down the columns: per page, the entries of each printed row,
// left to right. Full pages first; the last page's columns are as long as the entries
// left allow, the first the longest (with three columns and one entry over a multiple
// of three, the second and third are one shorter than the first).
using PageRows = std::vector<std::vector<int>>;
std::vector<PageRows> ColumnOrder(int n, int rows, int columns);

// A phone listing's number: the phone, with an extension " x" and the extension (20 at most).
std::string ListedPhone(const std::string& phone, const std::string& extension);
// An address block's three lines: the address lines that are not blank, then the city line
// (city, ", " and state, or the state alone; a blank and the ZIP).
std::array<std::string, 3> AddressLines(const std::string& address1, const std::string& address2,
                                        const std::string& city, const std::string& state, const std::string& zip);
// The same with the city line made (TownLine).
std::array<std::string, 3> AddressLines(const std::string& address1, const std::string& address2,
                                        const std::string& cityLine);

// A label's stock: its print area and its cell (the pitch), the shift of the cell's
// content inside it, the width of the label itself (the pitch less the gap between two
// labels); all in thousandths of an inch on letter paper.
struct LabelStock {
  const char* stock;
  const char* procedure;
  klv::rt::Long x, y, width, height;
  klv::rt::Long cell_width, cell_height;
  klv::rt::Long shift_x, shift_y;
  klv::rt::Long label_width;
};
const LabelStock& LabelStockOf(const std::string& stock);
// Where the cell of the index-th label (from 0) of a run lies: its sheet (from 1) and its
// top left corner on the sheet, computed from the index (never by adding up pitches).
struct LabelCell {
  int sheet;
  klv::rt::Long x, y;
};
LabelCell LabelCellOrigin(const LabelStock& stock, int index);
// A label's name: the text after the first ";" (leading blanks off, trailing blanks
// clipped), a blank, then the text before it; a name without ";" as it is.
std::string LabelName(const std::string& name);
// A label's city line: "City, ST  ZIP" (the state alone when the city is blank).
std::string CityStateZip(const std::string& city, const std::string& state, const std::string& zip);
// A town's line: "City, ST" (the state alone when the city is blank), `gap` and the ZIP,
// all of it. A town is never cut (a start of its name is often another place: "Rancho",
// "Truth or"), nor its ZIP: the control that prints it is kept whole and prints it smaller
// when its box is narrow.
std::string TownLine(const std::string& city, const std::string& state, const std::string& zip,
                     const std::string& gap);
// Whether the vendor in the buffer gets a label of the format in the APLIMITS buffer
// (everything but the range and the list), judged on day `today`.
bool LabelVendorPasses(klv::rt::Long today);

// The family's table row.
const FormatFamily& VendorListFamily();

}  // namespace reports

}  // namespace klvap
