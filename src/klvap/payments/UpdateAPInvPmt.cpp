// "Update Pending Payments": one pending payment of a posted invoice added, changed or
// viewed, with its lines, the payment in full less its discount, and OK's own checks.
#include "klvap/payments/UpdateAPInvPmt.hpp"

#include <string>
#include <vector>

#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/payments/PaymentDistribution.hpp"
#include "klvap/payments/PaymentRights.hpp"
#include "klvap/payments/PaymentWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/queue.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"

namespace klvap {

using namespace klvap::window_names;
using klv::rt::Long;

namespace {

// One row of the line list. The four listed queue fields follow the column order of the list's
// format string; DetailID stays outside them and only lets the highlighted row be traced back to
// its APDETAIL record.
struct LineRow {
  klv::rt::Text<100> Account{};
  PayAmount Total{};
  PayAmount Unpaid{};
  PayAmount ToPay{};
  KLV_QUEUE_FIELDS(&LineRow::Account, &LineRow::Total, &LineRow::Unpaid, &LineRow::ToPay)
  Long DetailID = 0;
};

std::string plain(const PayAmount& v) { return klv::rt::format_number(v); }

// The fields edit the APIP buffer directly, and API must hold the invoice throughout. Line shares
// live in Lines but are written to APDETAIL after every change, because the distribution window
// and LineShareRows read them from there. Cancel therefore has to write the earlier values back.
struct PendingPaymentWindow : PaymentWindow {
  PendingPaymentWindow() : PaymentWindow("Update Pending Payments", {{"?APIP:CoPayee", Key::F2, "?LookupCoPayee"}}) {}

  klv::rt::Byte PayInFull = 0;
  klv::rt::Byte TakeExpiredDiscount = 0;
  klv::rt::Byte CoPayeeFlag = 0;
  klv::rt::Text<35> PendingCoPayeeName{};
  PayAmount TotalLineItems{}, TotalToPay{}, TotalAvailable{};
  // The last answer to the co-payee question: true replaces the lines' co-payees with the
  // payment's, false keeps them.
  bool Override = true;
  // Set for invoices of type "T"; only these have their payment spread over lines and get line
  // share rows.
  bool Trade = false;
  // Original is copied in Init before any default spread is saved, so it holds the state that
  // Cancel must restore.
  std::vector<PaymentLine> Lines, Original;
  klv::rt::Queue<LineRow> Rows;
  klv::abc::QueueList<LineRow> RowList{Rows};
  std::string SavedFilter;
  // OK checks its own fields; no accept-all pass runs the field actions again.
  static constexpr bool AcceptAll = false;

  // What can still be paid on the invoice. Approved 1000 less retention 100, payments 300 and
  // discount taken 20 leaves 580.
  static PayAmount open_amount() {
    return PayAmount(API.ApprovedAmount - API.Retention - API.Payments - API.DiscountTaken);
  }
  static PayAmount available_discount() { return PayAmount(API.Discount - API.DiscountTaken); }
  // The comparison is strict, so a discount that expires today can still be taken.
  static bool expired() { return API.DiscountExpires < klv::rt::today(); }
  // The payment in full: the open amount less the discount this payment takes.
  static PayAmount in_full() { return PayAmount(open_amount() - APIP.DiscountTaken); }

  void build() {
    using klv::rt::ref;
    w.help = "html/AP_Select_Invoices.htm#ap_change_pending_payments_button_screen";
    w.add(ControlKind::Check, "?PayInFull", "Pay In Full").bind(ref(PayInFull));
    w.add(ControlKind::Prompt, "?APIP:AmountPaid:Prompt", "Amount to be Paid");
    w.add(ControlKind::Entry, "?APIP:AmountPaid").bind(ref(APIP.AmountPaid)).pict("@n-14.2");
    w.add(ControlKind::Check, "?TakeExpiredDiscount", "Take Expired Discount").bind(ref(TakeExpiredDiscount));
    w.add(ControlKind::Prompt, "?APIP:DiscountTaken:Prompt", "Discount to be Taken");
    w.add(ControlKind::Entry, "?APIP:DiscountTaken").bind(ref(APIP.DiscountTaken)).pict("@n-14.2");
    w.add(ControlKind::Prompt, "?APIP:RetentionPaid:Prompt", "Retention to be Paid");
    w.add(ControlKind::Entry, "?APIP:RetentionPaid").bind(ref(APIP.RetentionPaid)).pict("@n-14.2");
    auto& g = w.add(ControlKind::Group, "?SpecialGroup", "Special Payment Type");
    // The chosen radio's value (0 to 3) goes straight into APIP.HandCheck, which enable, set_type
    // and ok test by number.
    auto& opt = w.add(ControlKind::Option, "?APIP:HandCheck", "", &g).bind(ref(APIP.HandCheck));
    w.add(ControlKind::Radio, "?APIP:HandCheck:Radio1", "No Special Payment Type", &opt).value = klv::rt::Value(0);
    w.add(ControlKind::Radio, "?APIP:HandCheck:Radio2", "Paid by Handwritten Check", &opt).value = klv::rt::Value(1);
    w.add(ControlKind::Radio, "?APIP:HandCheck:Radio3", "Paid by Credit Card", &opt).value = klv::rt::Value(2);
    auto& eft = w.add(ControlKind::Radio, "?APIP:HandCheck:Radio4", "Pay using EFT", &opt);
    eft.value = klv::rt::Value(3);
    eft.tip = "Pay using Electronic Funds Transfer";
    w.add(ControlKind::Prompt, "?APIP:CheckNo:Prompt", "Check Number", &g);
    w.add(ControlKind::Entry, "?APIP:CheckNo", "", &g).bind(ref(APIP.CheckNo)).pict("@s15");
    w.add(ControlKind::Prompt, "?APIP:PaidDate:Prompt", "Check Date", &g);
    w.add(ControlKind::Entry, "?APIP:PaidDate", "", &g).bind(ref(APIP.PaidDate)).pict("@d1b");
    w.add(ControlKind::Prompt, "?APIP:CheckingAccount:Prompt", "Checking Account", &g);
    w.add(ControlKind::Entry, "?APIP:CheckingAccount", "", &g).bind(ref(APIP.CheckingAccount)).pict("@s12").tip =
        "Checking Account number for Paid Invoices";
    auto& lookup = w.add(ControlKind::Button, "?LookupAccount", "", &g);
    lookup.icon = "Lookup.ico";
    lookup.tip = "Select an Account";
    w.add(ControlKind::Check, "?CoPayeeFlag", "Co-Payee Required").bind(ref(CoPayeeFlag));
    w.add(ControlKind::Prompt, "?APIP:CoPayee:Prompt", "Co-Payee:");
    w.add(ControlKind::Entry, "?APIP:CoPayee").bind(ref(APIP.CoPayee)).pict("@n7b").alert(Key::F2);
    auto& vl = w.add(ControlKind::Button, "?LookupCoPayee");
    vl.icon = "Lookup.ico";
    vl.tip = "Select a Vendor";
    w.add(ControlKind::String, "?PendingCoPayeeName").bind(ref(PendingCoPayeeName));
    auto& dist = w.add(ControlKind::Group, "?DistributionGroup", "Payment Distribution to Invoice Line Items");
    auto& list = w.add(ControlKind::List, "?LineList", "", &dist)
                     .list_format("120L(2)|M~Line Item Distribution~@s100@60R(2)|M~Total Amount~@n-14.2@"
                                  "60R(2)|M~Unpaid Amount~@n-14.2@60R(2)|M~Amount to Pay~@n-14.2@");
    RowList.Attach(list);
    RowList.SetRowColours([](const LineRow&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });
    w.add(ControlKind::Prompt, "?TotalsPrompt", "Totals:", &dist);
    w.add(ControlKind::String, "?TotalLineItems", "", &dist).bind(ref(TotalLineItems)).pict("@n-14.2");
    w.add(ControlKind::String, "?TotalAvailable", "", &dist).bind(ref(TotalAvailable)).pict("@n-14.2");
    w.add(ControlKind::String, "?TotalToPay", "", &dist).bind(ref(TotalToPay)).pict("@n-14.2");
    w.add(ControlKind::Button, "?Distribute", "&Distribute Payment Among All Line Items", &dist);
    w.add(ControlKind::Button, "?PayHighlighted", "&Pay Highlighted Item", &dist);
    w.add(ControlKind::Check, "?API:OneCheck", "Print Separate Check for This Invoice").bind(ref(API.OneCheck));
    w.add(ControlKind::Prompt, "?OneCheckNote", "(This option will supersede \"Separate Checks by Job\" option)");
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel");
    w.add(ControlKind::Button, "?Help", "Help");
    window = &w;
  }

  // Rebuilds the list and its three totals from Lines, reading APDETAIL only for the account text.
  // The guard keeps those reads from replacing the line the caller has in APD.
  void show_lines() {
    Rows.free();
    TotalLineItems = TotalToPay = TotalAvailable = PayAmount{};
    const klv::abc::BufferGuard keep(APD);
    for (const auto& l : Lines) {
      APDETAIL.clear();
      APD.DetailID = l.DetailID;
      // Clearing the row buffer first keeps a line whose read fails from showing the previous
      // line's account; such a line is still listed and counted in the totals.
      Rows.clear();
      if (APDETAIL.get(APDETAIL.KeyDetailID) == 0) Rows.buf.Account = APD.AccountDisplay;
      Rows.buf.Total = l.Total;
      Rows.buf.Unpaid = l.Unpaid;
      Rows.buf.ToPay = l.Share;
      Rows.buf.DetailID = l.DetailID;
      Rows.add();
      TotalLineItems = PayAmount(TotalLineItems + l.Total);
      TotalToPay = PayAmount(TotalToPay + l.Share);
      TotalAvailable = PayAmount(TotalAvailable + l.Unpaid);
    }
    auto& list = w.control("?LineList");
    // Gives the list a highlighted row from the start, since Pay Highlighted Item ignores a
    // selection below 1.
    if (list.selected < 1 && Rows.records() > 0) list.selected = 1;
    if (w.is_open()) w.display();
  }
  void save_lines() {
    SavePaymentLines(Lines);
    show_lines();
  }

  // Derives the state of the fields afresh from the current values, so it has to be called after
  // each change to the payment type, the pay in full box, the discount box or the co-payee box.
  void enable() {
    const bool view = Request == ViewRecord;
    w.control("?APIP:AmountPaid").disabled = PayInFull != 0 || view;
    w.control("?APIP:AmountPaid:Prompt").disabled = PayInFull != 0;
    w.control("?DistributionGroup").disabled = !Trade || PayInFull != 0;
    // With a single line there is nothing to divide: the spreading rules give it the whole amount.
    w.control("?Distribute").disabled = Lines.size() == 1;
    // Handwritten checks (1) and cards (2) need a date and an account here; no special type (0)
    // and EFT (3) do not. The number field opens for 1 only, because set_type fills it for a card.
    const bool special = APIP.HandCheck == 1 || APIP.HandCheck == 2;
    for (const char* c : {"?APIP:PaidDate", "?APIP:CheckingAccount", "?LookupAccount"}) w.control(c).disabled = !special;
    w.control("?APIP:CheckNo").disabled = APIP.HandCheck != 1;
    const bool card = APIP.HandCheck == 2;
    w.control("?APIP:CheckNo:Prompt").text = card ? "Pay Type" : "Check Number";
    w.control("?APIP:PaidDate:Prompt").text = card ? "Payment Date" : "Check Date";
    w.control("?APIP:CheckingAccount:Prompt").text = card ? "Credit Card Account" : "Checking Account";
    // The box appears only for a discount that is both available and past its date. Until it is
    // ticked the discount field stays locked; a discount still in time leaves the field open.
    const bool expiredDiscount = available_discount() > 0 && expired();
    w.control("?TakeExpiredDiscount").hidden = !expiredDiscount;
    w.control("?APIP:DiscountTaken").disabled = expiredDiscount && !TakeExpiredDiscount;
    for (const char* c : {"?APIP:CoPayee", "?LookupCoPayee"}) w.control(c).disabled = !CoPayeeFlag;
    if (w.is_open()) w.display();
  }

  void name_co_payee() { PendingCoPayeeName = CoPayeeName(APIP.CoPayee, true); }

  // The order matters: the controls must exist before their state is set, the lines must be loaded
  // before they are spread, and the discount must be settled before the amount is compared with
  // the full payment. Opening comes last, once every field has its starting value.
  Level Init() override {
    if (const Level l = open_request("UpdateAPInvPmt"); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    // Kept because pick_account overwrites the filter for the account browse; Kill puts it back.
    SavedFilter = REPORTFILTER.str().substr(0, 300);
    // Viewing needs no payment right; adding and changing do.
    if (Request != ViewRecord && !MaySelectPayments()) return Level::Notify;
    w.title = Request == InsertRecord ? "Record will be Added" : Request == ViewRecord ? "View Record"
                                                                                         : "Record will be Changed";
    build();
    Trade = clip(API.Type) == "T";
    // A new payment starts from an empty row and takes its invoice, vendor and job from the
    // invoice in API.
    if (Request == InsertRecord) {
      APINVPMT.clear();
      APIP.InvoiceID = API.InvoiceID;
      APIP.VendorID = API.VendorID;
      APIP.JobID = API.JobID;
      APIP.Posted = 0;
    }
    auto& m = PaySelectModule();
    Lines = LoadPaymentLines(API.InvoiceID);
    Original = Lines;
    // The discount this payment takes by default.
    if (APIP.DiscountTaken.is_zero() && !available_discount().is_zero()) {
      // A forced discount is taken even after its date, and the box is then ticked so that the
      // discount field is open for editing. Without forcing, only a discount still in time is
      // taken. Either way a discount already stored on the payment is left alone.
      if (m.ForceDiscount) {
        APIP.DiscountTaken = available_discount();
        if (expired()) TakeExpiredDiscount = 1;
      } else if (!expired()) {
        APIP.DiscountTaken = available_discount();
      }
    }
    // A payment counts as in full when it is zero, equals the open amount less the discount, or
    // equals the open amount itself. With 580 open and a discount of 10, stored amounts of 0, 570
    // and 580 all become 570; a stored 400 stays a partial payment.
    if (APIP.AmountPaid.is_zero() || APIP.AmountPaid == in_full() || APIP.AmountPaid == open_amount()) {
      PayInFull = 1;
      APIP.AmountPaid = in_full();
      if (Trade) {
        SpreadOpening(Lines, APIP.AmountPaid);
        SavePaymentLines(Lines);
      }
    } else if (Trade && Lines.size() == 1) {
      // A partial payment of a one-line invoice belongs entirely to that line, so its share is
      // brought into step with the amount, which ok later compares.
      Lines[0].Share = APIP.AmountPaid;
      SavePaymentLines(Lines);
    }
    // Positions at the start of the file and takes the first record as the settings; if there is
    // none, the earlier default account stays.
    SYSTEMS.clear();
    SYSTEMS.set();
    if (SYSTEMS.next() == 0) m.DefaultCheckingAccount = SYS.DefaultCheckingAccount;
    // Emptied first so that no account from an earlier call remains when the search below finds
    // none. The search goes through the accounts in key order and stops at the first of type "V".
    m.DefaultCreditCardAccount = "";
    {
      const klv::abc::BufferGuard keep(GLM);
      GLMASTER.clear();
      GLMASTER.set(GLMASTER.KeyAccount);
      while (GLMASTER.next() == 0)
        if (clip(GLM.AccountType) == "V") {
          m.DefaultCreditCardAccount = GLM.Account;
          break;
        }
    }
    // A stored EFT payment stays EFT; otherwise the check number tells.
    if (APIP.HandCheck != 3) {
      // "Card" gives type 2 and a number such as 1042 gives type 1; an empty number or "PreNote"
      // leaves the type as stored.
      const std::string no = clip(APIP.CheckNo);
      if (no == "Card") APIP.HandCheck = 2;
      else if (!no.empty() && no != "PreNote") APIP.HandCheck = 1;
    }
    if (available_discount() > 0 && expired())
      w.control("?TakeExpiredDiscount").text =
          "Take Expired Discount (" + klv::rt::format_text(klv::rt::Value(available_discount()), "@n$-14.2") + ")";
    // The retention fields show only while the invoice's retention differs from what has been
    // applied to it.
    const bool retention = API.Retention != API.RetentionBillingsApplied;
    w.control("?APIP:RetentionPaid").hidden = !retention;
    w.control("?APIP:RetentionPaid:Prompt").hidden = !retention;
    // The box is not stored; it follows from whether the payment already has a co-payee, and
    // enable uses it to open the co-payee fields.
    CoPayeeFlag = APIP.CoPayee > 0 ? 1 : 0;
    name_co_payee();
    w.control("?OneCheckNote").hidden = GENERIC != 0;
    if (!Trade) w.control("?DistributionGroup").hidden = true;
    if (Request == ViewRecord)
      for (const char* c : {"?Distribute", "?PayHighlighted"}) w.control(c).disabled = true;
    show_lines();
    enable();
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    REPORTFILTER = SavedFilter;
    return WindowController::Kill();
  }

  // Fills what the chosen type needs without discarding the user's own entries: a date is set only
  // when there is none, and an account is replaced only when it is blank or the other type's
  // default. Going from check to card swaps the default checking account for the default card
  // account but keeps one picked by hand.
  void set_type(bool apply) {
    auto& m = PaySelectModule();
    switch (APIP.HandCheck) {
      case 0:
        if (apply) {
          APIP.CheckNo = "";
          APIP.PaidDate = 0;
          APIP.CheckingAccount = "";
        }
        break;
      case 1:
        if (clip(APIP.CheckingAccount).empty() || APIP.CheckingAccount == m.DefaultCreditCardAccount)
          APIP.CheckingAccount = m.DefaultCheckingAccount;
        // The card marker must not stay as a check number: it would pass the blank test in ok, and
        // Init would read the payment back as a card.
        if (clip(APIP.CheckNo) == "Card") APIP.CheckNo = "";
        if (APIP.PaidDate == 0) APIP.PaidDate = klv::rt::today();
        break;
      case 2:
        if (clip(APIP.CheckingAccount).empty() || APIP.CheckingAccount == m.DefaultCheckingAccount)
          APIP.CheckingAccount = m.DefaultCreditCardAccount;
        // Init recognises a stored card payment by this text.
        APIP.CheckNo = "Card";
        if (APIP.PaidDate == 0) APIP.PaidDate = klv::rt::today();
        break;
      default: break;
    }
    enable();
  }

  // The filter text tells the account browse which accounts suit the payment type. The chosen
  // account is copied out before the guard restores GLM; a browse that is not completed leaves the
  // payment's account alone.
  bool pick_account() {
    REPORTFILTER = APIP.HandCheck == 1 ? "Checking Accounts" : APIP.HandCheck == 2 ? "CreditCardsOnly" : "";
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = APIP.CheckingAccount;
    GLOBALREQUEST = SelectRecord;
    klvgl::BROWSEGLMASTER();
    if (GLOBALRESPONSE != RequestCompleted) return false;
    APIP.CheckingAccount = GLM.Account;
    return true;
  }
  bool account_exists() {
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = APIP.CheckingAccount;
    return GLMASTER.get(GLMASTER.KeyAccount) == 0;
  }

  // Lines without a co-payee, or with the payment's own, do not count: nothing would be lost by
  // overwriting them.
  bool other_co_payees() const {
    for (const auto& l : Lines)
      if (l.CoPayee != 0 && l.CoPayee != APIP.CoPayee) return true;
    return false;
  }
  // Without a differing co-payee no question is asked and Override keeps its value, so the caller
  // decides what it starts from. The first button, Override, answers 1.
  void ask_override() {
    if (!other_co_payees()) return;
    Override = klv::ui::message("You have previously selected other co-payees for some of the line items on this "
                                "invoice.  Do you wish to override these with the selected co-payee or keep the "
                                "existing co-payees?",
                                "Override Co-Payees?", MessageIcon::Question, "&Override|&Keep") == 1;
  }
  void apply_co_payee_to_lines() {
    name_co_payee();
    // Set before the question so that an earlier Keep does not carry over. The question comes only
    // for a partial payment of a trade invoice; otherwise the lines take the payment's co-payee
    // without asking.
    Override = true;
    if (Trade && !PayInFull) ask_override();
    if (Override)
      for (auto& l : Lines) l.CoPayee = APIP.CoPayee;
    save_lines();
  }

  // The checks run in sequence, and the first that fails moves the cursor to its field and returns
  // false, which keeps the window open. Nothing is written until all of them have passed.
  bool ok() {
    if (APIP.HandCheck == 1) {
      for (const char* e : {"?APIP:CheckNo", "?APIP:PaidDate", "?APIP:CheckingAccount"}) {
        // The date is a number, blank when 0; the other two are texts, blank when empty after
        // trimming.
        const bool blank = std::string(e) == "?APIP:PaidDate" ? APIP.PaidDate == 0
                           : std::string(e) == "?APIP:CheckNo" ? clip(APIP.CheckNo).empty()
                                                                : clip(APIP.CheckingAccount).empty();
        if (blank) {
          w.select(e);
          return false;
        }
      }
    }
    // A partial payment must be fully assigned to the lines. An amount of 100 spread over lines
    // with 30 and 50 unpaid reaches only 80, so OK is refused until the amount or the shares are
    // changed.
    if (Trade && !PayInFull) {
      PayAmount total{};
      for (const auto& l : Lines) total = PayAmount(total + l.Share);
      if (APIP.AmountPaid != total) {
        klv::ui::message("You have not fully reconciled your partial payment amount to the invoice line items.|    "
                         "Amount Selected for Payment: $" +
                             plain(APIP.AmountPaid) + "|    Amount Reconciled to Line Items: $" + plain(total) +
                             "|Please remedy the situation.",
                         "Partial Payment Not Fully Reconciled!", MessageIcon::Exclamation);
        w.select("?APIP:AmountPaid");
        return false;
      }
    }
    {
      const klv::abc::BufferGuard keep(APV);
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(API.VendorID);
      // The question comes only when the vendor requires a co-payee and the payment has none.
      // Answering No lets the payment go through without one.
      if (APVENDOR.get(APVENDOR.KeyVendorID) == 0 && APV.CoPayeeRequired == 1 && APIP.CoPayee == 0 &&
          klv::ui::message("This vendor is set up to require a co-payee on checks.  Do you wish to supply a co-payee "
                           "at this time?",
                           "Enter Co-Payee?", MessageIcon::Question, "&Yes|&No") == 1) {
        // The box is ticked and enable called before the select, because the co-payee field is
        // disabled while the box is off.
        CoPayeeFlag = 1;
        enable();
        w.select("?APIP:CoPayee");
        return false;
      }
    }
    // A viewed payment closes as completed without a write to the payment or its share rows.
    if (Request == ViewRecord) return true;
    APIP.VendorID = API.VendorID;
    const int err = Request == InsertRecord ? APINVPMT.add() : APINVPMT.put();
    if (err != 0) {
      klv::ui::message(klv::db::error() + (Request == InsertRecord ? " Inserting APInvPmt" : " Saving APInvPmt"));
      return false;
    }
    // Comes after the payment itself is written, because the new share rows take their link from
    // APIP.RecordID. The rebuild runs whether or not the transaction began, and commit is called
    // only when it did.
    klv::db::Transaction tx;
    const bool open = tx.begin(5, {&APDETPMT}) == 0;
    if (Trade) LineShareRows();
    if (open) (void)tx.commit();
    return true;
  }

  // The field's name is taken first, then Update brings the entered values into the bound
  // variables, so each branch works with what is on the screen. Buttons not named here end up in
  // closing_button.
  Level TakeAccepted() override {
    const std::string f(w.field());
    Update();
    auto& m = PaySelectModule();
    (void)m;
    if (f == "?PayInFull") {
      // Ticking sets the full amount and spreads it over the lines with a positive balance.
      // Unticking changes no figures; it only opens the amount and the distribution group for
      // editing.
      if (PayInFull) {
        APIP.AmountPaid = in_full();
        if (Trade) {
          SpreadPayInFull(Lines, APIP.AmountPaid);
          save_lines();
        }
      }
      enable();
    } else if (f == "?APIP:AmountPaid") {
      if (Trade && !AcceptAll) {
        // Typing an amount replaces the shares set so far, including those entered for single
        // lines.
        SpreadEntered(Lines, APIP.AmountPaid);
        save_lines();
      }
    } else if (f == "?TakeExpiredDiscount") {
      // The tick itself takes no discount; it only unlocks the discount field.
      enable();
    } else if (f == "?APIP:HandCheck") {
      if (!AcceptAll) set_type(true);
    } else if (f == "?APIP:CheckingAccount") {
      // A blank account is accepted here, as ok tests for it where one is needed. An unknown one
      // opens the browse, and leaving that without a choice sends the cursor back to the field.
      if (!AcceptAll && !clip(APIP.CheckingAccount).empty() && !account_exists() && !pick_account()) {
        w.select("?APIP:CheckingAccount");
        return Level::Notify;
      }
      w.display();
    } else if (f == "?LookupAccount") {
      pick_account();
      w.display();
    } else if (f == "?CoPayeeFlag") {
      enable();
    } else if (f == "?APIP:CoPayee") {
      if (!AcceptAll && !CoPayeeOnFile(APIP.CoPayee)) {
        w.select("?APIP:CoPayee");
        return Level::Notify;
      }
      apply_co_payee_to_lines();
    } else if (f == "?LookupCoPayee") {
      // Only a completed pick touches the lines; a cancelled one leaves their co-payees as they
      // were.
      if (PickCoPayee(APIP.CoPayee)) apply_co_payee_to_lines();
    } else if (f == "?Distribute") {
      // Distributing a zero payment resets the lines, clearing both shares and co-payees without
      // asking.
      if (APIP.AmountPaid.is_zero()) {
        for (auto& l : Lines) {
          l.Share = PayAmount{};
          l.CoPayee = 0;
        }
      } else {
        ask_override();
        SpreadProRata(Lines, APIP.AmountPaid);
        if (Override)
          for (auto& l : Lines) l.CoPayee = APIP.CoPayee;
      }
      save_lines();
    } else if (f == "?PayHighlighted") {
      const long row = w.control("?LineList").selected;
      // List rows count from 1, so 0 means nothing is highlighted.
      if (row >= 1 && row <= Rows.records()) {
        const klv::abc::BufferGuard keep(APD);
        APDETAIL.clear();
        APD.DetailID = Rows.at(row).DetailID;
        // The distribution window edits the line it finds in APD, so it is opened only when this
        // read succeeds.
        if (APDETAIL.get(APDETAIL.KeyDetailID) == 0) {
          GLOBALREQUEST = ChangeRecord;
          UpdatePaymentDistribution();
          // That window writes its line to the file itself, so the lines are loaded again; saving
          // the old vector later would undo the change. The payment's amount does not follow the
          // new share, and ok compares the two.
          Lines = [&] {
            auto fresh = LoadPaymentLines(API.InvoiceID);
            return fresh;
          }();
          show_lines();
        }
      }
    } else {
      return closing_button(f, [this] { return ok(); }, [this] {
        // Every spread since opening, including the one made by Init, is already in APDETAIL, so
        // cancelling means writing the original shares and co-payees back.
        Lines = Original;
        SavePaymentLines(Lines);
        return true;
      });
    }
    return Level::Benign;
  }
};

}  // namespace

// Deletion runs without the window, on the payment the caller has in APIP; other requests go to
// the window, which reads GLOBALREQUEST itself.
void UpdateAPInvPmt() {
  if (GLOBALREQUEST == DeleteRecord) {
    GLOBALREQUEST = 0;
    // Set in advance so that each early return below, whether for a missing right, an unconfirmed
    // deletion or a failed removal, answers as cancelled.
    GLOBALRESPONSE = RequestCancelled;
    if (!MaySelectPayments()) return;
    if (klv::abc::GlobalErrors().Throw(klv::abc::Msg::ConfirmDelete) != Level::Benign) return;
    // The payment's unposted line shares go with it.
    DeleteLineShareRows(APIP.RecordID);
    if (APINVPMT.remove() != 0) {
      klv::ui::message(klv::db::error() + " Deleting APInvPmt");
      return;
    }
    GLOBALRESPONSE = RequestCompleted;
    return;
  }
  PendingPaymentWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
