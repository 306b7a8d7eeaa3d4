// The trade invoice form's display rules (pay type, GST/PST, vendor box, purchase-order
// mode, entry wizard, text case, tab weights) and its events other than accepted controls:
// field hot keys, focus changes, tab changes, window keys, and the recalculations that
// commands and child forms leave pending until the next event.
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/invoices/CalcDiscountExpires.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/Province.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::invoice_form {

using namespace klvap::window_names;

namespace {

// Reads the first SYSTEMS record in file order into SYS. Because the buffer is cleared first, a
// failed read leaves blanks and zeros rather than old values. It overwrites SYS, so its callers
// here hold a BufferGuard on SYS and use the value before the guard goes out of scope.
void ReadSystems() {
  SYSTEMS.clear();
  if (SYSTEMS.set() == 0) SYSTEMS.next();
}

// Works on the hidden flag alone; whether a control is disabled is left as it was.
void Show(klv::ui::Window& w, std::initializer_list<const char*> equates, bool on) {
  for (const char* e : equates) w.control(e).hidden = !on;
}

// Pairs a control with the field name that GETCASE and TextCaseMenu take as part of their key.
// ApplyTextCase and the Ctrl+click branch of TakeFieldEvent both walk this table, so a field added
// here gets both.
constexpr std::pair<const char*, const char*> kCaseFields[] = {{"?APIB:TERMS", "APIB:Terms"},
                                                               {"?APIB:DESCRIPTION", "APIB:Description"},
                                                               {"?APIB:CHECKNO", "APIB:CheckNo"},
                                                               {"?APIB:INVOICENO", "APIB:InvoiceNo"},
                                                               {"?APIB:HOLDREASON", "APIB:HoldReason"}};

}  // namespace

bool Form::InCanada() { return clip(COUNTRY) == "Canada"; }

// Canada answers at once without touching the file. Elsewhere a nonzero VAT percent in the SYSTEMS
// record turns the two-tax display on; an unreadable record gives zero and so one sales tax. The
// return value is worked out before the guard ends.
bool Form::UsesGSTPST() {
  if (InCanada()) return true;
  const klv::abc::BufferGuard keep(SYS);
  ReadSystems();
  return SYS.VATaxPercent != 0;
}

// Prepaid picks the layout: 0 is an invoice to be paid later (due date, hold), 1 a check, 2 a
// card. The check and card layouts share the same controls and differ in their prompts and the
// check buttons. Another value changes nothing but the redraw. Values are not touched here;
// DefaultPayTypeFields fills those.
void Form::ShowPayTypeControls() {
  auto& w = w_;
  switch (APIB.Prepaid) {
    case 0:
      Show(w, {"?APIB:PAIDDATE:PROMPT", "?APIB:PAIDDATE", "?POPCALENDAR:3", "?APIB:CHECKNO:PROMPT", "?APIB:CHECKNO",
               "?CALLLOOKUP:CHECKNO", "?PRINTCHECK", "?APIB:CHECKINGACCOUNT:PROMPT", "?APIB:CHECKINGACCOUNT",
               "?CALLLOOKUP:3", "?LOC:ACCOUNTDESC"},
           false);
      Show(w, {"?APIB:DUEDATE:PROMPT", "?APIB:DUEDATE", "?POPCALENDAR:2", "?LOC:JOBNAME", "?APIB:HOLDPAYMENT"}, true);
      // The reason shows only while the payment is held, so it cannot go in the list of controls
      // shown above.
      w.control("?APIB:HOLDREASON").hidden = APIB.HoldPayment != 1;
      break;
    case 1:
    case 2:
      Show(w, {"?APIB:DUEDATE:PROMPT", "?APIB:DUEDATE", "?POPCALENDAR:2", "?LOC:JOBNAME", "?APIB:HOLDPAYMENT",
               "?APIB:HOLDREASON"},
           false);
      Show(w, {"?APIB:PAIDDATE:PROMPT", "?APIB:PAIDDATE", "?POPCALENDAR:3", "?APIB:CHECKNO:PROMPT", "?APIB:CHECKNO",
               "?APIB:CHECKINGACCOUNT:PROMPT", "?APIB:CHECKINGACCOUNT", "?CALLLOOKUP:3", "?LOC:ACCOUNTDESC"},
           true);
      if (APIB.Prepaid == 1) {
        w.control("?APIB:CHECKNO:PROMPT").text = "Check No.";
        w.control("?CALLLOOKUP:CHECKNO").hidden = false;
        w.control("?PRINTCHECK").hidden = !PrintCheckRight;
        w.control("?APIB:CHECKINGACCOUNT:PROMPT").text = "Checking Acct";
      } else {
        w.control("?APIB:CHECKNO:PROMPT").text = "Pay Type";
        w.control("?CALLLOOKUP:CHECKNO").hidden = true;
        w.control("?PRINTCHECK").hidden = true;
        w.control("?APIB:CHECKINGACCOUNT:PROMPT").text = "Card Acct";
      }
      ShowAccountDescription();
      break;
    default: break;
  }
  w.display();
}

void Form::ShowAccountDescription() {
  const klv::abc::BufferGuard keep(GLM);
  GLMASTER.clear();
  GLM.Account = APIB.CheckingAccount;
  // An account not on file gives a blank description instead of the last one shown. The cut at 30
  // characters matches the width of LOC_AccountDesc.
  LOC_AccountDesc = GLMASTER.get(GLMASTER.KeyAccount) == 0 ? GLM.Description.str().substr(0, 30) : std::string();
  w_.display("?LOC:ACCOUNTDESC");
}

// Fills what a changed pay type needs while keeping entries that still fit. The word "Card" in
// CheckNo is the memory of the previous type: going from card to check finds it, replaces the card
// account and blanks CheckNo, while a check with number 1042 and an account of its own keeps both.
void Form::DefaultPayTypeFields() {
  // Taken before the switch, since its branches rewrite CheckNo. A prefix test, so text following
  // "Card" still counts.
  const bool card = clip(APIB.CheckNo).rfind("Card", 0) == 0;
  switch (APIB.Prepaid) {
    case 0:
      APIB.CheckingAccount = "";
      APIB.PaidDate = 0;
      APIB.CheckNo = "";
      break;
    case 1:
      // An account chosen for a check is kept. A card's account, or none, gives way to the batch's
      // checking account, and failing that to the default in SYSTEMS.
      if (card || clip(APIB.CheckingAccount).empty()) {
        if (!clip(APB.CheckingAccount).empty()) {
          APIB.CheckingAccount = APB.CheckingAccount;
        } else {
          const klv::abc::BufferGuard keep(SYS);
          ReadSystems();
          APIB.CheckingAccount = SYS.DefaultCheckingAccount;
        }
        ShowAccountDescription();
      }
      if (card) APIB.CheckNo = "";
      // Zero means no date yet; a date already entered stands.
      if (APIB.PaidDate == 0) APIB.PaidDate = APIB.InvoiceDate;
      break;
    case 2:
      // CheckNo already beginning with "Card" means the card defaults were set earlier, so the
      // account is left as it is.
      if (!card) {
        bool isCard = false;
        {
          const klv::abc::BufferGuard keep(GLM);
          GLMASTER.clear();
          GLM.Account = APIB.CheckingAccount;
          // An account of type "V" counts as a card account. If the invoice already has one it is
          // kept, and only CheckNo changes.
          isCard = GLMASTER.get(GLMASTER.KeyAccount) == 0 && clip(GLM.AccountType) == "V";
        }
        if (!isCard) {
          if (!clip(APB.CreditCardAccount).empty()) {
            APIB.CheckingAccount = APB.CreditCardAccount;
          } else if (!clip(APV.DefaultCreditCard).empty()) {
            APIB.CheckingAccount = APV.DefaultCreditCard;
          } else {
            const klv::abc::BufferGuard keep(GLM);
            GLMASTER.clear();
            // Last resort after the batch's and the vendor's card accounts: walks the ledger in
            // account order and takes the first type "V" account. When there is none, the invoice
            // keeps the account it had. The account is copied to APIB inside the guard's scope,
            // while GLM still holds the found record.
            if (GLMASTER.set(GLMASTER.KeyAccount) == 0)
              while (GLMASTER.next() == 0)
                if (clip(GLM.AccountType) == "V") {
                  APIB.CheckingAccount = GLM.Account;
                  break;
                }
          }
        }
        ShowAccountDescription();
        APIB.CheckNo = "Card";
      }
      if (APIB.PaidDate == 0) APIB.PaidDate = APIB.InvoiceDate;
      break;
    default: break;
  }
  w_.display();
}

// Selects the invoice's vendor in the name list and fills the three lines from the vendor in APV,
// which must be read beforehand. SYS.ShowVendorAddress decides between the address and phone, fax
// and contact, and is taken from SYS as it stands.
void Form::ShowVendorBox() {
  auto& names = w_.control("?LOCALVENDORNAME");
  // Queue rows count from 1, so 0 stands for no row when the vendor is not in the list, as when
  // the list leaves out inactive vendors.
  names.selected = 0;
  for (long i = 1; i <= klvap::VendorQueue.records(); ++i)
    if (klvap::VendorQueue.at(i).VQVendorID == APV.VendorID) names.selected = i;
  if (SYS.ShowVendorAddress) {
    VLine1 = APV.Address.str();
    VLine2 = APV.Address2.str();
    // Without a town the comma goes too: "Calgary, AB  T2P 1A1" becomes "AB  T2P 1A1".
    std::string city = clip(APV.City).empty() ? clip(APV.State) : clip(APV.City) + ", " + clip(APV.State);
    VLine3 = city + "  " + clip(APV.Zip);
    // With no second street line the town line moves up, so no gap shows in the middle of the box.
    if (clip(VLine2).empty()) {
      VLine2 = VLine3;
      VLine3 = "";
    }
  } else {
    VLine1 = APV.Phone;
    VLine2 = APV.Fax;
    VLine3 = APV.Contact;
  }
}

void Form::ShowGSTPST() {
  auto& w = w_;
  if (UsesGSTPST()) {
    Show(w, {"?SYS:VATABBREVIATION", "?SYS:VATAXPERCENT", "?APIB:VATAXAMOUNT", "?APIB:PSTAMOUNT", "?APIB:PSTPROVINCE",
             "?PSTPROVINCEPERCENT"},
         true);
    w.control("?APIB:TAX:PROMPT").text = "PST";
    w.control("?APIB:TAX").hidden = true;
    // Only the invoice's own vendor gives its province: the vendor buffer may still hold
    // whichever vendor was read last (the vendor name list reads them all).
    const std::string state = APIB.VendorID != 0 && APV.VendorID == APIB.VendorID ? APV.State.str() : "";
    // A state that is not a Canadian province leaves the invoice's own province alone. The percent
    // is set afterwards in either case, because it must follow the province finally held.
    if (CanadianProvince(state)) APIB.PSTPROVINCE = state;
    SetPSTProvincePercent();
  }
  if (!UsesGSTPST()) {
    // One sales tax: its row takes the place of the GST row.
    w.control("?APIB:TAX:PROMPT").y = w.control("?SYS:VATABBREVIATION").y;
    w.control("?APIB:TAX").y = w.control("?APIB:VATAXAMOUNT").y;
    w.control("?CALCTAX").y = w.control("?APIB:VATAXAMOUNT").y - 1;
    // Read once as a plain number: the loop below moves controls, and comparing against a moving
    // position would shift the wrong ones.
    const int below = w.control("?APIB:FREIGHT").y;
    // The space left between the tax row, counted as 16 high, and the freight row. With tax at 100
    // and freight at 132 the gap is 16, and the rows from 132 down move up to start at 116. Once
    // freight stands at 116 the gap is 0, so a second run moves nothing more.
    const int gap = below - (w.control("?APIB:TAX").y + 16);
    for (const auto& c : w.controls())
      if (c->parent() && c->parent()->equate() == "?TOTALGROUP" && c->y >= below) c->y -= gap;
  }
  if (InCanada()) {
    auto& list = w.control("?BROWSE:2");
    // The tax/shipping and total columns get width 0 instead of being removed, so the list keeps
    // its four columns in the same order.
    list.list_format("290L(2)|M~Cost Distribution~@s100@56R(2)|M~Amount~@n-15.2@0R(2)|M~Tax/Shipping~@n-15.2@"
                     "0R(2)|M~Total~@n-15.2@");
  }
  SetTaxButtonTip();
}

// Switches the form to billing a purchase order: vendor and job entries are locked, the order's
// tab replaces the line item tab, and the order's lines are read to see whether "Mark as Fully
// Received" may be offered. Nothing here switches back.
void Form::ShowPurchaseOrderMode() {
  auto& w = w_;
  for (const char* c : {"?VENDORPROMPT", "?APIB:VENDORID", "?ENTEREDVENDOR", "?CALLLOOKUP", "?LOCALVENDORNAME",
                        "?APIB:JOBID:PROMPT", "?APIB:JOBID", "?CALLLOOKUP:2", "?REMITTO"})
    w.control(c).disabled = true;
  Show(w, {"?APIB:PURCHASEORDERID"}, false);
  Show(w, {"?APIB:PURCHASEORDERID:2", "?CALLLOOKUP:4", "?POTAB", "?TRAINING"}, true);
  w.control("?LINEITEMTAB").hidden = true;
  POHasInventory = false;
  bool serialized = false;
  {
    const klv::abc::BufferGuard keep(POD);
    const klv::abc::BufferGuard keepItem(INM);
    PODETAIL.clear();
    POD.POID = static_cast<klv::rt::Long>(APIB.POID);
    // Positions on the order's first line and reads on until the order number changes, since the
    // key keeps one order's lines together. An order without lines ends the loop at once.
    if (PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) == 0)
      while (PODETAIL.next() == 0 && POD.POID == static_cast<klv::rt::Long>(APIB.POID)) {
        if (clip(POD.DetailType) == "Inventory") POHasInventory = true;
        INMASTER.clear();
        INM.ItemID = POD.ItemID;
        // A line without an item id is not looked up, so a blank id cannot match an item record.
        // One serialized item is enough, and later lines do not reset the flag.
        if (!clip(POD.ItemID).empty() && INMASTER.get(INMASTER.KeyItemID) == 0 && INM.Serialized) serialized = true;
      }
  }
  // One inventory line or one serialized item in the order is enough to take the choice away.
  if (POHasInventory || serialized) w.control("?MARK100PERCENT").hidden = true;
  if (EntryWizard) {
    // The vendor step is passed over because its entries have just been disabled.
    WizardStep = 2;
    ShowWizardStep();
  }
}

// Turns the wizard's controls on or off to match EntryWizard. Turning it off must undo what
// ShowWizardStep did: at step 1, for instance, OK and three of the four groups are disabled and
// would stay so without the lines in the second branch.
void Form::SetUpEntryWizard() {
  auto& w = w_;
  if (EntryWizard) {
    Show(w, {"?BACK", "?NEXT", "?REQUIREDFIELDLEGEND", "?REQUIREDFIELD1", "?REQUIREDFIELD2"}, true);
    w.control("?OK").text = "&Finish";
    ShowWizardStep();
  } else {
    Show(w, {"?BACK", "?NEXT", "?REQUIREDFIELDLEGEND", "?REQUIREDFIELD1", "?REQUIREDFIELD2"}, false);
    w.control("?OK").text = "&OK";
    for (const char* c : {"?OK", "?VENDORGROUP", "?HEADERGROUP", "?SHEET1", "?TOTALGROUP"}) w.control(c).disabled = false;
    for (const char* c : {"?VENDORGROUP", "?HEADERGROUP", "?TOTALGROUP"}) w.control(c).font_weight = 400;
  }
  w.display();
}

// Enables the one part of the form that belongs to WizardStep: 1 vendor, 2 header, 3 lines, 4
// totals. OK opens at step 4 alone, and Next closes there. A step outside 1 to 4 changes no
// control.
void Form::ShowWizardStep() {
  auto& w = w_;
  // Each call states the whole layout, so a step does not depend on which one was shown before.
  // The open group is also set bold; the sheet is not, because ShowTabWeights uses bold on its
  // tabs to mark content.
  auto set = [&](bool ok, bool back, bool next, bool vendor, bool header, bool sheet, bool totals) {
    w.control("?OK").disabled = !ok;
    w.control("?BACK").disabled = !back;
    w.control("?NEXT").disabled = !next;
    w.control("?VENDORGROUP").disabled = !vendor;
    w.control("?HEADERGROUP").disabled = !header;
    w.control("?SHEET1").disabled = !sheet;
    w.control("?TOTALGROUP").disabled = !totals;
    w.control("?VENDORGROUP").font_weight = vendor ? 700 : 400;
    w.control("?HEADERGROUP").font_weight = header ? 700 : 400;
    w.control("?TOTALGROUP").font_weight = totals ? 700 : 400;
  };
  switch (WizardStep) {
    case 1:
      set(false, false, true, true, false, false, false);
      w.select("?ENTEREDVENDOR");
      break;
    case 2:
      set(false, true, true, false, true, false, false);
      w.select(invoices::ReconcilePO ? "?APIB:PURCHASEORDERID:2" : "?APIB:INVOICENO");
      break;
    case 3: {
      set(false, true, true, false, false, true, false);
      bool hasLine = false;
      {
        const klv::abc::BufferGuard keep(APDB);
        APDETB.clear();
        APDB.InvoiceID = APIB.InvoiceID;
        hasLine = APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0 && APDETB.next() == 0 &&
                  APDB.InvoiceID == APIB.InvoiceID;
      }
      // An invoice with no lines goes straight to adding one. The press is posted, not called, so
      // it passes through TakeEvent, which does its work around the line form. Order billing and
      // view mode skip it.
      if (!invoices::ReconcilePO && !hasLine && Request != ViewRecord) w.post(Event::Accepted, "?INSERT:3");
      w.select("?SHEET1");
      break;
    }
    case 4:
      set(true, true, false, false, false, false, true);
      w.select("?APIB:TAX");
      break;
    default: break;
  }
  w.display();
}

// Sets one step too many and lets the posted Back press come down to the wanted one: for step 2,
// WizardStep becomes 3 first. The screen changes when that event is handled, not on return.
// Outside the wizard it does nothing.
void Form::WizardTo(int step) {
  if (!EntryWizard) return;
  WizardStep = step + 1;
  w_.post(Event::Accepted, "?BACK");
}

// Lets a check end with one return statement. The step matters only in the wizard; the select
// works in both modes, and a null `equate` leaves the focus where it is.
Level Form::Refuse(int step, const char* equate) {
  WizardTo(step);
  if (equate) w_.select(equate);
  return Level::Notify;
}

void Form::ApplyTextCase() {
  for (auto [equate, key] : kCaseFields) {
    auto& c = w_.control(equate);
    // The key is "000" joined to the field name, as in "000APIB:Terms". The control's present case
    // is handed along with the stored setting.
    c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(std::string("000") + key), c.text_case));
    // The invoice number takes its case from the setting like the others, but Ctrl+click is not
    // alerted for it here.
    if (std::string_view(equate) != "?APIB:INVOICENO") c.alert(Key::CtrlMouseLeft);
  }
}

// Sets a tab bold when it holds something. Each of the three lookups runs under its own guard, so
// the lists' and the form's current records are not disturbed.
void Form::ShowTabWeights() {
  auto& w = w_;
  bool hasLine = false, hasImage = false, hasNote = false;
  {
    const klv::abc::BufferGuard keep(APDB);
    APDETB.clear();
    APDB.InvoiceID = APIB.InvoiceID;
    // next() returns whatever record follows the position, which may belong to another invoice:
    // with no lines under 57 it can bring one of 58. Hence the comparison after the read, here and
    // in the two lookups below.
    hasLine = APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0 && APDETB.next() == 0 &&
              APDB.InvoiceID == APIB.InvoiceID;
  }
  {
    const klv::abc::BufferGuard keep(IMG);
    IMAGES.clear();
    IMG.Type = "APInvB";
    IMG.NumericID = APIB.InvoiceID;
    hasImage = IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0 && IMAGES.next() == 0 &&
               clip(IMG.Type) == "APInvB" && IMG.NumericID == APIB.InvoiceID;
  }
  {
    const klv::abc::BufferGuard keep(NOTE);
    NOTES.clear();
    NOTE.FileName = "APInvB";
    // Notes carry the invoice id as text, so it is converted both for the search and for the
    // comparison.
    NOTE.EntityID = std::to_string(APIB.InvoiceID);
    hasNote = NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID) == 0 && NOTES.next() == 0 &&
              clip(NOTE.FileName) == "APInvB" && clip(NOTE.EntityID) == std::to_string(APIB.InvoiceID);
  }
  w.control("?LINEITEMTAB").font_weight = hasLine ? 700 : 400;
  w.control("?DISCOUNTTAB").font_weight = APIB.Discount != 0 ? 700 : 400;
  w.control("?ATTACHMENTSTAB").font_weight = hasImage ? 700 : 400;
  w.control("?NOTESTAB").font_weight = hasNote ? 700 : 400;
}

void Form::RefillVendorList(bool active, bool inactive) {
  klv::ui::WaitCursor busy;
  // The loop reads every vendor through APV; the guard keeps the invoice's own vendor there for
  // the rest of the form.
  const klv::abc::BufferGuard keep(APV);
  klvap::VendorQueue.free();
  APVENDOR.clear();
  if (APVENDOR.set(APVENDOR.KeyVendorName) == 0)
    while (APVENDOR.next() == 0) {
      // Each flag admits its own kind: (true, false) keeps vendors whose Active is 1, (false,
      // true) the rest. Any value other than 1 counts as inactive.
      if (APV.Active == 1 ? !active : !inactive) continue;
      klvap::VendorQueue.clear();
      klvap::VendorQueue.buf.VQVendorName = APV.VendorName;
      klvap::VendorQueue.buf.VQVendorID = APV.VendorID;
      klvap::VendorQueue.buf.VQActive = APV.Active == 1 ? 1 : 0;
      klvap::VendorQueue.add();
    }
}

void Form::Update() {
  klv::abc::WindowManager::Update();
  // The total is derived from the two stored amounts, so it is worked out again after the base
  // class has updated the record.
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
}

void Form::Reset(bool force) {
  // While the whole window is being accepted, the reads, the repeated add and the tab weights are
  // left out and only the base reset runs.
  if (AcceptAll) {
    klv::abc::WindowManager::Reset(force);
    return;
  }
  {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = APIB.JobID;
    JCHEADER.get(JCHEADER.KeyJobID);
  }
  // APV is read without a guard on purpose: the vendor box, the terms and the card default take
  // the vendor from it. A vendor not on file clears the buffer so no earlier one shows through;
  // with vendor 0 the buffer keeps what it had.
  if (APIB.VendorID != 0) {
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
  }
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
  if (invoices::MOD::RepeatAdd) {
    // Put down before posting, so one saved line leads to one new line form and further resets do
    // not post again.
    invoices::MOD::RepeatAdd = 0;
    w_.post(Event::Accepted, "?INSERT:3");
  }
  klv::abc::WindowManager::Reset(force);
  ShowTabWeights();
}

// F10 presses OK; Insert or Alt+I on the Line Item Detail tab presses its Add button.
bool Form::TakeWindowKeys() {
  auto& w = w_;
  if (w.event() != Event::AlertKey) return false;
  const int k = w.keycode();
  if (k == Key::F10) {
    // With OK hidden or disabled, as in the wizard's first three steps, F10 is not taken and goes
    // on to the normal handling.
    if (w.control("?OK").disabled || w.control("?OK").hidden) return false;
    w.post(Event::Accepted, "?OK");
    return true;
  }
  if (k == Key::Insert || k == Key::AltI) {
    const auto& sheet = w.control("?SHEET1");
    const auto& tabs = sheet.children();
    // The selected tab counts from 1 and the children from 0, so tab 2 is tabs[1]. The bounds are
    // tested first because 0 would otherwise index before the start.
    if (sheet.selected >= 1 && static_cast<std::size_t>(sheet.selected) <= tabs.size() &&
        tabs[static_cast<std::size_t>(sheet.selected - 1)]->equate() == "?LINEITEMTAB" &&
        !w.control("?INSERT:3").disabled && Request != ViewRecord) {
      w.post(Event::Accepted, "?INSERT:3");
      return true;
    }
  }
  return false;
}

// Offers the event to the navigator, the window keys and the attachments, then does the form's
// part of a line button, lets the base class open the line form, and last runs the recalculations
// flagged as pending. An early return skips that last part, and the flags wait for the next event.
klv::ui::Level Form::TakeEvent() {
  if (w_.event() == Event::OpenWindow && !Navigator.Inited) {
    Navigator.ExcludeControl(w_.control("?OK").number());
    Navigator.SetAlerts(0);
  }
  if (Navigator.TakeEvent()) return Level::Notify;
  if (TakeWindowKeys()) return Level::Notify;
  if (TakeAttachmentEvent(*this)) return Level::Notify;
  // The send-to buttons only while their list has rows.
  w_.control("?SENDTO").disabled = POLines.Records() == 0;
  w_.control("?SENDTO:2").disabled = Lines.Records() == 0;
  // The line and note lists' buttons: the form's own work before and after the list opens
  // the line or note form.
  const bool accepted = w_.event() == Event::Accepted && Request != ViewRecord;
  // Copied before the base class runs, since the current field may change while a line form is
  // open. It is blank for other events and in view mode, so none of the button branches apply.
  const std::string f = accepted ? std::string(w_.field()) : std::string();
  if (f == "?INSERT:3") {
    invoices::MOD::RecalcPending = 1;
    // A line left on file under detail id 0 is deleted before a new one is added. Finding none is
    // the normal case; a failed delete is reported and the add goes on.
    const klv::abc::BufferGuard keep(APDB);
    APDETB.clear();
    APDB.DetailID = 0;
    if (APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() != 0)
      klv::ui::message(klv::db::error() + " Deleting APDetB");
    invoices::MOD::RepeatAdd = APB.Reinsert == 1 ? 1 : 0;
  } else if (f == "?DELETE:3") {
    invoices::MOD::RecalcPending = 1;
  } else if (f == "?CHANGE" && invoices::ReconcilePO) {
    // Anything but Benign stops here, before the list gets to open its own form for the line.
    if (TakePOLineChange(*this) != Level::Benign) return Level::Notify;
  }
  const Level l = klv::abc::BrowseWindow::TakeEvent();
  if (l == Level::Fatal) return l;
  if (f == "?INSERT:3" || f == "?CHANGE:3" || f == "?DELETE:3") {
    // A cancelled line form ends the repeated adding.
    if (f == "?INSERT:3" && GLOBALRESPONSE != RequestCompleted) invoices::MOD::RepeatAdd = 0;
    Update();
    // A saved line of a repeating add: the next line form opens once this event's
    // recalculations are done (the list does not reset the window after its form).
    if (f == "?INSERT:3" && invoices::MOD::RepeatAdd) {
      invoices::MOD::RepeatAdd = 0;
      w_.post(Event::Accepted, "?INSERT:3");
    }
    // A deleted line takes its share of the discount with it, as a saved line gives its own.
    if (f == "?DELETE:3") invoices::MOD::TaxPending = invoices::MOD::LineSaved = 1;
    if (APIB.Freight != 0) invoices::MOD::ShippingPending = 1;
  }
  // Each flag is cleared before its routine runs, so a request raised inside is not lost. The
  // order also lets an earlier step raise a later one in the same pass. A deleted line on an
  // invoice with freight runs all four: totals, discount, tax, shipping.
  if (invoices::MOD::RecalcPending) {
    invoices::MOD::RecalcPending = 0;
    RecalcAmounts();
  }
  if (invoices::MOD::LineSaved) {
    invoices::MOD::LineSaved = 0;
    CalcDiscount();
  }
  if (invoices::MOD::TaxPending) {
    invoices::MOD::TaxPending = 0;
    TakePendingTax();
  }
  if (invoices::MOD::ShippingPending) {
    invoices::MOD::ShippingPending = 0;
    // Freight is tested again because the flag may have been set while there was freight that has
    // since become zero.
    if (APIB.Freight != 0) ApportionShipping();
  }
  return l;
}

// Prepares a field as it takes the focus, before the base class handles the selection: missing
// dates and accounts get defaults, and values needed after an edit are remembered.
klv::ui::Level Form::TakeSelected() {
  auto& w = w_;
  const std::string f(w.field());
  if (f == "?LOCALVENDORNAME") {
    if (DropVendorNames) {
      DropVendorNames = false;
      w.press_key(Key::Down);
    } else if (clip(EnteredVendor) != std::to_string(APIB.VendorID) &&
               !(APIB.VendorID == 0 && clip(EnteredVendor).empty())) {
      // More than one vendor fits the text typed, so Down is sent to let the clerk choose from the
      // list.
      if (ResolveEnteredVendor(false) > 1) w.press_key(Key::Down);
    }
  } else if (f == "?APIB:PURCHASEORDERID:2" || f == "?CALLLOOKUP:4") {
    if (!clip(APIB.PurchaseOrderID).empty()) {
      // Remembers the order before the entry can change it; ClearPOReconciliation needs the
      // previous one to undo what was billed there. Zero and blank mean there was none.
      SavedPOID = APIB.POID;
      SavedPONumber = APIB.PurchaseOrderID.str().substr(0, 12);
    } else {
      SavedPOID = 0;
      SavedPONumber = "";
    }
  } else if (f == "?APIB:PREPAID:RADIO1" || f == "?APIB:PREPAID:RADIO2" || f == "?APIB:PREPAID:RADIO3") {
    // The last character of the control's name gives the pay type: RADIO1 is 0, RADIO2 is 1,
    // RADIO3 is 2. Accepted is posted only on a real change, so moving back onto the chosen button
    // does not run the defaults again.
    const klv::rt::Byte v = f.back() == '1' ? 0 : f.back() == '2' ? 1 : 2;
    if (APIB.Prepaid != v) {
      APIB.Prepaid = v;
      w.post(Event::Accepted, "?APIB:PREPAID");
    }
  } else if (f == "?APIB:INVOICEDATE") {
    if (!klv::rt::is_valid_date(APIB.InvoiceDate)) {
      APIB.InvoiceDate = klv::rt::today();
      w.display(f);
    }
  } else if (f == "?APIB:DUEDATE") {
    if (APIB.DueDate == 0) {
      // The due date comes from the vendor's terms, so without a vendor the focus goes to the
      // vendor entry and the event ends here. A due date already present is kept.
      if (APIB.VendorID == 0) {
        w.select("?ENTEREDVENDOR");
        return Level::Notify;
      }
      APIB.DueDate = invoices::TermsDate(clip(APV.DueType), APV.DueDays, APV.DueCutoff, APIB.InvoiceDate);
      w.display(f);
    }
  } else if (f == "?APIB:CHECKINGACCOUNT") {
    if (clip(APIB.CheckingAccount).empty()) {
      const klv::abc::BufferGuard keep(SYS);
      ReadSystems();
      APIB.CheckingAccount = SYS.DefaultCheckingAccount;
      w.display(f);
    }
  } else if (f == "?APIB:DESCRIPTION") {
    PreviousDescription = APIB.Description;
  }
  const Level l = klv::abc::BrowseWindow::TakeSelected();
  if (f == "?BROWSE:2" && invoices::MOD::FocusTaxPending) {
    // A one-time request, carried out after the list has handled its own selection so that the
    // move to the tax entry comes last.
    invoices::MOD::FocusTaxPending = 0;
    w.select("?APIB:TAX");
  }
  return l;
}

klv::ui::Level Form::TakeNewSelection() {
  auto& w = w_;
  const std::string f(w.field());
  // Opening the discount tab works the discount out afresh. This is skipped during an accept of
  // the whole window, where selecting a field would pull the focus away.
  if (f == "?SHEET1" && !AcceptAll) {
    const auto& sheet = w.control("?SHEET1");
    const auto& tabs = sheet.children();
    if (sheet.selected >= 1 && static_cast<std::size_t>(sheet.selected) <= tabs.size() &&
        tabs[static_cast<std::size_t>(sheet.selected - 1)]->equate() == "?DISCOUNTTAB") {
      CalcDiscount();
      w.select("?APIB:NONDISCOUNTABLE");
    }
  }
  const Level l = klv::abc::BrowseWindow::TakeNewSelection();
  return l;
}

klv::ui::Level Form::TakeFieldEvent() {
  auto& w = w_;
  const std::string f(w.field());
  if (w.event() == Event::AlertKey) {
    const int k = w.keycode();
    // F2 presses the lookup or calendar button beside the field. The press is posted as an
    // accepted event, so it runs the same code as a click; a field not in the table falls through
    // to the later checks.
    if (k == Key::F2) {
      static const std::pair<const char*, const char*> buttons[] = {
          {"?APIB:VENDORID", "?CALLLOOKUP"},         {"?ENTEREDVENDOR", "?CALLLOOKUP"},
          {"?APIB:PURCHASEORDERID:2", "?CALLLOOKUP:4"}, {"?APIB:JOBID", "?CALLLOOKUP:2"},
          {"?APIB:APACCOUNT", "?CALLLOOKUP:APACCOUNT"}, {"?APIB:INVOICEDATE", "?POPCALENDAR"},
          {"?APIB:DUEDATE", "?POPCALENDAR:2"},       {"?APIB:PAIDDATE", "?POPCALENDAR:3"},
          {"?APIB:DISCOUNTEXPIRES", "?POPCALENDAR:4"}, {"?APIB:CHECKNO", "?CALLLOOKUP:CHECKNO"},
          {"?APIB:CHECKINGACCOUNT", "?CALLLOOKUP:3"}};
      for (auto [field, button] : buttons)
        if (f == field) {
          w.post(Event::Accepted, button);
          return Level::Notify;
        }
    }
    if (k == Key::CtrlMouseLeft) {
      for (auto [equate, key] : kCaseFields)
        if (f == equate) {
          klvmisc::TextCaseMenu(w, equate, key);
          return Level::Notify;
        }
    }
    // A negative answer means the menu did not take the click, which then goes on to the base
    // class.
    if (k == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
    if (f == "?APIB:VENDORID" && w.keychar() && w.control(f).read_only) {
      // The number entry takes no typing: the vendor number or name typed there goes
      // into the vendor entry, over what it held, and goes on there.
      auto& entered = w.control("?ENTEREDVENDOR");
      w.select("?ENTEREDVENDOR");
      // Marks the whole old text, positions counting from 1, so that the key sent next replaces it
      // instead of adding to it.
      entered.sel_start = 1;
      entered.sel_end = static_cast<int>(entered.screen.size());
      w.press_key(k);
      return Level::Notify;
    }
    if ((f == "?APIB:INVOICEDATE" || f == "?APIB:DUEDATE" || f == "?APIB:DISCOUNTEXPIRES") && klvmisc::IsDateKey(k)) {
      // Brings the text on screen into the record first; otherwise the date key would work from
      // the value before the clerk's typing.
      w.update(f);
      // A reference, so the new date lands in the invoice field itself. The discount date is the
      // remaining case because the condition above lets in just these three fields.
      klv::rt::Long& d = f == "?APIB:INVOICEDATE" ? APIB.InvoiceDate
                         : f == "?APIB:DUEDATE"   ? APIB.DueDate
                                                  : APIB.DiscountExpires;
      d = klvmisc::EDITDATE(d, k);
      w.display(f);
      return Level::Notify;
    }
    if (f == "?REMITTO" && k == Key::Enter) {
      w.press_key(Key::Tab);
      return Level::Notify;
    }
  }
  return klv::abc::BrowseWindow::TakeFieldEvent();
}

klv::ui::Level Form::TakeWindowEvent() {
  auto& w = w_;
  // The base class goes first, and the notes follow only if it answered Benign to the opening.
  const Level l = klv::abc::BrowseWindow::TakeWindowEvent();
  // A changed invoice's vendor notes once the window shows.
  if (w.event() == Event::OpenWindow && l == Level::Benign && Request == ChangeRecord) ShowVendorNotes();
  if (w.event() == Event::CloseDown) {
    // Closing the window by the system's request counts as a cancel.
    Response = RequestCancelled;
  }
  return l;
}

}  // namespace klvap::invoice_form
