// Entering invoices: 200 trade invoices of three distribution lines each, typed through
// the trade invoice form and its line form under the script driver (vendor, invoice
// number, three line amounts, OK; the batch repeats inserts, so the form stays open on the
// next invoice), against raw SQLite inserting the same rows, each row committed by itself
// as the program commits it (a line when its form is OKed, the invoice when the invoice
// is); the program's own number reservations and reads are not in the baseline:
// - invoice_entry_200.
// The baseline does much less than the form must, and the ratio has no goal of its own: the
// form reserves the invoice's and each line's number (a committed write of its own, so
// that no other station takes it), copies the batch's changed rows before each invoice so
// that Cancel can put them back, looks for the invoice number among the vendor's posted
// and unposted invoices, and reads the invoice's lines and totals again after each line.
// By instructions (callgrind, 200 invoices): the copy for Cancel 9 %, of which the
// tables' column lists 5 % (11 % and 7 % while the copy's own list was read twice); the
// reservations 2 % (most of their cost is the commits' writes and locks, 8 % of the
// samples in time); the rest spread over the forms, their lists and reads. What a clerk waits on is each OK: 4-6 ms an invoice of three lines on
// a loaded machine (ratio 0.08-0.17), far inside the 50 ms a key may take.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"
#include "bench_company.hpp"
#include "ratio.hpp"

namespace {

using namespace klvdata;

constexpr int kInvoices = 200;
constexpr int kLinesEach = 3;

std::string temp_dir() { return klv_bench::temp_dir("klventrybench"); }

// The raw connection the same work runs on.
sqlite3* raw_db() {
  static sqlite3* h = klv_bench::open_raw(temp_dir() + "/co/" + CompanyDatabaseName);
  return h;
}

void must(int rc, klv::db::File& f) {
  if (rc != 0) {
    std::fprintf(stderr, "%s\n", f.error().c_str());
    std::abort();
  }
}

void add_account(const char* account, const char* description, const char* type) {
  GLMASTER.clear();
  GLM.Account = account;
  GLM.Description = description;
  GLM.AccountType = type;
  must(GLMASTER.add(), GLMASTER);
}

// A company with one vendor whose lines go to an expense account, and a batch that
// repeats inserts.
void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  create_company(temp_dir() + "/co", NewCompany{"Bench Builders"});
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  must(USERFILE.add(), USERFILE);
  GLO::ConfirmCancel = 0;
  GLO::LogUserActivity = 0;
  GLO::AudibleBeeps = 0;
  GENERIC = 0;
  COUNTRY = "";
  SYSTEMS.clear();
  const bool exists = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
  if (!exists) SYSTEMS.clear();
  SYS.DefaultAPAccount = "2000";
  SYS.DefaultCheckingAccount = "1000";
  SYS.CheckDuplicateInvoiceNo = 1;
  must(exists ? SYSTEMS.put() : SYSTEMS.add(), SYSTEMS);
  add_account("1000", "Operating Checking", "A");
  add_account("2000", "Accounts Payable", "L");
  add_account("5100", "Materials", "E");
  APVENDOR.clear();
  APV.VendorID = 7;
  APV.VendorName = "Acme Supply";
  APV.Active = 1;
  APV.DueTerms = "Net 30";
  APV.DueType = "N";
  APV.DueDays = 30;
  APV.APAccount = "2000";
  APV.DefaultAccount = "5100";
  must(APVENDOR.add(), APVENDOR);
  APBATCH.clear();
  APB.BatchID = 1;
  APB.SortID = 1;
  APB.UserID = "ADM";
  APB.Description = "Entry";
  APB.Reinsert = 1;
  APB.DEFAULTINVOICETYPE = "T";
  APB.DEFAULTDETAILTYPE = "G/L Account";
  must(APBATCH.add(), APBATCH);
}

int next_number = 0;

void EnterInvoices(benchmark::State& state) {
  open_company();
  for (auto _ : state) {
    klv::ui::ScriptDriver script;
    for (int i = 0; i < kInvoices; ++i) {
      script.type("?ENTEREDVENDOR", "7").type("?APIB:INVOICENO", "E-" + std::to_string(++next_number));
      script.press("?INSERT:3");
      for (int l = 0; l < kLinesEach; ++l) script.type("?APDB:AMOUNT", std::to_string(100 + l)).press("?OK");
      script.press("?CANCEL");  // the line form that opened for a fourth line
      script.press("?OK");
    }
    script.press("?CANCEL");  // the next new invoice, left unsaved
    APBATCH.clear();
    APB.BatchID = 1;
    if (APBATCH.get(APBATCH.KeyBatchID) != 0) std::abort();
    GLOBALREQUEST = 1;  // InsertRecord
    klvap::UpdateAPInv();
    if (!script.done()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kInvoices);
}

void RawInsertInvoices(benchmark::State& state) {
  open_company();
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO APINVB (InvoiceID, BatchNo, VendorID, Type, InvoiceNo, Terms, APAccount, "
                     "PayStatusFlag, PreTaxAmount, ApprovedAmount, InvoiceDate, DueDate) "
                     "VALUES ((SELECT COALESCE(MAX(InvoiceID), 0) + 1 FROM APINVB), '1', 7, 'T', ?1, 'Net 30', "
                     "'2000', 'O', 30300, 30300, 80000, 80030)",
                     -1, SQLITE_PREPARE_PERSISTENT, &inv, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "INSERT INTO APDETB (DetailID, InvoiceID, DetailType, ControlAccount, AccountDisplay, Amount, "
                     "TotalAmount) VALUES ((SELECT COALESCE(MAX(DetailID), 0) + 1 FROM APDETB), "
                     "(SELECT MAX(InvoiceID) FROM APINVB), 'G/L Account', '5100', 'Account 5100 Materials', ?1, ?1)",
                     -1, SQLITE_PREPARE_PERSISTENT, &line, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kInvoices; ++i) {
      const std::string number = "R-" + std::to_string(++next_number);
      sqlite3_bind_text(inv, 1, number.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(inv) != SQLITE_DONE) std::abort();
      sqlite3_reset(inv);
      for (int l = 0; l < kLinesEach; ++l) {
        sqlite3_bind_int64(line, 1, 10000 + 100 * l);
        if (sqlite3_step(line) != SQLITE_DONE) std::abort();
        sqlite3_reset(line);
      }
    }
  }
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  state.SetItemsProcessed(state.iterations() * kInvoices);
}

}  // namespace

int main(int argc, char** argv) {
  auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(2); };
  klv::bench::compare_alternating("invoice_entry_200", "EnterInvoices", EnterInvoices, "RawInsertInvoices",
                                  RawInsertInvoices, setup);
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  std::error_code ec;
  std::filesystem::remove_all(temp_dir(), ec);
  return rc;
}
