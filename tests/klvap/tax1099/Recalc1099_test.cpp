// The 1099 recalculation of every vendor and year: the books' figures, rows divided by
// hand and rows the books lack kept and listed, one transaction or nothing.
#include "klvap/tax1099/Recalc1099.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "platform/db/database.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Recalc1099_test {

namespace {

using namespace klvdata;
using klv::rt::date;
using klvap::tax1099::RecalcAll1099History;

std::string money(const klv::rt::Dec& d) { return klv::rt::clip(klv::rt::left(klv::rt::format(d, "@n-12.2"))); }

class Recalc1099 : public klv_test::CompanyTest {
 protected:
  Recalc1099() : klv_test::CompanyTest("klv1099r") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klv::rt::fix_clock(date(6, 15, 2026), 1);
    vendor(1042, "Acme Supply");
    vendor(1043, "Hand Split");
    vendor(1044, "Nothing Paid");
  }
  void TearDown() override {
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }
  static void vendor(klv::rt::ULong id, const char* name, int box = 1) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Print1099 = 1;
    APV.Print1099Box = static_cast<klv::rt::Byte>(box);
    ASSERT_EQ(APVENDOR.add(), 0);
  }
  static void invoice(klv::rt::Long id, klv::rt::Long vendor, const char* payments, const char* retentionBilled = "0") {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.Payments = std::string_view(payments);
    API.RetentionBillingsApplied = std::string_view(retentionBilled);
    ASSERT_EQ(APINV.add(), 0);
  }
  static void payment(klv::rt::Long invoiceId, klv::rt::Date paid, const char* amount, const char* retention = "0",
                      int posted = 1) {
    APINVPMT.clear();
    APIP.InvoiceID = invoiceId;
    APIP.PaidDate = paid;
    APIP.AmountPaid = std::string_view(amount);
    APIP.RetentionPaid = std::string_view(retention);
    APIP.Posted = static_cast<klv::rt::Byte>(posted);
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  static void gl(klv::rt::ULong vendor, klv::rt::Date d, const char* amount, const char* dc, const char* check = "1001") {
    GLTRANS.clear();
    GLT.VendorID = vendor;
    GLT.TransDate = d;
    GLT.Amount = std::string_view(amount);
    GLT.DebitCredit = dc;
    GLT.Description = "Instant Check to Someone";
    GLT.JournalCode = "G/J";
    GLT.CheckNo = check;
    ASSERT_EQ(GLTRANS.add(), 0);
  }
  static void history(klv::rt::ULong vendor, int year, const char* amount, const char* box1 = "0", const char* box3 = "0") {
    APHIST.clear();
    APH.VendorID = vendor;
    APH.Year = static_cast<klv::rt::Short>(year);
    APH.Amount = std::string_view(amount);
    APH.Box1 = std::string_view(box1);
    APH.Box3 = std::string_view(box3);
    ASSERT_EQ(APHIST.add(), 0);
  }
  // Every history row as "vendor/year=amount [b1=.. b3=..]", in key order.
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    APHIST.clear();
    APHIST.set(APHIST.KeyVendorYear);
    while (APHIST.next() == 0) {
      std::string r = std::to_string(APH.VendorID) + "/" + std::to_string(APH.Year) + "=" + money(APH.Amount);
      if (APH.Box1 != 0 || APH.Box3 != 0) r += " b1=" + money(APH.Box1) + " b3=" + money(APH.Box3);
      out.push_back(r);
    }
    return out;
  }
  static std::pair<std::string, std::string> paid(klv::rt::ULong id) {
    APVENDOR.clear();
    APV.VendorID = id;
    EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    return {money(APV.PaidThisYear), money(APV.PaidLastYear)};
  }
  // The books of the cases below.
  void Books() {
    invoice(1, 1042, "300.00");
    payment(1, date(3, 1, 2026), "100.00", "10.00");
    payment(1, date(4, 1, 2026), "50.00", "0", 0);  // not posted
    payment(1, date(2, 1, 2025), "40.00");
    invoice(2, 1042, "0", "18.70");                 // retention only: counts
    payment(2, date(3, 2, 2026), "0", "18.70");
    invoice(3, 1042, "0", "0");                     // neither: skipped with its rows
    payment(3, date(3, 3, 2026), "999.00");
    gl(1042, date(5, 1, 2026), "200.00", "C");
    gl(1042, date(5, 2, 2026), "30.00", "D");       // a debit lowers
    gl(0, date(5, 3, 2025), "12.00", "C");          // no vendor id: vendor 0
    gl(7777, date(5, 4, 2026), "5.00", "C");        // a vendor no longer on file
    gl(1042, date(5, 5, 2026), "90.00", "C", "");   // no check number: not an instant check
    invoice(4, 1043, "1000.00");
    payment(4, date(3, 1, 2026), "1000.00");
    payment(4, date(3, 1, 2025), "250.00");
  }
};

TEST_F(Recalc1099, GivesTheBooksFiguresForEveryVendorAndYear) {
  Books();
  history(1042, 2026, "999.00", "999.00");  // wrong, not by hand: comes back with boxes at 0
  history(1042, 2025, "40.00", "40.00");    // right: left as it is
  const auto r = RecalcAll1099History();
  ASSERT_TRUE(r.done) << r.error;
  EXPECT_TRUE(r.kept.empty());
  EXPECT_EQ(rows(), (std::vector<std::string>{"0/2025=12.00", "1042/2025=40.00 b1=40.00 b3=0.00", "1042/2026=298.70",
                                              "1043/2025=250.00", "1043/2026=1,000.00", "7777/2026=5.00"}));
  EXPECT_EQ(paid(1042), std::make_pair(std::string("298.70"), std::string("40.00")));  // 110 + 18.70 + 200 - 30
  EXPECT_EQ(paid(1043), std::make_pair(std::string("1,000.00"), std::string("250.00")));
  EXPECT_EQ(paid(1044), std::make_pair(std::string("0.00"), std::string("0.00")));
}

TEST_F(Recalc1099, ByHandAllocationsAndRowsTheBooksLackAreKeptAndListed) {
  Books();
  APVENDOR.clear();
  APV.VendorID = 1043;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = 99;
  ASSERT_EQ(APVENDOR.put(), 0);
  history(1043, 2026, "1000.00", "600.00", "400.00");  // unchanged: boxes stay
  history(1043, 2025, "200.00", "200.00");             // changed: amount mended, boxes kept
  history(1043, 2022, "75.00", "75.00");               // a year without payments
  history(1044, 2024, "33.00");                        // added by hand, not on the books
  const auto r = RecalcAll1099History();
  ASSERT_TRUE(r.done) << r.error;
  EXPECT_EQ(rows(), (std::vector<std::string>{"0/2025=12.00", "1042/2025=40.00", "1042/2026=298.70",
                                              "1043/2022=75.00 b1=75.00 b3=0.00", "1043/2025=250.00 b1=200.00 b3=0.00",
                                              "1043/2026=1,000.00 b1=600.00 b3=400.00", "1044/2024=33.00",
                                              "7777/2026=5.00"}));
  ASSERT_EQ(r.kept.size(), 3u);
  EXPECT_EQ(r.kept[0].vendorId, 1043u);
  EXPECT_EQ(r.kept[0].year, 2022);
  EXPECT_TRUE(r.kept[0].booksLack);
  EXPECT_EQ(r.kept[1].year, 2025);
  EXPECT_FALSE(r.kept[1].booksLack);
  EXPECT_EQ(money(r.kept[1].stored), "200.00");
  EXPECT_EQ(money(r.kept[1].books), "250.00");
  EXPECT_EQ(r.kept[2].vendorId, 1044u);

  // A second run writes nothing: every row and vendor keeps its version.
  auto versions = [] {
    std::vector<long long> out;
    sqlite3* h = nullptr;
    sqlite3_open_v2(klv::db::Database::path().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (const char* sql : {"SELECT _ver FROM APHIST ORDER BY RecordID", "SELECT _ver FROM APVENDOR ORDER BY VendorID"}) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
      sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
  };
  const auto before = rows();
  const auto v = versions();
  ASSERT_FALSE(v.empty());
  const auto again = RecalcAll1099History();
  ASSERT_TRUE(again.done);
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(versions(), v);
  EXPECT_EQ(again.kept.size(), 2u);  // the rows the books lack, listed again
}

// Two rows of one vendor and year (an earlier desk's Add) are summed into one and listed;
// never one of them deleted. The summed row then meets the books as any row: a year the
// books lack is kept as summed, a year they have takes their figure.
TEST_F(Recalc1099, RowsOfOneVendorAndYearAreSummedIntoOneAndListed) {
  Books();
  history(1044, 2024, "33.00");
  history(1044, 2024, "20.00", "20.00");
  history(1042, 2025, "40.00");
  history(1042, 2025, "15.00");
  const auto r = RecalcAll1099History();
  ASSERT_TRUE(r.done) << r.error;
  EXPECT_EQ(rows(), (std::vector<std::string>{"0/2025=12.00", "1042/2025=40.00", "1042/2026=298.70",
                                              "1043/2025=250.00", "1043/2026=1,000.00",
                                              "1044/2024=53.00 b1=20.00 b3=0.00", "7777/2026=5.00"}));
  ASSERT_EQ(r.kept.size(), 3u);
  EXPECT_EQ(r.kept[0].vendorId, 1042u);
  EXPECT_EQ(r.kept[0].rowsSummed, 2);
  EXPECT_EQ(money(r.kept[0].stored), "55.00");
  EXPECT_EQ(r.kept[1].vendorId, 1044u);
  EXPECT_EQ(r.kept[1].rowsSummed, 2);
  EXPECT_EQ(money(r.kept[1].stored), "53.00");
  EXPECT_TRUE(r.kept[2].booksLack);
  EXPECT_EQ(r.kept[2].rowsSummed, 0);
}

TEST_F(Recalc1099, WithoutItsTransactionNothingIsWritten) {
  Books();
  history(1042, 2026, "1.00");
  const auto before = rows();
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(klv::db::Database::path().c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);  // another station writing
  klv::ui::ScriptDriver s;
  s.answer("&Proceed", "This program will recalculate Year to Date Paid").answer("&OK", "The figures could not be recalculated");
  EXPECT_FALSE(klvap::tax1099::Recalculate1099Amounts());
  s.verify_done();
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(paid(1042), std::make_pair(std::string("0.00"), std::string("0.00")));
}

TEST_F(Recalc1099, TheButtonAsksThenTellsAndListsTheRowsKept) {
  Books();
  history(1044, 2024, "33.00");
  {
    klv::ui::ScriptDriver s;
    s.answer("&Cancel", "This program will recalculate Year to Date Paid");
    EXPECT_FALSE(klvap::tax1099::Recalculate1099Amounts());
    s.verify_done();
    EXPECT_EQ(rows(), std::vector<std::string>{"1044/2024=33.00"});
  }
  klv::ui::ScriptDriver s;
  s.answer("&Proceed")
      .answer("&OK", "Figures have been recalculated.")
      .answer("&OK", "These rows were kept as they were entered by hand; please check them:|Vendor 1044, 2024: 33.00, "
                     "no payments on the books");
  EXPECT_TRUE(klvap::tax1099::Recalculate1099Amounts());
  s.verify_done();
}

TEST_F(Recalc1099, ARunKilledMidwayLeavesTheOldRows) {
  for (klv::rt::ULong id = 2000; id < 2040; ++id) {
    vendor(id, "Payee");
    invoice(static_cast<klv::rt::Long>(id), static_cast<klv::rt::Long>(id), "10.00");
    payment(static_cast<klv::rt::Long>(id), date(3, 1, 2026), "10.00");
    history(id, 2026, "1.00");
  }
  const auto before = rows();
  const auto folder = klvdata::company_folder();
  klvdata::close_company();
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      klvdata::open_company(folder);
      RecalcAll1099History([](int percent) {
        if (percent >= 60) ::raise(SIGKILL);
      });
    } catch (...) {
    }
    ::_exit(3);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  klvdata::open_company(folder);
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(paid(2000), std::make_pair(std::string("0.00"), std::string("0.00")));
  const auto r = RecalcAll1099History();
  ASSERT_TRUE(r.done);
  EXPECT_EQ(paid(2000), std::make_pair(std::string("10.00"), std::string("0.00")));
}

}  // namespace

}  // namespace tax1099_Recalc1099_test
