#pragma once
// A company for the check window and the check run: the posting tests' books (chart of
// accounts, the periods of 2026 with January closed, vendors 100, 200 and 300, job J1),
// three posted invoices with pending payments, checking account 1000 with its bank row
// and next numbers, a file printer in place of the process printer, and the user's
// folders in the test's folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../posting/posting_fixture.hpp"
#include "../../printer_fixture.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/KLVAP_INIT.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/GLBANK.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/transaction.hpp"
#include "platform/report/print.hpp"
#include "platform/ui/script_driver.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace run_options_test {

using namespace posting_test;
namespace ck = klvap::checks;
namespace rpt = klv::report;
using klv::ui::ScriptDriver;
using klv::ui::Window;

// A pending payment of an invoice as payment selection leaves it: APIP:Posted 0, no check
// number (hand 1 or 2 with one), its share on the invoice's first line.
inline void PendingPayment(klv::rt::Long invoice, Cents paid, int hand = 0, const std::string& check = "",
                           const std::string& job = "") {
  APINV.clear();
  API.InvoiceID = invoice;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.PendingPayments.set_units(API.PendingPayments.units() + paid);
  const klv::rt::Long vendor = API.VendorID;
  ASSERT_EQ(APINV.put(), 0);
  APINVPMT.clear();
  APIP.VendorID = vendor;
  APIP.InvoiceID = invoice;
  APIP.PaidDate = hand ? klv::rt::date(12, 8, 2026) : 0;
  APIP.Posted = 0;
  APIP.HandCheck = static_cast<klv::rt::Byte>(hand);
  APIP.CheckNo = check;
  APIP.CheckingAccount = "1000";
  APIP.JobID = job;
  APIP.AmountPaid.set_units(paid);
  ASSERT_EQ(APINVPMT.add(), 0);
  const klv::rt::Long payment = APIP.RecordID;
  APDETAIL.clear();
  APD.InvoiceID = invoice;
  ASSERT_EQ(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), 0);
  ASSERT_EQ(APDETAIL.next(), 0);
  APD.PendingPayments.set_units(APD.PendingPayments.units() + paid);
  const klv::rt::Long detail = APD.DetailID;
  ASSERT_EQ(APDETAIL.put(), 0);
  APDETPMT.clear();
  APDP.APIPID = payment;
  APDP.DetailID = detail;
  APDP.Posted = 0;
  APDP.AmountPaid.set_units(paid);
  ASSERT_EQ(APDETPMT.add(), 0);
}

// Payments by APIP:Posted: {pending 0, posted 1, printed 2, marked 11 and up}.
struct PaymentStates {
  long pending = 0, posted = 0, printed = 0, marked = 0;
  bool operator==(const PaymentStates&) const = default;
};
inline PaymentStates States() {
  PaymentStates s;
  APINVPMT.clear();
  APINVPMT.set();
  while (APINVPMT.next() == 0) {
    if (APIP.Posted == 0) ++s.pending;
    if (APIP.Posted == 1) ++s.posted;
    if (APIP.Posted == 2) ++s.printed;
    if (APIP.Posted >= 11) ++s.marked;
  }
  return s;
}
inline std::ostream& operator<<(std::ostream& o, const PaymentStates& s) {
  return o << "{pending " << s.pending << ", posted " << s.posted << ", printed " << s.printed << ", marked " << s.marked
           << "}";
}

// A snapshot without the payment rows, whose row versions count every run mark written.
inline std::string WithoutPayments(const std::string& snapshot) {
  const auto a = snapshot.find("APINVPMT\n"), b = snapshot.find("APDETPMT\n");
  if (a == std::string::npos || b == std::string::npos) return snapshot;
  return snapshot.substr(0, a) + snapshot.substr(b);
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline long Count(klv::db::File& f) {
  long n = 0;
  if (f.set() == 0)
    while (f.next() == 0) ++n;
  return n;
}

// Check stock, "&Yes" to the question, plain paper, and what was posted (the message's
// text begins with `posted`).
inline void ConfirmPrinting(ScriptDriver& s, const std::string& posted = "Posted ") {
  s.expect_window("Switch to Check Stock!")
      .press("?Continue")
      .answer("&Yes", "Did all checks print properly?")
      .expect_window("Switch to Plain Paper!")
      .press("?Continue")
      .answer("&OK", posted);
}
// "&Print Checks", then as above.
inline void PrintAndConfirm(ScriptDriver& s, const std::string& posted = "Posted ") {
  ConfirmPrinting(s.press("?PrintChecks"), posted);
}

// A check run that ended, whichever way, leaves no work row in APCPRINT and holds no
// reserved number (but for the numbers its window, still open, announces it will take).
inline void ExpectNoPrintRunLeft() {
  EXPECT_EQ(Count(APCPRINT), 0) << "work rows of the print run";
  std::size_t reserved = 0;
  for (const klv::db::ReservationRow& r : klv::db::reservations())
    reserved += !(ck::CheckWindowIsOpen() && r.reservation.table == "_check window numbers");
  EXPECT_EQ(reserved, 0u) << "numbers still reserved";
  EXPECT_EQ(ck::APCPrintRunID, 0);
  EXPECT_EQ(ck::ContinuationSheetsFollow, 0) << "continuation sheets still said to follow";
}

// The company with invoices 1 (vendor 100, 600.00 open), 2 (vendor 200, 400.00) and 3
// (vendor 300, 250.00), each with a pending payment of its whole amount.
inline void MakeRunCompany(const fs::path& root) {
  MakeCompany(root);
  AddBatch(1);
  AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 60000}}});
  AddInvoice(1, {.id = 2, .vendor = 200, .lines = {{.amount = 40000}}});
  AddInvoice(1, {.id = 3, .vendor = 300, .lines = {{.amount = 25000}}});
  ASSERT_EQ(Post({1}), 99);
  PendingPayment(1, 60000);
  PendingPayment(2, 40000);
  PendingPayment(3, 25000);
  GLMASTER.clear();
  GLM.Account = "1000";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  GLM.AccountType = "B";
  GLM.NextCheckNo = 1001;
  GLM.NextVoucherNumber = 5001;
  ASSERT_EQ(GLMASTER.put(), 0);
  GLBANK.clear();
  GLBK.Account = "1000";
  GLBK.BankName = "First Test Bank";
  GLBK.BankAccount = "12345678";
  GLBK.RoutingNumber = "102000021";
  GLBK.CheckFormat = "";
  ASSERT_EQ(GLBANK.add(), 0);
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.CheckFormat = "9039";
  SYS.CheckCopies = 1;
  SYS.PrintCheckNumbers = 1;
  SYS.LaserPrintHeight = 0;
  SYS.CurrentFiscalPeriod = 12;
  SYS.CurrentFPLabel = "12/26";
  ASSERT_EQ(SYSTEMS.put(), 0);
  CURRENTFISCALPERIOD = 12;
  CURRENTFPLABEL = "12/26";
  COMPANYID = "001";
  ADVISEPOSTING = 0;
  GENERIC = 0;
  for (const char* id : {"ADM", "BOB"}) {
    NETUSER.clear();
    NET.UserID = id;
    NET.CompanyID = "001";
    if (NETUSER.get(NETUSER.KeyUserCompany) != 0) {
      ASSERT_EQ(NETUSER.add(), 0);
    }
  }
}

class RunOptionsTest : public ::testing::Test {
 public:
  fs::path root;
  std::shared_ptr<rpt::FilePrinter> printer;
  klv_test::PrintedToFiles print;  // the printer, PDFPATH and TMPDIR under root

  void SetUp() override {
    root = klv_test::make_temp_folder("klvckrun");
    MakeRunCompany(root);
    klvap::InstallReportFrameServices();
    for (const char* f : {"appdata", "ini", "control"}) fs::create_directories(root / f);
    print.install(root);
    printer = print.printer;
    APPDATAFOLDER = (root / "appdata").string();
    INIPATH = (root / "ini").string();
    CONTROLPATH = (root / "control").string();
    PREVIEWCHECKS = 0;
  }
  void TearDown() override {
    print.restore();
    if (company_is_open()) close_company();
    klv::rt::release_clock();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void UpdateUser(const std::function<void()>& change) {
    USERFILE.clear();
    USR.UserID = USERID;
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    change();
    ASSERT_EQ(USERFILE.put(), 0);
  }
  NETUSER_Record OwnRow() {
    NETUSER.clear();
    NET.UserID = USERID;
    NET.CompanyID = COMPANYID;
    EXPECT_EQ(NETUSER.get(NETUSER.KeyUserCompany), 0);
    return NET;
  }
  // The number of printed PDF jobs of the file printer.
  long PrintedJobs() {
    long n = 0;
    for (const auto& e : fs::directory_iterator(root / "printed")) n += e.path().extension() == ".pdf";
    return n;
  }
};

}  // namespace run_options_test
