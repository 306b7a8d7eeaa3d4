// The vendor form opened on a busy vendor (20,000 posted invoices and 20,000 payments)
// against raw SQLite reading what the form's two history lists show first, in the same
// run on the same tables, in alternating order:
// - vendor_form_open_busy: the whole form's open and close (window, every list of every
//   tab, the invoice list's count and first window of rows, the payment list) against the
//   raw reads of the first page of each list: the invoice list's first window (40 rows of
//   the vendor in the list's order) and the payment list's first page (the vendor's
//   payments summed per payment transaction, newest first, 40 rows).
//   The payment list sits on the Payments sub-tab, which the form does not open on: the
//   form reads the payments when the clerk first turns to that sub-tab, and at opening
//   only whether there are any (the sub-tab's title is bold when there are). The baseline
//   still reads the payment list's first page, as a form showing it at opening would. On
//   turning to the sub-tab the form reads and groups every payment of the vendor, 20,000
//   transactions here (the list shows its count and sorts by any column without reading
//   again): about 70 ms, the difference between the opening before and after. The goal
//   stays 0.3: at a load of 10 to 13 the opening took 4.8-5.6 ms (was 76-82 ms) against
//   12-17 ms by hand.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/database.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "ratio.hpp"

namespace {

namespace db = klv::db;
namespace fs = std::filesystem;
using namespace klvdata;

const int kInvoices = klv::bench::sized(20000);
const int kPayments = klv::bench::sized(20000);
constexpr int kWindow = 20 + 2 * 10;  // the browse's rows and margins
constexpr klv::rt::ULong kVendor = 7;

fs::path temp_dir() {
  static fs::path dir = [] {
    char tmpl[] = "/tmp/klvvfbenchXXXXXX";
    return fs::path(::mkdtemp(tmpl));
  }();
  return dir;
}

void open_company() {
  static bool done = false;
  if (done) return;
  done = true;
  NewCompany c;
  c.name = "Busy Vendor Benchmark";
  create_company(temp_dir() / "co", c);
  USERID = "BEN";
  USERFILE.clear();
  USR.UserID = "BEN";
  USR.MayChangeVendors = 1;
  if (USERFILE.add() != 0) std::abort();
  APVENDOR.clear();
  APV.VendorID = kVendor;
  APV.VendorName = "Busy Supply";
  if (APVENDOR.add() != 0) std::abort();
  db::logout(10, APINV, APINVPMT);
  for (int i = 1; i <= kInvoices; ++i) {
    APINV.clear();
    API.InvoiceID = static_cast<klv::rt::ULong>(i);
    API.VendorID = static_cast<klv::rt::Long>(kVendor);
    API.InvoiceNo = "INV-" + std::to_string(i);
    API.Description = "Materials";
    API.InvoiceDate = 80000 + i % 700;
    API.PayStatusFlag = i % 3 == 0 ? "O" : "P";
    API.ApprovedAmount.set_units(10000 + i);
    API.Payments.set_units(i % 3 == 0 ? 0 : 10000 + i);
    API.Posted = 1;
    if (APINV.add() != 0) std::abort();
  }
  for (int i = 1; i <= kPayments; ++i) {
    APINVPMT.clear();
    APIP.VendorID = static_cast<klv::rt::Long>(kVendor);
    APIP.InvoiceID = i;
    APIP.PaidDate = 80000 + i % 700;
    APIP.CheckNo = std::to_string(100000 + i);
    APIP.AmountPaid.set_units(10000 + i);
    APIP.GLTID = static_cast<klv::rt::ULong>(i);
    APIP.Posted = 1;
    if (APINVPMT.add() != 0) std::abort();
  }
  if (db::commit() != 0) std::abort();
  db::Database::analyze();
}

void FormOpenBusy(benchmark::State& state) {
  open_company();
  GLO::ConfirmCancel = 0;
  GLO::LogUserActivity = 0;
  for (auto _ : state) {
    klv::ui::ScriptDriver s;
    std::size_t shown = 0;
    s.then([&](klv::ui::Window& w) {
       auto& l = w.control("?BROWSE:2");
       for (long r = 1; r <= kWindow && r <= l.row_count(); ++r) shown += l.cell(r, 3).size();
     }).press("?Cancel");
    APVENDOR.clear();
    APV.VendorID = kVendor;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) std::abort();
    GLOBALREQUEST = klv::ui::ChangeRecord;
    klvap::UpdateAPVendor();
    if (shown == 0) std::abort();
    benchmark::DoNotOptimize(shown);
  }
}

sqlite3* raw_db() {
  static sqlite3* h = [] {
    sqlite3* d = nullptr;
    const std::string path = (temp_dir() / "co" / CompanyDatabaseName).string();
    sqlite3_open_v2(path.c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(d, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(d, 10000);
    return d;
  }();
  return h;
}

void RawFirstPages(benchmark::State& state) {
  open_company();
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* pay = nullptr;
  sqlite3_prepare_v3(raw_db(),
                     "SELECT _pos, InvoiceID, InvoiceNo, Description, InvoiceDate, PayStatusFlag, PaidDate, CheckNo, "
                     "ApprovedAmount, Payments FROM APINV WHERE VendorID = ?1 "
                     "ORDER BY VendorID, InvoiceID, InvoiceDate DESC, _pos LIMIT ?2",
                     -1, SQLITE_PREPARE_PERSISTENT, &inv, nullptr);
  sqlite3_prepare_v3(raw_db(),
                     "SELECT GLTID, MIN(CheckNo), MIN(PaidDate) AS d, SUM(AmountPaid), SUM(RetentionPaid) FROM APINVPMT "
                     "WHERE VendorID = ?1 GROUP BY GLTID ORDER BY d DESC LIMIT ?2",
                     -1, SQLITE_PREPARE_PERSISTENT, &pay, nullptr);
  if (!inv || !pay) std::abort();
  for (auto _ : state) {
    std::size_t n = 0;
    for (sqlite3_stmt* st : {inv, pay}) {
      sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(kVendor));
      sqlite3_bind_int(st, 2, kWindow);
      while (sqlite3_step(st) == SQLITE_ROW) n += static_cast<std::size_t>(sqlite3_column_bytes(st, 2));
      sqlite3_reset(st);
    }
    if (n == 0) std::abort();
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(inv);
  sqlite3_finalize(pay);
}

}  // namespace

int main(int argc, char** argv) {
  klv::bench::compare_alternating("vendor_form_open_busy", "VendorFormOpenBusy", FormOpenBusy, "RawFirstPages",
                                  RawFirstPages,
                                  [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); });
  int rc = klv::bench::run_with_ratios(argc, argv);
  close_company();
  if (auto* d = raw_db()) sqlite3_close(d);
  std::error_code ec;
  fs::remove_all(temp_dir(), ec);
  return rc;
}
