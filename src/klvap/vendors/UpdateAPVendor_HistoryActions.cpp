// The vendor form's buttons under the invoice and purchase order history lists: the
// invoice and purchase order viewers, payment holds, lien waivers, check and invoice
// voids, and payment selection.
#include <string>

#include "klvap/linked.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/HoldPayment.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvap/shared/UserRights.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/OVVIEWPO.hpp"

namespace klvap::vendor_form {

using namespace klvap::window_names;

namespace {

// The invoice buttons, shown on the three invoice sub-tabs.
const char* const InvoiceButtons[] = {"?VIEWINVOICE", "?PLACEHOLD",  "?RELEASEHOLD",     "?PRINTLIENWAIVER",
                                      "?VOIDCHECK",   "?VOIDINVOICE", "?SELECTFORPAYMENT"};

// Reads the signed-in user's row for one right; without it the user is told and false
// is answered. The form's own user buffer is left as it was.
bool may_access(klv::rt::Byte USERFILE_Record::*right, const char* action) {
  // When SignedInUser gives no one, a freshly built USERFILE_Record stands in, so the right is
  // tested the same way and no separate branch is needed.
  const auto user = SignedInUser().value_or(USERFILE_Record{});
  const bool may = user.*right != 0;
  const std::string name = clip(user.UserName);
  if (!may)
    klv::ui::message("User " + name + " is not allowed to access |" + action, "Insufficient Access Level",
                     MessageIcon::Information);
  return may;
}

// An amount as "$1,234.56", without surrounding blanks.
std::string dollars(const klv::rt::Dec& amount) {
  return klv::rt::format_text(klv::rt::Value(amount), "@n$20.2");
}

// The co-payee text of a lien waiver: the co-payee vendor's name, blank without one.
std::string co_payee_name(klv::rt::Long vendor) {
  if (vendor == 0) return {};
  // The lookup below overwrites APVA, so the guard holds its contents for whoever was using them.
  // The name is copied into a string before the guard goes out of scope.
  const klv::abc::BufferGuard keep(APVA);
  klv::abc::access(APVENDORALIAS).UseFile();
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(vendor);
  // A vendor number that finds no row gives an empty name, so the waiver is still written, with a
  // blank co-payee.
  const std::string name = APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 ? clip(APVA.VendorName) : std::string();
  return name;
}

}  // namespace

// The equates given here are the ones TakeHistoryAccepted compares against. A button for the
// invoice sub-tabs must also be listed in InvoiceButtons, or ShowHistoryButtons will leave it
// showing on the payments sub-tab.
void Form::AddInvoiceButtons(klv::ui::Control* tab6) {
  auto& w = w_;
  w.add(ControlKind::Button, "?VIEWINVOICE", "&View Highlighted Invoice", tab6);
  w.add(ControlKind::Button, "?PLACEHOLD", "Place Hold on Highlighted Invoice", tab6);
  w.add(ControlKind::Button, "?RELEASEHOLD", "Release Hold on Highlighted Invoice", tab6);
  w.add(ControlKind::Button, "?PRINTLIENWAIVER", "Print Lien Waiver", tab6);
  w.add(ControlKind::Button, "?VOIDCHECK", "Void Check", tab6);
  w.add(ControlKind::Button, "?VOIDINVOICE", "Void Invoice", tab6);
  w.add(ControlKind::Button, "?SELECTFORPAYMENT", "Select for Payment", tab6);
  // Under the distribution of the highlighted payment, on the payments sub-tab only.
  w.add(ControlKind::Button, "?VIEWINVOICEPAYMENTSTAB", "&View Highlighted Invoice", tab6).hidden = true;
  // ShowHistoryButtons repeats this GENERIC test, because it sets the button's hidden flag anew on
  // each call and would otherwise bring it back.
  if (GENERIC != 0) w.control("?PRINTLIENWAIVER").hidden = true;
}

void Form::AddPurchaseOrderButtons(klv::ui::Control* tab7) {
  w_.add(ControlKind::Button, "?VIEWPO", "View Highlighted PO", tab7);
}

// Sets the hidden flag both ways on each call, so the result depends on the argument and GENERIC,
// not on which sub-tab was shown before.
void Form::ShowHistoryButtons(bool payments) {
  auto& w = *window;
  // With payments false and GENERIC 1, the lien waiver button is hidden and the other six show.
  // Wrapping b in std::string makes the test compare text rather than pointers.
  for (const char* b : InvoiceButtons)
    w.control(b).hidden = payments || (GENERIC != 0 && std::string(b) == "?PRINTLIENWAIVER");
  w.control("?VIEWINVOICEPAYMENTSTAB").hidden = !payments;
  // The lists' exports go with their lists.
  if (auto* send = w.find("?SENDTO")) send->hidden = payments;
  // The export buttons are looked up with find and tested for null, so a form built without them
  // passes through here unharmed.
  for (const char* b : {"?SENDTO:PAYMENTLIST", "?SENDTO:PAYMENTDISTRIBUTION"})
    if (auto* send = w.find(b)) send->hidden = !payments;
}

// Loads the invoice into API for the viewer, then reads it again into API1. The id is taken by
// value on purpose: a caller passes API1.InvoiceID, which the clear of APINVALIAS below wipes
// before the id is used again.
void Form::ViewInvoice(klv::rt::Long invoice_id) {
  CLOSEALL = 0;
  auto& invoices = klv::abc::access(APINV);
  invoices.UseFile();
  APINV.clear();
  API.InvoiceID = invoice_id;
  if (invoices.TryFetch(APINV.KeyInvoiceID) == Level::Benign) {
    // BADTYPE and GLOBALREQUEST are globals set just ahead of the viewer call. BADTYPE is blanked
    // straight after, so the mark does not outlast the call.
    BADTYPE = "*";
    GLOBALREQUEST = ChangeRecord;
    klvmisc::OVVIEWAPINV();
    BADTYPE = "";
  }
  // This read comes after the viewer has closed, so API1 picks up what was changed there. It also
  // runs when the first fetch failed and no viewer was opened.
  klv::abc::access(APINVALIAS).UseFile();
  APINVALIAS.clear();
  API1.InvoiceID = invoice_id;
  klv::abc::access(APINVALIAS).TryFetch(APINVALIAS.KeyInvoiceID);
}

// A hold is written on the invoice as it is on file now; releasing keeps the old reason.
void Form::TakeHold(bool place) {
  // Acts only where the hold would change. Placing with HoldPayment 0 gives true == true and goes
  // on; placing with HoldPayment 1 gives false == true and does nothing; releasing with 1 gives
  // false == false and goes on. API1 is tested last, once the highlighted row has been taken.
  if (Invoices.Records() > 0 && Invoices.TakeNewSelection() && (API1.HoldPayment == 0) == place) {
    // A release starts out as to be written and can be stopped by the rights check; a placement
    // starts out as not to be written until the hold window confirms it.
    bool write = !place;
    // Releasing changes what the vendor is paid, as placing does: the same right.
    if (!place && !MayChangeVendors()) {
      klv::ui::message("You do not have the rights to change vendors.", "Releasing a Payment Hold",
                       MessageIcon::Exclamation);
      write = false;
    }
    if (place) {
      // The hold window answers through these two globals. Presetting "0" means that leaving the
      // window without an answer writes nothing, and a reason from an earlier invoice is not
      // carried over.
      HoldPaymentResult = "0";
      HoldReason = "";
      HoldPayment();
      write = clip(HoldPaymentResult) == "1";
    }
    if (write) {
      auto& alias = klv::abc::access(APINVALIAS);
      alias.UseFile();
      // The id is saved first because clearing APINVALIAS empties API1, where it is kept.
      const klv::rt::Long id = API1.InvoiceID;
      APINVALIAS.clear();
      API1.InvoiceID = id;
      Level l = alias.TryFetch(APINVALIAS.KeyInvoiceID);
      if (l == Level::Benign) {
        API1.HoldPayment = place ? 1 : 0;
        if (place) API1.HoldReason = HoldReason;
        l = alias.TryUpdate();
      }
      // One test covers both steps, since l holds the fetch's level if that failed and the
      // update's level otherwise.
      if (l != Level::Benign) klv::ui::message(alias.error() + " Saving APInv");
      // Runs after a failed write too, so the form is refreshed from the file and not left on the
      // values just set in the buffer.
      Reset(true);
    }
  }
  window->select("?OK");
}

// Looks for a waiver of the highlighted invoice's vendor and check, offers to create waivers when
// there is none, and hands the chosen record id to the waiver window in GLOBALREPORTLIMIT.
// Refusals answer Notify; the other paths answer Benign.
Level Form::PrintLienWaiver() {
  if (!may_access(&USERFILE_Record::MayPrintLienWaivers, "Lien Waiver Printing.")) return Level::Notify;
  GLOBALREPORTLIMIT = 0;
  if (!Invoices.TakeNewSelection()) return Level::Benign;
  if (clip(API1.PayStatusFlag) != "P") {
    klv::ui::message("The highlighted invoice has not been paid,|so no Lien Waiver can be printed", "Invoice Not Paid",
                     MessageIcon::Information);
    return Level::Notify;
  }
  const std::string check = clip(API1.CheckNo);
  if (check.empty()) {
    klv::ui::message("There is no check number associated with the highlighted|invoice, so no Lien Waiver can be printed",
                     "Check Number Missing", MessageIcon::Information);
    return Level::Notify;
  }
  auto& waivers = klv::abc::access(APLIEN);
  waivers.UseFile();
  const auto vendor = static_cast<klv::rt::ULong>(API1.VendorID);
  APLIEN.clear();
  APLW.VendorID = vendor;
  // The walk follows the vendor key, so the first row of another vendor ends it. Check numbers are
  // compared one by one, both clipped, and the first match wins.
  if (APLIEN.set(APLIEN.KeyVendorID, APLIEN.KeyVendorID) == 0) {
    while (APLIEN.next() == 0 && APLW.VendorID == vendor) {
      if (clip(APLW.CheckNumber) == check) {
        GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(APLW.RecordID);
        break;
      }
    }
  }
  // The question is put only while GLOBALREPORTLIMIT is still 0, meaning no waiver was found. An
  // answer of 1 is the first button, Yes.
  if (GLOBALREPORTLIMIT == 0 &&
      klv::ui::message("A lien waiver has not been created for the highlighted|invoice, would you like to create one now?",
                       "Confirm Creation of Lien Waiver", MessageIcon::Question, "&Yes|&No") == 1) {
    // One waiver per payment of the invoice; the last one created is shown.
    auto& payments = klv::abc::access(APINVPMT);
    payments.UseFile();
    // The walk through the payments overwrites APIP, which ViewInvoice's caller also reads for the
    // distribution list, so its contents are kept until this block ends.
    const klv::abc::BufferGuard keep(APIP);
    APINVPMT.clear();
    APIP.InvoiceID = API1.InvoiceID;
    if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) == 0) {
      while (APINVPMT.next() == 0 && APIP.InvoiceID == API1.InvoiceID) {
        // Priming comes before the assignments so that they fill the new record. A payment whose
        // record cannot be primed is skipped and the walk goes on to the next.
        if (waivers.TryPrimeRecord() != Level::Benign) continue;
        APLW.VendorID = vendor;
        APLW.CheckNumber = APIP.CheckNo;
        // A payment of 900.00 with 100.00 of retention gives a waiver for 1,000.00.
        APLW.Amount = klv::rt::Dec(APIP.AmountPaid) + APIP.RetentionPaid;  // retention released is paid too
        APLW.CheckDate = APIP.PaidDate;
        APLW.CutoffDate = APIP.PaidDate;
        APLW.JobID = APIP.JobID;
        APLW.CostCode = API1.CostCode;
        APLW.CurrentRun = 0;
        APLW.CoPayee = co_payee_name(APIP.CoPayee);
        if (waivers.TryInsert() == Level::Benign) GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(APLW.RecordID);
      }
    }
  }
  // Still 0 here when the answer was No or no waiver was inserted; the window is then not opened.
  if (GLOBALREPORTLIMIT != 0) OpenLinked("LimitLienWaivers", "The lien waiver window");
  GLOBALREPORTLIMIT = 0;
  return Level::Benign;
}

Level Form::VoidCheck() {
  if (!may_access(&USERFILE_Record::MayVoidChecks, "Automatic Check Voiding.")) return Level::Notify;
  if (!Invoices.TakeNewSelection()) return Level::Benign;
  const std::string check = clip(API1.CheckNo);
  if (check.empty()) {
    klv::ui::message("There is no check number associated with the highlighted|invoice, so no check void is possible.",
                     "Check Number Missing", MessageIcon::Information);
    return Level::Notify;
  }
  // The check void window gets its arguments through globals: the check number turned from text
  // into a number, and the vendor id as text in JOBFIELD.
  GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(klv::rt::Value(check).as_int());
  JOBFIELD = std::to_string(static_cast<unsigned long>(API1.VendorID));
  OpenLinked("BrowseAPVoid", "The check void window");
  GLOBALREPORTLIMIT = 0;
  return Level::Benign;
}

// Reads the invoice afresh into API and judges that row, not the list's copy in API1. All the
// obstacles are gathered before anything is told, so the user sees them together.
Level Form::VoidInvoice() {
  if (!may_access(&USERFILE_Record::MayVoidInvoices, "Automatic Invoice Voiding.")) return Level::Notify;
  if (!Invoices.TakeNewSelection()) return Level::Benign;
  klv::abc::access(APINV).UseFile();
  APINV.clear();
  API.InvoiceID = API1.InvoiceID;
  if (klv::abc::access(APINV).TryFetch(APINV.KeyInvoiceID) != Level::Benign) return Level::Notify;
  std::string VoidReasons;
  int count = 0;
  // Each line brings its own leading line break, so the one added after the heading leaves a blank
  // line above the first reason. The count picks the singular or plural heading.
  auto reason = [&](const std::string& line) {
    VoidReasons += "\r\n\x95  " + line;
    ++count;
  };
  // The two statuses exclude each other, but the amounts below are tested independently. A paid
  // invoice with $500.00 applied collects two reasons and gets the plural heading.
  const std::string status = clip(API.PayStatusFlag);
  if (status == "P")
    reason("Paid invoices cannot be auto-voided.");
  else if (status == "R")
    reason("Invoices currently being selected for payment cannot be auto-voided.");
  if (!API.Payments.is_zero())
    reason("Invoices with payments applied cannot be auto-voided. This invoice has " + dollars(API.Payments) +
           " of payments applied.");
  if (!API.PendingPayments.is_zero())
    reason("Invoices with pending payments cannot be auto-voided. This invoice has " + dollars(API.PendingPayments) +
           " of pending payments.");
  if (!API.RetentionBillingsApplied.is_zero())
    reason("Invoices with retention billings applied cannot be auto-voided. This invoice has " +
           dollars(API.RetentionBillingsApplied) + " of retention billings applied.");
  if (!API.RetentionToBePosted.is_zero())
    reason("Invoices with retention payments to be posted cannot be auto-voided. This invoice has " +
           dollars(API.RetentionToBePosted) + " of retention payments to be posted.");
  if (count != 0) {
    const char* heading = count == 1 ? "The selected invoice cannot be auto-voided for the following reason:"
                                     : "The selected invoice cannot be auto-voided for the following reasons:";
    klv::ui::message(std::string(heading) + "\r\n" + VoidReasons, "Invoice Cannot Be Auto-Voided",
                     MessageIcon::Information);
    return Level::Notify;
  }
  GLOBALREPORTLIMIT = API.InvoiceID;
  OpenLinked("BrowseAPInvoiceVoid", "The invoice void window");
  GLOBALREPORTLIMIT = 0;
  // The void window may have changed the invoice, so the list is filled again.
  Invoices.ResetQueue(true);
  return Level::Benign;
}

Level Form::SelectForPayment() {
  if (!may_access(&USERFILE_Record::MaySelectPayments, "Invoice Payment Selection.")) return Level::Notify;
  if (!Invoices.TakeNewSelection()) return Level::Benign;
  if (clip(API1.PayStatusFlag) == "P") {
    klv::ui::message("This invoice has already been paid.", "Cannot Select for Payment", MessageIcon::Information);
    return Level::Notify;
  }
  // Either amount being non-zero counts as already selected. Whatever the answer to the question,
  // the method returns here and the payment selection is not opened.
  if (!API1.PendingPayments.is_zero() || !API1.RetentionToBePosted.is_zero()) {
    if (klv::ui::message("This invoice has already been selected for payment.|Would you like to print checks now?",
                         "Confirm Print Checks", MessageIcon::Question, "&Yes|&No") == 1) {
      OpenLinked("CheckOptions", "The check printing window");
      Invoices.ResetQueue(true);
    }
    return Level::Benign;
  }
  // The fraction tells the payment selection to pre-select this invoice in full.
  DECIMALVARIABLE = klv::rt::Decimal<15, 2>(API1.InvoiceID) + klv::rt::Decimal<15, 2>(std::string_view("0.12"));
  // For invoice 4512 the window finds 4512.12 in DECIMALVARIABLE. It is set back to 0 afterwards
  // so that a later opening does not find this invoice again.
  OpenLinked("APPaySelect", "The payment selection window");
  DECIMALVARIABLE = 0;
  return Level::Benign;
}

// Routes an accepted control to its action. A double click only posts Accepted to the matching
// button; the list's own equate matches no branch below, so the action runs once, when the posted
// event arrives.
Level Form::TakeHistoryAccepted(const std::string& f) {
  auto& w = *window;
  // A double click on a list views its highlighted row.
  if (w.keycode() == Key::MouseLeft2) {
    if (f == "?PAYMENTDISTRIBUTIONLIST") {
      w.post(Event::Accepted, "?VIEWINVOICEPAYMENTSTAB");
    } else if (f == "?BROWSE:2") {
      // While REPORTFILTER is "Invoice Entry" a double click opens nothing, though the view button
      // itself still works.
      if (clip(REPORTFILTER) != "Invoice Entry") w.post(Event::Accepted, "?VIEWINVOICE");
    } else if (f == "?POLIST") {
      w.post(Event::Accepted, "?VIEWPO");
    }
  }
  if (f == "?VIEWINVOICEPAYMENTSTAB") {
    if (Distribution.TakeNewSelection()) {
      ViewInvoice(APIP.InvoiceID);
      // Filled again after the viewer closes, as the invoice list is below, so changes made there
      // show.
      Distribution.ResetQueue(true);
    }
  } else if (f == "?VIEWINVOICE") {
    if (Invoices.TakeNewSelection()) {
      ViewInvoice(API1.InvoiceID);
      // The highlighted row shows the invoice as it is now; the list keeps its place.
      Invoices.ResetQueue(true);
    }
  } else if (f == "?PLACEHOLD") {
    TakeHold(true);
  } else if (f == "?RELEASEHOLD") {
    TakeHold(false);
  } else if (f == "?PRINTLIENWAIVER") {
    // The lien waiver, void and payment actions pass their own level back to the caller; the view
    // and hold branches fall through to Benign.
    return PrintLienWaiver();
  } else if (f == "?VOIDCHECK") {
    return VoidCheck();
  } else if (f == "?VOIDINVOICE") {
    return VoidInvoice();
  } else if (f == "?SELECTFORPAYMENT") {
    return SelectForPayment();
  } else if (f == "?VIEWPO") {
    // The viewer takes no arguments, so the highlighted row has to be taken first; without one
    // nothing opens.
    if (PurchaseOrders.TakeNewSelection()) klvmisc::OVVIEWPO();
  }
  return Level::Benign;
}

Level Form::TakeHistoryAcceptedAfter(const std::string&) { return Level::Benign; }

}  // namespace klvap::vendor_form
