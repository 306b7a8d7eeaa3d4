// The purchase order import's reading: the split of a line, quoted values over line
// breaks, line numbers with title and blank lines, values cut to their fields, the
// bad-value messages, the one-file record types, whole orders dropped, the error limit,
// and the export file read back by the built-in source's map.
#include "klvap/interchange/POImportRead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "klvap/interchange/ImportSources.hpp"
#include "platform/rt/date.hpp"
#include "support/environment.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_po_import_read_test {

namespace {

using namespace klvap::interchange;
using klv::rt::date;
using klv::rt::Dec;

const klv::rt::Date kToday = date(12, 14, 2026);

std::string Golden(const char* name) {
  std::ifstream in(std::filesystem::path(klv_test::required_env("KLV_INTERCHANGE_GOLDEN")) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

POSourceLayout Layout(std::string map, int file_type = OneFileHeaderDetail, std::string format = "C") {
  POSourceLayout l;
  l.Format = std::move(format);
  l.FileType = file_type;
  l.Map = FieldMap::Load(Family::PurchaseOrder, map);
  return l;
}

POReading Read(const POSourceLayout& l, std::string_view text, POImportChecks* checks = nullptr,
               std::string_view detail_text = {}) {
  POImportChecks keep_all;
  POTextLines header(text), detail(detail_text);
  return ReadPurchaseOrderFiles(l, header, l.FileType == TwoSeparateFiles ? &detail : nullptr,
                                checks != nullptr ? *checks : keep_all, kToday);
}

TEST(POImportRead, SplitTable) {
  struct Case {
    std::string_view line;
    char sep;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", ',', {"a", "b", "c"}},
      {R"("Stud, 8 ft",40)", ',', {"Stud, 8 ft", "40"}},
      {R"("Site ""B""",x)", ',', {R"(Site "B")", "x"}},
      {R"(a,"open, to the end)", ',', {"a", "open, to the end"}},
      {R"(a,"Origin, ""dock"")", ',', {"a", R"(Origin, "dock")"}},
      {R"(a,b"c,d)", ',', {"a", R"(b"c)", "d"}},  // a quote inside an unquoted value is kept
      {",,", ',', {"", "", ""}},
      {"a\t\"b\tc\"\td", '\t', {"a", "b\tc", "d"}},
      {"a,b\tc", '\t', {"a,b", "c"}},
      {"", ',', {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitPOLine(c.line, c.sep), c.fields) << c.line;
}

TEST(POImportRead, QuotedValueOverLineBreaks) {
  struct Case {
    std::string_view text;
    std::vector<std::pair<std::string, std::int64_t>> records;
  } cases[] = {
      // closed on the next line: one record, numbered by its first line
      {"a,\"one\r\ntwo\",b\r\nc\r\n", {{"a,\"one\r\ntwo\",b", 1}, {"c", 3}}},
      // a middle line without quotes, closed on the third
      {"a,\"one\ntwo\nthree\"\nc\n", {{"a,\"one\r\ntwo\r\nthree\"", 1}, {"c", 4}}},
      // the export's open last text: the next line doesn't close it
      {"H,\"Dest\r\nD,0,\"\",\"x\"\r\n", {{"H,\"Dest", 1}, {"D,0,\"\",\"x\"", 2}}},
      {"H,\"Dest\r\nH,\"Kim\",\"Origin\r\n", {{"H,\"Dest", 1}, {"H,\"Kim\",\"Origin", 2}}},
      // open at the end of the file
      {"H,\"Dest\nplain\n", {{"H,\"Dest", 1}, {"plain", 2}}},
  };
  for (const Case& c : cases) {
    POTextLines lines(c.text);
    PORecordReader reader(lines, ',');
    std::vector<std::pair<std::string, std::int64_t>> got;
    std::string r;
    std::int64_t n = 0;
    while (reader.Next(r, n) != POImportLines::End) got.emplace_back(r, n);
    EXPECT_EQ(got, c.records) << c.text;
  }
}

// The export file of tagged orders read back by the built-in source: every field the file
// carries, the open FOB, doubled quotes, long texts, negatives and missing dates.
TEST(POImportRead, ExportFileReadByTheBuiltInMap) {
  const POReading r = Read(Layout(BuiltInMap(Family::PurchaseOrder)), Golden("purchase_orders.txt"));
  EXPECT_TRUE(r.Errors.empty());
  ASSERT_EQ(r.Orders.size(), 3u);
  const POImportRow& o = r.Orders[0];
  EXPECT_EQ(o.POID, 1u);
  EXPECT_EQ(o.VendorID, 2001u);
  EXPECT_EQ(o.PreparedBy, "Kim");
  EXPECT_EQ(o.PreparedDate, date(3, 4, 2025));
  EXPECT_EQ(o.PONumber, "P-3");
  EXPECT_EQ(o.IssueDate, date(3, 5, 2025));
  EXPECT_EQ(o.DeliverAfterDate, 0);
  EXPECT_EQ(o.DeliveryDate, date(11, 20, 2025));
  EXPECT_EQ(o.PreTaxAmount, Dec(100));
  EXPECT_EQ(o.TaxRate.to_string(), "8.25");
  EXPECT_EQ(o.TaxAmount.to_string(), "8.25");
  EXPECT_EQ(o.POAmount.to_string(), "108.25");
  EXPECT_EQ(o.ShipToName, R"(Site "B")");
  EXPECT_EQ(o.ShipToCity, "Boise");
  EXPECT_EQ(o.ShipToState, "I");
  EXPECT_EQ(o.FOB, R"(Origin, "dock")");
  EXPECT_EQ(o.Terms, "");  // the file writes no terms
  EXPECT_EQ(o.Line, 1);
  EXPECT_EQ(r.Orders[1].FOB, "");
  EXPECT_EQ(r.Orders[2].FOB, "Dest");
  EXPECT_EQ(r.Orders[2].POID, 3u);

  ASSERT_EQ(r.Details.size(), 3u);
  const PODetailRow& d = r.Details[0];
  EXPECT_EQ(d.POID, 1u);
  EXPECT_EQ(d.TextFlag, 0);
  EXPECT_EQ(d.ItemID, "2X4-8");
  EXPECT_EQ(d.Description, "Stud, 8 ft");
  EXPECT_EQ(d.QuantityOrdered, Dec(40));
  EXPECT_EQ(d.UnitPrice.to_string(), "2.5");
  EXPECT_EQ(d.UnitName, "EA");
  EXPECT_EQ(d.TotalAmount, Dec(100));
  EXPECT_EQ(d.DetailType, "Job");
  EXPECT_EQ(d.Account, "5000");
  EXPECT_EQ(d.JobID, "900001");
  EXPECT_EQ(d.CostCode, "01-100M");
  EXPECT_EQ(d.DeadlineDate, date(12, 1, 2025));
  EXPECT_EQ(d.Line, 2);
  EXPECT_EQ(r.Details[1].TextFlag, 1);
  EXPECT_EQ(r.Details[1].Text.size(), 304u);  // cut to its field, not to 60
  EXPECT_TRUE(r.Details[1].Text.ends_with(" end"));
  EXPECT_EQ(r.Details[2].POID, 3u);
  EXPECT_EQ(r.Details[2].TotalAmount, Dec(-20));
}

TEST(POImportRead, TitleAndBlankLinesCountedAndSkipped) {
  POSourceLayout l = Layout("R100VI00PN00####R200AM00");
  l.HeaderTitleLine = true;
  const POReading r = Read(l, "H,Vendor,Number\r\n   \r\nH,12,P-1\r\n\r\nD,x\r\n");
  ASSERT_EQ(r.Orders.size(), 0u);  // its line was rejected: the whole order goes
  ASSERT_EQ(r.Errors.size(), 2u);
  EXPECT_EQ(r.Errors[0], (POImportError{5, "Bad Amount (Total Amount): x"}));
  EXPECT_EQ(r.Errors[1], (POImportError{0, "PO ID 1 dropped: a line was rejected"}));
  EXPECT_TRUE(r.Details.empty());
}

TEST(POImportRead, BadValuesRejectTheirRecord) {
  const POSourceLayout l = Layout("R100VI00PN00PD00PT00SN00####");
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"H,7,P,02/30/2025,1", "Bad Date (Prepared Date): 02/30/2025"},
      {"H,7,P,,12.3x", "Bad Amount (Pre Tax Amount): 12.3x"},
      {"H,7,P,,1000000000", "Bad Amount (Pre Tax Amount): 1000000000"},
      {"H,x7,P,,1", "Bad Number (Vendor ID): x7"},
      {"H,4294967296,P,,1", "Bad Number (Vendor ID): 4294967296"},
      {"H,7,P,,1,Site,extra", "Extra column 7: extra"},
      {"H,7,P\x01,,1", "Bad character at column 6"},
      {"H,7,P\x81,,1", "Bad character at column 6"},
  };
  for (const Case& c : cases) {
    const POReading r = Read(l, c.line);
    EXPECT_TRUE(r.Orders.empty()) << c.line;
    ASSERT_EQ(r.Errors.size(), 1u) << c.line;
    EXPECT_EQ(r.Errors[0].Line, 1);
    EXPECT_LE(r.Errors[0].Text.size(), POErrorTextWidth);
    EXPECT_EQ(r.Errors[0].Text, c.message) << c.line;
  }
  // Formatting characters are taken out of amounts; texts are cut to their fields.
  const POReading ok = Read(l, "H,\"2,001\",\"" + std::string(20, 'N') + "\",,\"$1,234.50\"," + std::string(40, 's'));
  ASSERT_EQ(ok.Orders.size(), 1u);
  EXPECT_EQ(ok.Orders[0].VendorID, 2001u);
  EXPECT_EQ(ok.Orders[0].PONumber, std::string(15, 'N'));
  EXPECT_EQ(ok.Orders[0].PreTaxAmount.to_string(), "1234.5");
  EXPECT_EQ(ok.Orders[0].ShipToName, std::string(30, 's'));
}

TEST(POImportRead, Utf8FilesAndCharactersOutsideTheCodePage) {
  const POSourceLayout l = Layout("R100SN00####");
  const POReading utf8 = Read(l, "\xEF\xBB\xBFH,Caf\xC3\xA9\r\n");
  ASSERT_EQ(utf8.Orders.size(), 1u);
  EXPECT_EQ(utf8.Orders[0].ShipToName, "Caf\xE9");
  const POReading cp = Read(l, "H,Caf\xE9\r\n");
  ASSERT_EQ(cp.Orders.size(), 1u);
  EXPECT_EQ(cp.Orders[0].ShipToName, "Caf\xE9");
  // UTF-16 in either byte order, told by its mark.
  const POReading le = Read(l, std::string("\xFF\xFEH\0,\0C\0a\0f\0\xE9\0\r\0\n\0", 16));
  ASSERT_EQ(le.Orders.size(), 1u) << (le.Errors.empty() ? "" : le.Errors[0].Text);
  EXPECT_EQ(le.Orders[0].ShipToName, "Caf\xE9");
  const POReading be = Read(l, std::string("\xFE\xFF\0H\0,\0C\0a\0f\0\xE9", 14));
  ASSERT_EQ(be.Orders.size(), 1u);
  EXPECT_EQ(be.Orders[0].ShipToName, "Caf\xE9");
  const POReading han = Read(l, "H,ab\xE6\xBC\xA2\r\n");
  ASSERT_EQ(han.Errors.size(), 1u);
  EXPECT_EQ(han.Errors[0].Text, "Bad character at column 5");
}

// Text after a closing quote leaves the value's end in doubt: the record is rejected naming
// its column (the text was once taken into the value and the order kept).
TEST(POImportRead, TextAfterAClosingQuoteRejectsTheRecord) {
  std::size_t damaged = 0;
  EXPECT_EQ(SplitPOLine(R"(a,"Site,"1 Main St",b)", ',', &damaged),
            (std::vector<std::string>{"a", "Site,1 Main St\"", "b"}));
  EXPECT_EQ(damaged, 2u);
  SplitPOLine(R"(a,"Site, north" ,b"c)", ',', &damaged);
  EXPECT_EQ(damaged, 0u);  // blanks after the quote, a quote inside an unquoted value
  const POReading r = Read(Layout("R100SN00S100SY00####"), "H,Kim,\"Site,\"1 Main St\",Boise\r\nH,Lee,Yard,Boise\r\n");
  const std::vector<POImportError> want{
      {1, std::string("Text after quote (Ship To Address 1): Site,1 Main St\"").substr(0, POErrorTextWidth)}};
  EXPECT_EQ(r.Errors, want);
  ASSERT_EQ(r.Orders.size(), 1u);
  EXPECT_EQ(r.Orders[0].ShipToName, "Lee");
}

// A line too long to read drops its own record: a header of the one-file layout its own
// order (once the order above it, and the long order's lines went to that one), a line of
// the detail file the order its beginning names.
TEST(POImportRead, ALineTooLongToReadDropsItsOwnRecord) {
  POReading r = Read(Layout("R100PN00####R200DE00"),
                     "H,P-1\r\nD,a\r\nH," + std::string(70000, 'n') + "\r\nD,b\r\nH,P-3\r\nD,c\r\n");
  EXPECT_EQ(r.Errors, (std::vector<POImportError>{{3, "Line longer than 65535 characters"},
                                                  {4, "Line of refused PO ID: 2"}}));
  ASSERT_EQ(r.Orders.size(), 2u);
  EXPECT_EQ(r.Orders[0].PONumber, "P-1");
  EXPECT_EQ(r.Orders[1].PONumber, "P-3");
  std::vector<std::string> kept;
  for (const PODetailRow& d : r.Details) kept.push_back(d.Description);
  EXPECT_EQ(kept, (std::vector<std::string>{"a", "c"}));
  POImportChecks keep_all;
  r = Read(Layout("PO00PN00####PO00DE00", TwoSeparateFiles), "1,P-1\r\n2,P-2\r\n", &keep_all,
           "1,a\r\n2," + std::string(70000, 'd') + "\r\n2,b\r\n");
  EXPECT_EQ(r.Errors, (std::vector<POImportError>{{2, "Line longer than 65535 characters"},
                                                  {0, "PO ID 2 dropped: a line was rejected"}}));
  ASSERT_EQ(r.Orders.size(), 1u);
  EXPECT_EQ(r.Orders[0].PONumber, "P-1");
}

// A file that is plainly not text stops after a screenful of errors.
TEST(POImportRead, AFileThatIsNotTextStopsAfterAScreenful) {
  std::string bytes;
  for (int k = 0; k < 500; ++k) bytes += std::string("H\x01\x00q", 4) + "\r\n";
  const POReading r = Read(Layout("R100PN00####"), bytes);
  EXPECT_TRUE(r.Stopped);
  ASSERT_EQ(r.Errors.size(), NotTextPOErrors + 1);
  EXPECT_EQ(r.Errors.back().Text, "Not a text file; reading stopped");
}

TEST(POImportRead, OneFileRecordTypes) {
  const POSourceLayout l = Layout("R100PN00####R200DE00");
  const POReading r = Read(l, "D,before\r\nX,skipped\r\n\"H\",P-1\r\nd,one\r\nP,two\r\nh,P-2\r\n");
  ASSERT_EQ(r.Orders.size(), 2u);
  EXPECT_EQ(r.Orders[0].PONumber, "P-1");
  EXPECT_EQ(r.Orders[0].POID, 1u);
  EXPECT_EQ(r.Orders[1].POID, 2u);
  ASSERT_EQ(r.Details.size(), 3u);
  EXPECT_EQ(r.Details[0].POID, 0u);  // before the first order: for the line checks
  EXPECT_EQ(r.Details[0].Description, "before");
  EXPECT_EQ(r.Details[1].POID, 1u);
  EXPECT_EQ(r.Details[2].Description, "two");
  EXPECT_EQ(r.Details[2].Line, 5);
}

TEST(POImportRead, FixedPositionAndTheLaterSameColumn) {
  const POSourceLayout l = Layout("PO03PN05SN06SN04####", TwoSeparateFiles, "F");
  const POReading r = Read(l, "  7\"P1\" \"Yard\"Last\r\n  8\"P2  Open  More!!\r\n");
  ASSERT_EQ(r.Orders.size(), 1u);
  EXPECT_EQ(r.Orders[0].POID, 7u);
  EXPECT_EQ(r.Orders[0].PONumber, "P1");
  EXPECT_EQ(r.Orders[0].ShipToName, "Last");  // the later column wins
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.Errors[0], (POImportError{2, "Extra column 5: !!"}));
}

struct Verdicts : POImportChecks {
  POVerdict Header(POImportRow& r) override {
    if (r.PONumber == "dup") return {POVerdict::Drop, "Purchase Order Alredy Exists: dup"};
    if (r.PONumber == "note") return {POVerdict::KeepWithMessage, "noted"};
    return {};
  }
  POVerdict Detail(PODetailRow& d, std::vector<POImportRow>& orders) override {
    if (d.Description == "bad") return {POVerdict::Drop, "Bad Account#: 9"};
    // As the import's checks answer a line whose order was not read.
    if (std::none_of(orders.begin(), orders.end(), [&](const POImportRow& o) { return o.POID == d.POID; }))
      return {POVerdict::Drop, "Detail with no Purchase Order Header: " + std::to_string(d.POID)};
    return {};
  }
};

TEST(POImportRead, TwoFilesVerdictsAndWholeOrders) {
  POSourceLayout l = Layout("PO00PN00PA00####PO00DE00");
  l.FileType = TwoSeparateFiles;
  l.DetailTitleLine = true;
  Verdicts checks;
  const POReading r = Read(l, "1,ok,5\r\n2,dup,5\r\n3,note,0\r\n4,lost,1\r\n", &checks,
                           "PO,Description\r\n1,a\r\n2,b\r\n3,c\r\n2,b2\r\n4,bad\r\n4,d\r\n");
  ASSERT_EQ(r.Orders.size(), 2u);
  EXPECT_EQ(r.Orders[0].PONumber, "ok");
  EXPECT_EQ(r.Orders[0].PreTaxAmount, Dec(5));  // a zero pre-tax amount takes the PO amount
  EXPECT_EQ(r.Orders[1].PONumber, "note");
  // The refused order is named once, by its refusal: its two lines are left out with it,
  // neither listed as a line of a refused order nor as a line without an order.
  const std::vector<POImportError> errors{{2, "Purchase Order Alredy Exists: dup"},
                                          {3, "noted"},
                                          {6, "Bad Account#: 9"},
                                          {0, "PO ID 4 dropped: a line was rejected"}};
  EXPECT_EQ(r.Errors, errors);  // the header file's messages stay after the detail file
  std::vector<std::string> kept;
  for (const PODetailRow& d : r.Details) kept.push_back(d.Description);
  EXPECT_EQ(kept, (std::vector<std::string>{"a", "c"}));  // "b" and "b2" of the dropped order 2 go too
}

TEST(POImportRead, TheLinesOfARefusedOrderAreListedUnderItsRefusal) {
  const POSourceLayout l = Layout("R100PN00####R200DE00");
  Verdicts checks;
  const POReading r = Read(l, "H,P-1\r\nD,a\r\nH,dup\r\nD,b\r\nD,c\r\nH,P-3\r\nD,d\r\n", &checks);
  ASSERT_EQ(r.Orders.size(), 2u);
  const std::vector<POImportError> errors{{3, "Purchase Order Alredy Exists: dup"},
                                          {4, "Line of refused PO ID: 2"},
                                          {5, "Line of refused PO ID: 2"}};
  EXPECT_EQ(r.Errors, errors);
  std::vector<std::string> kept;
  for (const PODetailRow& d : r.Details) kept.push_back(d.Description);
  EXPECT_EQ(kept, (std::vector<std::string>{"a", "d"}));
}

TEST(POImportRead, LineImportDropsEveryLineOfTheOrder) {
  POSourceLayout l = Layout("PN00de00ta00####", OneFileOneRecord);
  l.LineImport = true;
  const POReading r = Read(l, "P-1,a,1\r\nP-2,b,x\r\nP-2,c,3\r\nP-1,d,4\r\n");
  ASSERT_EQ(r.Orders.size(), 2u);
  EXPECT_EQ(r.Orders[1].DetailDescription, "d");
  EXPECT_EQ(r.Orders[1].DetailTotalAmount, Dec(4));
  const std::vector<POImportError> errors{{2, "Bad Amount (Detail Amount): x"},
                                          {0, "PO Number P-2 dropped: a line was rejected"}};
  EXPECT_EQ(r.Errors, errors);
}

TEST(POImportRead, TooManyErrorsStopReading) {
  std::string text;
  for (int k = 0; k < 10050; ++k) text += "H,x\r\n";
  const POReading r = Read(Layout("R100VI00####"), text + "H,5\r\n");
  EXPECT_TRUE(r.Stopped);
  EXPECT_EQ(r.Errors.size(), MostPOImportErrors + 1);
  EXPECT_EQ(r.Errors[MostPOImportErrors - 1], (POImportError{10000, "Bad Number (Vendor ID): x"}));
  EXPECT_EQ(r.Errors.back().Text, "Too many errors; reading stopped");
  EXPECT_TRUE(r.Orders.empty());
}

TEST(POImportRead, FilesThroughTheDriver) {
  const auto dir = std::filesystem::temp_directory_path() / ("po_import_read_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "po.txt", std::ios::binary);
    out << Golden("purchase_orders.txt") << "D," << std::string(70000, 'z') << "\r\n";
  }
  POFileLines lines(dir / "po.txt");
  POImportChecks keep;
  const POReading r = ReadPurchaseOrderFiles(Layout(BuiltInMap(Family::PurchaseOrder)), lines, nullptr, keep, kToday);
  EXPECT_EQ(r.Orders.size(), 2u);  // the last order loses its unit to the long line
  ASSERT_FALSE(r.Errors.empty());
  EXPECT_EQ(r.Errors[0], (POImportError{7, "Line longer than 65535 characters"}));
  POFileLines missing(dir / "none.txt");
  const POReading none = ReadPurchaseOrderFiles(Layout(BuiltInMap(Family::PurchaseOrder)), missing, nullptr, keep, kToday);
  EXPECT_TRUE(none.Orders.empty() && none.Errors.empty());
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace interchange_po_import_read_test
