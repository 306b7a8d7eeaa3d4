// Adding, changing and deleting invoices of the highlighted batch and deleting batches,
// with the batch's security and in-use claim checked in each operation, and the delete
// cascade of an invoice.
#include <string>
#include <string_view>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/ConfirmBatchInUse.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/LogDeletedInstantCheck.hpp"
#include "klvap/invoices/SelectTradeSub.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLAMORT.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/PREMPD.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::invoices {

using namespace klvap::window_names;
using klv::rt::ULong;

namespace {

void Fail(klv::db::File& f, const char* what) { klv::ui::message(f.error() + what); }

// Another user's secured batch: its invoices are not changed by this user.
bool RefuseSecured() {
  if (!SecuredFromMe()) return false;
  klv::ui::message("This batch can only be modified by user " + clip(APB.UserID) + ".", "Unable to Modify Batch",
                   MessageIcon::Information);
  return true;
}

// Claims the batch in APB for an invoice entry (Add or Change), after its "Batch In Use"
// question, by the batch claims' own write: only `InUseBy` is written. A batch another
// station changed meanwhile (the question open, or since the browse read it) is read again
// and claimed with that change kept, decided once more as the entry decides: secured by
// its owner since, refused; claimed since by a user other than the one the clerk was asked
// about (or who was taken over), asked about (or taken over) in turn. A batch posted or
// deleted meanwhile is not claimed and the entry stops, told with `not_done`. Written
// unless the entry stops.
BatchClaim ClaimForEntry(std::string_view not_done) {
  const unsigned batch = APB.BatchID;
  std::string answered = clip(APB.InUseBy);
  auto may_claim = [&answered] {
    if (RefuseSecured()) return false;
    if (ClaimedByOther() && clip(APB.InUseBy) != answered) {
      if (ConfirmBatchInUse() == BatchInUseAnswer::Stop) return false;
      answered = clip(APB.InUseBy);
    }
    return true;
  };
  const BatchClaim claim = ClaimBatch(may_claim);
  if (claim == BatchClaim::Written) MOD::InUseBatchID = static_cast<klv::rt::UShort>(batch);
  if (claim == BatchClaim::Gone)
    klv::ui::message(BatchNotOnFile(BatchNoText(batch), not_done), "Batch Not On File", MessageIcon::Exclamation);
  return claim;
}

// Whether a posted invoice holds the id (and which order it bills, in `order` when given):
// an unposted invoice made under such an id (the open-time repair made them while another
// station posted) shares its links with it.
bool PostedInvoiceHolds(ULong id, klv::rt::Long* order = nullptr) {
  klv::abc::BufferGuard keep(API);
  APINV.clear();
  API.InvoiceID = id;
  const bool held = APINV.get(APINV.KeyInvoiceID) != klv::db::RecordNotFound;
  if (order) *order = held ? static_cast<klv::rt::Long>(API.POID) : 0;
  return held;
}

// Whether the purchase order line belongs to the order.
bool LineOfOrder(klv::rt::Long detail, ULong order) {
  klv::abc::BufferGuard keep(POD);
  PODETAIL.clear();
  POD.DetailID = detail;
  return PODETAIL.get(PODETAIL.KeyDetailID) == 0 && POD.POID == static_cast<klv::rt::Long>(order);
}

// A. The purchase order lines the invoice billed, their serial numbers and its links.
void StepA(const DeleteCascade& c) {
  if (APIB.POID == 0) return;
  std::vector<klv::rt::Long> lines;
  {
    PODETAIL.clear();
    POD.POID = static_cast<klv::rt::Long>(APIB.POID);
    PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID);
    while (PODETAIL.next() == 0 && POD.POID == static_cast<klv::rt::Long>(APIB.POID)) lines.push_back(POD.DetailID);
  }
  for (klv::rt::Long id : lines) {
    PODETAIL.clear();
    POD.DetailID = id;
    if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
    const bool carries = !POD.QtyThisInvoice.is_zero() || POD.PriceThisInvoice != 0 || !POD.PreTaxThisInvoice.is_zero() ||
                         !POD.TaxThisInvoice.is_zero() || !POD.TotalThisInvoice.is_zero();
    if (!c.single && c.batch_too && !carries) continue;
    POD.QtyThisInvoice = 0;
    POD.PriceThisInvoice = 0;
    POD.PreTaxThisInvoice = 0;
    POD.TaxThisInvoice = 0;
    if (c.single) POD.FreightThisInvoice = 0;
    POD.TotalThisInvoice = 0;
    if (PODETAIL.put() != 0) Fail(PODETAIL, !c.single && !c.batch_too ? " Saving PODetail" : " Deleting PODetail");
    std::vector<klv::rt::Long> serials;
    PODETSER.clear();
    PODS.DetailID = id;
    PODETSER.set(PODETSER.KeyDetailID, PODETSER.KeyDetailID);
    while (PODETSER.next() == 0 && PODS.DetailID == id) serials.push_back(PODS.RecordID);
    for (klv::rt::Long s : serials) {
      PODETSER.clear();
      PODS.RecordID = s;
      if (PODETSER.get(PODETSER.KeyRecordID) == 0 && PODETSER.remove() != 0) Fail(PODETSER, " Deleting PODetSer");
    }
  }
  // A posted invoice under the same id keeps its links: only the links on this invoice's
  // own order's lines go, and none when the posted invoice bills that order too (whose
  // they are cannot be told).
  klv::rt::Long posted_order = 0;
  const bool shared_id = PostedInvoiceHolds(APIB.InvoiceID, &posted_order);
  if (shared_id && posted_order == static_cast<klv::rt::Long>(APIB.POID)) return;
  std::vector<ULong> links;
  POREC.clear();
  POR.InvoiceID = APIB.InvoiceID;
  POREC.set(POREC.KeyInvoiceID, POREC.KeyInvoiceID);
  while (POREC.next() == 0 && POR.InvoiceID == APIB.InvoiceID)
    if (POR.Kept == 0 && (!shared_id || LineOfOrder(static_cast<klv::rt::Long>(POR.DetailID), APIB.POID)))
      links.push_back(POR.RecordID);
  for (ULong r : links) {
    POREC.clear();
    POR.RecordID = r;
    if (POREC.get(POREC.KeyRecordID) == 0 && POREC.remove() != 0) Fail(POREC, " Deleting PORec");
  }
}

std::vector<ULong> LinesOf(ULong invoice) {
  std::vector<ULong> lines;
  klv::abc::BufferGuard keep(APDB);
  APDETB.clear();
  APDB.InvoiceID = invoice;
  APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID);
  while (APDETB.next() == 0 && APDB.InvoiceID == invoice) lines.push_back(APDB.DetailID);
  return lines;
}

// B. The retention the retention payment invoice paid on posted invoices.
void StepB() {
  if (clip(APIB.Type) != "R") return;
  for (ULong line : LinesOf(APIB.InvoiceID)) {
    APDETB.clear();
    APDB.DetailID = line;
    if (APDETB.get(APDETB.KeyDetailID) != 0 || APDB.AmtRec.is_zero()) continue;
    APINV.clear();
    API.InvoiceID = APDB.RecInvID;
    if (APINV.get(APINV.KeyInvoiceID) != 0) continue;
    API.RetentionToBePosted -= APDB.AmtRec;
    if (API.RetentionToBePosted.is_zero()) API.PayStatusFlag = "O";
    if (APINV.put() != 0) Fail(APINV, " Saving APInv");
  }
}

// C. Amortisation schedules linked to the invoice; those of a posted invoice under the
// same id are its own and stay linked.
void StepC() {
  if (PostedInvoiceHolds(APIB.InvoiceID)) return;
  std::vector<klv::db::Position> linked;
  GLAMORT.clear();
  GLAMORT.set();
  while (GLAMORT.next() == 0)
    if (GLA.InvoiceID == static_cast<klv::rt::Long>(APIB.InvoiceID) && GLA.KeepLink == 0)
      linked.push_back(GLAMORT.position());
  for (const auto& p : linked) {
    if (GLAMORT.get(p) != 0) continue;
    GLA.Linked = 0;
    GLA.InvoiceID = 0;
    if (GLAMORT.put() != 0) Fail(GLAMORT, " Saving GLAmort");
  }
}

// D. Attachment rows; their files go once the deletion stands.
void StepD(DeleteCascade& c) {
  std::vector<IMAGES_Record> rows;
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = APIB.InvoiceID;
  IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID);
  while (IMAGES.next() == 0 && clip(IMG.Type) == "APInvB" && IMG.NumericID == APIB.InvoiceID) rows.push_back(IMG);
  for (const auto& r : rows) {
    IMAGES.clear();
    IMG.RecordID = r.RecordID;
    if (IMAGES.get(IMAGES.KeyRecordID) != 0) continue;
    if (IMAGES.remove() != 0)
      Fail(IMAGES, " Deleting Images Record");
    else
      c.images.push_back(r);
  }
}

// E. Notes.
void StepE() {
  const std::string id = std::to_string(APIB.InvoiceID);
  std::vector<klv::rt::Long> notes;
  NOTES.clear();
  NOTE.FileName = "APInvB";
  NOTE.EntityID = id;
  NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID);
  while (NOTES.next() == 0 && clip(NOTE.FileName) == "APInvB" && clip(NOTE.EntityID) == id)
    notes.push_back(NOTE.RecordID);
  for (klv::rt::Long n : notes) {
    NOTES.clear();
    NOTE.RecordID = n;
    if (NOTES.get(NOTES.KeyRecordID) == 0 && NOTES.remove() != 0) Fail(NOTES, " Deleting Notes");
  }
}

// F. The activity line.
void StepF() {
  if (GLO::LogUserActivity != 2) return;
  std::string name;
  {
    klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) name = clip(APV.VendorName);
  }
  std::string text = "Deleted invoice";
  if (!clip(APIB.InvoiceNo).empty()) text += " #" + clip(APIB.InvoiceNo);
  const std::string amount = klv::rt::format_text(klv::rt::Value(APIB.ApprovedAmount.dec()), "@n$-18.2");
  text += " from vendor (" + std::to_string(APIB.VendorID) + ") " + name + " for " + amount;
  LogActivity(text.substr(0, 100));
}

// G. Lines with their payment shares.
void StepG() {
  for (ULong line : LinesOf(APIB.InvoiceID)) {
    std::vector<ULong> shares;
    APDETPMB.clear();
    APDPB.DetailID = line;
    APDETPMB.set(APDETPMB.KeyDetailID, APDETPMB.KeyDetailID);
    while (APDETPMB.next() == 0 && APDPB.DetailID == line) shares.push_back(APDPB.RecordID);
    for (ULong s : shares) {
      APDETPMB.clear();
      APDPB.RecordID = s;
      if (APDETPMB.get(APDETPMB.KeyRecordID) == 0 && APDETPMB.remove() != 0) Fail(APDETPMB, " Deleting APDetPmB");
    }
    APDETB.clear();
    APDB.DetailID = line;
    if (APDETB.get(APDETB.KeyDetailID) == 0 && APDETB.remove() != 0) Fail(APDETB, " Deleting APDetB");
  }
}

// H. The prepaid payment.
void StepH() {
  std::vector<ULong> payments;
  APINVPMB.clear();
  APIPB.InvoiceID = APIB.InvoiceID;
  APINVPMB.set(APINVPMB.KeyInvoiceID, APINVPMB.KeyInvoiceID);
  while (APINVPMB.next() == 0 && APIPB.InvoiceID == APIB.InvoiceID) payments.push_back(APIPB.RecordID);
  for (ULong p : payments) {
    APINVPMB.clear();
    APIPB.RecordID = p;
    if (APINVPMB.get(APINVPMB.KeyRecordID) == 0 && APINVPMB.remove() != 0) Fail(APINVPMB, " Deleting APInvPmB");
  }
}

// I. The invoice itself.
void StepI() {
  const ULong id = APIB.InvoiceID;
  klv::abc::BufferGuard keep(APIB);
  APINVB.clear();
  APIB.InvoiceID = id;
  if (APINVB.get(APINVB.KeyInvoiceID) == 0 && APINVB.remove() != 0) Fail(APINVB, " Deleting APInvB");
}

bool InvoiceOnFile(ULong id) {
  klv::abc::BufferGuard keep(APIB);
  APINVB.clear();
  APIB.InvoiceID = id;
  return APINVB.get(APINVB.KeyInvoiceID) == 0;
}

// The batch is a target of the payroll postings' invoices.
bool PayrollTarget(unsigned batch) {
  const klv::rt::Long b = batch;
  {
    klv::abc::BufferGuard keep(SYS);
    SYSTEMS.clear();
    SYSTEMS.set();
    if (SYSTEMS.next() == 0 &&
        (SYS.PayrollBatch1 == b || SYS.PayrollBatch2 == b || SYS.PayrollBatch3 == b || SYS.PayrollBatch4 == b))
      return true;
  }
  PRSTATE.clear();
  PRSTATE.set();
  while (PRSTATE.next() == 0)
    if (PRS.InvoiceBatch1 == b || PRS.InvoiceBatch2 == b || PRS.InvoiceBatch3 == b || PRS.InvoiceBatch4 == b ||
        PRS.InvoiceBatch5 == b)
      return true;
  PREMPD.clear();
  PREMPD.set();
  while (PREMPD.next() == 0)
    if (PRED.InvoiceBatch == b) return PRED.DeductionID != 0;
  return false;
}

// The invoices of the batch on file, in `ids`; answers what keeps the batch from being
// deleted ("billing", "instant check": the last such invoice decides), or nothing.
std::string BatchInvoices(const std::string& batch_no, std::vector<ULong>& ids) {
  std::string reason;
  klv::abc::BufferGuard keep(APIB);
  APINVB.clear();
  APIB.BatchNo = batch_no;
  APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
  while (APINVB.next() == 0 && clip(APIB.BatchNo) == batch_no) {
    ids.push_back(APIB.InvoiceID);
    if (APIB.UPBINVOICEID != 0) reason = "billing";
    if (APIB.Prepaid == 1 && APIB.ChecksPrinted != 0) reason = "instant check";
  }
  return reason;
}

// Tells why the batch is not deleted: one of BatchInvoices' reasons, or a sentence.
void RefuseBatchDelete(const std::string& reason) {
  BeepIfAudible();
  klv::ui::message(reason == "billing"
                       ? "This batch contains at least one Subcontract Invoice |which was created by an A/R Unit "
                         "Price Billing.  This |invoice cannot be deleted here.  To delete this invoice, |delete the "
                         "unposted Accounts Receivable Invoice displayed |in the A/R Invoices screen."
                   : reason == "instant check"
                       ? "This batch contains at least one invoice for which an |'Instant Check' has been printed.  "
                         "This invoice must|be deleted individually before the batch can be deleted."
                       : reason,
                   "Cannot Delete Batch", MessageIcon::Exclamation);
}

}  // namespace

void RunDeleteStep(char step, DeleteCascade& cascade) {
  switch (step) {
    case 'A': StepA(cascade); break;
    case 'B': StepB(); break;
    case 'C': StepC(); break;
    case 'D': StepD(cascade); break;
    case 'E': StepE(); break;
    case 'F': StepF(); break;
    case 'G': StepG(); break;
    case 'H': StepH(); break;
    case 'I': StepI(); break;
    default: break;
  }
}

void RemoveAttachmentFiles(DeleteCascade& cascade) {
  klv::abc::BufferGuard keep(IMG);
  for (const auto& r : cascade.images) {
    IMG = r;
    klvmisc::REMOVEIMAGEFILE();
  }
  cascade.images.clear();
}

// ------------------------------------------------------------------ the commands

int InvoiceList::Ask(int request) {
  if (Request == ViewRecord || owner.Request == ViewRecord) return BrowseClass::Ask(request);
  switch (request) {
    case InsertRecord: return owner.AddInvoice();
    case ChangeRecord: return owner.ChangeInvoice();
    case DeleteRecord: return owner.DeleteInvoice();
    default: return BrowseClass::Ask(request);
  }
}

int BatchList::Ask(int request) {
  if (Request == ViewRecord || owner.Request == ViewRecord) return BrowseClass::Ask(request);
  if (request == DeleteRecord) return owner.DeleteBatch();
  if (request == ChangeRecord) return owner.ChangeBatch();
  return BrowseClass::Ask(request);
}

int BatchBrowse::AddInvoice() {
  const bool have = BRW3.Selected() != 0 && BRW3.TakeNewSelection();
  MOD::RememberJob = have ? APB.RememberJobID : klv::rt::Byte{0};
  MOD::RememberPayType = have ? APB.DefaultPayType : klv::rt::Byte{0};
  if (MOD::RememberPayType == 0) MOD::LastPayType = 0;
  if (MOD::RememberJob == 0) {
    MOD::LastJobID = "";
    MOD::LastJobName = "";
  }
  MOD::LastInvoiceDate = 0;
  REPORTFILTER = "Invoice Entry";
  if (!have || APB.BatchID == 0) {
    BeepIfAudible();
    klv::ui::message("You cannot enter invoices unless a valid batch is created and highlighted.",
                     "Missing Invoice Batch", MessageIcon::Exclamation);
    return RequestCancelled;
  }
  if (RefuseSecured()) return RequestCancelled;
  if (ConfirmBatchInUse() == BatchInUseAnswer::Stop) return RequestCancelled;
  if (const BatchClaim claim = ClaimForEntry("The invoice was not added."); claim != BatchClaim::Written) {
    if (claim == BatchClaim::Gone) {
      BRW1.ResetQueue(true);
      BRW3.ResetQueue(true);
    }
    return RequestCancelled;
  }
  MOD::BatchInvoiceType = APB.DEFAULTINVOICETYPE.str();
  if (GENERIC) {
    MOD::InvoiceType = "T";
  } else {
    SelectTradeSub();
    if (clip(MOD::InvoiceType).empty()) return RequestCancelled;
  }
  const std::string type = clip(MOD::InvoiceType);
  if (type == "T" || type == "S") {
    SYSTEMS.clear();
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
    const std::string ask = clip(SYS.AskPOReconcile);
    if (ask == "N") {
      ReconcilePO = 0;
    } else if (ask == "A") {
      ReconcilePO = 1;
    } else if (type == "T") {
      ReconcilePO = klv::ui::message("Is there a Purchase Order associated |with this Invoice?",
                                     "Reconcile Purchase Order?", MessageIcon::Question, "&Yes|&No") == 1;
    } else {
      ReconcilePO = klv::ui::message("Is there a Subcontract Commitment associated|with this Invoice?",
                                     "Reconcile Commitment?", MessageIcon::Question, "&Yes|&No") == 1;
    }
  }
  {
    klv::abc::BufferGuard keep(APIB);
    APINVB.clear();
    APIB.InvoiceID = 0;
    if (APINVB.get(APINVB.KeyInvoiceID) == 0) (void)APINVB.remove();
  }
  return BRW1.BrowseClass::Ask(InsertRecord);
}

int BatchBrowse::ChangeInvoice() {
  REPORTFILTER = "Invoice Entry";
  if (BRW1.Selected() == 0 || BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return BRW1.BrowseClass::Ask(ChangeRecord);
  if (RefuseSecured()) return RequestCancelled;
  if (ConfirmBatchInUse() == BatchInUseAnswer::Stop) return RequestCancelled;
  if (const BatchClaim claim = ClaimForEntry("The invoice was not changed."); claim != BatchClaim::Written) {
    if (claim == BatchClaim::Gone) {
      BRW1.ResetQueue(true);
      BRW3.ResetQueue(true);
    }
    return RequestCancelled;
  }
  BRW1.TakeNewSelection();
  MOD::InvoiceType = APIB.Type.str();
  ReconcilePO = APIB.POID != 0 ? 1 : 0;
  return BRW1.BrowseClass::Ask(ChangeRecord);
}

int BatchBrowse::DeleteInvoice() {
  if (BRW1.Selected() == 0 || BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return BRW1.BrowseClass::Ask(DeleteRecord);
  if (RefuseSecured()) return RequestCancelled;
  const BatchInUseAnswer in_use = ConfirmBatchInUse();
  if (in_use == BatchInUseAnswer::Stop) return RequestCancelled;
  if (in_use == BatchInUseAnswer::Proceed) {
    // The claim the clerk was asked about, given back as it stands now: another station may
    // have changed, posted or deleted the batch while the question was open.
    MOD::InUseBatchID = 0;
    const unsigned batch = APB.BatchID;
    GiveBackClaimOf(clip(APB.InUseBy));
    // A batch posted or deleted meanwhile took its invoices with it: nothing to delete.
    if (const std::string gone = BatchStillOnFile(BatchNoText(batch), "The invoice was not deleted."); !gone.empty()) {
      klv::ui::message(gone, "Batch Not On File", MessageIcon::Exclamation);
      BRW1.ResetQueue(true);
      BRW3.ResetQueue(true);
      return RequestCancelled;
    }
  }
  BRW1.TakeNewSelection();
  if (APIB.UPBINVOICEID != 0) {
    BeepIfAudible();
    klv::ui::message("This is a Subcontract Invoice which was created |by an A/R Unit Price Billing.  It cannot be "
                     "deleted |here.  To delete this invoice, delete the associated |unposted Accounts Receivable "
                     "Invoice displayed in the |A/R Invoices screen.",
                     "Cannot Delete Batch", MessageIcon::Exclamation);
    return RequestCancelled;
  }
  bool log_check = false;
  if (APIB.Prepaid == 1 && APIB.ChecksPrinted != 0) {
    if (klv::ui::message("An 'Instant Check' has been printed for this invoice. If the invoice|is not posted, there "
                         "will be no permanent accounting record of|the payment. (A permanent record has been kept of "
                         "the fact that|the check was printed, including the payee, the amount and the |user "
                         "responsible.) ||Are you sure you wish to delete the highlighted record?",
                         "Confirm Delete", MessageIcon::Question, "&Yes|&No") != 1)
      return RequestCancelled;
    log_check = true;
  } else if (klv::ui::message("Are you sure you wish to delete the highlighted record?", "Confirm Delete",
                              MessageIcon::Question, "&Yes|&No") != 1) {
    return RequestCancelled;
  }
  // The question above is the delete's only one: the invoice form deletes without asking
  // again (a second question defaulting to Cancel made Enter, Enter delete nothing, without
  // a word), and nothing waits on the clerk inside the transaction below.
  MOD::DeleteConfirmed = 1;
  // One transaction: the cascade, the invoice form's deletion of the invoice, then its lines
  // and its payment. The invoice still on file afterwards undoes it all.
  const ULong id = APIB.InvoiceID;
  DeleteCascade cascade;
  klv::db::Transaction tx;
  (void)tx.begin(5, {&PODETAIL, &PODETSER, &POREC, &APINV, &GLAMORT, &IMAGES, &NOTES, &USERLOG, &POSTLOG, &APDETB,
                     &APDETPMB, &APINVPMB, &APINVB});
  // The batch's lock before anything is read: a line, note or attachment another station
  // is adding to the invoice commits first and is read with the rest, or finds the invoice
  // gone.
  if (const std::string batch_no = clip(APIB.BatchNo); !batch_no.empty() && batch_no.size() <= 5 &&
                                                        batch_no.find_first_not_of("0123456789") == std::string::npos)
    if (const int rc = klvmisc::HoldInvoiceBatchLock(std::stol(batch_no)); rc != 0 && rc != klv::db::NoTransaction) {
      tx.rollback();
      klv::ui::message(rc == klv::db::FileLocked ? "Invoice " + clip(APIB.InvoiceNo) +
                                                       " is being written at another station.  Nothing was "
                                                       "deleted.|Please try again when it is saved."
                                                 : klv::db::error() + " Locking APBatch",
                       "Invoice Not Deleted", MessageIcon::Exclamation);
      return RequestCancelled;
    }
  if (log_check) LogDeletedInstantCheck();
  for (char step : {'A', 'B', 'C', 'D', 'E', 'F'}) RunDeleteStep(step, cascade);
  MOD::InvoiceType = APIB.Type.str();
  ReconcilePO = APIB.POID != 0 ? 1 : 0;
  const int response = RunForm(2, DeleteRecord);
  MOD::DeleteConfirmed = 0;
  const bool deleted = !InvoiceOnFile(id);
  // The trade form deletes the invoice's row alone: its lines with their payment shares and
  // its prepaid payment go here, read inside the same transaction (the subcontract and
  // retention forms took theirs already, and find none).
  if (deleted) {
    klv::abc::BufferGuard keep(APIB);
    APIB.InvoiceID = id;
    for (char step : {'G', 'H'}) RunDeleteStep(step, cascade);
  }
  if (tx.owns()) {
    if (deleted) {
      if (tx.commit() != 0) klv::ui::message(klv::db::error() + " Deleting APInvB");
    } else {
      tx.rollback();
      cascade.images.clear();
    }
  }
  if (deleted) RemoveAttachmentFiles(cascade);
  BRW1.ResetQueue(true);
  BRW3.ResetQueue(true);
  return deleted ? RequestCompleted : response == RequestCompleted ? RequestCancelled : response;
}

int BatchBrowse::ChangeBatch() {
  if (BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return BRW3.BrowseClass::Ask(ChangeRecord);
  if (ConfirmBatchInUse() == BatchInUseAnswer::Stop) return RequestCancelled;
  const int response = BRW3.BrowseClass::Ask(ChangeRecord);
  ShowBatchSecurity();
  return response;
}

int BatchBrowse::DeleteBatch() {
  if (BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return BRW3.BrowseClass::Ask(DeleteRecord);
  if (SecuredFromMe()) {
    klv::ui::message("This batch can only be deleted by user " + clip(APB.UserID) + ".", "Unable to Delete Batch",
                     MessageIcon::Information);
    return RequestCancelled;
  }
  if (ConfirmBatchInUse() == BatchInUseAnswer::Stop) return RequestCancelled;
  const unsigned batch = APB.BatchID;
  const std::string batch_no = BatchNoText(batch);
  const bool payroll = PayrollTarget(batch);
  // The refusals, from the invoices of the batch on file (not the rows the list shows): the
  // clerk's first word; they are read again inside the delete.
  {
    std::vector<ULong> ids;
    if (const std::string reason = BatchInvoices(batch_no, ids); !reason.empty()) {
      RefuseBatchDelete(reason);
      return RequestCancelled;
    }
  }
  bool batch_too = false;
  if (payroll) {
    if (klv::ui::message("This will delete any unposted A/P Invoices |contained in the highlighted Batch.  You "
                         "|cannot delete the batch itself since it |has been selected as a target for invoice "
                         "|creation during Payroll Timesheet Postings. |Do you wish to delete all the invoices "
                         "from|this batch at this time?",
                         "Confirm Invoice Batch Delete", MessageIcon::Question, "&Yes|&No") != 1)
      return RequestCancelled;
  } else {
    const int choice = klv::ui::message(
        "This will delete any unposted A/P Invoices |contained in the highlighted Batch.  If you |desire, it can also "
        "delete the batch itself.||Do you wish to delete just the invoices, or |both the invoices and the batch?",
        "Confirm Invoice Batch Delete", MessageIcon::Question, "&Invoices|&Batch|&Cancel");
    if (choice != 1 && choice != 2) return RequestCancelled;
    batch_too = choice == 2;
  }
  DeleteCascade cascade;
  cascade.single = false;
  cascade.batch_too = batch_too;
  // One transaction for the invoices and the batch row, under the lock that an import, an
  // invoice save or a copy into the batch takes before it reads the batch: what such a
  // write committed first is read here and deleted with the rest; a write after it finds
  // the batch gone. No invoice is left behind in a batch that is not on file.
  std::string refused;
  bool batch_on_file = false;
  int response = RequestCancelled;
  {
    klv::ui::WaitCursor wait;
    klv::db::Transaction tx;
    (void)tx.begin(5, {&PODETAIL, &PODETSER, &POREC, &APINV, &GLAMORT, &APDETB, &APDETPMB, &APINVPMB, &IMAGES, &NOTES,
                       &USERLOG, &APINVB, &APBATCH});
    // A delete that goes on without its transaction (not had in time) reads the batch all the same.
    if (const int rc = klvmisc::HoldInvoiceBatchLock(static_cast<long>(batch)); rc != 0 && rc != klv::db::NoTransaction)
      refused = rc == klv::db::FileLocked ? "Invoices are being added to batch " + batch_no +
                                                " at another station.  Nothing was deleted.|Please try again when "
                                                "they are saved."
                                          : klv::db::error() + " Locking APBatch";
    std::vector<ULong> ids;
    if (refused.empty()) refused = BatchInvoices(batch_no, ids);
    if (refused.empty()) {
      klv::abc::BufferGuard keep(APIB);
      for (ULong id : ids) {
        APINVB.clear();
        APIB.InvoiceID = id;
        if (APINVB.get(APINVB.KeyInvoiceID) != 0) continue;
        for (char step : {'A', 'B', 'C', 'G', 'H', 'D', 'E', 'F', 'I'}) RunDeleteStep(step, cascade);
      }
    }
    // The batch goes in the same transaction, through the batch form's delete, which joins it.
    batch_on_file = refused.empty() && batch_too && ReadBatch(batch);
    if (batch_on_file) {
      if (GLO::LogUserActivity == 2) LogActivity("Deleted invoice batch (" + batch_no + ") " + clip(APB.Description));
      response = BRW3.BrowseClass::Ask(DeleteRecord);
    }
    if (!refused.empty() || (batch_on_file && response != RequestCompleted)) {
      tx.rollback();
      cascade.images.clear();
      response = RequestCancelled;
    } else if (tx.owns() && tx.commit() != 0) {
      klv::ui::message(klv::db::error() + " Deleting APInvB");
      cascade.images.clear();
      response = RequestCancelled;
    }
  }
  if (!refused.empty()) RefuseBatchDelete(refused);
  RemoveAttachmentFiles(cascade);
  BRW1.ResetQueue(true);
  // The batch's list shows the file as it stands (the delete's own refresh already did).
  if (response == RequestCompleted)
    UntagBatchId(batch);
  else
    BRW3.ResetQueue(true);
  if (batch_on_file) ShowBatchSecurity();
  return response;
}

}  // namespace klvap::invoices
