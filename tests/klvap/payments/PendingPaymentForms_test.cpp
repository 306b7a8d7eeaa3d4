// The forms behind "Partial Payments / Other Options": the spreading rules over the
// invoice lines, "Update Pending Payments" and "Select Items for Payment".
#include "klvap/payments/PaymentDistribution.hpp"
#include "klvap/payments/UpdateAPInvPmt.hpp"
#include "klvap/payments/UpdateAPPaySelect.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "paysel_fixture.hpp"

namespace {

using namespace paytest;
using klv::ui::Window;
using klvap::PayAmount;
using klvap::PaymentLine;

PayAmount money(const char* t) { return PayAmount(std::string_view(t)); }

std::vector<std::string> shares(const std::vector<PaymentLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.Share.dec().round(2).to_string());
  return out;
}

std::vector<PaymentLine> lines_of(std::initializer_list<const char*> unpaid) {
  std::vector<PaymentLine> out;
  klv::rt::Long id = 0;
  for (const char* u : unpaid) out.push_back({++id, money(u), money(u), money("9.99"), 0});
  return out;
}

TEST(PaymentSpread, TheRulesOverTheLines) {
  using V = std::vector<std::string>;
  using Rule = void (*)(std::vector<PaymentLine>&, const PayAmount&);
  const struct {
    const char* what;
    Rule rule;
    std::initializer_list<const char*> unpaid;
    const char* amount;
    V shares;
  } cases[] = {
      {"D pro rata", klvap::SpreadProRata, {"30.00", "30.00", "40.00"}, "50.00", {"15", "15", "20"}},
      {"D never more than unpaid", klvap::SpreadProRata, {"10.00", "10.00", "10.00"}, "100.00", {"10", "10", "10"}},
      {"D leaves a paid line alone", klvap::SpreadProRata, {"0", "20.00"}, "10.00", {"9.99", "10"}},
      {"C exact line", klvap::SpreadEntered, {"10.00", "30.00", "30.00"}, "30.00", {"0", "30", "0"}},
      {"C else pro rata", klvap::SpreadEntered, {"30.00", "30.00", "40.00"}, "50.00", {"15", "15", "20"}},
      {"B keeps a fully paid line", klvap::SpreadPayInFull, {"100.00", "0", "50.00"}, "150.00", {"100", "9.99", "50"}},
      {"A the last takes the rest", klvap::SpreadOpening, {"100.00", "-5.00", "50.00"}, "140.00", {"100", "-5", "45"}},
      {"A nothing to pay", klvap::SpreadOpening, {"100.00", "50.00"}, "0", {"0", "0"}},
      {"one line takes it all", klvap::SpreadProRata, {"10.00"}, "25.00", {"25"}},
  };
  for (const auto& c : cases) {
    auto lines = lines_of(c.unpaid);
    c.rule(lines, money(c.amount));
    EXPECT_EQ(shares(lines), c.shares) << c.what;
  }
}

class Forms : public PaySelectTest {
 protected:
  void SetUp() override {
    PaySelectTest::SetUp();
    vendor(7, "Acme Supply");
    job("J1", "First Job");
  }
  static void load(klv::rt::Long id) {
    APINV.clear();
    API.InvoiceID = id;
    ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  }
  static void load_payment(klv::rt::Long id) {
    APINVPMT.clear();
    APIP.RecordID = id;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
  }
  static PayAmount line_share(klv::rt::Long detail) {
    APDETAIL.clear();
    APD.DetailID = detail;
    EXPECT_EQ(APDETAIL.get(APDETAIL.KeyDetailID), 0);
    return APD.PendingPayments;
  }
};

TEST_F(Forms, PayInFullIsTheOpenAmountBothWays) {
  invoice({.id = 1, .vendor = 7, .type = "S", .job = "J1", .approved = "1000.00", .retention = "100.00",
           .payments = "200.00", .discount = "50.00", .discount_taken = "50.00"});
  load(1);
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Record will be Added");
     EXPECT_EQ(APIP.AmountPaid, money("650.00"));
     EXPECT_TRUE(w.control("?APIP:AmountPaid").disabled);
   })
      .tick("?PayInFull", false)
      .type("?APIP:AmountPaid", "10")
      .tick("?PayInFull", true)
      .then([](Window&) { EXPECT_EQ(APIP.AmountPaid, money("650.00")); })
      .press("?OK");
  GLOBALREQUEST = klvdata::InsertRecord;
  klvap::UpdateAPInvPmt();
  s.verify_done();
  ASSERT_EQ(payments(1).size(), 1u);
  EXPECT_EQ(payments(1)[0].AmountPaid, money("650.00"));
  EXPECT_EQ(payments(1)[0].VendorID, 7);  // a new payment names its vendor
}

TEST_F(Forms, APartialPaymentMustBeReconciledToTheLinesAndCancelPutsTheLinesBack) {
  invoice({.id = 2, .vendor = 7, .job = "J1", .approved = "400.00"});
  const auto a = line(2, "200.00", "J1");
  const auto b = line(2, "200.00", "J1");
  const auto p = payment({.invoice = 2, .amount = "100.00", .job = "J1"});
  load(2);
  load_payment(p);
  {
    BoxDriver s;
    s.then([](Window& w) { EXPECT_FALSE(w.control("?APIP:AmountPaid").disabled); })
        .type("?APIP:AmountPaid", "300")  // pro rata: 150 and 150
        .then([&](Window&) {
          EXPECT_EQ(line_share(a), money("150.00"));
          EXPECT_EQ(line_share(b), money("150.00"));
        })
        .press("?Cancel");
    GLOBALREQUEST = klvdata::ChangeRecord;
    klvap::UpdateAPInvPmt();
    s.verify_done();
    EXPECT_TRUE(line_share(a).is_zero());
    EXPECT_TRUE(line_share(b).is_zero());
  }
  load_payment(p);
  BoxDriver s;
  s.type("?APIP:AmountPaid", "300")
      .select_row("?LineList", 2)
      .press("?PayHighlighted")
      .expect_window("Distributing Payment Detail")
      .type("?APD:PendingPayments", "100")
      .press("?OK")
      .press("?OK")
      .answer("OK", "Amount Selected for Payment: $300|    Amount Reconciled to Line Items: $250|")
      .type("?APIP:AmountPaid", "250")  // pro rata again over the lines
      .press("?OK");
  GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPInvPmt();
  s.verify_done();
  EXPECT_EQ(s.boxes.at(0).title, "Partial Payment Not Fully Reconciled!");
  load_payment(p);
  EXPECT_EQ(APIP.AmountPaid, money("250.00"));
  const auto sa = paytest::PaySelectTest::shares(a), sb = paytest::PaySelectTest::shares(b);
  ASSERT_EQ(sa.size(), 1u);
  ASSERT_EQ(sb.size(), 1u);
  EXPECT_EQ(PayAmount(sa[0].AmountPaid + sb[0].AmountPaid), money("250.00"));
  EXPECT_EQ(sa[0].APIPID, p);
}

TEST_F(Forms, TheTypeComesBackFromTheStoredPayment) {
  invoice({.id = 3, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  const struct {
    const char* check;
    klv::rt::Byte stored;
    int type;
  } cases[] = {{"Card", 0, 2}, {"5512", 0, 1}, {"", 3, 3}, {"", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    const auto p = payment({.invoice = 3, .hand = c.stored, .amount = "40.00"});
    APINVPMT.clear();
    APIP.RecordID = p;
    ASSERT_EQ(APINVPMT.get(APINVPMT.KeyRecordID), 0);
    APIP.CheckNo = c.check;
    ASSERT_EQ(APINVPMT.put(), 0);
    load(3);
    BoxDriver s;
    s.then([&](Window&) { EXPECT_EQ(APIP.HandCheck, c.type); }).press("?Cancel");
    GLOBALREQUEST = klvdata::ChangeRecord;
    klvap::UpdateAPInvPmt();
    s.verify_done();
  }
}

TEST_F(Forms, DeletingAPaymentTakesItsUnpostedSharesAlong) {
  invoice({.id = 4, .vendor = 7, .job = "J1", .approved = "100.00"});
  const auto l = line(4, "100.00", "J1");
  const auto p = payment({.invoice = 4, .amount = "100.00", .job = "J1"});
  APDETPMT.clear();
  APDP.DetailID = l;
  APDP.APIPID = p;
  APDP.AmountPaid = 100;
  ASSERT_EQ(APDETPMT.add(), 0);
  load(4);
  load_payment(p);
  BoxDriver s;
  s.answer(1);  // Confirm Delete
  GLOBALREQUEST = klvdata::DeleteRecord;
  klvap::UpdateAPInvPmt();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, klvdata::RequestCompleted);
  EXPECT_TRUE(payments(4).empty());
  EXPECT_TRUE(paytest::PaySelectTest::shares(l).empty());
}

TEST_F(Forms, SelectItemsSumsThePaymentsOnOkAndRefusesTooMuchBeforeWriting) {
  invoice({.id = 5, .vendor = 7, .type = "S", .job = "J1", .approved = "1000.00", .payments = "400.00"});
  payment({.invoice = 5, .posted = 1, .amount = "400.00"});
  const auto first = payment({.invoice = 5, .amount = "300.00", .discount = "100.00"});
  payment({.invoice = 5, .amount = "200.00", .discount = "50.00"});
  load(5);
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Selecting an Invoice for Payment");
     EXPECT_EQ(w.control("?PendingList").row_count(), 2);
     // It opens on OK: Enter takes the payments (it opened on the remit-to's Change).
     ASSERT_NE(w.focus(), nullptr);
     EXPECT_EQ(w.focus()->equate(), "?OK");
   })
      .key(klv::ui::Key::Enter)
      .answer("OK", "You are attempting to save pending payments of $650. This |figure is higher than the remaining "
                    "invoice amount of $600.||Please reduce the amount of your pending payments to be no more than |$600.")
      .press("?Cancel")
      .answer("OK", "Your pending payments are higher than the remaining invoice amount")
      .select_row("?PendingList", 1)
      .press("?Delete")
      .answer(1)  // Confirm Delete
      .press("?OK");
  GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPPaySelect();
  s.verify_done();
  EXPECT_EQ(GLOBALRESPONSE, klvdata::RequestCompleted);
  const auto i = read(5);
  EXPECT_EQ(i.PendingPayments, money("200.00"));
  EXPECT_EQ(i.DiscountToBePosted, money("50.00"));
  EXPECT_EQ(i.PartialPayment, 1);
  for (const auto& r : payments(5)) EXPECT_NE(r.RecordID, first);
  expect_consistent(5);
}

// A double click on a pending payment opens it as Change does; in view mode it opens
// nothing, as Change does not.
TEST_F(Forms, ADoubleClickOnAPendingPaymentChangesIt) {
  invoice({.id = 10, .vendor = 7, .type = "S", .job = "J1", .approved = "1000.00"});
  payment({.invoice = 10, .amount = "300.00"});
  const auto second = payment({.invoice = 10, .amount = "200.00"});
  load(10);
  BoxDriver s;
  s.double_click("?PendingList", 2)
      .expect_window("Record will be Changed")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(klv::rt::left(w.control("?APIP:AmountPaid").shown())), "200.00"); })
      .tick("?PayInFull", false)
      .type("?APIP:AmountPaid", "150")
      .press("?OK")
      .then([](Window& w) { EXPECT_EQ(w.title, "Selecting an Invoice for Payment"); })
      .press("?OK");
  GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPPaySelect();
  s.verify_done();
  load_payment(second);
  EXPECT_EQ(APIP.AmountPaid, money("150.00"));
  EXPECT_EQ(read(10).PendingPayments, money("450.00"));
  expect_consistent(10);

  load(10);
  BoxDriver v;
  v.double_click("?PendingList", 1)
      .then([](Window& w) { EXPECT_EQ(w.title, "View Record"); })
      .press("?OK");
  GLOBALREQUEST = klvdata::ViewRecord;
  klvap::UpdateAPPaySelect();
  v.verify_done();
}

// The subcontract figures are those of the invoice's cost line, whose entry mask holds the
// cost code with its type ("02200S"), as the subcontract forms read it.
TEST_F(Forms, SubcontractFiguresComeFromTheCostLineOfTheInvoice) {
  JCCOST.clear();
  JCC.JobID = "J1";
  JCC.CostCode = "02200";
  JCC.CostType = "S";
  JCC.EntryMask = "02200S";
  JCC.RecordID = "J1        02200     S   ";
  JCC.JobCodeType = JCC.RecordID;
  JCC.CurrentBudget = std::string_view("301400.00");
  JCC.CostToDate = std::string_view("120560.00");
  ASSERT_EQ(JCCOST.add(), 0) << JCCOST.error();
  invoice({.id = 8, .vendor = 7, .type = "S", .job = "J1", .approved = "30140.00"});
  load(8);
  API.CostCode = "02200S";
  ASSERT_EQ(APINV.put(), 0);
  BoxDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(klv::rt::clip(klv::rt::left(w.control("?JCC:CurrentBudget").shown())), "301,400.00");
     EXPECT_EQ(klv::rt::clip(klv::rt::left(w.control("?JCC:CostToDate").shown())), "120,560.00");
   }).press("?Cancel");
  GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPPaySelect();
  s.verify_done();
}

TEST_F(Forms, AHeldInvoiceTakesNoNewPayment) {
  invoice({.id = 6, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  load(6);
  API.HoldPayment = 1;
  BoxDriver s;
  s.press("?Insert").answer("OK", "This invoice cannot be paid until the|Hold Payment box is unchecked.").press("?OK");
  GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPPaySelect();
  s.verify_done();
  EXPECT_TRUE(payments(6).empty());
  EXPECT_EQ(read(6).HoldPayment, 1);
}

TEST_F(Forms, RemitToLinesCloseUp) {
  ARSHIPTO.clear();
  ARS.Name = "Acme Lockbox";
  ARS.Address1 = "PO Box 12";
  ARS.City = "Springfield";
  ARS.State = "IL";
  ARS.Zip = "62701";
  ASSERT_EQ(ARSHIPTO.add(), 0);
  API = {};
  EXPECT_EQ(klvap::RemitToLines()[0], "Same");
  API.RemitToID = ARS.RecordID;
  const auto l = klvap::RemitToLines();
  EXPECT_EQ(l[0], "Acme Lockbox");
  EXPECT_EQ(l[1], "PO Box 12");
  EXPECT_EQ(l[2], "Springfield, IL  62701");
  EXPECT_EQ(l[3], "");
}

TEST_F(Forms, PartialPaymentsFromTheBrowseAddAPaymentAndCancelKeepsTheTotals) {
  invoice({.id = 7, .vendor = 7, .type = "S", .job = "J1", .approved = "100.00"});
  BoxDriver s;
  s.select_row("?Browse:1", "INV-7")
      .press("?Change")
      .expect_window("Selecting an Invoice for Payment")
      .press("?Cancel")
      .then([](Window& w) { EXPECT_EQ(w.control("?TotalOpenAmount").use->get().as_dec().to_string(), "100"); })
      .press("?Change")
      .press("?Insert")
      .expect_window("Record will be Added")
      .tick("?PayInFull", false)
      .type("?APIP:AmountPaid", "40")
      .press("?OK")
      .press("?OK")
      .then([](Window& w) {
        EXPECT_EQ(w.control("?TotalSelected").use->get().as_dec().to_string(), "40");
        EXPECT_EQ(w.control("?TotalOpenAmount").use->get().as_dec().to_string(), "60");
      })
      .press("?Close");
  open_window();
  s.verify_done();
  EXPECT_EQ(read(7).PendingPayments, money("40.00"));
  expect_consistent(7);
}

// The co-payee as both payment forms take it: a number that is no vendor opens the vendor
// list (closed, the field waits for a correction), F2 in the field opens the list too, and
// the vendor picked is named; on the pending payment paid in full it goes to every line.
TEST_F(Forms, ACoPayeeIsCheckedAgainstTheVendorsPickedWithF2AndNamed) {
  namespace Key = klv::ui::Key;
  vendor(8, "Second Bank");
  invoice({.id = 9, .vendor = 7, .job = "J1", .approved = "400.00"});
  const auto a = line(9, "200.00", "J1");
  const auto b = line(9, "200.00", "J1");
  auto co_payee = [](klv::rt::Long detail) {
    APDETAIL.clear();
    APD.DetailID = detail;
    EXPECT_EQ(APDETAIL.get(APDETAIL.KeyDetailID), 0);
    return APD.CoPayee;
  };
  load(9);
  {
    BoxDriver s;
    s.tick("?CoPayeeFlag")
        .type("?APIP:CoPayee", "55")
        .expect_window("Accounts Payable Vendors")
        .press("?CLOSE")
        .then([](Window& w) {
          EXPECT_EQ(w.title, "Record will be Added");
          ASSERT_NE(w.focus(), nullptr);
          EXPECT_EQ(w.focus()->equate(), "?APIP:CoPayee");
        })
        .key("?APIP:CoPayee", Key::F2)
        .expect_window("Accounts Payable Vendors")
        .select_row("?BROWSE:1", "Second Bank")
        .press("?SELECT")
        .then([](Window& w) {
          EXPECT_EQ(APIP.CoPayee, 8);
          EXPECT_EQ(klv::rt::clip(w.control("?PendingCoPayeeName").shown()), "Second Bank");
        })
        .press("?OK");
    GLOBALREQUEST = klvdata::InsertRecord;
    klvap::UpdateAPInvPmt();
    s.verify_done();
  }
  EXPECT_EQ(co_payee(a), 8);
  EXPECT_EQ(co_payee(b), 8);
  ASSERT_EQ(payments(9).size(), 1u);
  EXPECT_EQ(payments(9)[0].CoPayee, 8);

  load(9);
  BoxDriver s;
  s.select_row("?PendingList", 1)
      .press("?Change")
      .expect_window("Record will be Changed")
      .tick("?PayInFull", false)
      .select_row("?LineList", 2)
      .press("?PayHighlighted")
      .expect_window("Distributing Payment Detail")
      .type("?APD:CoPayee", "7")
      .then([](Window& w) { EXPECT_EQ(klv::rt::clip(w.control("?CoPayeeName").shown()), "Acme Supply"); })
      .key("?APD:CoPayee", Key::F2)
      .expect_window("Accounts Payable Vendors")
      .press("?CLOSE")
      .press("?OK")
      .then([&](Window&) {
        EXPECT_EQ(co_payee(a), 8);
        EXPECT_EQ(co_payee(b), 7);
      })
      .press("?Cancel")
      .press("?Cancel");
  GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPPaySelect();
  s.verify_done();
  EXPECT_EQ(co_payee(b), 8);  // the pending payment's Cancel puts the lines back
}

}  // namespace
