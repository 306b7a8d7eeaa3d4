// The invoice import's writing into a batch: totals, pre-tax and tax shares of both
// layouts, one-record rows and their merging, prepaid and card invoices with their
// payments and shares, due dates and discounts from the vendor's terms, the over-budget
// list, and a process holding the files: nothing written.
#include "klvap/interchange/InvoiceImportWrite.hpp"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../posting/posting_fixture.hpp"
#include "batch_books.hpp"
#include "klvap/interchange/ImportLists.hpp"
#include "klvap/interchange/ImportSources.hpp"
#include "klvap/interchange/InvoiceImportFiles.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_invoice_import_write_test {

namespace {

using namespace klvdata;
using namespace klvap::interchange;
using klv::rt::date;
using klv::rt::Dec;
using interchange_test::ExpectBatchAgrees;

Dec dec(const char* s) { return Dec::parse(s).value(); }

const klv::rt::Date kToday = date(12, 14, 2026);

class InvoiceImportWrite : public klv_test::CompanyTest {
protected:
  InvoiceImportWrite() : klv_test::CompanyTest("klvimportwrite") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    vendor(12);
    JCHEADER.clear();
    JCH.JobID = "J1";
    JCH.JobName = "Main Street Remodel";
    ASSERT_EQ(JCHEADER.add(), 0);
    cost("J1", "01-100", "1000", "900", "Lumber");
    cost("J1", "02-200", "1000", "900", "Concrete");
    GLMASTER.clear();
    GLM.Account = "5000";
    GLM.Description = "Materials";
    ASSERT_EQ(GLMASTER.add(), 0);
    // The batch the imports write into.
    APBATCH.clear();
    APB.BatchID = 7;
    APB.Description = "Imports";
    APB.UserID = "ADM";
    APB.SortID = 7;
    ASSERT_EQ(APBATCH.add(), 0);
  }
  void TearDown() override {
    // Whatever the import wrote, the ledger's invariants hold on the company it leaves.
    posting_test::ExpectBooksAgree();
    posting_test::ExpectCommittedIsOpenLines();
    ErrQue().free();
    OverBudgetQ().free();
    klv_test::CompanyTest::TearDown();
  }
  void vendor(std::uint32_t id, const char* due_type = "", int due_days = 0, int cutoff = 0) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = "Vendor " + std::to_string(id);
    APV.DueType = due_type;
    APV.DueDays = static_cast<klv::rt::Byte>(due_days);
    APV.DueCutoff = static_cast<klv::rt::Byte>(cutoff);
    APV.DueTerms = "Terms";
    APV.APAccount = "2000";
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  void cost(const char* job, const char* code, const char* budget, const char* to_date, const char* description) {
    JCCOST.clear();
    JCC.RecordID = std::string(job) + code;
    JCC.JobID = job;
    JCC.EntryMask = code;
    JCC.CostType = "M";
    JCC.CurrentBudget = budget;
    JCC.CostToDate = to_date;
    JCC.Description = description;
    ASSERT_EQ(JCCOST.add(), 0);
  }
  static ImportInvoice head(std::uint32_t id, const char* tax, const char* total) {
    ImportInvoice iq;
    iq.InvoiceID = id;
    iq.VendorID = 12;
    iq.Type = "T";
    iq.InvoiceNo = "A-" + std::to_string(id);
    iq.InvoiceDate = date(3, 27, 2025);
    iq.Tax = dec(tax);
    iq.ApprovedAmount = dec(total);
    return iq;
  }
  static ImportDetail line(std::uint32_t id, const char* amount, const char* job = "", const char* code = "") {
    ImportDetail d;
    d.InvoiceID = id;
    d.Amount = dec(amount);
    d.JobID = job;
    d.CostCode = code;
    d.GLAccount = "5000";
    return d;
  }
  static ImportTarget target(int file_type) {
    ImportTarget t;
    t.BatchID = 7;
    t.FileType = file_type;
    t.CheckingAccount = "1010";
    t.CreditCardAccount = "2100";
    return t;
  }
  static std::vector<APINVB_Record> invoices() {
    std::vector<APINVB_Record> out;
    APINVB.set(APINVB.KeyInvoiceID);
    while (APINVB.next() == 0) out.push_back(APIB);
    return out;
  }
  static std::vector<APDETB_Record> lines() {
    std::vector<APDETB_Record> out;
    APDETB.set(APDETB.KeyDetailID);
    while (APDETB.next() == 0) out.push_back(APDB);
    return out;
  }
  static long count(klv::db::File& f) {
    long n = 0;
    f.set();
    while (f.next() == 0) ++n;
    return n;
  }
};

TEST_F(InvoiceImportWrite, TotalsPreTaxAndTaxShares) {
  // The reading sets a trade invoice's total to its lines and its tax (108.00).
  InvoiceReading r;
  r.Invoices = {head(1, "8.00", "108.00")};
  r.Invoices[0].DetailCount = 2;
  r.Details = {line(1, "60.00"), line(1, "40.00")};
  const ImportWritten w = WriteImportedBatch(r, target(TwoSeparateFiles), kToday);
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.invoices, 1);
  EXPECT_EQ(w.lines, 2);
  EXPECT_TRUE(r.Invoices.empty() && r.Details.empty());
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0].BatchNo.clipped(), "7");
  EXPECT_EQ(inv[0].ApprovedAmount, dec("108"));
  EXPECT_EQ(inv[0].PreTaxAmount, dec("100"));
  EXPECT_EQ(inv[0].NonDiscountable, dec("8"));
  EXPECT_EQ(inv[0].PayStatusFlag.clipped(), "O");
  EXPECT_EQ(inv[0].APAccount.clipped(), "2000");
  EXPECT_EQ(inv[0].EnterDate, kToday);
  const auto det = lines();
  ASSERT_EQ(det.size(), 2u);
  EXPECT_EQ(det[0].InvoiceID, inv[0].InvoiceID);
  EXPECT_EQ(det[0].TaxAmount, dec("4.44"));
  EXPECT_EQ(det[1].TaxAmount, dec("3.56"));
  EXPECT_EQ(det[1].TotalAmount, dec("43.56"));
  EXPECT_EQ(det[0].DetailType.clipped(), "G/L Account");
  EXPECT_EQ(det[0].AccountDisplay.clipped(), "Account   5000   Materials");
  ExpectBatchAgrees();
}

TEST_F(InvoiceImportWrite, OneRecordRowsAndTheirMerging) {
  InvoiceReading r;
  ImportInvoice a = head(1, "1.00", "0");
  a.Quantity = dec("10");
  a.UnitCost = dec("2.5");
  a.InvoiceNo = "A-1";
  a.GLAccount = "5000";
  ImportInvoice b = head(2, "2.00", "52.00");
  b.InvoiceNo = "A-1";
  b.GLAccount = "5000";
  ImportInvoice c = head(3, "0", "10.00");
  c.InvoiceNo = "A-1";
  c.JobID = "J1";
  c.CostCode = "01-100";
  r.Invoices = {a, b, c};
  const ImportWritten w = WriteImportedBatch(r, target(OneFileOneRecord), kToday);
  ASSERT_EQ(w.error, "");
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 2u);  // another job: another invoice of the same number
  EXPECT_EQ(inv[0].ApprovedAmount, dec("77"));
  EXPECT_EQ(inv[0].Tax, dec("3"));
  EXPECT_EQ(inv[0].PreTaxAmount, dec("74"));
  EXPECT_EQ(inv[1].JobID.clipped(), "J1");
  const auto det = lines();
  ASSERT_EQ(det.size(), 3u);
  EXPECT_EQ(det[0].Amount, dec("24"));
  EXPECT_EQ(det[0].TaxAmount, dec("1"));
  EXPECT_EQ(det[0].TotalAmount, dec("25"));
  EXPECT_EQ(det[1].InvoiceID, inv[0].InvoiceID);
  EXPECT_EQ(det[1].Amount, dec("50"));
  EXPECT_EQ(det[2].DetailType.clipped(), "Job");
  EXPECT_EQ(det[2].AccountDisplay.clipped(), "Job   J1   Main Stree     01-100   Lumber");
  ExpectBatchAgrees();
}

// Prepaid rows merged into one invoice: the invoice stays paid in full, its payment and its
// amount paid growing together (the amount paid once stayed at the first row's 25.00 while
// the payment grew to 77.00).
TEST_F(InvoiceImportWrite, MergedPrepaidRowsKeepTheInvoicesAmountPaidWithItsPayment) {
  InvoiceReading r;
  ImportInvoice a = head(1, "0", "25.00");
  ImportInvoice b = head(2, "2.00", "52.00");
  for (ImportInvoice* iq : {&a, &b}) {
    iq->InvoiceNo = "A-1";
    iq->CheckNumber = "1042";
    iq->GLAccount = "5000";
  }
  r.Invoices = {a, b};
  ASSERT_EQ(WriteImportedBatch(r, target(OneFileOneRecord), kToday).error, "");
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0].ApprovedAmount, dec("77"));
  EXPECT_EQ(inv[0].Payments, dec("77"));
  EXPECT_EQ(inv[0].PayStatusFlag.clipped(), "P");
  EXPECT_EQ(count(APINVPMB), 1);
  EXPECT_EQ(count(APDETPMB), 2);
  ExpectBatchAgrees();
}

// A card payment whose file, batch and vendor name no account takes the ledger's first
// account marked as a card account (type "V"), in file order; without one it stays blank,
// which the posting refuses.
TEST_F(InvoiceImportWrite, ACardPaymentFallsBackOnTheFirstCardAccountOfTheLedger) {
  const auto card_row = [] {
    ImportInvoice iq = head(1, "0", "30.00");
    iq.CheckNumber = "CARD";
    return iq;
  };
  ImportTarget t = target(OneFileHeaderDetail);
  t.CreditCardAccount = "";
  InvoiceReading r;
  r.Invoices = {card_row()};
  r.Details = {line(1, "30.00")};
  ASSERT_EQ(WriteImportedBatch(r, t, kToday).error, "");
  EXPECT_EQ(invoices().back().CheckingAccount.clipped(), "");
  for (const auto& [account, type] : std::vector<std::pair<const char*, const char*>>{
           {"1000", "B"}, {"2160", "V"}, {"2150", "V"}}) {
    GLMASTER.clear();
    GLM.Account = account;
    GLM.AccountType = type;
    ASSERT_EQ(GLMASTER.add(), 0);
  }
  r.Invoices = {card_row()};
  r.Details = {line(1, "30.00")};
  ASSERT_EQ(WriteImportedBatch(r, t, kToday).error, "");
  EXPECT_EQ(invoices().back().CheckingAccount.clipped(), "2160");
  EXPECT_EQ(invoices().back().Prepaid, 2);
  // The vendor's default card account comes before the ledger's.
  APVENDOR.clear();
  APV.VendorID = 12;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.DefaultCreditCard = "2150";
  ASSERT_EQ(APVENDOR.put(), 0);
  r.Invoices = {card_row()};
  r.Details = {line(1, "30.00")};
  ASSERT_EQ(WriteImportedBatch(r, t, kToday).error, "");
  EXPECT_EQ(invoices().back().CheckingAccount.clipped(), "2150");
  ExpectBatchAgrees();
}

TEST_F(InvoiceImportWrite, OneRecordRowsMergeOnlyIntoThisRunsInvoices) {
  APINVB.clear();
  APIB.BatchNo = "7";
  APIB.VendorID = 12;
  APIB.InvoiceNo = "A-1";
  APIB.ApprovedAmount = "5";
  ASSERT_EQ(APINVB.add(), 0);
  InvoiceReading r;
  r.Invoices = {head(1, "0", "10.00")};
  r.Invoices[0].InvoiceNo = "A-1";
  ASSERT_EQ(WriteImportedBatch(r, target(OneFileOneRecord), kToday).error, "");
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 2u);
  EXPECT_EQ(inv[0].ApprovedAmount, dec("5"));
  EXPECT_EQ(inv[1].ApprovedAmount, dec("10"));
}

TEST_F(InvoiceImportWrite, PrepaidAndCardInvoices) {
  APVENDOR.clear();
  APV.VendorID = 12;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.DueType = "D";
  APV.DueDays = 10;
  ASSERT_EQ(APVENDOR.put(), 0);
  InvoiceReading r;
  ImportInvoice card = head(1, "0", "30.00");
  card.CheckNumber = "card";
  card.PaidDate = date(3, 28, 2025);
  ImportInvoice hand = head(2, "0", "20.00");
  hand.CheckNumber = "1042";
  ImportInvoice open = head(3, "0", "10.00");
  r.Invoices = {card, hand, open};
  r.Details = {line(1, "30.00"), line(2, "12.00"), line(2, "8.00"), line(3, "10.00")};
  ASSERT_EQ(WriteImportedBatch(r, target(OneFileHeaderDetail), kToday).error, "");
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 3u);
  EXPECT_EQ(inv[0].Prepaid, 2);
  EXPECT_EQ(inv[0].CheckNo.clipped(), "Card");
  EXPECT_EQ(inv[0].CheckingAccount.clipped(), "2100");
  EXPECT_EQ(inv[0].PaidDate, date(3, 28, 2025));
  EXPECT_EQ(inv[0].PayStatusFlag.clipped(), "P");
  EXPECT_EQ(inv[0].DueDate, 0);
  EXPECT_EQ(inv[1].Prepaid, 1);
  EXPECT_EQ(inv[1].CheckNo.clipped(), "1042");
  EXPECT_EQ(inv[1].CheckingAccount.clipped(), "1010");
  EXPECT_EQ(inv[1].PaidDate, date(3, 27, 2025));
  EXPECT_EQ(inv[1].DueDate, 0);
  EXPECT_EQ(inv[2].Prepaid, 0);
  EXPECT_EQ(inv[2].DueDate, date(4, 10, 2025));
  EXPECT_EQ(inv[2].Terms.clipped(), "Terms");
  EXPECT_EQ(count(APINVPMB), 2);
  EXPECT_EQ(count(APDETPMB), 3);
  APINVPMB.clear();
  APIPB.InvoiceID = inv[1].InvoiceID;
  ASSERT_EQ(APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID), 0);
  ASSERT_EQ(APINVPMB.next(), 0);
  EXPECT_EQ(APIPB.AmountPaid, dec("20"));
  EXPECT_EQ(APIPB.CheckNo.clipped(), "1042");
  ExpectBatchAgrees();
}

TEST_F(InvoiceImportWrite, DueDateCutoffAndTermsDiscount) {
  APVENDOR.clear();
  APV.VendorID = 12;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.DueType = "D";
  APV.DueDays = 10;
  APV.DueCutoff = 25;
  APV.DiscountType = "N";
  APV.DiscountDays = 10;
  APV.DiscountRate = "2.00";
  ASSERT_EQ(APVENDOR.put(), 0);
  InvoiceReading r;
  ImportInvoice a = head(1, "0", "500.00");
  ImportInvoice b = head(2, "0", "500.00");
  b.Discount = dec("3.00");
  b.InvoiceDate = date(6, 1, 2025);
  r.Invoices = {a, b};
  ASSERT_EQ(WriteImportedBatch(r, target(OneFileHeaderDetail), kToday).error, "");
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 2u);
  EXPECT_EQ(inv[0].DueDate, date(5, 10, 2025));
  EXPECT_EQ(inv[0].Discount, dec("10"));
  EXPECT_EQ(inv[0].DiscountExpires, date(4, 6, 2025));
  EXPECT_EQ(inv[1].Discount, dec("3"));  // the file's discount stands
}

TEST_F(InvoiceImportWrite, OverBudgetList) {
  InvoiceReading r;
  r.Invoices = {head(1, "0", "210.00")};
  r.Details = {line(1, "50.00", "J1", "01-100"), line(1, "60.00", "J1", "01-100"), line(1, "100.00", "J1", "02-200")};
  ASSERT_EQ(WriteImportedBatch(r, target(OneFileHeaderDetail), kToday).error, "");
  auto& q = OverBudgetQ();
  ASSERT_EQ(q.records(), 1);
  q.get(1);
  EXPECT_EQ(q.buf.JobID.clipped(), "J1");
  EXPECT_EQ(q.buf.JobName.clipped(), "Main Street Remodel");
  EXPECT_EQ(q.buf.CostCode.clipped(), "01-100");
  EXPECT_EQ(q.buf.CostCodeDesc.clipped(), "Lumber");
  EXPECT_EQ(q.buf.TotalThisBatch, dec("110"));
  EXPECT_EQ(q.buf.CurrentBudget, dec("1000"));
  EXPECT_EQ(q.buf.CostToDate, dec("900"));
}

// One file imported twice where the company keeps vendor invoice numbers unique: the second
// reading lists the invoice waiting in the batch as it lists the one already posted, and
// keeps neither; the batch holds the first import's invoice once.
TEST_F(InvoiceImportWrite, AFileImportedTwiceListsItsInvoicesTheSecondTime) {
  SYSTEMS.clear();
  if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) {
    SYSTEMS.clear();
    SYS.CheckDuplicateInvoiceNo = 1;
    ASSERT_EQ(SYSTEMS.add(), 0);
  } else {
    SYS.CheckDuplicateInvoiceNo = 1;
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  APINV.clear();  // A-2 is posted already
  API.InvoiceID = 500;
  API.VendorID = 12;
  API.InvoiceNo = "a-2";  // the file's A-2 in another letter case
  API.Posted = 1;
  API.PayStatusFlag = "P";  // nothing owed on it
  ASSERT_EQ(APINV.add(), 0);
  GNAME = "";  // no product name: the text still reads
  const std::filesystem::path file = root / "twice.csv";
  std::ofstream(file, std::ios::binary)
      << "H,12,\"A-1\", 5/ 7/2024, 0/ 0/0000,T,\"first\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",10\r\n"
         "D,1,10,10,\"\",\"\",\"\",\"\",\"5000\",\"line one\r\n"
         "H,12,\"A-2\", 5/ 7/2024, 0/ 0/0000,T,\"second\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",25\r\n"
         "D,1,25,25,\"\",\"\",\"\",\"\",\"5000\",\"line two\r\n"
         "H,12,\" a-1\", 5/ 7/2024, 0/ 0/0000,T,\"again\",\"\",\"\",1,0,0, 0/ 0/0000,0,\"\",10\r\n"
         "D,1,10,10,\"\",\"\",\"\",\"\",\"5000\",\"line three\r\n";
  ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
  JCL.NameFrom = file.string();
  ASSERT_EQ(JCLIMITS.put(), 0);
  auto texts = [](const InvoiceReading& r) {
    std::vector<std::string> t;
    for (const ImportError& e : r.Errors) t.push_back(e.Text);
    return t;
  };

  InvoiceReading first = ReadInvoiceSource();
  EXPECT_EQ(texts(first), (std::vector<std::string>{"Invoice No: A-2 is already posted.",
                                                    "Invoice No: A-2 is already posted.",
                                                    "Invoice No: a-1 is already in this file.",
                                                    "Invoice No: a-1 is already in this file."}));
  ASSERT_EQ(first.Invoices.size(), 1u);
  ASSERT_EQ(WriteImportedBatch(first, target(OneFileHeaderDetail), kToday).error, "");
  ASSERT_EQ(invoices().size(), 1u);

  InvoiceReading second = ReadInvoiceSource();
  EXPECT_EQ(texts(second), (std::vector<std::string>{"Invoice No: A-1 is already in batch 7.",
                                                     "Invoice No: A-1 is already in batch 7.",
                                                     "Invoice No: A-2 is already posted.",
                                                     "Invoice No: A-2 is already posted.",
                                                     "Invoice No: a-1 is already in batch 7.",
                                                     "Invoice No: a-1 is already in batch 7."}));
  EXPECT_TRUE(second.Invoices.empty() && second.Details.empty());
  ASSERT_EQ(WriteImportedBatch(second, target(OneFileHeaderDetail), kToday).error, "");
  const auto inv = invoices();
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0].InvoiceNo.clipped(), "A-1");
  ExpectBatchAgrees();
}

TEST_F(InvoiceImportWrite, AFailedWriteRollsEverythingBackAndNamesTheFile) {
  // The company refuses every distribution line.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((root / "co" / CompanyDatabaseName).c_str(), &raw), SQLITE_OK);
  sqlite3_busy_timeout(raw, 5000);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TRIGGER refuse BEFORE INSERT ON APDETB BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  InvoiceReading r;
  r.Invoices = {head(1, "0", "10.00"), head(2, "0", "10.00")};
  r.Invoices[0].CheckNumber = "1042";
  r.Details = {line(1, "10.00"), line(2, "10.00")};
  const ImportWritten w = WriteImportedBatch(r, target(OneFileHeaderDetail), kToday);
  EXPECT_NE(w.error.find("Adding APDETB"), std::string::npos) << w.error;
  EXPECT_EQ(count(APINVB), 0);
  EXPECT_EQ(count(APINVPMB), 0);
  EXPECT_EQ(count(APDETB), 0);
}

// On the server the rows an import holds back go in one statement: a row the server
// refuses, and the connection lost as they go, are told in words (the server's reason and
// the row: its invoice and the line of the file it came from, not its place among the rows
// sent), and nothing of the import is written. The server refuses the file's second line.
TEST_F(InvoiceImportWrite, OnTheServerARowRefusedOrAConnectionLostAsTheRowsGoIsToldInWords) {
  const std::string server = klv_test::test_server();
  if (server.empty()) GTEST_SKIP() << "the database server's own";
  auto sql = [this](const std::string& text) {
    PGconn* c = PQconnectdb(company_database_path(root / "co").c_str());
    PGresult* r = PQexec(c, text.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << text << ": " << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
  };
  struct Case {
    const char* trigger;
    std::string said;
  } cases[] = {
      {"RAISE EXCEPTION 'the amount is over the limit'",
       "The database server " + server +
           " refused the rows sent for the APDETB file (invoice A-2, line 5 of the file: the amount is over the "
           "limit); none of them was written.|Nothing was imported."},
      {"PERFORM pg_terminate_backend(pg_backend_pid())",
       "The connection to the database server " + server + " was lost.|Nothing was imported."},
  };
  for (const Case& c : cases) {
    sql("CREATE OR REPLACE FUNCTION refuse_line() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF (SELECT count(*) "
        "FROM \"APDETB\") >= 1 THEN " +
        std::string(c.trigger) + "; END IF; RETURN NEW; END$$");
    sql("CREATE TRIGGER refuse BEFORE INSERT ON \"APDETB\" FOR EACH ROW EXECUTE FUNCTION refuse_line()");
    InvoiceReading r;
    r.Invoices = {head(1, "0", "10.00"), head(2, "0", "10.00")};
    r.Details = {line(1, "10.00"), line(2, "10.00")};
    // A title line, then each invoice's header and detail lines.
    r.Invoices[0].Line = 2;
    r.Details[0].Line = 3;
    r.Invoices[1].Line = 4;
    r.Details[1].Line = 5;
    const ImportWritten w = WriteImportedBatch(r, target(OneFileHeaderDetail), kToday);
    EXPECT_EQ(w.error, c.said);
    sql("DROP TRIGGER refuse ON \"APDETB\"");
    EXPECT_EQ(count(APINVB), 0);
    EXPECT_EQ(count(APINVPMB), 0);
    EXPECT_EQ(count(APDETB), 0);
  }
}

TEST_F(InvoiceImportWrite, AProcessHoldingTheFilesLeavesEverythingUnwritten) {
  const std::filesystem::path folder = root / "co";
  close_company();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    char held = 'n';
    try {
      open_company(folder);
      static klv::db::Transaction tx;
      if (tx.begin(5, {&APINVB, &APDETB}) == 0) {
        APINVB.clear();
        APIB.InvoiceNo = "HELD";
        if (APINVB.add() == 0) held = 'y';
      }
    } catch (...) {
    }
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ASSERT_GT(pid, 0);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  open_company(folder);
  InvoiceReading r;
  r.Invoices = {head(1, "0", "10.00")};
  r.Details = {line(1, "10.00")};
  const ImportWritten w = WriteImportedBatch(r, target(OneFileHeaderDetail), kToday, 0.5);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(held, 'y');
  EXPECT_EQ(w.error,
            "Another station is importing or posting invoices, or writing to the company's files, and kept them longer "
            "than this station waits.|Nothing was imported.|Please try again when it has finished.");
  EXPECT_EQ(w.invoices, 0);
  EXPECT_EQ(count(APINVB), 0);
  EXPECT_EQ(count(APDETB), 0);
}

}  // namespace

}  // namespace interchange_invoice_import_write_test
