// The check window: what it lists and reserves when it opens, the moves between its two
// lists with their totals, what it gives back when it closes, one window per program.
#include "klvap/checks/run/CheckOptions.hpp"

#include <cctype>
#include <map>

#include "klvap/exports.hpp"
#include "platform/rt/ini.hpp"
#include "run_options_fixture.hpp"

namespace run_options_test {
namespace {

TEST_F(RunOptionsTest, OpeningReservesTheChecksAndClosingGivesEverythingBack) {
  PendingPayment(1, 0, 1, "777");  // a hand check: listed apart, never as a check
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(w.title, "Check Printing");
     EXPECT_EQ(w.help, "html/AP_Print_Post_Checks.htm");
     ASSERT_EQ(ck::AvailableQueue.records(), 3);
     EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts").shown()), "1,250.00");
     EXPECT_EQ(trimmed(w.control("?TotalChecks").shown()), "3");
     EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1003");
     EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), "1001");
     EXPECT_TRUE(w.control("?HandList").visible());
     EXPECT_EQ(w.control("?PrintChecks").text, "&Print Checks / Post Hand Payments");
     EXPECT_FALSE(w.control("?UserSelected").visible());
     // The laser format shows the height; the account's blank format became "Default".
     EXPECT_TRUE(w.control("?PrintHeight").visible());
     GLBANK.clear();
     GLBK.Account = "1000";
     EXPECT_EQ(GLBANK.get(GLBANK.KeyAccount), 0);
     EXPECT_EQ(GLBK.CheckFormat.clipped(), "Default");
     // The payments are reserved, the user's activity shown to the others.
     EXPECT_EQ(States(), (PaymentStates{.pending = 1, .marked = 3}));
     EXPECT_EQ(OwnRow().Activity.clipped(), "posting A/P Checks");
     // A second check window in the same program is refused.
     klvap::CheckOptions();
   })
      .answer("&OK", "The check printing window is already open.")
      .tick("?IncludeJobInfo", false)  // on by default
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  EXPECT_EQ(States(), (PaymentStates{.pending = 4}));
  EXPECT_EQ(OwnRow().Activity.clipped(), "");
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "IncludeJobInfoOnCheckStubs", "?", (root / "ini" / "Kelvora.ini").string()),
            "0");
  EXPECT_FALSE(ck::CheckWindowIsOpen());
  EXPECT_EQ(Count(GLTRANS), 6) << "the three invoices' rows only: nothing posted";
}

TEST_F(RunOptionsTest, SelectedVendorsMoveBetweenTheListsWithTheirTotals) {
  PendingPayment(3, 0, 3);  // vendor 300 also paid electronically: a voucher of its own
  ScriptDriver s;
  s.then([&](Window& w) {
     ASSERT_EQ(ck::AvailableQueue.records(), 4);
     EXPECT_EQ(trimmed(w.control("?TotalEFT").shown()), "1");
     EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1003");
   })
      .tick("?IncludeEFTInCount")
      .then([&](Window& w) { EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1004"); })
      .tick("?SelectVendor")
      .then([&](Window& w) {
        EXPECT_TRUE(w.control("?UserSelected").visible());
        EXPECT_EQ(trimmed(w.control("?TotalChecks").shown()), "0");
        EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1001");
      })
      .select_row("?AvailableList", "Vendor 200")
      .press("?AddOne")
      .double_click("?AvailableList", 1)  // Vendor 100, the first by name
      .then([&](Window& w) {
        ASSERT_EQ(ck::PayQueue.records(), 2);
        EXPECT_EQ(ck::PayQueue.at(1).PayVendorID, 100u);
        EXPECT_EQ(ck::PayQueue.at(2).PayVendorID, 200u);
        EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts2").shown()), "1,000.00");
        EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts").shown()), "250.00");
        EXPECT_EQ(trimmed(w.control("?TotalChecks").shown()), "2");
        EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1002");
      })
      .select_row("?PayList", 1)
      .press("?RemoveOne")
      .then([&](Window& w) {
        ASSERT_EQ(ck::PayQueue.records(), 1);
        EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts2").shown()), "400.00");
        EXPECT_EQ(ck::AvailableQueue.records(), 3);
        // Checks first, the voucher last, each by name.
        EXPECT_EQ(ck::AvailableQueue.at(3).AVEFT, 3);
        EXPECT_EQ(ck::AvailableQueue.at(1).AVEFT_Icon, 1);
      })
      .press("?AddAll")
      .then([&](Window& w) {
        EXPECT_EQ(ck::AvailableQueue.records(), 0);
        EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts").shown()), "");
        EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts2").shown()), "1,250.00");
      })
      // Switching the selection off moves every check back.
      .tick("?SelectVendor", false)
      .then([&](Window& w) {
        EXPECT_FALSE(w.control("?UserSelected").visible());
        EXPECT_EQ(ck::PayQueue.records(), 0);
        EXPECT_EQ(ck::AvailableQueue.records(), 4);
        EXPECT_EQ(trimmed(w.control("?TotalCheckAmounts").shown()), "1,250.00");
      })
      .tick("?SelectVendor")
      .press("?AddAll")
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();
  // The checks of the run list were reserved too, and given back all the same.
  EXPECT_EQ(States(), (PaymentStates{.pending = 4}));
}

TEST_F(RunOptionsTest, OnlyHandPaymentsAndTheFieldsThatFollowTheAccount) {
  // No check to print: the payments are hand checks.
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  std::vector<klv::db::Position> all;
  while (APINVPMT.next() == 0) all.push_back(APINVPMT.position());
  for (const auto& at : all) {
    ASSERT_EQ(APINVPMT.get(at), 0);
    APIP.HandCheck = 1;
    APIP.CheckNo = "880";
    APIP.PaidDate = klv::rt::date(12, 8, 2026);
    ASSERT_EQ(APINVPMT.put(), 0);
  }
  // A locked period shows its state; a posted check number is questioned.
  GLFISCAL.clear();
  GLF.FiscalPeriod = 11;
  ASSERT_EQ(GLFISCAL.get(GLFISCAL.KeyFiscalPeriodUp), 0);
  GLF.Status = "L";
  ASSERT_EQ(GLFISCAL.put(), 0);
  GLTRANS.clear();
  GLT.AccountNumber = "1000";
  GLT.CheckNo = "1500";
  ASSERT_EQ(GLTRANS.add(), 0);
  ScriptDriver s;
  s.then([&](Window& w) {
     EXPECT_EQ(w.control("?PrintChecks").text, "&Post Hand Payments");
     EXPECT_FALSE(w.control("?ACCOUNTFIELD").enabled());
     EXPECT_FALSE(w.control("?CheckDate").enabled());
     EXPECT_FALSE(w.control("?FirstCheck").enabled());
     EXPECT_FALSE(w.control("?SelectVendor").enabled());
     EXPECT_EQ(ck::HandPaymentQueue.records(), 3);
     EXPECT_EQ(w.control("?PostingFPDesc").shown(), "12/26");
   })
      .type("?PostingFP", "11")
      .then([&](Window& w) { EXPECT_EQ(trimmed(w.control("?PostingFPDesc").shown()), "11/26 (LOCKED)"); })
      .press("?Cancel");
  klvap::CheckOptions();
  s.verify_done();

  // With checks again: a check number already posted for the account is questioned.
  for (const auto& at : all) {
    ASSERT_EQ(APINVPMT.get(at), 0);
    APIP.HandCheck = 0;
    APIP.CheckNo = "";
    APIP.PaidDate = 0;
    ASSERT_EQ(APINVPMT.put(), 0);
  }
  ScriptDriver s2;
  s2.type("?FirstCheck", "1500")
      .answer("&No", "Check Number 1500 for account 1000 has already been posted.")
      .then([&](Window& w) { EXPECT_EQ(trimmed(w.control("?FirstCheck").shown()), ""); })
      .type("?FirstCheck", "1500")
      .answer("&Yes", "Check Number 1500")
      .then([&](Window& w) { EXPECT_EQ(trimmed(w.control("?HighestNumber").shown()), "1502"); })
      .press("?Cancel");
  klvap::CheckOptions();
  s2.verify_done();
}

}  // namespace
}  // namespace run_options_test

namespace run_options_test {
namespace {

// Payment selection's reminder sends the user to 'Print Checks / Post Hand Payments': the
// desktop's entry that opens the check window carries that name, and its access letter is
// no other entry's in the Checks menu.
TEST(CheckMenuEntry, CarriesTheNameTheHandPaymentReminderGives) {
  const klvap::ExportedProcedure* entry = nullptr;
  std::map<char, std::string> letters;
  for (const auto& p : klvap::ExportedProcedures()) {
    if (p.name == "CheckOptions") entry = &p;
    if (p.group != "Checks") continue;
    const auto amp = p.caption.find('&');
    ASSERT_NE(amp, std::string::npos) << p.caption;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(p.caption[amp + 1])));
    EXPECT_TRUE(letters.emplace(letter, p.caption).second) << p.caption << " and " << letters[letter];
  }
  ASSERT_NE(entry, nullptr);
  std::string shown = entry->caption;
  std::erase(shown, '&');
  EXPECT_EQ(shown, "Print Checks / Post Hand Payments");
  EXPECT_EQ(entry->group, "Checks");
}

}  // namespace
}  // namespace run_options_test
