// "Invoice Payment Selection": what its commands do (Select, Deselect, hand payments, EFT,
// partial payments, Select All, Deselect All, limits, holds, the listing, the check run
// and the invoice view).
#include "klvap/payments/APPaySelect_Window.hpp"

namespace klvap::pay_select {

// Carries out the payment commands on the highlighted row, a block of rows or the whole listing.
// Select, HandPayment and EFT read the invoice into the shared APINV record, ask the clerk's
// questions, then write inside a SelectionTransaction that compares the invoice with a RowMark
// taken before those questions. A mismatch ends in changed_elsewhere for one invoice, or is noted
// in RunLeft for a run. How the invoice is to be paid travels through the PaySelectModule() state,
// so it has to be reset or filled before a selection routine runs. The totals and the current row
// are shared through `s`.
void PaySelectWindow::Select() {
  auto* r = current_row();
  if (!r || !MaySelectPayments()) return;
  auto& m = PaySelectModule();
  m.ForceDiscount = ForceDiscount;
  if (!GENERIC) RemindOutstandingLienWaiver(s, r->SQVendorID);
  // The invoice as read before the clerk's questions: what the selection writes on.
  klv::db::RowMark read;
  {
    klv::ui::WaitCursor busy;
    // 0 stands for a single selection; SelectAll and the EFT run over all vendors set 1. It is set
    // anew here because `s` keeps the value of the command before.
    s.MultiMode = 0;
    // Check number, date and account of an earlier hand payment stay in the module state, and
    // without this reset they could be taken for this invoice.
    reset_hand_payment();
    read_invoice(r->SQInvoiceID, true);
    read = klv::db::row_mark(APINV);
    read_vendor(API.VendorID);
    ShowImportantVendorNotes(s);
  }
  if (!insurance_asked()) return;
  // Any answer but the first button returns before anything is written, so an invoice with a
  // disputed amount goes on only after a clear Yes.
  if (!API.NotApproved.is_zero() &&
      klv::ui::message("This invoice has a disputed amount of " + amount_text(API.NotApproved) +
                           ".|Are you certain you wish to select the invoice|for payment in full?",
                       "Select Despite Disputed Amount?", MessageIcon::Question, "&Yes|&No", 2) != 1)
    return;
  if (API.HoldPayment == 1) {
    held_notice();
    return;
  }
  // An invoice with nothing on it has nothing to select. Both answers end in the return below, so
  // such an invoice does not reach the selection routines.
  if (no_amounts()) {
    if (klv::ui::message("This invoice has no amounts, and does not |currently affect the A/P Aging.||Would you "
                         "like to mark this invoice as paid, |thus removing it from Payment Selection and |Aging "
                         "lists?",
                         "Mark Invoice Paid?", MessageIcon::Question, "&Yes|&No") == 1) {
      API.PayStatusFlag = "P";
      if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
      // del() takes no row number and works on the row get() has just fetched, so the two belong
      // together. The row `r` stood for is gone afterwards: do not use `r` from here on.
      s.Rows.get(s.Current);
      s.Rows.del();
      CountPaySelectRows(s);
      // Deleting the last of 10 rows leaves Current at 10 with 9 records, so it drops to 9.
      // Deleting the sole row gives 0, which means no row is highlighted.
      s.Current = std::min<long>(s.Current, s.Rows.records());
      Browse().selected = s.Current;
      after_refresh();
    }
    return;
  }
  if (!clip(API.JobID).empty()) {
    // Replaces the list instead of adding to it, since EFT and SelectAll gather the jobs of a
    // whole run in the same field.
    s.NoteJobs = {clip(API.JobID)};
    ShowImportantJobNotes(s);
  }
  // Decided once and kept, so that the question, the co-payee check and the routine chosen below
  // all go by the same answer.
  const bool retention = only_retention(*r);
  if (retention &&
      klv::ui::message("Do you wish to select the retention amount of the |highlighted invoice for payment?",
                       "Select Retention for Payment?", MessageIcon::Question, "&Yes|&No") != 1)
    return;
  // The co-payee question is asked before the write's transaction; inside it the invoice is
  // read again, and one changed meanwhile is left as the other station made it.
  const CoPayeeAskedFirst coPayee(s, retention);
  // Declared outside the transaction's braces: tell() runs after the commit, so no warning about
  // an unsigned contract stands open while the transaction holds the records.
  UnsignedContractsAfterWrite contracts(s);
  if (retention) {
    SelectionTransaction tx;
    if (!tx.still_as_read(r->SQInvoiceID, read)) return changed_elsewhere(*r);
    SelectRetentionForPayment(s);
    if (!tx.commit_whole()) return changed_elsewhere(*r);
  } else {
    SelectionTransaction tx;
    if (!tx.still_as_read(r->SQInvoiceID, read)) return changed_elsewhere(*r);
    SelectInvoiceForPayment(s);
    if (!tx.commit_whole()) return changed_elsewhere(*r);
  }
  contracts.tell();
  RefreshPaySelectRow(s);
  after_refresh();
  return_focus(true, true);
}

// The invoice changed at another station since the clerk chose it (or a write of its
// selection was refused): nothing of the selection was written; its row shows it as it is.
void PaySelectWindow::changed_elsewhere(const PaySelectRow& r) {
  const std::string invoice = clip(r.SQInvoiceNo), vendor = std::to_string(r.SQVendorID);
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
  klv::ui::message("Invoice " + invoice + " of vendor " + vendor +
                       " was changed at another station since you chose it here (selected, paid or held "
                       "there).|Nothing was selected.  The list now shows the invoice as it is: select it again if "
                       "it is still to be paid.",
                   "Invoice Changed at Another Station", MessageIcon::Exclamation);
  // The invoice is read before the row is refreshed, and the row's old figures are still in the
  // totals, which is why take_out_and_refresh is used here and not RefreshPaySelectRow alone.
  read_invoice(r.SQInvoiceID, false);
  take_out_and_refresh();
  return_focus(false, true);
}

// Tests each amount by itself and not their sum: 100.00 approved with 100.00 paid nets to zero but
// still counts as having amounts. PendingPayments is among them, so an invoice already selected is
// not offered to be marked as paid.
bool PaySelectWindow::no_amounts() {
  return API.DiscountTaken.is_zero() && API.Discount.is_zero() && API.Retention.is_zero() &&
         API.ApprovedAmount.is_zero() && API.RetentionBillingsApplied.is_zero() &&
         API.RetentionToBePosted.is_zero() && API.DiscountToBePosted.is_zero() && API.PreTaxAmount.is_zero() &&
         API.Payments.is_zero() && API.PendingPayments.is_zero();
}

// Speaks about the invoice now in API, so the caller must have read it. A hold reason of blanks
// counts as none and gives the shorter text.
void PaySelectWindow::held_notice() {
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
  if (!clip(API.HoldReason).empty())
    klv::ui::message("This invoice is currently held for the following reason:||" + clip(API.HoldReason) +
                         "||The invoice cannot be selected for payment at this time.|In order to release the hold "
                         "on this invoice, click the|'Partial Payments / Other Options' button.",
                     "Invoice Held!", MessageIcon::Exclamation);
  else
    klv::ui::message("This invoice is currently held and cannot be selected for|payment.  In order to release the "
                     "hold on this invoice,|click the 'Partial Payments / Other Options' button.",
                     "Invoice Held!", MessageIcon::Exclamation);
}

// Names the vendor from APV, so the invoice's vendor has to be read before the call, as
// HandPayment and EFT do.
void PaySelectWindow::held_by_vendor_notice() {
  klv::ui::message("This invoice from " + clip(APV.VendorName) +
                   " is currently |being held and cannot be selected for payment.|In order to release the hold on "
                   "this invoice, click the |'Partial Payments / Other Options' button.",
                   "Invoice Held!");
}

// Takes back the selection of the highlighted invoice. No question is put here between reading and
// writing, so no RowMark is compared as in Select.
void PaySelectWindow::Deselect() {
  auto* r = current_row();
  if (!r || !MaySelectPayments()) return;
  {
    klv::ui::WaitCursor busy;
    read_invoice(r->SQInvoiceID, true);
    SelectionTransaction tx;
    DeselectInvoiceForPayment(s);
    tx.commit();
  }
  RefreshPaySelectRow(s);
  after_refresh();
  return_focus(true, true);
}

// Runs the routine the row calls for (its retention, else in full) in the transaction, on
// the invoice read again inside it: false, nothing written, when the invoice is no longer
// as it was read before the clerk's questions (`read`) or a write of it was refused.
bool PaySelectWindow::select_chosen(const PaySelectRow& r, const klv::db::RowMark& read) {
  // Kept before still_as_read reads the invoice again, to tell afterwards whether APV still holds
  // the same vendor.
  const Long vendor = static_cast<Long>(APV.VendorID);
  SelectionTransaction tx;
  if (!tx.still_as_read(r.SQInvoiceID, read)) return false;
  // The selection routine needs the invoice's own vendor in APV. If APV held vendor 120 before and
  // now holds 245, or the invoice belongs to a vendor other than 120, the vendor is read again.
  if (static_cast<Long>(APV.VendorID) != vendor || vendor != API.VendorID) read_vendor(API.VendorID);
  if (only_retention(r)) SelectRetentionForPayment(s);
  else SelectInvoiceForPayment(s);
  // A refused write gives the same false as a changed invoice, so callers handle both in one
  // branch.
  return tx.commit_whole();
}

// Pays the highlighted invoice in full, or its retention, by hand check (PaymentMethod 1) or
// credit card (2). An invoice already selected that way brings its recorded check details along as
// the starting point; any other starts from the reset state with method 1. All questions and
// GetHandcheckInfo come before select_chosen opens its transaction.
void PaySelectWindow::HandPayment() {
  auto* r = current_row();
  if (!r || !MaySelectPayments()) return;
  auto& m = PaySelectModule();
  m.ForceDiscount = ForceDiscount;
  ShowImportantVendorNotes(s);
  read_invoice(r->SQInvoiceID, true);
  // The invoice as read before the clerk's questions: what the payment writes on.
  const klv::db::RowMark read = klv::db::row_mark(APINV);
  read_vendor(API.VendorID);
  if (API.HoldPayment == 1) {
    held_by_vendor_notice();
    w.select("?Browse:1");
    return;
  }
  auto ask = [](const std::string& text, const std::string& title) {
    return klv::ui::message(text, title, MessageIcon::Question, "&Yes|&No") == 1;
  };
  if (!API.PendingPayments.is_zero()) {
    // PendingHandCheck tells three cases apart: a check number, the word "Card" for a credit card,
    // and blank for an ordinary selection. Each has its own question and its own starting method.
    const std::string check = clip(API.PendingHandCheck);
    bool yes;
    if (!check.empty() && check != "Card") {
      yes = ask("This invoice has already been selected for payment|by handcheck number " + check +
                    ".|Do you wish to change the payment selection?",
                "Change Payment Selection Information?");
      if (yes) m.PaymentMethod = 1;
    } else if (check == "Card") {
      yes = ask("This invoice has already been selected for |payment by credit card.|Do you wish to change the "
                "payment selection?",
                "Change Payment Selection Information?");
      if (yes) m.PaymentMethod = 2;
    } else {
      yes = ask("This invoice has already been selected for payment.  Do |you wish to select the invoice as paid "
                "by hand check?",
                "Select for Payment by Handcheck?");
      if (yes) {
        // An ordinary selection has no check details recorded, so whatever the module state still
        // holds is from another payment and is cleared before the method is set.
        reset_hand_payment();
        m.PaymentMethod = 1;
      }
    }
    if (!yes) {
      w.select("?Browse:1");
      return;
    }
    // Puts the recorded number, date and account into the module state before GetHandcheckInfo
    // runs. For a card payment the number is the word "Card" itself.
    if (!check.empty()) {
      m.HandCheckNumber = check;
      m.HandCheckDate = API.PendingHandCheckDate;
      m.HandCheckAccount = API.PendingCheckingAccount;
    }
  } else {
    reset_hand_payment();
    m.PaymentMethod = 1;
  }
  if (!clip(API.JobID).empty()) {
    s.NoteJobs = {clip(API.JobID)};
    ShowImportantJobNotes(s);
  }
  // Taken from APV before GetHandcheckInfo is called, so the vendor must have been read by then.
  m.DefaultCreditCardAccount = APV.DefaultCreditCard;
  GetHandcheckInfo();
  // The reset keeps half-entered check details from reaching the next payment; the invoice itself
  // has not been written yet.
  if (m.HandPaymentCancelled == 1) {
    reset_hand_payment();
    w.select("?Browse:1");
    return;
  }
  // Notes and windows have been shown since the first read, so the vendor is read once more:
  // select_chosen starts from what APV holds.
  read_vendor(API.VendorID);
  s.MultiMode = 0;
  UnsignedContractsAfterWrite contracts(s);
  if (!select_chosen(*r, read)) return changed_elsewhere(*r);
  contracts.tell();
  RefreshPaySelectRow(s);
  after_refresh();
  return_focus(true);
}

// Selects for electronic payment either the highlighted invoice (EFTMode 1) or the invoices of all
// EFT-ready vendors in the listing (EFTMode 2). One loop serves both: mode 1 explains to the clerk
// why an invoice is refused, mode 2 passes over it silently. Vendor notes and a change at another
// station are the same in both. EFTMode goes back to 0 at the end and on an unusable highlight.
void PaySelectWindow::EFT() {
  if (!MaySelectPayments()) return;
  auto& m = PaySelectModule();
  m.ForceDiscount = ForceDiscount;
  s.EFTMode = 0;
  s.EFTSelectedCount = 0;
  s.NoteJobs.clear();
  // Once the clerk has answered Highlighted the flag stays set, and the next EFT goes straight to
  // the highlighted row without asking.
  if (EFTHighlightedOnly) {
    s.EFTMode = 1;
  } else {
    switch (klv::ui::message("Do you wish to select just the highlighted invoice or |all invoices from EFT-Ready "
                             "vendors?",
                             "Select Highlighted or All?", MessageIcon::Question, "&Highlighted|&All|&Cancel")) {
      case 1:
        s.EFTMode = 1;
        EFTHighlightedOnly = true;
        break;
      case 2: s.EFTMode = 2; break;
      default: return;
    }
  }
  const long highlighted = Browse().selected;
  // Without a valid row the loop would ask for a record outside the list; the mode is cleared
  // again because it lives in `s`.
  if (s.EFTMode == 1 && (highlighted < 1 || highlighted > s.Rows.records())) {
    s.EFTMode = 0;
    return;
  }
  bool switchSelected = false;
  // A pass ahead of the real run, so that the question about switching is put once and before any
  // transaction. The count matters just as zero or not zero. The bank record is looked up for
  // invoices that have a pending payment, the others being ruled out first.
  if (s.EFTMode == 2) {
    int count = 0;
    for (long n = 1; n <= s.Rows.records(); ++n) {
      read_invoice(s.Rows.at(n).SQInvoiceID, true);
      if (!API.PendingPayments.is_zero() && read_bank(API.VendorID)) ++count;
    }
    if (count != 0)
      switchSelected = klv::ui::message("It has been determined that one or more invoices from EFT |vendors have "
                                        "already been selected for payment. Would you |like to switch these to "
                                        "Payment by EFT?",
                                        "Switch Payment Selection Status?", MessageIcon::Question, "&Yes|&No") == 1;
  }
  // What the invoices' writes left (changed at another station since they were read here);
  // the unsigned contracts they meet are told after the run, not inside a write.
  RunLeft left;
  s.UnsignedContracts.clear();
  s.GatherUnsignedContracts = true;
  {
    klv::ui::WaitCursor busy;
    // With row 7 highlighted mode 1 runs from 7 to 7; mode 2 with 40 rows runs from 1 to 40.
    const long from = s.EFTMode == 1 ? highlighted : 1, to = s.EFTMode == 1 ? highlighted : s.Rows.records();
    for (long n = from; n <= to; ++n) {
      // Routines such as RefreshPaySelectRow get `s` without a row number, so Current has to
      // follow the loop.
      s.Current = n;
      // A copy, so that the row's old values are still at hand for select_chosen and for the line
      // in `left`.
      const PaySelectRow row = s.Rows.at(n);
      ShowImportantVendorNotes(s);
      read_invoice(row.SQInvoiceID, true);
      // The invoice as read before this row's questions: what its selection writes on.
      const klv::db::RowMark read = klv::db::row_mark(APINV);
      // A choice of 1 left from an earlier command would otherwise give this invoice method 4
      // further down.
      m.PreNoteChoice = 0;
      if (!read_bank(API.VendorID)) {
        if (s.EFTMode == 1) {
          read_vendor(API.VendorID);
          klv::ui::message("Vendor (" + std::to_string(APV.VendorID) + ") " + clip(APV.VendorName) +
                               "|has not been set up for Electronic|Funds Transfer. To do so, edit this|vendor's "
                               "information through Accounts|Payable Vendor Entry.",
                           "Missing EFT Setup", MessageIcon::Information);
        }
        continue;
      }
      if (s.EFTMode == 2) {
        // Paying every EFT-ready vendor needs its routing and account and a
        // pre-notification already sent (or switched off).
        if (clip(PRDD.Routing).empty() || clip(PRDD.Account).empty() || PRDD.PreNoteStatus.is_zero()) continue;
      } else if (PRDD.PreNoteStatus.is_zero()) {
        // Choice 0 leaves the invoice unselected. Choice 2 stores status 1 on the vendor's bank
        // record, so later runs find it ready, and pays by method 3. Choice 1 leaves the status
        // alone and pays by method 4.
        VendorPreNotification();
        if (m.PreNoteChoice == 0) continue;
        if (m.PreNoteChoice == 2) {
          PRDD.PreNoteStatus = 1;
          if (PRDDEP.put() != 0) klv::ui::message(klv::db::error() + " Saving PRDDep");
        }
      }
      if (API.HoldPayment == 1) {
        if (s.EFTMode == 1) {
          read_vendor(API.VendorID);
          held_by_vendor_notice();
          w.select("?Browse:1");
        }
        continue;
      }
      if (!API.PendingPayments.is_zero()) {
        const std::string check = clip(API.PendingHandCheck);
        if (s.EFTMode == 1) {
          // A hand check or card payment has to be deselected first; for an ordinary selection the
          // clerk may switch it to EFT at the next question.
          if (!check.empty()) {
            klv::ui::message(check == "Card"
                                 ? std::string("This invoice has already been selected for |payment by credit "
                                               "card. If you wish to select|it for payment by EFT, please deselect it "
                                               "first.")
                                 : "This invoice has already been selected for payment|by handcheck number " + check +
                                       ".|If you wish to select it for payment by EFT, please |deselect it first.",
                             "Already Selected", MessageIcon::Information);
            continue;
          }
          if (klv::ui::message("This invoice has already been selected for payment.  Do |you wish to select the "
                               "invoice for payment by Electronic|Funds Transfer?",
                               "Select for Payment by EFT?", MessageIcon::Question, "&Yes|&No") != 1) {
            w.select("?Browse:1");
            continue;
          }
        } else {
          // A recorded hand check or card payment never turns into EFT.
          if (!switchSelected || !check.empty()) continue;
        }
      }
      reset_hand_payment();
      // PreNoteChoice is still 0 when the vendor's status was already set, so 0 and 2 both give
      // method 3 and 1 gives 4. It follows the reset, as in HandPayment.
      m.PaymentMethod = m.PreNoteChoice == 1 ? 4 : 3;
      read_vendor(API.VendorID);
      s.MultiMode = s.EFTMode == 2 ? 1 : 0;
      // Jobs are gathered here and their notes shown together after the loop, instead of one
      // window per invoice.
      add_job(s, clip(API.JobID));
      // The count may already have gone up when the commit is refused. Put back, a count of 4
      // stays 4 and the closing message speaks of invoices really selected. The run then goes on
      // with the next row.
      const long counted = s.EFTSelectedCount;
      if (!select_chosen(row, read)) {
        s.EFTSelectedCount = counted;
        left.changed.push_back(run_invoice_line(row));
      }
      RefreshPaySelectRow(s);
    }
  }
  // The flag lives in `s`, so it is switched off as soon as the loop ends and does not carry over
  // into the next command.
  s.GatherUnsignedContracts = false;
  // The loop leaves Current on the last row it handled; the clerk's highlight is put back before
  // the window is refreshed.
  Browse().selected = highlighted;
  after_refresh();
  return_focus(false);
  tell_run_left(left, s.EFTMode == 2 ? "the EFT selection" : "EFT", "EFT");
  if (!s.UnsignedContracts.empty())
    klv::ui::message(unsigned_contracts_message(s.UnsignedContracts), "Unsigned Contract Warning",
                     MessageIcon::Information);
  if (!s.NoteJobs.empty()) ShowImportantJobNotes(s);
  if (s.EFTMode == 2) {
    const auto n = s.EFTSelectedCount;
    if (n == 0)
      klv::ui::message("No invoices from EFT-Ready vendors were found|for payment selection.",
                       "No Invoices Selected", MessageIcon::Information);
    else if (n == 1)
      klv::ui::message("One invoice from an EFT-Ready vendor was found|and selected for payment by EFT.",
                       "One Invoice Selected", MessageIcon::Information);
    else
      klv::ui::message(std::to_string(n) + " invoices from EFT-Ready vendors were found|and selected for payment "
                                           "by EFT.",
                       "Invoices Selected", MessageIcon::Information);
  }
  s.EFTMode = 0;
}

// Opens the form for partial payments and other options. The row's figures are out of the totals
// while it is open: with 1,000.00 selected in all and 250.00 on this row, the total stands at
// 750.00. A completed form leads to RefreshPaySelectRow; any other outcome adds the 250.00 back.
void PaySelectWindow::Partial() {
  auto* r = current_row();
  if (!r || !MaySelectPayments()) return;
  // Copied before the form runs, so that exactly the amounts taken out are the ones added back
  // after a cancel.
  const PaySelectRow before = *r;
  s.TotalSelected = PayAmount(s.TotalSelected - r->SQAmountSelected);
  s.TotalOpenAmount = PayAmount(s.TotalOpenAmount - r->SQOpenAmount);
  s.TotalOpenRet = PayAmount(s.TotalOpenRet - r->SQOpenRetention);
  read_invoice(r->SQInvoiceID, false);
  GLOBALREQUEST = ChangeRecord;
  // Cleared so that a completion left over from another window is not read as this form's answer.
  GLOBALRESPONSE = 0;
  UpdateAPPaySelect();
  if (GLOBALRESPONSE == RequestCompleted) {
    RefreshPaySelectRow(s);
    after_refresh();
    return_focus(false);
    return;
  }
  s.TotalSelected = PayAmount(s.TotalSelected + before.SQAmountSelected);
  s.TotalOpenAmount = PayAmount(s.TotalOpenAmount + before.SQOpenAmount);
  s.TotalOpenRet = PayAmount(s.TotalOpenRet + before.SQOpenRetention);
  after_refresh();
}

// Selects the whole list, or the block of rows marked by a shift-click. BlockFirst and BlockLast
// are set back to 0 on the ways out after the block is read, else the next Select All would take
// the old block.
void PaySelectWindow::SelectAll() {
  if (!MaySelectPayments()) return;
  auto& m = PaySelectModule();
  m.ForceDiscount = ForceDiscount;
  s.MultiMode = 1;
  s.NoteJobs.clear();
  bool hand = false;
  // A block marked upwards arrives reversed: 9 and 4 become 4 and 9.
  if (BlockFirst > BlockLast) std::swap(BlockFirst, BlockLast);
  const bool block = BlockFirst != 0 && BlockLast != 0;
  const long from = block ? BlockFirst : 1, to = block ? std::min<long>(BlockLast, s.Rows.records()) : s.Rows.records();
  if (s.Rows.records() >= 2) {
    // One set of check or card details serves all the chosen rows, so a hand payment is offered
    // when they all belong to one vendor.
    bool oneVendor = true;
    for (long n = from; n <= to; ++n)
      if (s.Rows.at(n).SQVendorID != s.Rows.at(from).SQVendorID) oneVendor = false;
    if (oneVendor && to >= from) {
      const int a = klv::ui::message("Indicate whether you would like to select these invoices for payment, or|mark "
                                     "them as having been paid by a handwritten check or credit card.",
                                     "Select for Payment or Handcheck", MessageIcon::Question,
                                     "&Select|&Handcheck/Card|&Cancel");
      if (a == 2) {
        m.PaymentMethod = 1;
        hand = true;
        GetHandcheckInfo();
        if (m.HandPaymentCancelled == 1) {
          BlockFirst = BlockLast = 0;
          return;
        }
      } else if (a == 1) {
        reset_hand_payment();
      } else {
        BlockFirst = BlockLast = 0;
        return;
      }
    } else {
      reset_hand_payment();
    }
  }
  // The invoice id is kept and not the row number, since rows can move when the list is loaded
  // again.
  RestoreInvoiceID = highlighted_id();
  std::vector<VendorLine> skipped, warned;
  RunLeft left;
  {
    klv::ui::WaitCursor busy;
    // 0 and 0 ask for the whole list instead of a block.
    select_all_rows(s, block ? from : 0, block ? to : 0, hand, skipped, warned, left);
  }
  tell_run_left(left, "Select All", "Select All");
  if (!s.NoteJobs.empty()) ShowImportantJobNotes(s);
  BlockFirst = BlockLast = 0;
  reload_sorted(RestoreInvoiceID);
  // Reads Disputed, DataMismatchFound and UnsignedContracts from `s` after the reload, so
  // reload_sorted has to leave these three as the run filled them.
  report_select_all(texts(skipped), texts(warned));
}

// Tells each kind of problem in a message of its own, and nothing for a kind that did not occur. A
// single disputed invoice gets its own wording; several are listed line by line.
void PaySelectWindow::report_select_all(const std::vector<std::string>& skipped, const std::vector<std::string>& warned) {
  if (s.DataMismatchFound)
    klv::ui::message(cut500("One or more invoices were not selected for payment.|Please use the Partial "
                            "Payments/Other Options button |to select these invoices."),
                     "Data Integrity Mismatch", MessageIcon::Information);
  if (s.Disputed.size() == 1) {
    const auto& d = s.Disputed.front();
    klv::ui::message(cut500("Invoice number " + d.InvoiceNo + " from Vendor " + std::to_string(d.VendorID) +
                            " was not selected|for payment because of a disputed amount of " + amount_text(d.Amount) +
                            ".||Please use the Partial Payments/Other Options button|to select this invoice."),
                     "Invoice With Disputed Amount Was Skipped", MessageIcon::Information);
  } else if (s.Disputed.size() > 1) {
    std::string t = "The following invoices were not selected for payment because of disputed amounts.||";
    for (const auto& d : s.Disputed)
      t += "Invoice number " + d.InvoiceNo + " from Vendor " + std::to_string(d.VendorID) + ", disputed amount of " +
           amount_text(d.Amount) + ".|";
    t += "|Please use the Partial Payments/Other Options|button to select these invoices.";
    klv::ui::message(cut500(t), "Invoices With Disputed Amounts Were Skipped", MessageIcon::Information);
  }
  if (!skipped.empty()) {
    klv::ui::message(vendor_message("Invoices from the following vendors were not selected for payment|because "
                                    "of expired or non-compliant insurance:||",
                                    skipped, "|Please select invoices from these vendors individually."),
                     "Invoices Were Skipped", MessageIcon::Exclamation);
  }
  if (!warned.empty()) {
    klv::ui::message(vendor_message("Invoices were selected for payment from the following vendors |who have "
                                    "insurance which will expire within the next 30 days:||",
                                    warned, ""),
                     "Insurance Expiration Notice", MessageIcon::Information);
  }
  if (!s.UnsignedContracts.empty())
    klv::ui::message(unsigned_contracts_message(s.UnsignedContracts), "Unsigned Contract Warning",
                     MessageIcon::Information);
}

// PayDeselectAll loads the rows anew, so they are sorted again afterwards and the highlight is
// found by the invoice id kept beforehand.
void PaySelectWindow::DeselectAll() {
  if (!MaySelectPayments()) return;
  RestoreInvoiceID = highlighted_id();
  {
    klv::ui::WaitCursor busy;
    PayDeselectAll(s);
  }
  SortPaySelectList(s, s.SortColumn, false, true, RestoreInvoiceID);
  reload_flags();
  show_sort();
}

void PaySelectWindow::reload_flags() {
  w.control("?LimitedPrompt").hidden = !s.LimitsSet;
  w.control("?AllPrompt").hidden = s.LimitsSet;
  w.control("?PartialPrompt").hidden = !s.PostedPaymentFound;
}

// Sets the saved limits back to their wide-open values and loads the list again. put() writes the
// whole record, so the limits have to be read first; fields not named here keep their stored
// values.
void PaySelectWindow::ClearLimits() {
  if (!MaySelectPayments()) return;
  if (ReadPaySelectLimits()) {
    APL.DateFrom = APL.DateTo = APL.DueDate = APL.DiscountDate = 0;
    APL.RefFrom = 0;
    APL.RefTo = 0;
    APL.SelectedVendors = 0;
    APL.VendorFrom = APL.VendorTo = 0;
    APL.SelectedJobs = 0;
    APL.JobFrom = "";
    APL.JobTo = "";
    APL.JobNonJob = "B";
    APL.InvoiceType = "B";
    APL.Overpayments = 0;
    APL.RetentionInAging = 0;
    APL.DuplicateNumber = 0;
    if (APLIMITS.put() != 0) klv::ui::message(klv::db::error() + " Saving APLimits");
  }
  reload_sorted(highlighted_id());
}

void PaySelectWindow::PrintListing() {
  // REPORTFILTER is borrowed to hand the limits' id to the report program, so its former text is
  // kept here and put back after the call.
  const std::string filter = clip(REPORTFILTER.str().substr(0, 255));
  APLIMITS.clear();
  APL.Report = PaySelectListingReport;
  // set() and next() deliver the nearest record in key order, which can belong to another report;
  // comparing the name decides whether the listing has limits of its own.
  const bool found = APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport) == 0 && APLIMITS.next() == 0 &&
                     clip(APL.Report) == PaySelectListingReport;
  if (!found) {
    // Cleared again because next() may have left another report's record in the buffer, and its
    // values would go into the new one.
    APLIMITS.clear();
    APL.Report = PaySelectListingReport;
    APL.ReportTitle = "Temporary Ready To Pay Listing";
    APL.UserID = USERID;
    APL.InvoiceType = "B";
    APL.NonJob = 1;
    APL.PayStatusReady = 1;
    APL.ReportFormat = "St";
    APL.InvoicePrintOrder = "P";
    APL.JobNonJob = "B";
    APL.CostCodeTo = "A";
    if (APLIMITS.add() != 0) klv::ui::message(klv::db::error() + " Inserting APLimits");
  }
  REPORTFILTER = std::to_string(APL.LimitID);
  OpenLinked("PrintAPAgingServer", "The ready to pay listing");
  REPORTFILTER = filter;
  // Printing without preview, chosen from the button's right-click menu, holds for one listing.
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
}

void PaySelectWindow::PrintChecks() {
  // The check run can change which invoices are listed, so the highlight is kept by id, and the
  // filter text is kept in case the linked window uses it.
  const Long keep = highlighted_id();
  const std::string filter = clip(REPORTFILTER.str().substr(0, 255));
  OpenLinked("CheckOptions", "The check printing window");
  REPORTFILTER = filter;
  reload_sorted(keep);
}

void PaySelectWindow::View() {
  auto* r = current_row();
  if (!r) return;
  read_invoice(r->SQInvoiceID, false);
  CLOSEALL = 0;
  BADTYPE = "*";
  GLOBALREQUEST = ChangeRecord;
  klvmisc::OVVIEWAPINV();
  BADTYPE = "";
  // The invoice was opened with a change request, so its figures may differ now: the row and the
  // totals are brought up to date.
  take_out_and_refresh();
}

// Takes the current row's old figures out of the three totals before the row is refreshed; once it
// holds new figures the old ones can no longer be subtracted. Does nothing when there is no
// current row.
void PaySelectWindow::take_out_and_refresh() {
  if (auto* r = s.Row()) {
    s.TotalSelected = PayAmount(s.TotalSelected - r->SQAmountSelected);
    s.TotalOpenAmount = PayAmount(s.TotalOpenAmount - r->SQOpenAmount);
    s.TotalOpenRet = PayAmount(s.TotalOpenRet - r->SQOpenRetention);
    RefreshPaySelectRow(s);
    after_refresh();
  }
}

void PaySelectWindow::Hold(bool place) {
  auto* r = current_row();
  if (!r) return;
  // A hold is placed on rows at 0 and removed from rows at 1; other values are left alone by both
  // buttons.
  if (place ? r->SQHoldPayment != 0 : r->SQHoldPayment != 1) return;
  if (!MaySelectPayments()) return;
  auto& m = PaySelectModule();
  if (place) {
    PlacePaymentHold();
    if (!m.HoldPlaced) return;
  }
  // Read after the hold window has closed, so that put() writes on the invoice as it is now and
  // not as it was before the clerk typed the reason.
  read_invoice(r->SQInvoiceID, false);
  API.HoldPayment = place ? 1 : 0;
  API.HoldReason = place ? clip(m.HoldReason) : std::string();
  if (APINV.put() != 0) klv::ui::message(klv::db::error() + " Saving APInv");
  // A hold changes no amounts, so the row is altered and coloured in place without touching the
  // totals.
  r->SQHoldPayment = place ? 1 : 0;
  ColorPaySelectRow(s, *r);
  w.display();
}

}  // namespace klvap::pay_select
