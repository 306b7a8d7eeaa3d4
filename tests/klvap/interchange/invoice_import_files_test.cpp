// The invoice import's reading on a company: a batch exported by the batch export and read
// back through the built-in source (and the generic one) gives every field the file
// carries; the checks find the company's vendors, jobs, cost codes and accounts; the
// errors reach the error list with their line numbers.
#include "klvap/interchange/InvoiceImportFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "klvap/interchange/Export.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"
#include "import_company.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_invoice_import_files_test {

namespace {

namespace fs = std::filesystem;
using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::date;

// Fixture for reading invoices against a real company directory. The data-file records (APIB,
// APDB, JCL), the GENERIC switch and the ErrQue list are globals, so SetUp and TearDown bracket
// each test with a known state. A test writes a text file under root, calls source() to point the
// import at it, then calls ReadInvoiceSource() and compares the returned reading, the error list,
// or both.
class InvoiceImportFiles : public klv_test::CompanyTest {
protected:
  InvoiceImportFiles() : klv_test::CompanyTest("klvimportinv") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    GENERIC = 0;
    fs::create_directories(root / "tmp");
    // TMPDIR takes effect for the whole process. It points into the company's own directory, which
    // must exist by then, and TearDown unsets it so that no later test inherits the path.
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    // A fatal failure inside a helper only leaves that helper; the wrapper makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(interchange_test::AddImportCompany());
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    // The export test can end early with GENERIC still at 1, so it is put back here and not only
    // at the end of that test's loop.
    GENERIC = 0;
    ErrQue().free();
    klv_test::CompanyTest::TearDown();
  }
  // Adds one header to batch 7, the batch the export test writes out. The record buffer is shared
  // by all adds, so it is cleared first; otherwise a field not set here would keep the previous
  // invoice's value.
  void invoice(unsigned id, const char* number, const char* tax, const char* total, klv::rt::Date due) {
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = "7";
    APIB.VendorID = 1042;
    APIB.InvoiceNo = number;
    APIB.InvoiceDate = date(5, 7, 2024);
    APIB.DueDate = due;
    APIB.Type = "T";
    // The comma and the quotes are deliberate: the description survives the round trip only if the
    // export quotes it and the reading undoes that.
    APIB.Description = "Lumber, 2x4 \"KD\" grade";
    APIB.JobID = "900001";
    APIB.CostCode = "01-100M";
    APIB.Quantity = "3";
    APIB.Tax = tax;
    APIB.Discount = "-41.25";
    APIB.Retention = "12.34";
    APIB.PurchaseOrderID = "PO-17";
    APIB.ApprovedAmount = total;
    ASSERT_EQ(APINVB.add(), 0);
  }
  // Adds one detail line; its InvoiceID is what ties it to a header made by invoice(), so the two
  // ids must agree.
  void line(unsigned invoice, const char* quantity, const char* unit, const char* amount, const char* description) {
    APDETB.clear();
    APDB.InvoiceID = invoice;
    APDB.Quantity = quantity;
    APDB.UnitCost = unit;
    APDB.Amount = amount;
    APDB.JobID = "900001";
    APDB.CostCode = "01-100M";
    APDB.ControlAccount = "5000";
    APDB.Description = description;
    ASSERT_EQ(APDETB.add(), 0);
  }
  // The built-in source, reading `file`.
  void source(const fs::path& file) {
    bool created = false;
    ASSERT_EQ(EnsureBuiltInSource(Family::Invoice, &created), "");
    JCL.NameFrom = file.string();
  }
};

TEST_F(InvoiceImportFiles, AnExportedBatchReadsBackFieldForField) {
  // The total agrees with the two lines and the tax, 750 - 41.12 + 82.50 = 791.38, so the totals
  // comparison has nothing to report. Discount and retention take no part in that sum.
  invoice(11, "INV-1001", "82.50", "791.38", date(1, 2, 2025));
  line(11, "2.5", "300", "750", "Studs, \"premium\", long");
  // Quantity times unit cost would give +41.12 here, while the amount is -41.12. Reading back the
  // negative figure shows that the amount comes from the file and is not worked out again.
  line(11, "-1", "-41.12", "-41.12", "");
  // A date of 0 means no date. This invoice also has no lines, so both details expected below
  // belong to the first one.
  invoice(12, "NO-DUE", "0", "0", 0);
  for (unsigned char generic : {0, 1}) {
    SCOPED_TRACE(generic ? "generic" : "built-in");
    GENERIC = generic;
    const fs::path file = root / (generic ? "generic.txt" : "batch.txt");
    ASSERT_EQ(WriteInvoiceBatchFile(7, file).error, "");
    JCLIMITS.clear();
    source(file);
    // Both passes set the built-in map explicitly, so the generic file is read with the same
    // column layout as the built-in one.
    JCL.FieldMap = BuiltInMap(Family::Invoice);
    const InvoiceReading r = ReadInvoiceSource();
    // The streamed message is evaluated only when the assertion fails, which is when Errors has a
    // first element to index.
    ASSERT_TRUE(r.Errors.empty()) << r.Errors[0].Line << " " << r.Errors[0].Text;
    EXPECT_EQ(ErrQue().records(), 0);
    ASSERT_EQ(r.Invoices.size(), 2u);
    const ImportInvoice& a = r.Invoices[0];
    EXPECT_EQ(a.VendorID, 1042u);
    EXPECT_EQ(a.InvoiceNo, "INV-1001");
    EXPECT_EQ(a.InvoiceDate, date(5, 7, 2024));
    EXPECT_EQ(a.DueDate, date(1, 2, 2025));
    EXPECT_EQ(a.Type, "T");
    EXPECT_EQ(a.Description, "Lumber, 2x4 \"KD\" grade");
    // The generic export carries no job, cost code or retention, so those come back blank or zero,
    // while the line's account is kept in both passes.
    EXPECT_EQ(a.JobID, generic ? "" : "900001");
    EXPECT_EQ(a.CostCode, generic ? "" : "01-100M");
    EXPECT_EQ(a.Quantity.to_string(), "3");
    EXPECT_EQ(a.Tax.to_string(), "82.5");
    EXPECT_EQ(a.Discount.to_string(), "-41.25");
    EXPECT_EQ(a.Retention.to_string(), generic ? "0" : "12.34");
    EXPECT_EQ(a.PurchaseOrderID, "PO-17");
    EXPECT_EQ(a.ApprovedAmount.to_string(), "791.38");  // the lines and the tax
    EXPECT_EQ(a.DetailCount, 2u);
    EXPECT_EQ(r.Invoices[1].DueDate, 0);
    ASSERT_EQ(r.Details.size(), 2u);
    EXPECT_EQ(r.Details[0].Quantity.to_string(), "2.5");
    EXPECT_EQ(r.Details[0].UnitCost.to_string(), "300");
    EXPECT_EQ(r.Details[0].Amount.to_string(), "750");
    EXPECT_EQ(r.Details[0].Description, "Studs, \"premium\", long");
    EXPECT_EQ(r.Details[0].JobID, generic ? "" : "900001");
    EXPECT_EQ(r.Details[0].GLAccount, "5000");
    EXPECT_EQ(r.Details[1].Amount.to_string(), "-41.12");
    EXPECT_EQ(r.Details[1].Description, "");
  }
}

TEST_F(InvoiceImportFiles, ChecksFindTheCompanysRecordsAndErrorsReachTheList) {
  const fs::path file = root / "bad.txt";
  std::ofstream(file, std::ios::binary) << "H,1042,\"A-1\", 5/ 7/2024, 0/ 0/0000,T,\"ok\",\"900001\",\"01-100M\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                                           "D,1,10,10,\"900001\",\"01-100M\",\"\",\"\",\"\",\"fine\r\n"
                                           "H,1043,\"A-2\", 5/ 7/2024, 0/ 0/0000,T,\"\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                                           "D,1,10,10,\"\",\"\",\"\",\"\",\"5000\",\"x\r\n"
                                           "H,1042,\"A-3\", 5/ 7/2024, 0/ 0/0000,T,\"\",\"NOJOB\",\"\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                                           "H,1042,\"A-4\", 5/ 7/2024, 0/ 0/0000,T,\"\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                                           "D,1,10,10,\"\",\"\",\"\",\"\",\"6000\",\"x\r\n"
                                           "D,1,10,10,\"900001\",\"99\",\"\",\"\",\"\",\"x\r\n"
                                           "H,1042,\"A-5\", 5/ 7/2024, 0/ 0/0000,T,\"\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                                           "D,1,10,10,\"900001\",\"01-100M\",\"\",\"\",\"7777\",\"x\r\n";
  source(file);
  const InvoiceReading r = ReadInvoiceSource();
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].InvoiceNo, "A-1");
  const std::vector<std::pair<unsigned, std::string>> want{
      {3, "Vendor ID: 1043"}, {4, "Vendor ID: 1043"},  {5, "Job: NOJOB"},
      {7, "Bad Account#: 6000"}, {8, "Bad Cost Code: 99"}, {10, "Bad Account#: 7777"},
      {0, "Invoice ID 4 dropped: a line was rejected"}, {0, "Invoice ID 5 dropped: a line was rejected"}};
  std::vector<std::pair<unsigned, std::string>> got;
  for (const auto& e : ErrQue()) got.emplace_back(e.EQRecord, e.EQDescription.clipped());
  EXPECT_EQ(got, want);
}

// A line whose job and cost code exist takes the job cost record's account over the file's,
// and an equipment line its equipment cost record's; a record without an account leaves
// the file's.
TEST_F(InvoiceImportFiles, JobAndEquipmentLinesTakeTheAccountsOfTheirCostRecords) {
  JCCOST.clear();
  JCC.RecordID = "900001-02-200L";
  JCC.JobID = "900001";
  JCC.EntryMask = "02-200L";
  JCC.CostType = "L";
  JCC.GLAccount = "5200";
  ASSERT_EQ(JCCOST.add(), 0);
  EQCOST.clear();
  // The key is the equipment id padded to ten characters, followed by the category: "EQ1" and
  // seven blanks, then "FUEL".
  EQC.RecordID = "EQ1       FUEL";
  EQC.EquipmentID = "EQ1";
  EQC.CostCategory = "FUEL";
  EQC.GLAccount = "5300";
  ASSERT_EQ(EQCOST.add(), 0);
  // The accounts the cost records name must be in the general ledger as well, since that is where
  // account numbers are looked up.
  for (const char* account : {"5200", "5300"}) {
    GLMASTER.clear();
    GLM.Account = account;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  const fs::path file = root / "accounts.txt";
  // The first two lines give 5100, which neither cost record holds, so a 5100 in the result would
  // mean that the file's account had been kept.
  std::ofstream(file, std::ios::binary) << "H,1042,\"A-1\", 5/ 7/2024, 0/ 0/0000,T,\"\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                                           "D,1,10,10,\"900001\",\"02-200L\",\"\",\"\",\"5100\",\"job\r\n"
                                           "D,1,5,5,\"\",\"\",\"EQ1\",\"FUEL\",\"5100\",\"fuel\r\n"
                                           "D,1,1,1,\"900001\",\"01-100M\",\"\",\"\",\"5000\",\"no account\r\n";
  source(file);
  const InvoiceReading r = ReadInvoiceSource();
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0].Text;
  ASSERT_EQ(r.Details.size(), 3u);
  EXPECT_EQ(r.Details[0].GLAccount, "5200");
  EXPECT_EQ(r.Details[1].GLAccount, "5300");
  EXPECT_EQ(r.Details[2].GLAccount, "5000");
}

// The file's encoding: a byte-order mark decides it (UTF-8, or UTF-16 in either order),
// so that accented letters read as themselves and the first line is a header like the
// rest; a line too long to read is dropped with its own invoice, not the one above it.
TEST_F(InvoiceImportFiles, MarkedEncodingsAndALineTooLongToRead) {
  const std::string head = "H,1042,\"Caf\u00e9-1\", 5/ 7/2024, 0/ 0/0000,T,\"\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",0\r\n"
                           "D,1,10,10,\"\",\"\",\"\",\"\",\"5000\",\"cr\u00e8me\r\n";
  // Turns UTF-8 into UTF-16 with its mark. It handles one- and two-byte sequences only, so the
  // sample text must stay at or below U+07FF.
  auto utf16 = [](const std::string& utf8, bool le) {
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t i = 0; i < utf8.size();) {
      unsigned cp = static_cast<unsigned char>(utf8[i]);
      std::size_t n = 1;
      // For é the bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, written as E9 00 in little-endian order
      // and 00 E9 in big-endian.
      if (cp >= 0xC0) cp = ((cp & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F), n = 2;
      const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
      // The high byte is zero for all of this text. Appending a two-character std::string keeps
      // it, where a C string would end there.
      out += le ? std::string{lo, hi} : std::string{hi, lo};
      i += n;
    }
    return out;
  };
  const std::vector<std::pair<const char*, std::string>> files{
      {"utf8-mark", "\xEF\xBB\xBF" + head}, {"utf16le", utf16(head, true)}, {"utf16be", utf16(head, false)}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const fs::path file = root / (std::string(name) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(file, std::ios::binary) << bytes;
    source(file);
    const InvoiceReading r = ReadInvoiceSource();
    ASSERT_TRUE(r.Errors.empty()) << r.Errors[0].Line << " " << r.Errors[0].Text;
    ASSERT_EQ(r.Invoices.size(), 1u);
    // A \x escape takes in every hex digit that follows; the "-" here and the "m" below end it,
    // but a letter from a to f would be swallowed.
    EXPECT_EQ(r.Invoices[0].InvoiceNo, "Caf\xE9-1");  // kept as Windows-1252
    ASSERT_EQ(r.Details.size(), 1u);
    EXPECT_EQ(r.Details[0].Description, "cr\xE8me");
  }
  // The long line is a header of its own: the invoice above it stays.
  const fs::path file = root / "long.txt";
  std::ofstream(file, std::ios::binary) << head << "H,1042,\"A-2\",\"" << std::string(70000, 'x') << "\"\r\n"
                                        << "D,1,10,10,\"\",\"\",\"\",\"\",\"5000\",\"under the long one\r\n";
  source(file);
  const InvoiceReading r = ReadInvoiceSource();
  ASSERT_EQ(r.Invoices.size(), 1u);
  EXPECT_EQ(r.Invoices[0].InvoiceNo, "Caf\xE9-1");  // unmarked, valid UTF-8 throughout
  EXPECT_EQ(r.Details.size(), 1u);
  const std::vector<std::pair<unsigned, std::string>> want{{3, "Line longer than 65535 characters"},
                                                           {4, "Line of refused Invoice ID: 2"}};
  std::vector<std::pair<unsigned, std::string>> got;
  for (const auto& e : ErrQue()) got.emplace_back(e.EQRecord, e.EQDescription.clipped());
  EXPECT_EQ(got, want);
}

// A missing file gives an empty reading and no error, so a caller cannot learn from Errors that
// the file was not there.
TEST_F(InvoiceImportFiles, AMissingFileReadsAsNoLines) {
  source(root / "missing.txt");
  const InvoiceReading r = ReadInvoiceSource();
  EXPECT_TRUE(r.Invoices.empty());
  EXPECT_TRUE(r.Errors.empty());
}

}  // namespace

}  // namespace interchange_invoice_import_files_test
