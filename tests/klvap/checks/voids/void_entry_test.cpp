// The check void form: the check list of a vendor, choosing a check (the amount test, the
// invoices it paid, the void methods it allows), the refusals on OK, changing a void and
// the preset from the vendor form.
#include <gtest/gtest.h>

#include <algorithm>

#include "checkvoid_fixture.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"

namespace checkvoid_test {
namespace {

namespace Key = klv::ui::Key;

// Opens the form to add a void and chooses `check` of `vendor`.
void ChooseIn(BoxDriver& s, klv::rt::ULong vendor, const std::string& check) {
  s.expect_window("Adding a Voided Check").type("?APVD:VendorID", std::to_string(vendor)).choose("?CheckList", check);
}

void Add() {
  GLOBALREQUEST = InsertRecord;
  klvap::UpdateAPVoid();
}

TEST_F(CheckVoidTest, ChoosingACheckShowsItsInvoicesAndTheMethodsItAllows) {
  struct Case {
    klv::rt::ULong vendor;
    const char* check;
    Cents net;
    int invoices;
    const char* method;  // after the choice
    bool partial;        // 'V' and 'B' disabled
    const char* first_radio;
  };
  const Case cases[] = {
      // Two invoices paid in full: the plural texts, every method open.
      {100, "1001", 118000, 2, "V", false, "Void Both Check and Invoices"},
      // Part of an invoice: only 'R'.
      {100, "1002", 30000, 1, "R", true, "Void Both Check and Invoice"},
      // Retention paid counts toward the check: 900.00 + 100.00 against a 1,000.00 credit.
      {200, "2001", 100000, 1, "V", false, "Void Both Check and Invoice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    APVOID.clear();
    BoxDriver s;
    ChooseIn(s, c.vendor, c.check);
    s.then([&](Window& w) {
      EXPECT_EQ(APVD.CheckNumber.clipped(), c.check);
      EXPECT_EQ(APVD.NetAmount.units(), c.net);
      EXPECT_EQ(APVD.GLTID, CheckRow(c.check));
      EXPECT_EQ(w.control("?InvoiceList").row_count(), c.invoices);
      EXPECT_EQ(APVD.VoidMethod.clipped(), c.method);
      EXPECT_EQ(w.control("?APVD:VoidMethod:V").disabled, c.partial);
      EXPECT_EQ(w.control("?APVD:VoidMethod:B").disabled, c.partial);
      EXPECT_FALSE(w.control("?APVD:VoidMethod:R").disabled);
      EXPECT_EQ(w.control("?APVD:VoidMethod:V").text, c.first_radio);
      EXPECT_EQ(klv::rt::clip(w.control("?LOC:ClearedStatus").text), "Outstanding");
    });
    s.type("?APVD:VoidReason", "Lost").press("?OK");
    Add();
    s.verify_done();
    EXPECT_TRUE(s.boxes.empty());
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
    APVOID.clear();
    APVD.Posted = 0;
    ASSERT_EQ(APVOID.set(APVOID.KeyPosted, APVOID.KeyPosted), 0);
    bool found = false;
    while (APVOID.next() == 0)
      if (APVD.CheckNumber.clipped() == c.check) {
        found = true;
        EXPECT_EQ(APVD.NetAmount.units(), c.net);
        EXPECT_EQ(APVD.VoidMethod.clipped(), c.method);
        EXPECT_EQ(APVD.FiscalPeriod, 12);
        EXPECT_EQ(APVD.CheckingAccount.clipped(), "1000");
        EXPECT_EQ(APVD.VoidReason.clipped(), "Lost");
        EXPECT_EQ(APVD.Posted, 0);
      }
    EXPECT_TRUE(found);
  }
}

TEST_F(CheckVoidTest, TheCheckListJoinsPartsOfACheckAndKeepsCardPaymentsApart) {
  BoxDriver s;
  s.expect_window("Adding a Voided Check").type("?APVD:VendorID", "300").then([](Window& w) {
    std::vector<std::string> checks;
    auto& list = w.control("?CheckList");
    for (long r = 1; r <= list.row_count(); ++r) checks.push_back(klv::rt::clip(list.cell(r, 1)));
    std::sort(checks.begin(), checks.end());
    EXPECT_EQ(checks, (std::vector<std::string>{"1003", "100:2", "Card", "Card"}));
    EXPECT_EQ(klv::rt::clip(w.control("?VendorName").text), "Vendor 300");
  });
  s.press("?Cancel");
  Add();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

// The checks of a day are listed by number, the last written first (999 below 1000).
TEST_F(CheckVoidTest, TheCheckListShowsTheChecksOfADayByNumberNewestFirst) {
  // Check 1002 renumbered 999: written between 1001 and 1003 in the vendor's invoices.
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0)
    if (APIP.CheckNo.clipped() == "1002") {
      APIP.CheckNo = "999";
      ASSERT_EQ(APINVPMT.put(), 0);
    }
  BoxDriver s;
  s.expect_window("Adding a Voided Check").type("?APVD:VendorID", "100").then([](Window& w) {
    std::vector<std::string> checks;
    auto& list = w.control("?CheckList");
    for (long r = 1; r <= list.row_count(); ++r) checks.push_back(klv::rt::clip(list.cell(r, 1)));
    EXPECT_EQ(checks, (std::vector<std::string>{"1003", "1001", "999"}));
  });
  s.press("?Cancel");
  Add();
  s.verify_done();
}

// The calendar button's date goes into the check date; with a check chosen, choosing it
// again puts the check's own date back.
TEST_F(CheckVoidTest, TheCalendarButtonFillsTheCheckDate) {
  const klv::rt::Date picked = klv::rt::date(12, 15, 2026);
  klv::rt::Date check_date = 0;
  BoxDriver s;
  s.expect_window("Adding a Voided Check")
      .type("?APVD:VendorID", "100")
      .press("?Calendar")
      .choose_date(picked)
      .then([&](Window& w) {
        EXPECT_EQ(APVD.CheckDate, picked);
        EXPECT_EQ(klv::rt::clip(w.control("?APVD:CheckDate").shown()), "12/15/26");
      })
      .choose("?CheckList", "1001")
      .then([&](Window&) {
        check_date = APVD.CheckDate;
        EXPECT_NE(check_date, picked);
      })
      .press("?Calendar")
      .choose_date(picked)
      .then([&](Window&) {
        EXPECT_EQ(APVD.CheckDate, check_date);
        EXPECT_EQ(APVD.CheckNumber.clipped(), "1001");
      })
      .press("?Cancel");
  Add();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
}

TEST_F(CheckVoidTest, AVendorIdNoVendorHasOpensTheVendorList) {
  BoxDriver s;
  s.expect_window("Adding a Voided Check").type("?APVD:VendorID", "999");
  // A cancelled choice keeps the typed id and the focus.
  s.expect_window("Accounts Payable Vendors").press("?Close");
  s.expect_window("Adding a Voided Check").then([](Window& w) {
    EXPECT_EQ(w.focus()->equate(), "?APVD:VendorID");
    EXPECT_EQ(w.control("?CheckList").row_count(), 0);
  });
  // A chosen vendor replaces it and brings its checks.
  s.type("?APVD:VendorID", "998").expect_window("Accounts Payable Vendors").select_row("?BROWSE:1", "Vendor 200");
  s.press("?SELECT").expect_window("Adding a Voided Check").then([](Window& w) {
    EXPECT_EQ(APVD.VendorID, 200u);
    EXPECT_EQ(klv::rt::clip(w.control("?VendorName").text), "Vendor 200");
    EXPECT_EQ(w.control("?CheckList").row_count(), 1);
  });
  s.press("?Cancel");
  Add();
  s.verify_done();
}

TEST_F(CheckVoidTest, ACheckTheBooksDoNotAgreeOnIsRefused) {
  // Check 1003 also paid another vendor's invoice: this vendor's share falls short of the
  // ledger's credit.
  BoxDriver s;
  ChooseIn(s, 100, "1003");
  s.answer("&OK", "Auto Void Not Available!").then([](Window& w) {
    EXPECT_TRUE(APVD.CheckNumber.blank());
    EXPECT_EQ(w.control("?InvoiceList").row_count(), 0);
  });
  // With no check chosen OK saves nothing and goes to the check list.
  s.press("?OK").then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?CheckList"); }).press("?Cancel");
  Add();
  s.verify_done();
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].text,
            "The amount stored in the General Ledger for this check |number is $350.00.  The amount stored in the "
            "Accounts |Payable History File is $100.00.||Since these amounts do not match, this check CANNOT |be "
            "automatically voided by the system.");
  EXPECT_EQ(APVOID.records(), 0);
}

TEST_F(CheckVoidTest, TheRefusalWritesALedgerAmountOfThirteenDigitsInFull) {
  GLTRANS.clear();
  GLT.RecordID = CheckRow("1003");
  ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
  GLT.Amount = std::string_view("1234567890123.45");
  ASSERT_EQ(GLTRANS.put(), 0);
  BoxDriver s;
  ChooseIn(s, 100, "1003");
  s.answer("&OK", "for this check |number is $1,234,567,890,123.45.  The amount").press("?Cancel");
  Add();
  s.verify_done();
}

TEST_F(CheckVoidTest, OkRefusals) {
  // A payment without detail: nothing paid and no ledger row.
  APINVPMT.clear();
  APIP.InvoiceID = 1;
  APIP.VendorID = 100;
  APIP.Posted = 1;
  APIP.CheckNo = "0999";
  APIP.CheckingAccount = "1000";
  APIP.PaidDate = klv::rt::date(12, 1, 2026);
  APIP.GLTID = 987654;
  ASSERT_EQ(APINVPMT.add(), 0);
  // Check 1001 already recorded for voiding.
  APVOID.clear();
  APVD.VendorID = 100;
  APVD.CheckNumber = "1001";
  APVD.CheckDate = klv::rt::date(12, 10, 2026);
  APVD.GLTID = CheckRow("1001");
  APINVPMT.clear();
  APIP.InvoiceID = 1;
  ASSERT_EQ(APINVPMT.get(APINVPMT.KeyInvoiceID), 0);
  APVD.APIPID = static_cast<klv::rt::ULong>(APIP.RecordID);
  APVD.NetAmount.set_units(118000);
  APVD.VoidMethod = "V";
  ASSERT_EQ(APVOID.add(), 0);

  struct Case {
    const char* name;
    std::function<void(BoxDriver&)> script;
    const char* focus;    // where OK leaves the focus ("" : not looked at)
    const char* message;  // the box shown, "" none
  };
  const Case cases[] = {
      {"no vendor", [](BoxDriver& s) { s.expect_window("Adding a Voided Check").press("?OK"); }, "?APVD:VendorID", ""},
      {"no check", [](BoxDriver& s) { s.expect_window("Adding a Voided Check").type("?APVD:VendorID", "100").press("?OK"); },
       "?CheckList", ""},
      {"no detail",
       [](BoxDriver& s) {
         ChooseIn(s, 100, "0999");
         s.answer("&OK", "No detail has been found for check number 0999 dated 12/01/26.|Please enter another check number.");
       },
       "?CheckList", "No Check Detail Found!"},
      {"already being voided",
       [](BoxDriver& s) {
         ChooseIn(s, 100, "1001");
         s.press("?OK").answer("&OK", "This check is already being voided. It cannot be voided |twice in the same session.");
       },
       "", "Already Being Voided."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    APVOID.clear();
    BoxDriver s;
    c.script(s);
    s.then([&](Window& w) {
      if (*c.focus) {
        EXPECT_EQ(w.focus()->equate(), c.focus);
      }
    });
    s.press("?Cancel");
    Add();
    s.verify_done();
    if (*c.message) {
      ASSERT_EQ(s.boxes.size(), 1u);
      EXPECT_EQ(s.boxes[0].title, c.message);
    } else {
      EXPECT_TRUE(s.boxes.empty());
    }
    EXPECT_EQ(APVOID.records(), 1);
  }
}

TEST_F(CheckVoidTest, ChangingAVoidComparesTheAmountsAgain) {
  BoxDriver s;
  ChooseIn(s, 100, "1001");
  s.choose("?APVD:VoidMethod", "Void Check and Reset Invoices to 'Open'").press("?OK");
  Add();
  s.verify_done();
  ASSERT_EQ(APVOID.records(), 1);
  const klv::rt::ULong id = APVD.RecordID;

  // Changed as it is: the check's own row comes back, only reason and method can change.
  {
    BoxDriver c;
    c.expect_window("Changing a Voided Check").then([](Window& w) {
      EXPECT_TRUE(w.control("?APVD:VendorID").disabled);
      EXPECT_TRUE(w.control("?CheckList").disabled);
      EXPECT_EQ(w.control("?InvoiceList").row_count(), 2);
      EXPECT_EQ(APVD.VoidMethod.clipped(), "R");
    });
    c.type("?APVD:VoidReason", "Stale").press("?OK");
    klvap::checkvoids::BuildVoidingQueue();  // as the browse leaves it
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVoid();
    c.verify_done();
    EXPECT_TRUE(c.boxes.empty());
    EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  }
  // Viewed: F10 closes it (as Cancel does there) and OK closes it, neither asks or saves.
  for (const bool byKey : {true, false}) {
    BoxDriver c;
    c.expect_window("View Record");
    if (byKey) c.key(Key::F10);
    else c.press("?OK");
    APVOID.clear();
    APVD.RecordID = id;
    ASSERT_EQ(APVOID.get(APVOID.KeyRecordID), 0);
    GLOBALREQUEST = ViewRecord;
    klvap::UpdateAPVoid();
    c.verify_done();
    EXPECT_TRUE(c.boxes.empty());
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  // The ledger's row no longer holds what the check paid: the change is refused.
  GLTRANS.clear();
  GLT.RecordID = CheckRow("1001");
  ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0);
  GLT.Amount.set_units(GLT.Amount.units() + 100);
  ASSERT_EQ(GLTRANS.put(), 0);
  {
    BoxDriver c;
    c.answer("&OK", "Auto Void Not Available!").expect_window("Changing a Voided Check");
    c.type("?APVD:VoidReason", "Other").press("?OK").answer("&OK", "is $1,181.00.").press("?Cancel");
    APVOID.clear();
    APVD.RecordID = id;
    ASSERT_EQ(APVOID.get(APVOID.KeyRecordID), 0);
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVoid();
    c.verify_done();
    EXPECT_EQ(GLOBALRESPONSE, RequestCancelled);
  }
  APVOID.clear();
  APVD.RecordID = id;
  ASSERT_EQ(APVOID.get(APVOID.KeyRecordID), 0);
  EXPECT_EQ(APVD.VoidReason.clipped(), "Stale");
}

TEST_F(CheckVoidTest, OpenedWithACheckNumberChoosesThatCheckOfTheVendor) {
  GLOBALREPORTLIMIT = 1002;
  JOBFIELD = "100";
  BoxDriver s;
  s.expect_window("Adding a Voided Check").then([](Window& w) {
    EXPECT_EQ(APVD.VendorID, 100u);
    EXPECT_EQ(APVD.CheckNumber.clipped(), "1002");
    EXPECT_EQ(APVD.VoidMethod.clipped(), "R");
    EXPECT_EQ(klv::rt::clip(w.control("?VendorName").text), "Vendor 100");
  });
  s.press("?OK");
  Add();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(APVOID.records(), 1);
}

}  // namespace
}  // namespace checkvoid_test
