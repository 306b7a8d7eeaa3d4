// A waiver from an earlier payment: the payments grouped by check, date, vendor and job,
// checks that have a waiver left out, the loads as the date moves, the header sorts, and
// the waiver the chosen row becomes (its amount what the check paid, retention released
// included).
#include <gtest/gtest.h>

#include "klvap/liens/LookupAPLien.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "liens_fixture.hpp"

namespace lientest {
namespace {

using klv::rt::date;
using klv::ui::Window;
namespace Key = klv::ui::Key;

std::vector<std::string> rows(Window& w) {
  std::vector<std::string> out;
  auto& l = w.control("?PaymentList");
  for (long r = 1; r <= l.row_count(); ++r) out.push_back(l.row_text(r));
  return out;
}
std::vector<std::string> headers(Window& w) {
  std::vector<std::string> out;
  for (const auto& c : w.control("?PaymentList").format.columns) out.push_back(c.header.value_or(""));
  return out;
}

class LookupLienTest : public LienTest {
 protected:
  void SetUp() override {
    LienTest::SetUp();
    klv::rt::fix_clock(date(6, 15, 2026), 0);
    job("J200", "River Bridge");
    // Check 2001 pays two invoices on J100 and one on J200.
    payment(1, "2001", date(6, 5, 2026), "J100", "300.00", date(4, 20, 2026), "01-100");
    payment(1, "2001", date(6, 5, 2026), "J100", "200.00", date(5, 10, 2026), "01-100");
    payment(1, "2001", date(6, 5, 2026), "J200", "50.00", date(5, 1, 2026), "02-200");
    // Co-payee Ace Concrete; 60.00 of the invoice and 15.00 of its retention released: 75.00.
    payment(2, "2002", date(3, 7, 2026), "J100", "60.00", date(2, 1, 2026), "", 1, "15.00");
    payment(2, "2003", date(5, 1, 2026), "J100", "90.00", date(4, 1, 2026));         // has a waiver
    payment(2, "Card", date(5, 2, 2026), "J100", "12.50", date(4, 2, 2026));         // listed all the same
    payment(2, "2004", date(5, 3, 2026), "", "40.00", date(4, 3, 2026));             // no job
    payment(1, "1500", date(1, 10, 2025), "J100", "60.00", date(1, 2, 2025));        // older than 360 days
    waiver({.vendor = 2, .check = "2003", .run = 0});
    waiver({.vendor = 2, .check = "Card", .run = 0});
  }
  void TearDown() override {
    klv::rt::release_clock();
    LienTest::TearDown();
  }
  static void payment(klv::rt::ULong vendor, const char* check, klv::rt::Long paid, const char* job, const char* amount,
                      klv::rt::Long invoiced, const char* cost = "", klv::rt::Long copayee = 0,
                      const char* retention = "0.00") {
    APINV.clear();
    API.InvoiceID = ++invoices;
    API.VendorID = static_cast<klv::rt::Long>(vendor);
    API.InvoiceNo = "INV" + std::to_string(invoices);
    API.InvoiceDate = invoiced;
    API.JobID = job;
    API.CostCode = cost;
    ASSERT_EQ(APINV.add(), 0) << APINV.error();
    APINVPMT.clear();
    APIP.VendorID = static_cast<klv::rt::Long>(vendor);
    APIP.InvoiceID = API.InvoiceID;
    APIP.PaidDate = paid;
    APIP.CheckNo = check;
    APIP.JobID = job;
    APIP.AmountPaid = std::string_view(amount);
    APIP.RetentionPaid = std::string_view(retention);  // paid by the check too
    APIP.CoPayee = copayee;
    ASSERT_EQ(APINVPMT.add(), 0) << APINVPMT.error();
  }
  static inline klv::rt::Long invoices = 0;
};

TEST_F(LookupLienTest, OneRowPerCheckDateVendorAndJobBecomesTheWaiver) {
  BoxDriver s;
  s.expect_window("Create a Lien Waiver from a Previous Payment")
      .then([](Window& w) {
        EXPECT_EQ(clip(w.control("?LOC:CutoffDate").shown()), "06/20/25");  // 360 days back
        EXPECT_EQ(rows(w), (std::vector<std::string>{
                               "1 | Ace Concrete | 2001 | 06/05/26 | 500.00 | J100 | Harbor School",
                               "1 | Ace Concrete | 2001 | 06/05/26 | 50.00 | J200 | River Bridge",
                               "2 | Bay Drywall | Card | 05/02/26 | 12.50 | J100 | Harbor School",
                               "2 | Bay Drywall | 2002 | 03/07/26 | 75.00 | J100 | Harbor School",
                           }));
        EXPECT_EQ(w.control("?PaymentList").selected, 1);
      })
      .double_click("?PaymentList", 1);
  klvap::LookupAPLien();
  s.verify_done();
  APLIEN.clear();
  APLW.CheckNumber = "2001";
  ASSERT_EQ(APLIEN.get(APLIEN.KeyCheck), 0);
  EXPECT_EQ(APLW.VendorID, 1u);
  EXPECT_EQ(APLW.Amount.dec().to_string(), "500");
  EXPECT_EQ(APLW.CheckDate, date(6, 5, 2026));
  EXPECT_EQ(APLW.CutoffDate, date(5, 10, 2026));  // the latest invoice date of the row
  EXPECT_EQ(clip(APLW.JobID), "J100");
  EXPECT_EQ(clip(APLW.CostCode), "01-100");
  EXPECT_EQ(APLW.CurrentRun, 0);
  EXPECT_EQ(clip(APLW.CoPayee), "");
}

TEST_F(LookupLienTest, TheCoPayeesNameGoesWithTheWaiverAndCloseWritesNothing) {
  BoxDriver s;
  s.expect_window("Create a Lien Waiver from a Previous Payment").select_row("?PaymentList", "2002").press("?Select");
  klvap::LookupAPLien();
  s.verify_done();
  APLIEN.clear();
  APLW.CheckNumber = "2002";
  ASSERT_EQ(APLIEN.get(APLIEN.KeyCheck), 0);
  EXPECT_EQ(clip(APLW.CoPayee), "Ace Concrete");
  EXPECT_EQ(APLW.Amount.dec().to_string(), "75");

  BoxDriver again;
  again.expect_window("Create a Lien Waiver from a Previous Payment")
      .then([](Window& w) { EXPECT_EQ(w.control("?PaymentList").find_row("2002"), 0); })  // now it has a waiver
      .press("?Close");
  const auto before = APLIEN.records();
  klvap::LookupAPLien();
  again.verify_done();
  EXPECT_EQ(APLIEN.records(), before);
}

TEST_F(LookupLienTest, ALaterDateDropsRowsUnreadAndAnEarlierOneReadsOnlyTheGap) {
  BoxDriver s;
  s.expect_window("Create a Lien Waiver from a Previous Payment")
      .type("?LOC:CutoffDate", "06/01/2026")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?PaymentList").row_count(), 2);
        // Written now: one inside the span still listed, one in the span just dropped.
        payment(2, "2010", date(6, 10, 2026), "J100", "11.00", date(6, 1, 2026));
        payment(2, "2011", date(4, 1, 2026), "J100", "22.00", date(3, 1, 2026));
      })
      .type("?LOC:CutoffDate", "01/01/2025")
      .then([](Window& w) {
        auto& l = w.control("?PaymentList");
        EXPECT_EQ(l.find_row("2010"), 0);  // its span was not read again
        EXPECT_NE(l.find_row("2011"), 0);
        EXPECT_NE(l.find_row("2002"), 0);
        EXPECT_NE(l.find_row("1500"), 0);
        EXPECT_EQ(l.row_count(), 6);
      })
      .press("?Close");
  klvap::LookupAPLien();
  s.verify_done();
}

TEST_F(LookupLienTest, HeaderClicksSortAndMarkTheColumnShiftClickGoesBackToTheDate) {
  BoxDriver s;
  s.expect_window("Create a Lien Waiver from a Previous Payment")
      .select_row("?PaymentList", "2002")
      .click("?PaymentList", Key::MouseLeft, 0, 5)  // Amount
      .then([](Window& w) {
        EXPECT_EQ(headers(w), (std::vector<std::string>{"ID", "Name", "Check #", "Date", "Amount[+]", "Job ID", "Job Name"}));
        auto& l = w.control("?PaymentList");
        EXPECT_NE(l.cell(1, 5).find("12.50"), std::string::npos);
        // The 2002 row (75.00) stayed highlighted: third now, not the first row.
        EXPECT_EQ(l.selected, 3);
        EXPECT_NE(l.row_text(3).find("2002"), std::string::npos);
      })
      .click("?PaymentList", Key::MouseLeft, 0, 5)
      .then([](Window& w) {
        EXPECT_EQ(headers(w)[4], "Amount[-]");
        auto& l = w.control("?PaymentList");
        EXPECT_NE(l.cell(1, 5).find("500.00"), std::string::npos);
        EXPECT_EQ(l.selected, 2);
        EXPECT_NE(l.row_text(2).find("2002"), std::string::npos);
      })
      .click("?PaymentList", Key::MouseLeft, 0, 6)  // Job ID, then the newest first
      .then([](Window& w) {
        EXPECT_EQ(headers(w)[4], "Amount");
        EXPECT_EQ(headers(w)[5], "Job ID[+]");
        auto& l = w.control("?PaymentList");
        EXPECT_NE(l.row_text(1).find("2001 | 06/05/26 | 500.00"), std::string::npos);
        EXPECT_NE(l.row_text(3).find("2002"), std::string::npos);
        EXPECT_NE(l.row_text(4).find("J200"), std::string::npos);
      })
      .click("?PaymentList", Key::MouseLeft | Key::Shift, 0, 2)
      .then([](Window& w) {
        EXPECT_EQ(headers(w), (std::vector<std::string>{"ID", "Name", "Check #", "Date[-]", "Amount", "Job ID", "Job Name"}));
        EXPECT_NE(w.control("?PaymentList").row_text(4).find("2002"), std::string::npos);
      })
      .press("?Close");
  klvap::LookupAPLien();
  s.verify_done();
}

}  // namespace
}  // namespace lientest
