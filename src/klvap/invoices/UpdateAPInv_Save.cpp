// The trade invoice form's OK: the checks that may stop the save, in their order, then the
// writes that go with the invoice record inside the save's one transaction (the purchase
// order lines billed turned into distribution lines and links, the header totals from the
// lines, the payment of a paid invoice, the activity line). A save that fails anywhere
// writes nothing.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/invoices/UpdateAPInv_Form.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/shared/StockMoves.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::invoice_form {

using namespace klvap::window_names;
using klv::rt::Dec;

namespace {

std::string failure(const std::string& what) { return klv::db::error() + what; }

// The order the invoice in APIB links to, when it makes that link now (an invoice on file
// that already carries it keeps it): taken under the order's lock and read again. "" when
// on file, else why the invoice is not saved.
std::string OrderStillOnFile() {
  const klv::rt::ULong poid = APIB.POID;
  if (poid == 0) return {};
  if (const int rc = klvmisc::HoldPurchaseOrderLock(static_cast<long>(poid)); rc != 0 && rc != klv::db::NoTransaction)
    return failure(" Locking POMaster");
  {
    const klv::abc::BufferGuard keep(APIB);
    const klv::rt::ULong id = APIB.InvoiceID;
    APINVB.clear();
    APIB.InvoiceID = id;
    if (APINVB.get(APINVB.KeyInvoiceID) == 0 && APIB.POID == poid) return {};
  }
  const klv::abc::BufferGuard keep(POM);
  POMASTER.clear();
  POM.POID = static_cast<klv::rt::Long>(poid);
  if (POMASTER.get(POMASTER.KeyPOID) == 0) return {};
  return "The purchase order this invoice reconciles is no longer on file: it was deleted at another station.|"
         "The invoice was not saved.";
}

// The invoice's lines; `read` (when given) gets the read's failure, 0 when all were read.
std::vector<APDETB_Record> LinesOf(klv::rt::ULong invoice, int* read = nullptr) {
  return klv::db::rows_of(APDETB, APDETB.KeyInvoiceID, {klv::rt::Value(invoice)}, read);
}

// The default job the invoice's lines give: their one job, or blank when they carry none
// or several. A reconciled invoice's lines are the order lines it bills.
std::string JobOfLines() {
  std::set<std::string> jobs;
  if (invoices::ReconcilePO) {
    for (const auto& p : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, static_cast<klv::rt::Long>(APIB.POID)))
      if ((p.QtyThisInvoice != 0 || p.PreTaxThisInvoice != 0) && clip(p.DetailType) == "Job") jobs.insert(clip(p.JobID));
  } else {
    for (const auto& l : LinesOf(APIB.InvoiceID))
      if (clip(l.DetailType) == "Job") jobs.insert(clip(l.JobID));
  }
  return jobs.size() == 1 ? *jobs.begin() : std::string();
}

}  // namespace

klv::ui::Level Form::TakeOK() {
  auto& w = w_;
  DropSaveSteps();
  Update();
  // The checks read the settings and the lines: a read that fails (the server not
  // reached) is told as such, never taken for settings or lines that are not there.
  SYSTEMS.clear();
  int read = SYSTEMS.set();
  if (read == 0) read = SYSTEMS.next();
  if (read != 0 && read != klv::db::RecordNotAvailable) return ReportSaveReadFailed();
  // 1. the vendor
  if (APIB.VendorID == 0) return Refuse(1, "?ENTEREDVENDOR");
  // 2. a line
  if (!invoices::ReconcilePO && LinesOf(APIB.InvoiceID, &read).empty()) {
    if (read != 0) return ReportSaveReadFailed();
    klv::ui::message("This invoice cannot be saved with no line items entered.", "No Line Items Entered",
                     MessageIcon::Exclamation);
    return Refuse(3);
  }
  // 3. an instant check printed, or a prepaid invoice
  if (!invoices::PrepaidSaveConfirmed("This invoice has been flagged as having been pre-paid.|Do you wish to proceed "
                                      "with saving the invoice?",
                                      true))
    return Level::Notify;
  // 4. the invoice number
  if (invoices::WantsMissingInvoiceNumber("No invoice number has been entered.|Do you wish to enter one?"))
    return Refuse(2, "?APIB:INVOICENO");
  // 5. a hand check's number and account
  if (const char* missing = APIB.Prepaid == 1 ? instant_check::MissingCheckEntry() : nullptr)
    return Refuse(2, missing);
  // 6. a zero total
  InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
  if (InvoiceTotal == 0) {
    Beep(klv::ui::Sound::Question);
    if (klv::ui::message("This invoice has a total invoice amount of zero.|If this is an error, press 'Cancel'.  "
                         "Otherwise,|press 'Continue' to save the invoice with a zero|total amount.",
                         "Save Zero Amount Invoice?", MessageIcon::Question, "Cancel|&Continue", 1) != 2)
      return Level::Notify;
    APIB.Prepaid = 1;
    if (clip(APIB.CheckingAccount).empty()) APIB.CheckingAccount = SYS.DefaultCheckingAccount;
    if (APIB.PaidDate == 0) APIB.PaidDate = APIB.InvoiceDate;
    ShowPayTypeControls();
  }
  // 7. no discount, no expiry
  if (APIB.Discount == 0) APIB.DiscountExpires = 0;
  // 8. the PST's province
  if (APIB.PSTAMOUNT != 0 && clip(APIB.PSTPROVINCE).empty()) {
    klv::ui::message("Please indicate a PST province.", "Missing Information", MessageIcon::Information);
    w.select("?APIB:PSTPROVINCE");
    return Level::Notify;
  }
  // 9. the maximum amount
  if (!invoices::AmountWithinMaximum(InvoiceTotal, "@n14.2")) return Level::Notify;
  // 11. the default job from the lines, asked about before anything is converted or written
  if (const std::string job = JobOfLines(); !job.empty() && job != clip(APIB.JobID)) APIB.JobID = job;
  if (!clip(APIB.JobID).empty() && invoices::MOD::InactiveJobOK == 0 &&
      !invoices::InactiveJobAgreed(APIB.JobID.str(), "Job " + clip(APIB.JobID) + " has been marked Inactive. Are you sure|" +
                                                         "you want to charge the invoice to this job?"))
    return Level::Notify;
  // What the checks changed shows before the controls are taken in again.
  w.display();
  const bool changed = RecordChanged();
  // 10, 12, 13 and 14 go with the invoice record, in one transaction.
  AddSaveStep([this, changed]() -> std::string {
    // A hand check's number: the account's check numbers lock from the first write to the
    // commit, so the look for the number (SaveRecord) and an instant check's test of it at
    // another station exclude each other.
    if (std::string e = HoldHandCheckNumbers(); !e.empty()) return e;
    // The batch as it is now, under the lock its posting takes: an invoice is never saved
    // into a batch another station posted or deleted since the form opened.
    if (std::string e = invoices::BatchStillOnFile(APIB.BatchNo.view(), "The invoice was not saved."); !e.empty())
      return e;
    // The order it reconciles, under the lock the order's delete takes: a delete at another
    // station either sees this invoice or has removed the order before the link is made.
    if (std::string e = OrderStillOnFile(); !e.empty()) return e;
    if (invoices::ReconcilePO) {
      if (std::string e = ConvertPOLines(); !e.empty()) return e;
    } else {
      Dec amount(0), tax(0), pst(0), freight(0), total(0);
      // The totals from every line or none: a read that fails writes nothing.
      int read = 0;
      const auto lines = LinesOf(APIB.InvoiceID, &read);
      if (read != 0) return failure(" Totalling APDetB");
      for (const auto& l : lines) {
        amount += l.Amount;
        tax += l.TaxAmount;
        pst += l.PSTAmount;
        freight += l.FreightAmount;
        total += l.TotalAmount;
      }
      if (UsesGSTPST()) {
        // The line totals carry their PST; the distributed amount also the header's GST.
        total += APIB.VATAXAMOUNT;
        if (amount != APIB.PreTaxAmount || pst != APIB.PSTAMOUNT || freight != APIB.Freight ||
            total != APIB.ApprovedAmount) {
          APIB.PreTaxAmount = amount;
          APIB.PSTAMOUNT = pst;
          APIB.Freight = freight;
          APIB.ApprovedAmount = total;
        }
      } else if (amount != APIB.PreTaxAmount || tax != APIB.Tax || freight != APIB.Freight ||
                 total != APIB.ApprovedAmount) {
        APIB.PreTaxAmount = amount;
        APIB.Tax = tax;
        APIB.Freight = freight;
        APIB.ApprovedAmount = total;
      }
      InvoiceTotal = APIB.ApprovedAmount + APIB.NotApproved;
    }
    if (std::string e = WritePayments(); !e.empty()) return e;
    APIB.Attachments = w_.control("?ATTACHMENTSTAB").font_weight == 700 ? 1 : 0;
    if (OriginalRequest == InsertRecord || changed) invoices::LogInvoiceSaved(OriginalRequest == InsertRecord);
    return {};
  });
  // What the checks changed shows before the window manager takes the controls in again.
  return Level::Benign;
}

Level Form::SaveRecord() {
  // The invoice number: an invoice of the vendor holding it now that the entry's look did
  // not see was written at another station since; its warning is asked once the save is
  // undone, and keeping the number saves again.
  if (Request == InsertRecord || Request == ChangeRecord) {
    if (const auto found = invoices::DuplicateSinceLook(NumberLook, APIB.VendorID, APIB.InvoiceNo.view(),
                                                        APIB.InvoiceID)) {
      // Again the button that saved: OK, or "Print Check" (whose save comes before the check).
      const std::string again = w_.field() == "?PRINTCHECK" ? "?PRINTCHECK" : "?OK";
      ReportAfterSave([this, found, again] {
        const int a = WarnDuplicateNumber(found);
        if (a == 1) {
          invoices::SeenAlso(NumberLook, found);
          w_.post(klv::ui::Event::Accepted, again);
        } else if (a == 2) {
          w_.select("?APIB:INVOICENO");
        }
      });
      return Level::Notify;
    }
  }
  // A hand check's number: an instant check's (the count raised) was tested under the
  // check run lock as it printed. A number and account the invoice already had on file were
  // looked up when they were saved.
  if ((Request == InsertRecord || Request == ChangeRecord) && APIB.Prepaid == 1 && APIB.ChecksPrinted == 0) {
    const std::string number = clip(APIB.CheckNo), account = clip(APIB.CheckingAccount);
    bool stored = false;
    // Read through the alias: the form's own file keeps the row it loaded, against which
    // its write tells a change made at another station.
    if (Request == ChangeRecord)
      for (const auto& row : klv::db::rows(APIBALIAS, APIBALIAS.KeyInvoiceID, APIB.InvoiceID))
        stored = stored || (row.Prepaid == 1 && clip(row.CheckNo) == number && clip(row.CheckingAccount) == account);
    if (!stored && !number.empty()) {
      // The look and the commit under the account's check numbers lock, which an instant
      // check takes as it publishes and tests its number: whichever comes second sees the
      // other's.
      if (std::string e = HoldHandCheckNumbers(); !e.empty()) {
        ReportAfterSave([e] { klv::ui::message(e, "Invoice Not Saved", MessageIcon::Exclamation); });
        return Level::Notify;
      }
      const std::string holder = CheckNumberHolder(number, account, APIB.InvoiceID);
      if (!holder.empty() && !invoices::DuplicateCheckNumberAgreed(number, account, holder)) {
        ReportAfterSave([this, number, account, holder] {
          if (klv::ui::message(invoices::DuplicateCheckNumberText(number, account, holder, "|The invoice was not saved.|"),
                               "Duplicate Check Number Warning", MessageIcon::Exclamation, "&Yes|&No", 2) == 1) {
            invoices::AgreeDuplicateCheckNumber(number, account, holder);
            w_.post(klv::ui::Event::Accepted, "?OK");
            return;
          }
          APIB.CheckNo = "";
          w_.display("?APIB:CHECKNO");
          w_.select("?APIB:CHECKNO");
        });
        return Level::Notify;
      }
    }
  }
  return BrowseWindow::SaveRecord();
}

std::string Form::ConvertPOLines() {
  const klv::abc::BufferGuard keepPOD(POD);
  const klv::abc::BufferGuard keepPOR(POR);
  const klv::abc::BufferGuard keepAPDB(APDB);
  // 1. the invoice's links go
  if (klv::db::remove_rows(POREC, POREC.KeyInvoiceID, APIB.InvoiceID) != 0) return failure(" Deleting PORec");
  // 2. the line numbers already used, taken again in order
  std::vector<klv::rt::ULong> reuse;
  for (const auto& l : LinesOf(APIB.InvoiceID)) reuse.push_back(l.DetailID);
  std::size_t next_reuse = 0;
  // 3. each order line billed
  std::vector<PODETAIL_Record> lines;
  for (const auto& p : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, static_cast<klv::rt::Long>(APIB.POID)))
    if (p.QtyThisInvoice != 0 || p.PreTaxThisInvoice != 0) lines.push_back(p);
  for (auto& p : lines) {
    Dec q = p.QtyThisInvoice;
    std::string unit = clip(p.UnitName);
    long n = 1;
    bool serialized = false;
    std::string itemDescription;
    INMASTER.clear();
    INM.ItemID = p.ItemID;
    const bool item = !clip(p.ItemID).empty() && INMASTER.get(INMASTER.KeyItemID) == 0;
    if (item) itemDescription = clip(INM.Description);
    if (item && INM.Serialized) {
      serialized = true;
      if (unit != clip(INM.StockUnit)) {
        INCNVRT.clear();
        INC.ItemID = p.ItemID;
        INC.UnitName = p.UnitName;
        if (INCNVRT.get(INCNVRT.KeyItemUnit) == 0) {
          q = (q * Dec::from_double(INC.Factor)).round(4);
          unit = clip(INM.StockUnit);
        }
      }
      n = static_cast<long>(q.to_double());
      if (n < 1) n = 1;
    }
    std::vector<std::pair<klv::rt::Long, std::string>> units;  // serial unit and number per line
    if (serialized && n > 1) {
      if (std::string e = stock::RecordSerialRows(p.DetailID); !e.empty()) return e;
      for (const auto& s : klv::db::rows(PODETSER, PODETSER.KeyDetailID, p.DetailID))
        units.emplace_back(s.SerialID, clip(s.SerialNo));
    } else if (serialized) {
      std::string number;
      INSERIAL.clear();
      INS.SerialID = p.SerialID;
      if (p.SerialID != 0 && INSERIAL.get(INSERIAL.KeySerialID) == 0) number = clip(INS.SerialNo);
      units.emplace_back(p.SerialID, number);
    }
    // 4-7. n lines, the last taking what the others leave
    const Dec values[] = {p.PreTaxThisInvoice, p.TaxThisInvoice, p.PSTThisInvoice, p.FreightThisInvoice,
                          p.TotalThisInvoice};
    Dec taken[5] = {Dec(0), Dec(0), Dec(0), Dec(0), Dec(0)};
    Dec qtyTaken(0);
    for (long i = 0; i < n; ++i) {
      const bool last = i == n - 1;
      APDETB.clear();
      bool reused = false;
      if (next_reuse < reuse.size()) {
        APDB.DetailID = reuse[next_reuse++];
        if (APDETB.get(APDETB.KeyDetailID) != 0) return "Error Saving APDetB Record";
        reused = true;
      }
      const klv::rt::ULong id = APDB.DetailID;
      APDETB.clear();
      APDB.DetailID = id;
      APDB.InvoiceID = APIB.InvoiceID;
      APDB.ControlAccount = p.Account;
      APDB.DetailType = p.DetailType;
      APDB.JobID = p.JobID;
      APDB.CostCode = p.CostCode;
      APDB.EquipmentID = p.EquipmentID;
      APDB.CostCategory = p.CostCategory;
      APDB.ItemID = p.ItemID;
      std::string description = clip(p.Description);
      if (description.empty()) description = itemDescription;
      if (description.empty()) description = clip(APIB.Description);
      APDB.Description = description.substr(0, 100);
      APDB.LocationID = p.LocationID;
      APDB.BinID = p.BinID;
      std::string serialNo;
      if (serialized && static_cast<std::size_t>(i) < units.size()) {
        APDB.SerialID = static_cast<klv::rt::ULong>(units[static_cast<std::size_t>(i)].first);
        serialNo = units[static_cast<std::size_t>(i)].second;
        APDB.SERIALNO = serialNo;
      }
      const std::string type = clip(p.DetailType);
      if (type == "G/L Account") APDB.AccountDisplay = "Account: " + clip(p.Account);
      else if (type == "Job") APDB.AccountDisplay = "Job: " + clip(p.JobID) + " " + p.CostCode.str();
      else if (type == "Equipment") APDB.AccountDisplay = "Equipment: " + clip(p.EquipmentID) + " " + p.CostCategory.str();
      else if (type == "Inventory")
        APDB.AccountDisplay = serialized ? clip(p.ItemID) + "  SN: " + serialNo : p.ItemID.str();
      Dec part[5];
      for (int k = 0; k < 5; ++k) {
        part[k] = last ? values[k] - taken[k] : (values[k] / Dec(n)).round(2);
        taken[k] += part[k];
      }
      const Dec qty = last ? q - qtyTaken : (q / Dec(n)).round(4);
      qtyTaken += qty;
      APDB.Amount = part[0];
      APDB.TaxAmount = part[1];
      APDB.PSTAmount = part[2];
      APDB.FreightAmount = part[3];
      APDB.TotalAmount = part[4];
      APDB.Quantity = qty;
      APDB.UnitCost = qty == 0 ? Dec(0) : part[0] / qty;
      APDB.Taxable = p.Taxable;
      APDB.APPLYSHIPPING = p.ApplyShipping;
      APDB.UnitName = unit;
      if (reused) {
        if (APDETB.put() != 0) return "Error Saving APDetB Record";
      } else {
        APDB.DetailID = 0;
        if (APDETB.add() != 0) return "Error Inserting APDetB Record";
      }
    }
    // 8. the link, and the order line no longer carries what this invoice bills
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(p.DetailID);
    POR.InvoiceID = APIB.InvoiceID;
    POR.LinkType = "I";
    POR.Kept = 0;
    POR.QtyReceived = 0;
    POR.QtyReconciled = q;
    POR.PriceReconciled = p.PriceThisInvoice;
    POR.PreTaxReconciled = p.PreTaxThisInvoice;
    POR.TaxReconciled = p.TaxThisInvoice;
    POR.TotalReconciled = p.TotalThisInvoice;
    POR.LocationID = p.LocationID;
    POR.BinID = p.BinID;
    POR.SerialID = static_cast<klv::rt::ULong>(p.SerialID);
    PODETAIL.clear();
    POD.DetailID = p.DetailID;
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return failure(" Saving PODetail");
    POD.QtyThisInvoice = 0;
    POD.PriceThisInvoice = 0;
    POD.PreTaxThisInvoice = 0;
    POD.TaxThisInvoice = 0;
    POD.PSTThisInvoice = 0;
    POD.FreightThisInvoice = 0;
    POD.TotalThisInvoice = 0;
    POD.LocationID = "";
    POD.BinID = "";
    POD.SerialID = 0;
    if (PODETAIL.put() != 0) return failure(" Saving PODetail");
    if (POREC.add() != 0) return failure(" Inserting PORec");
  }
  // 4. line numbers left over
  for (; next_reuse < reuse.size(); ++next_reuse) {
    APDETB.clear();
    APDB.DetailID = reuse[next_reuse];
    if (APDETB.get(APDETB.KeyDetailID) != 0 || APDETB.remove() != 0) return failure(" Deleting APDetB");
  }
  return {};
}

std::string Form::HoldHandCheckNumbers() {
  const std::string account = clip(APIB.CheckingAccount);
  if (APIB.Prepaid != 1 || APIB.ChecksPrinted != 0 || clip(APIB.CheckNo).empty()) return {};
  const int rc = klvmisc::HoldCheckNumbersLock(account);
  if (rc == 0 || rc == klv::db::NoTransaction) return {};
  const std::string why = klv::db::error_sentence();
  return (why.empty() ? "Another station is saving or printing a check of account " + account + " right now." : why) +
         "|The invoice was not saved.";
}

std::string Form::WritePayments() {
  if (std::string e = invoices::ClearPayments(APIB.InvoiceID); !e.empty()) return e;
  if (APIB.Prepaid != 1 && APIB.Prepaid != 2) {
    invoices::ResetOpenInvoice(APIB);
    return {};
  }
  // A paid invoice: its payment, and each line paid its total with its share of it.
  invoices::SetPaidFields(APIB);
  return invoices::AddPayment(APIB, {.hand_check = 0, .ap_account = true, .line_shares = true});
}

void Form::TakeCompleted() {
  CarryValues();
  // The copy of the unposted invoices once the save is made (and only then): a copy that
  // cannot be made is told, and what was saved stays saved.
  if (const std::string failed = invoices::CopyUnpostedInvoiceFiles(); !failed.empty())
    klv::ui::message(failed, "Safety Copy Not Made", MessageIcon::Exclamation);
  klv::abc::BrowseWindow::TakeCompleted();
}

void Form::CarryValues() {
  invoices::MOD::LastVendorID = APIB.VendorID;
  if (invoices::MOD::RememberJob) {
    invoices::MOD::LastJobID = APIB.JobID;
    invoices::MOD::LastJobName = LOC_JobName.str().substr(0, 40);
  } else {
    invoices::MOD::LastJobID = "";
    invoices::MOD::LastJobName = "";
  }
  invoices::CarryPayType(invoices::MOD::RememberPayType != 0);
  SavedFlag = true;
  if (OriginalRequest == InsertRecord) {
    InvoiceAdded = true;
    if (APB.Reinsert == 1) {
      w_.control("?APIB:DISCOUNT:PROMPT:2").hidden = true;
      w_.control("?APIB:DISCOUNT:2").hidden = true;
      w_.select(invoices::ReconcilePO ? "?POTAB" : "?LINEITEMTAB");
      if (EntryWizard) WizardStep = 1;
    }
  }
}

}  // namespace klvap::invoice_form

namespace klvap::invoices {

std::string CopyUnpostedInvoiceFiles() {
  int rc = 0;
  {
    klv::db::Transaction tx;  // both copies as of one moment
    rc = tx.begin_all(5);
    if (rc == klv::db::TransactionActive) rc = 0;
    if (rc == 0) rc = klv::db::copy_table(klvdata::APINVB, InvoiceCopyName);
    if (rc == 0) rc = klv::db::copy_table(klvdata::APDETB, LineCopyName);
    if (rc == 0) rc = tx.commit();
  }
  if (rc == 0) return {};
  // Only a safety copy: the invoice stands. Told in words (the data layer's sentence when it
  // has one), never by the copy's file or a code.
  const klv::db::Failure f = klv::db::last_failure();
  const std::string why = f.code == rc ? f.sentence : std::string();
  return "The invoice was saved, but this station could not bring the safety copy of the unposted invoices up to "
         "date" +
         (why.empty() ? std::string(".") : ": " + why) + "|The next invoice saved brings it up to date.";
}

}  // namespace klvap::invoices
