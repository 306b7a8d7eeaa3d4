// Deleting purchase orders from the browse: the questions for the highlighted order or
// the tagged ones, the unposted-invoice refusal, and one order's reversal, log line and
// removal in one transaction, its attachments' files removed once that has committed.
#include "klvap/purchasing/DeletePOMaster.hpp"

#include <vector>

#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/committed_cost.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap {

namespace purchasing {

namespace {

using namespace klvdata;
using klv::rt::clip;

}  // namespace

bool ReconciledByUnpostedInvoice(klv::rt::Long poid) {
  const klv::abc::BufferGuard keepB(APIB);
  APINVB.clear();
  if (APINVB.set() == 0)
    while (APINVB.next() == 0)
      if (static_cast<klv::rt::Long>(APIB.POID) == poid) return true;
  for (const auto& inv : klv::db::rows(APINV, APINV.KeyFPPosted, klv::rt::Short{0}))
    if (inv.POID == poid) return true;
  return false;
}

std::string ReverseOrder() {
  for (const auto& line : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID))
    if (std::string e = ReleaseOrderLine(line); !e.empty()) return e;
  return {};
}

std::string HoldOrderAndItsAttachments(klv::rt::Long poid, std::vector<klv::rt::ULong>& files) {
  if (const int lock = klvmisc::HoldPurchaseOrderLock(static_cast<long>(poid));
      lock != 0 && lock != klv::db::NoTransaction)
    return klv::db::error() + " Locking POMaster";
  const klv::abc::BufferGuard keep(IMG);
  int read = 0;
  for (const auto& img : klv::db::rows_of(
           IMAGES, IMAGES.KeyTypeNumericID,
           {klv::rt::Value(std::string("POMaster")), klv::rt::Value(static_cast<klv::rt::ULong>(poid))}, &read))
    files.push_back(img.RecordID);
  if (read != 0) return klv::db::error() + " Reading Images";
  return {};
}

void RemoveAttachmentFiles(const std::vector<klv::rt::ULong>& files) {
  const klv::abc::BufferGuard keep(IMG);
  for (klv::rt::ULong id : files) {
    IMAGES.clear();
    IMG.RecordID = id;
    klvmisc::REMOVEIMAGEFILE();
  }
}

std::string DeleteOrder(const std::function<bool()>& remove) {
  const POMASTER_Record order = POM;
  // The attachments whose stored files go once the order is gone.
  std::vector<klv::rt::ULong> files;
  std::string e;
  {
    klv::db::Transaction tx;
    const int rc = tx.begin_all(kWaitSeconds);
    if (rc != 0 && rc != klv::db::TransactionActive) return klv::db::error() + " Committing Files";
    // Read again inside the transaction, under the lock an invoice's save takes before it
    // links to the order: an invoice reconciled to the order at another station since the
    // browse looked, or being saved now, keeps the order; an attachment added at another
    // station just before is among those that go with it.
    e = HoldOrderAndItsAttachments(order.POID, files);
    if (e.empty() && ReconciledByUnpostedInvoice(order.POID)) e = std::string(kOrderBeingReconciled);
    if (e.empty()) e = ReverseOrder();
    if (e.empty() && GLO::LogUserActivity == 2) e = AddActivityLine("Deleted Purchase Order");
    if (e.empty()) {
      POM = order;
      // The removal reports its own failure (the error manager's message).
      if (!remove()) e = " Deleting POMaster";
    }
    if (e.empty() && tx.commit() != 0) e = klv::db::error() + " Committing Files";
    if (!e.empty()) tx.rollback();
  }
  if (!e.empty()) {
    POM = order;
    return e;
  }
  RemoveAttachmentFiles(files);
  return {};
}

}  // namespace purchasing

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::MessageIcon;
namespace pm = purchasing;

bool fetch(klv::rt::Long poid) {
  POMASTER.clear();
  POM.POID = poid;
  return POMASTER.get(POMASTER.KeyPOID) == 0;
}

// A refusal of the delete that the user has seen already needs no second message.
void report(const std::string& e) {
  if (e == pm::kOrderBeingReconciled)
    klv::ui::message(e, "Purchase Order Being Reconciled", MessageIcon::Exclamation);
  else if (!e.empty() && e != " Deleting POMaster")
    klv::ui::message(e);
}

void Highlighted() {
  if (POM.POID == 0 || !fetch(POM.POID)) return;
  if (klv::ui::message("Are you sure you want to delete the highlighted Purchase Order?", "Confirm Delete",
                       MessageIcon::Question, "&Yes|&No") != 1)
    return;
  if (pm::ReconciledByUnpostedInvoice(POM.POID)) {
    if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
    klv::ui::message(std::string(pm::kOrderBeingReconciled), "Purchase Order Being Reconciled",
                     MessageIcon::Exclamation);
    return;
  }
  // The browse's standard delete: the order form's delete, without a question of its own.
  report(pm::DeleteOrder([] {
    GLOBALREQUEST = DeleteRecord;
    UpdatePOMaster();
    return GLOBALRESPONSE == RequestCompleted;
  }));
}

void Tagged() {
  if (klv::ui::message("Are you sure you want to delete the tagged Purchase Order(s)?", "Confirm Delete",
                       MessageIcon::Question, "&Yes|&No") != 1)
    return;
  std::vector<klv::rt::Long> ids;
  for (const TagRow* r : TAGQUE.rows()) ids.push_back(r->TAGID);
  for (klv::rt::Long id : ids) {
    if (!fetch(id)) continue;
    if (pm::ReconciledByUnpostedInvoice(id)) {
      klv::ui::message("Purchase Order #" + clip(POM.PONumber) +
                           " is currently being reconciled by an unposted A/P Invoice.  The Purchase Order cannot be "
                           "deleted until the A/P Invoice is either posted or deleted.",
                       "Purchase Order Cannot Be Deleted", MessageIcon::Information);
      continue;
    }
    report(pm::DeleteOrder([] { return klv::abc::relate(POMASTER).Delete(false) == klv::ui::Level::Benign; }));
  }
}

}  // namespace

void DeletePOMaster() {
  int choice = 1;
  if (TAGQUE.records() != 0)
    choice = klv::ui::message("Do you want to delete the Highlighted Purchase Order|or the Tagged Purchase Orders?",
                              "Delete Which Purchase Orders?", MessageIcon::Question, "&Highlighted|&Tagged|&Cancel");
  if (choice == 1)
    Highlighted();
  else if (choice == 2)
    Tagged();
}

}  // namespace klvap
