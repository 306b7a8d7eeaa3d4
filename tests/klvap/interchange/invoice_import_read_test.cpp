// The invoice import's reading: the field cursor over comma, tab and fixed-position lines,
// records told apart and numbered, the header and detail checks and their texts, whole
// invoices dropped for a rejected line, the totals step, bad values, characters and lines,
// the encodings, and the stop after too many errors. The company's files are stood in for
// by a small set of known vendors, jobs, codes and accounts.
#include "klvap/interchange/InvoiceImportRead.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/rt/date.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_invoice_import_read_test {
using namespace ::klvap::interchange;

namespace {

using namespace klvap::interchange;
using klv::rt::date;
using klv::rt::Dec;

const klv::rt::Date kToday = date(12, 14, 2026);

}  // namespace

namespace klvap::interchange {
void PrintTo(const ImportError& e, std::ostream* os) { *os << "{" << e.Line << ", \"" << e.Text << "\"}"; }
}  // namespace klvap::interchange

namespace {

class Known : public InvoiceLookups {
public:
  std::set<std::uint32_t> vendors{12, 20};
  std::set<std::string> jobs{"J100"};
  std::map<std::pair<std::string, std::string>, std::string> cost_codes{{{"J100", "01-100"}, "5000"}};
  std::map<std::pair<std::string, std::string>, std::string> equipment{{{"EQ1", "FUEL"}, "5100"}};
  std::set<std::string> accounts{"5000", "5100", "6000", "1000"};
  std::set<std::pair<std::uint32_t, std::string>> posted{{12, "OLD-1"}};
  std::map<std::pair<std::uint32_t, std::string>, std::string> batched{{{12, "WAIT-1"}, "7"}};
  std::string product = "Payables  ";

  bool VendorExists(std::uint32_t v) override { return vendors.contains(v); }
  bool JobExists(std::string_view j) override { return jobs.contains(std::string(j)); }
  std::optional<std::string> CostCodeAccount(std::string_view j, std::string_view c) override {
    auto it = cost_codes.find({std::string(j), std::string(c)});
    return it == cost_codes.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::optional<std::string> EquipmentAccount(std::string_view e, std::string_view c) override {
    auto it = equipment.find({std::string(e), std::string(c)});
    return it == equipment.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool AccountExists(std::string_view a) override { return accounts.contains(std::string(a)); }
  bool PostedInvoiceNumberTaken(std::uint32_t v, std::string_view no) override {
    return posted.contains({v, std::string(no)});
  }
  std::optional<std::string> UnpostedInvoiceBatch(std::uint32_t v, std::string_view no) override {
    const auto it = batched.find({v, std::string(no)});
    return it == batched.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::string ProductName() override { return product; }
};

InvoiceSourceLayout layout(int file_type, std::string map, std::string format = "C") {
  InvoiceSourceLayout l;
  l.Format = std::move(format);
  l.FileType = file_type;
  l.Map = FieldMap::Load(Family::Invoice, map);
  return l;
}

InvoiceReading read_one(const InvoiceSourceLayout& l, std::string_view text) {
  Known k;
  TextLines lines(text);
  return ReadInvoiceFiles(l, lines, nullptr, k, kToday);
}

InvoiceReading read_two(const InvoiceSourceLayout& l, std::string_view headers, std::string_view details,
                        Known k = {}) {
  TextLines h(headers), d(details);
  return ReadInvoiceFiles(l, h, &d, k, kToday);
}

// One file: record type, invoice id, vendor, number, date, type, job, tax, total / record
// type, invoice id, job, cost code, account, amount, description.
const std::string kOneFileMap = "*00I00V00#00D00T00J00X00A00###*00I00J00C00G00A00D00";

TEST(FieldCursor, CutsByFormat) {
  struct Case {
    std::string_view line;
    char format;
    std::vector<int> lengths;
    std::vector<std::string> want;
    std::string_view rest;
  } cases[] = {
      {"H,12,\"INV-1\",5/7/2024", 'C', {0, 0, 0, 0}, {"H", "12", "INV-1", "5/7/2024"}, ""},
      {"\"A\"\"B\",x", 'C', {0, 0}, {"A\"B", "x"}, ""},
      {"\"a, b\" ,next", 'C', {0, 0}, {"a, b", "next"}, ""},
      {"D,1,\"open text, with \"\"quote\"\" and comma   ", 'C', {0, 0, 0}, {"D", "1", "open text, with \"quote\" and comma"}, ""},
      {"a,b", 'C', {0, 0, 0, 0}, {"a", "b", "", ""}, ""},
      {"a,b,c,d", 'C', {0, 0}, {"a", "b"}, "c,d"},
      {",,x", 'C', {0, 0, 0}, {"", "", "x"}, ""},
      {"A0123456789abcdefghijklmnopqrstuvwxyz0123tail", 'F', {1, 10, 30}, {"A", "0123456789", "abcdefghijklmnopqrstuvwxyz0123"}, "tail"},
      {"AB", 'F', {1, 10, 30}, {"A", "B", ""}, ""},
      {"\"q\"\tplain\t\"t\"", 'T', {0, 0, 0}, {"q", "plain", "t"}, ""},
      {"a\tb,c", 'T', {0, 0}, {"a", "b,c"}, ""},
  };
  for (const Case& c : cases) {
    FieldCursor cursor(c.line, c.format);
    std::vector<std::string> got;
    for (int len : c.lengths) got.push_back(cursor.Next(len));
    EXPECT_EQ(got, c.want) << c.line;
    EXPECT_EQ(cursor.Rest(), c.rest) << c.line;
  }
}

TEST(InvoiceRead, OneFileRecordsNumberedByTheirHeaders) {
  const InvoiceReading r = read_one(layout(OneFileHeaderDetail, kOneFileMap),
                                    "H,0,12,\"INV-1\",5/7/2024,T,,1.5,0\r\n"
                                    "D,0,,,6000,100,\"first\r\n"
                                    "D,0,,,6000,20.5,\"second\r\n"
                                    "\r\n"
                                    "\"H\",0,20,\"INV-2\",,s,,0,10\r\n"
                                    "d,0,J100,01-100,1000,10,\"job line\r\n");
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0].Line << " " << r.Errors[0].Text;
  ASSERT_EQ(r.Invoices.size(), 2u);
  EXPECT_EQ(r.Invoices[0].InvoiceID, 1u);
  EXPECT_EQ(r.Invoices[0].VendorID, 12u);
  EXPECT_EQ(r.Invoices[0].InvoiceNo, "INV-1");
  EXPECT_EQ(r.Invoices[0].InvoiceDate, date(5, 7, 2024));
  EXPECT_EQ(r.Invoices[0].DetailCount, 2u);
  // A trade invoice's total is its lines and its tax.
  EXPECT_EQ(r.Invoices[0].ApprovedAmount.to_string(), "122");
  EXPECT_EQ(r.Invoices[1].InvoiceID, 2u);
  EXPECT_EQ(r.Invoices[1].Type, "T");  // a lower-case s is no subcontract
  EXPECT_EQ(r.Invoices[1].Line, 5);
  EXPECT_EQ(r.Invoices[1].InvoiceDate, 0);
  ASSERT_EQ(r.Details.size(), 3u);
  EXPECT_EQ(r.Details[1].InvoiceID, 1u);
  EXPECT_EQ(r.Details[1].Description, "second");
  EXPECT_EQ(r.Details[2].InvoiceID, 2u);
  EXPECT_EQ(r.Details[2].GLAccount, "5000");  // the cost code's account, not the file's
  EXPECT_EQ(r.Details[2].Line, 6);
}

TEST(InvoiceRead, RejectedHeaderRejectsItsLinesAndNothingOfItIsKept) {
  const InvoiceReading r = read_one(layout(OneFileHeaderDetail, kOneFileMap),
                                    "D,0,,,6000,1,\"orphan\n"
                                    "H,0,12,\"A\",,T,NOJOB,0,0\n"
                                    "D,0,,,6000,1,\"x\n"
                                    "D,0,,,6000,2,\"y\n"
                                    "H,0,12,\"B\",,T,,0,0\n"
                                    "D,0,,,6000,1,\"kept\n");
  const std::vector<ImportError> want{
      {1, "No invoice header above this line"}, {2, "Job: NOJOB"}, {3, "Job: NOJOB"}, {4, "Job: NOJOB"}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].InvoiceID, 2u);
  ASSERT_EQ(r.Details.size(), 1u);
  EXPECT_EQ(r.Details[0].Description, "kept");
}

TEST(InvoiceRead, HeaderAndDetailVerdicts) {
  struct Case {
    std::string header;
    std::string text;
  } cases[] = {
      {"H,0,99,\"A\",,T,,0,0", "Vendor ID: 99"},
      {"H,0,,\"A\",,T,,0,0", "Vendor ID: 0"},
      {"H,0,12,\"OLD-1\",,T,,0,0", "Invoice No: OLD-1 already exists in Payables."},
      {"H,0,12,\"WAIT-1\",,T,,0,0", "Invoice No: WAIT-1 is already in batch 7."},
      {"H,0,12,\"A\",,S,J100,0,0", "Cost Code: "},
      {"H,0,12,\"A\",02/30/2025,T,,0,0", "Bad Date (Invoice Date): 02/30/2025"},
      {"H,0,12,\"A\",,T,,12.3x,0", "Bad Amount (Tax Amount): 12.3x"},
      {"H,0,12,\"A\",,T,,99999999999999,0", "Bad Amount (Tax Amount): 99999999999999"},
      {"H,0,12x,\"A\",,T,,0,0", "Bad Number (Vendor ID): 12x"},
      {"H,0,12,\"A\",,T,,0,0,surplus", "Extra column 10: surplus"},
      {"H,0,12,\"A\x01\",,T,,0,0", "Bad character at column 10"},
      {"H,0,12,\"A\",,T,,\"$1,234.50\",0", ""},
  };
  for (const Case& c : cases) {
    const InvoiceReading r = read_one(layout(OneFileHeaderDetail, kOneFileMap), c.header + "\nD,0,,,6000,1,\"x\n");
    if (c.text.empty()) {
      EXPECT_TRUE(r.Errors.empty()) << c.header;
      ASSERT_EQ(r.Invoices.size(), 1u);
      EXPECT_EQ(r.Invoices[0].Tax.to_string(), "1234.5");
      continue;
    }
    const std::vector<ImportError> want{{1, c.text}, {2, c.text}};
    EXPECT_EQ(r.Errors, want) << c.header;
    EXPECT_TRUE(r.Invoices.empty() && r.Details.empty()) << c.header;
  }
}

// Where numbers are kept unique, a number the file holds twice for one vendor is refused the
// second time, as a posted or batched one is, whatever its blanks and letter case; another
// vendor's invoice may have it, and a company that allows duplicates takes both.
TEST(InvoiceRead, AFilesOwnDuplicateNumberIsRefused) {
  const std::string file =
      "H,0,12,\"INV-7\",,T,,0,0\n"
      "D,0,,,6000,1,\"a\n"
      "H,0,12,\" inv-7 \",,T,,0,0\n"
      "D,0,,,6000,1,\"b\n"
      "H,0,20,\"INV-7\",,T,,0,0\n"
      "D,0,,,6000,1,\"c\n"
      "H,0,12,\"Inv-7\",,T,,0,0\n"
      "D,0,,,6000,1,\"d\n";
  {
    Known k;
    TextLines lines(file);
    const InvoiceReading r = ReadInvoiceFiles(layout(OneFileHeaderDetail, kOneFileMap), lines, nullptr, k, kToday);
    const std::vector<ImportError> want{{3, "Invoice No: inv-7 is already in this file."},
                                        {4, "Invoice No: inv-7 is already in this file."},
                                        {7, "Invoice No: Inv-7 is already in this file."},
                                        {8, "Invoice No: Inv-7 is already in this file."}};
    EXPECT_EQ(r.Errors, want);
    ASSERT_EQ(r.Invoices.size(), 2u);
    EXPECT_EQ(r.Invoices[0].VendorID, 12u);
    EXPECT_EQ(r.Invoices[1].VendorID, 20u);
  }
  {
    struct Allowing : Known {
      bool UniqueInvoiceNumbers() override { return false; }
    } k;
    TextLines lines(file);
    const InvoiceReading r = ReadInvoiceFiles(layout(OneFileHeaderDetail, kOneFileMap), lines, nullptr, k, kToday);
    EXPECT_TRUE(r.Errors.empty());
    ASSERT_EQ(r.Invoices.size(), 4u);
    EXPECT_EQ(r.Invoices[1].InvoiceNo, "inv-7");  // left-aligned, as the invoice form holds it
  }
}

TEST(InvoiceRead, RejectedDetailDropsItsInvoiceWhole) {
  struct Case {
    std::string detail;
    std::string text;
  } cases[] = {
      {"D,0,J100,99-999,6000,1,\"x", "Bad Cost Code: 99-999"},
      {"D,0,,,9999,1,\"x", "Bad Account#: 9999"},
      // Cut short before its account (before: "Bad Account#: "); the same line given a
      // blank account is a bad account as before.
      {"D,0,,", "Line cut short: no account (column 5 of 7)"},
      {"D,0,,,,1,\"x", "Bad Account#: "},
      {"D,0,,,6000,1.2.3,\"x", "Bad Amount (Amount): 1.2.3"},
  };
  for (const Case& c : cases) {
    const InvoiceReading r = read_one(layout(OneFileHeaderDetail, kOneFileMap),
                                      "H,0,12,\"A\",,T,,0,0\nD,0,,,6000,5,\"good\n" + c.detail + "\n");
    const std::vector<ImportError> want{{3, c.text}, {0, "Invoice ID 1 dropped: a line was rejected"}};
    EXPECT_EQ(r.Errors, want) << c.detail;
    EXPECT_TRUE(r.Invoices.empty() && r.Details.empty()) << c.detail;
  }
}

TEST(InvoiceRead, EquipmentLinesTakeTheirCategorysAccount) {
  const InvoiceSourceLayout l = layout(OneFileHeaderDetail, "*00V00###*00E00Y00G00A00");
  InvoiceReading r = read_one(l, "H,12\nD,EQ1,FUEL,6000,10\n");
  ASSERT_EQ(r.Details.size(), 1u);
  EXPECT_EQ(r.Details[0].GLAccount, "5100");
  r = read_one(l, "H,12\nD,EQ1,OIL,6000,10\n");
  ASSERT_FALSE(r.Errors.empty());
  EXPECT_EQ(r.Errors[0].Text, "Bad Equipment Code: EQ1       OIL");
}

// Two files: invoice id, vendor, type, tax, total / invoice id, account, amount.
const std::string kTwoFileMap = "I00V00T00X00A00###I00G00A00";

TEST(InvoiceRead, TwoFilesLinkByInvoiceId) {
  InvoiceSourceLayout l = layout(TwoSeparateFiles, kTwoFileMap);
  l.HeaderTitleLine = true;
  const InvoiceReading r = read_two(l,
                                    "Id,Vendor,Type,Tax,Total\n"
                                    "5,12,T,10,100\n"
                                    "7,99,T,0,0\n"
                                    "5,20,T,0,0\n"
                                    "8,12,S,0,0\n"
                                    "6,12,T,2,32\n",
                                    "5,6000,60\n"
                                    "9,6000,1\n"
                                    "5,6000,30\n"
                                    "6,6000,30\n"
                                    "7,6000,5\n"
                                    "8,6000,1\n"
                                    "7,6000,6\n");
  // A refused invoice is named once, by its refusal; its lines (7's two, 8's one) are
  // left out with it, not listed line by line.
  const std::vector<ImportError> want{
      {3, "Vendor ID: 99"},
      {4, "Duplicate Invoice ID: 5"},
      {5, "Cost Code: "},
      {2, "Detail with no Invoice: 9"},
      {0, "Invoice ID 5 dropped: a line was rejected"},
  };
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].InvoiceID, 6u);
  EXPECT_EQ(r.Invoices[0].ApprovedAmount.to_string(), "32");
  ASSERT_EQ(r.Details.size(), 1u);
}

TEST(InvoiceRead, TotalsCompareWithLinesAndTax) {
  const InvoiceReading r = read_two(layout(TwoSeparateFiles, kTwoFileMap), "1,12,T,0,100\n2,12,T,5,95\n",
                                    "1,6000,60\n1,6000,30\n2,6000,90\n");
  const std::vector<ImportError> want{{0, "Totals don't match on InvoiceID: 1"}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 2u);
  EXPECT_EQ(r.Invoices[0].ApprovedAmount.to_string(), "90");
  EXPECT_EQ(r.Invoices[1].ApprovedAmount.to_string(), "95");
}

TEST(InvoiceRead, CheckingAccountAndOneRecordLines) {
  const InvoiceSourceLayout l = layout(OneFileOneRecord, "V00a00G00A00###");
  const InvoiceReading r = read_one(l, "12,1000,6000,50\n12,1999,6000,60\n");
  const std::vector<ImportError> want{{2, "Bad Checking Account#: 1999"}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].DetailTotal.to_string(), "50");
  EXPECT_EQ(r.Invoices[0].ApprovedAmount.to_string(), "50");
}

TEST(InvoiceRead, TitleLinesAndLongLinesCount) {
  InvoiceSourceLayout l = layout(OneFileOneRecord, "V00A00###");
  l.HeaderTitleLine = true;
  const std::string long_line(70000, '1');
  const InvoiceReading r = read_one(l, "V,A\n\n99,1\n" + long_line + "\n12,1\n");
  const std::vector<ImportError> want{{3, "Vendor ID: 99"}, {4, "Line longer than 65535 characters"}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].Line, 5);
}

TEST(InvoiceRead, FixedPositionsAndTabs) {
  InvoiceReading r = read_one(layout(OneFileOneRecord, "V04N10A08###", "F"), "  12Lumber      125.50\n");
  ASSERT_EQ(r.Invoices.size(), 1u) << (r.Errors.empty() ? "" : r.Errors[0].Text);
  EXPECT_EQ(r.Invoices[0].Description, "Lumber    ");
  EXPECT_EQ(r.Invoices[0].ApprovedAmount.to_string(), "125.5");
  r = read_one(layout(OneFileOneRecord, "V00N00A00###", "T"), "12\t\"Lumber, yard\"\t1,125.50\n");
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].Description, "Lumber, yard");
  EXPECT_EQ(r.Invoices[0].ApprovedAmount.to_string(), "1125.5");
}

TEST(InvoiceRead, EncodingsKeptAsWindows1252) {
  const InvoiceSourceLayout l = layout(OneFileOneRecord, "V00N00###");
  InvoiceReading r = read_one(l, "12,\"Caf\xC3\xA9 \xE2\x82\xAC\"\n");  // UTF-8
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].Description, "Caf\xE9 \x80");
  r = read_one(l, "\xEF\xBB\xBF" "12,\"A\"\n");  // the UTF-8 mark
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].VendorID, 12u);
  r = read_one(l, "12,\"Caf\xE9 \x80\"\n");  // Windows-1252
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].Description, "Caf\xE9 \x80");
  struct Case {
    std::string text;
    ImportError want;
  } bad[] = {
      {"12,\"A\"\n12,\"\xE4\xB8\xAD\"\n", {2, "Bad character at column 5"}},  // UTF-8 beyond Windows-1252
      {"12,\"\x81\"\n", {1, "Bad character at column 5"}},                      // undefined in Windows-1252
      {"\xEF\xBB\xBF" "12,\"\xE9\"\n", {1, "Bad character at column 5"}},      // broken UTF-8 after the mark
      {"12,\"a\x7F\"\n", {1, "Bad character at column 6"}},
  };
  for (const Case& c : bad) {
    r = read_one(l, c.text);
    ASSERT_FALSE(r.Errors.empty()) << c.text;
    EXPECT_EQ(r.Errors[0], c.want) << c.text;
  }
}

// Input the reading once misjudged, each told on its line: quotes that leave a field's end in
// doubt (text after a closing quote was dropped, an unclosed quote swallowed the columns after
// it and the line was rejected for the blank job it left), years that are none (0000 read as
// 2000, 1 as 2001) reject the line; an amount that rounds to nothing or is blank keeps it
// with a warning (they once became 0.00 invoices without a word).
TEST(InvoiceRead, DamagedAndDoubtfulValuesAreToldOnTheirLine) {
  struct Case {
    const char* name;
    InvoiceSourceLayout layout;
    std::string text;
    std::vector<ImportError> want;
    std::size_t invoices;
  } cases[] = {
      {"text after a closing quote", layout(OneFileHeaderDetail, kOneFileMap),
       "H,0,12,\"Site,\"1 Main St\",5/7/2024,T,,0,0\nD,0,,,6000,1,\"x\n",
       {{1, "Text after quote (Invoice Number): \"Site,\"1 Main S"},  // cut to 50
        {2, "Text after quote (Invoice Number): \"Site,\"1 Main S"}},
       0},
      {"an unclosed quote before the last column", layout(OneFileHeaderDetail, kOneFileMap),
       "H,0,12,\"INV-1,5/7/2024,T,J100,0,0\nD,0,,,6000,1,\"x\n",
       {{1, "Unclosed quote (Invoice Number): \"INV-1,5/7/2024,T"}, {2, "Unclosed quote (Invoice Number): \"INV-1,5/7/2024,T"}},
       0},
      {"the year 0000", layout(OneFileHeaderDetail, kOneFileMap), "H,0,12,\"A\",12/07/0000,T,,0,0\n",
       {{1, "Bad Date (Invoice Date): 12/07/0000"}}, 0},
      {"the year 1", layout(OneFileHeaderDetail, kOneFileMap), "H,0,12,\"A\",1/1/1,T,,0,0\n",
       {{1, "Bad Date (Invoice Date): 1/1/1"}}, 0},
      {"amounts that round to nothing", layout(OneFileHeaderDetail, kOneFileMap),
       "H,0,12,\"A\",,T,,0.004,0\nD,0,,,6000,0.001,\"x\n",
       {{1, "Rounds to 0 (Tax Amount): 0.004"}, {2, "Rounds to 0 (Amount): 0.001"}}, 1},
      {"a blank line amount", layout(OneFileHeaderDetail, kOneFileMap), "H,0,12,\"A\",,T,,0,0\nD,0,,,6000,,\"x\n",
       {{2, "Blank amount (Amount)"}}, 1},
      {"a blank total of a one-record row", layout(OneFileOneRecord, "V00A00###"), "12,\n12,5\n",
       {{1, "Blank amount (Total Amount)"}}, 2},
      {"a blank total no line gives", layout(TwoSeparateFiles, kTwoFileMap), "1,12,T,0,\n2,12,T,0,\n",
       {{1, "Blank amount (Total Amount)"}}, 2},
  };
  for (const Case& c : cases) {
    const InvoiceReading r = read_two(c.layout, c.text, c.layout.FileType == TwoSeparateFiles ? "2,6000,5\n" : "");
    EXPECT_EQ(r.Errors, c.want) << c.name;
    EXPECT_EQ(r.Invoices.size(), c.invoices) << c.name;
  }
}

// A line too long to read drops its own record: a header of a one-file layout drops its own
// invoice (once the invoice above it), its short lines listed as the refused invoice's (once
// with the long line's text), a line of the detail file its invoice by the id at its
// beginning.
TEST(InvoiceRead, ALineTooLongToReadDropsItsOwnInvoice) {
  InvoiceReading r = read_one(layout(OneFileHeaderDetail, kOneFileMap),
                              "H,0,12,\"A\",,T,,0,0\nD,0,,,6000,5,\"good\nH,0,12,\"B\",,T,,0," + std::string(70000, '1') +
                                  "\nD,0,,,6000,1,\"under it\nH,0,20,\"C\",,T,,0,0\nD,0,,,6000,2,\"good too\n");
  std::vector<ImportError> want{{3, "Line longer than 65535 characters"}, {4, "Line of refused Invoice ID: 2"}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 2u);
  EXPECT_EQ(r.Invoices[0].InvoiceNo, "A");
  EXPECT_EQ(r.Invoices[1].InvoiceNo, "C");
  EXPECT_EQ(r.Details.size(), 2u);
  r = read_two(layout(TwoSeparateFiles, kTwoFileMap), "5,12,T,0,100\n6,12,T,0,10\n",
               "5,6000,60\n5,6000," + std::string(70000, '1') + "\n6,6000,10\n");
  want = {{2, "Line longer than 65535 characters"}, {0, "Invoice ID 5 dropped: a line was rejected"}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].InvoiceID, 6u);
}

// A file that is plainly not text stops after a screenful of errors rather than listing a
// row for every line it holds.
TEST(InvoiceRead, AFileThatIsNotTextStopsAfterAScreenful) {
  std::string bytes;
  for (int k = 0; k < 500; ++k) bytes += std::string("\x01\x9F\x00zq", 5) + static_cast<char>(k % 256) + "\n";
  const InvoiceReading r = read_one(layout(OneFileHeaderDetail, kOneFileMap), bytes);
  EXPECT_TRUE(r.Stopped);
  ASSERT_EQ(r.Errors.size(), NotTextErrors + 1);
  EXPECT_EQ(r.Errors.back(), (ImportError{0, "Not a text file; reading stopped"}));
  for (std::size_t k = 0; k < NotTextErrors; ++k) EXPECT_FALSE(r.Errors[k].Text.empty());
}

TEST(InvoiceRead, ReadingStopsAfterTenThousandErrors) {
  std::string text;
  for (int k = 0; k < 10100; ++k) text += "99,1\n";
  const InvoiceReading r = read_one(layout(OneFileOneRecord, "V00A00###"), text);
  EXPECT_TRUE(r.Stopped);
  ASSERT_EQ(r.Errors.size(), MostImportErrors + 1);
  EXPECT_EQ(r.Errors.back(), (ImportError{0, "Too many errors; reading stopped"}));
}

TEST(InvoiceRead, ErrorTextsFitTheirList) {
  const InvoiceReading r = read_one(layout(OneFileOneRecord, "V00N00###"), "12,\"A\"," + std::string(80, 'x') + "\n");
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.Errors[0].Text.size(), ErrorTextWidth);
  EXPECT_TRUE(r.Errors[0].Text.starts_with("Extra column 3: xxx"));
}

}  // namespace

}  // namespace interchange_invoice_import_read_test
