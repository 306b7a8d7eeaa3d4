// "&Post Tagged Batches": the user's right to post, the tagged batches' claims, the
// duplicate prepaid check numbers, a stale posting activity an administrator may clear,
// and the hand-off to the posting controller through the posting guard; after a committed
// posting the repeating batches move on and every batch is untagged.
#include <string>
#include <vector>

#include "klvap/invoices/AdvanceRepeatingBatch.hpp"
#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/posting/PostingGuard.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/netuser_process.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/posting_claim.hpp"

namespace klvap {

// The one place the batch posting names its controller.
std::function<void()>& PostingControllerForBatches() {
  static std::function<void()> controller;
  return controller;
}

}  // namespace klvap

namespace klvap::invoices {

using namespace klvap::window_names;
using klv::rt::Long;

namespace {

constexpr const char* kActivity = "posting A/P Invoices";

// Another station of the company shows a posting activity whose process has not ended
// (a claim left by a process of this station that ended is cleared by the guard's claim).
// An administrator is offered to clear it (a posting that ended without clearing it on
// another station); false when the posting must wait.
bool ClearOrWaitForBusyUser() {
  klv::abc::BufferGuard keep(NET);
  klvmisc::PostingClaim busy;
  klv::db::Position busy_row;
  NETUSER.clear();
  NETUSER.set();
  while (NETUSER.next() == 0) {
    if (clip(NET.CompanyID) != clip(COMPANYID) || is_own_netuser_row(NET)) continue;
    if (clip(NET.Activity).empty() || netuser_process_ended(NET)) continue;
    busy.busy_user = clip(NET.UserID);
    busy.busy_activity = clip(NET.Activity);
    busy_row = NETUSER.position();
    break;
  }
  if (busy.busy_user.empty() || !klvdata::is_administrator(USR)) return true;  // the guard decides
  const std::string text = klvmisc::BusyMessage(busy, PostBusyLine);
  if (klv::ui::message(text, "Please Wait ...", MessageIcon::Information, "&OK|&Clear Activity") != 2) return false;
  if (klv::ui::message("Clear the activity of user " + busy.busy_user +
                           "?|Do this only when you are certain that the user is not posting.",
                       "Clear Activity", MessageIcon::Question, "&Yes|&No", 2) != 1)
    return false;
  if (NETUSER.get(busy_row) == 0) {
    NET.Activity = "";
    NET.PostingState = 0;
    if (NETUSER.put() != 0) {
      klv::ui::message(NETUSER.error() + " Saving NetUser");
      return false;
    }
    LogActivity("Cleared the activity \"" + busy.busy_activity + "\" of user " + busy.busy_user);
  }
  return true;
}

// Every tagged batch must still be this user's to post.
bool TaggedBatchesAreMine() {
  klv::abc::BufferGuard keep(APB);
  std::vector<Long> ids;
  for (const TagRow& row : TAGQUE) ids.push_back(row.TAGID);
  for (Long id : ids) {
    if (!ReadBatch(static_cast<unsigned>(id))) continue;
    if (SecuredFromMe()) {
      klv::ui::message("This batch can only be tagged by user " + clip(APB.UserID) + ".", "Unable to Tag Batch",
                       MessageIcon::Information);
      return false;
    }
    if (ClaimedByOther()) {
      klv::ui::message("Invoice batch " + std::to_string(APB.BatchID) + " is now in use by user " + clip(APB.InUseBy) +
                           ".|Untag it and tag it again to take it over.",
                       "Batch In Use", MessageIcon::Exclamation);
      return false;
    }
  }
  return true;
}

// The prepaid check numbers already used on posted payments; false when the user stops.
bool DuplicateChecksAccepted() {
  klv::abc::BufferGuard keep_invoice(APIB);
  klv::abc::BufferGuard keep_payment(APIP);
  std::vector<Long> ids;
  for (const TagRow& row : TAGQUE) ids.push_back(row.TAGID);
  for (Long id : ids) {
    const std::string batch = BatchNoText(static_cast<unsigned>(id));
    std::vector<APINVB_Record> prepaid;
    APINVB.clear();
    APIB.BatchNo = batch;
    APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
    while (APINVB.next() == 0 && clip(APIB.BatchNo) == batch) {
      const std::string check = clip(APIB.CheckNo);
      if (APIB.Prepaid != 1 || (!check.empty() && std::isalpha(static_cast<unsigned char>(check[0])))) continue;
      prepaid.push_back(APIB);
    }
    for (const APINVB_Record& invoice : prepaid) {
      // Where an instant check's number is tested (posted payments, the payments of the
      // invoices not posted yet, the ledger) and among the numbers a check run prints.
      const std::string holder =
          CheckNumberHolder(clip(invoice.CheckNo), clip(invoice.CheckingAccount), invoice.InvoiceID);
      if (holder.empty()) continue;
      const std::string text = "Invoice number " + clip(invoice.InvoiceNo) + " from Vendor " +
                               std::to_string(invoice.VendorID) + " in batch " + invoice.BatchNo.str() + "|" +
                               "has been flagged as having been prepaid using check |" + "number " +
                               clip(invoice.CheckNo) + ". This is a duplicate check number (" + holder + ").  |" +
                               "Do you wish to proceed with the posting anyway?";
      if (klv::ui::message(text, "Confirm Duplicate Check Number", MessageIcon::Question, "&Yes|&No", 2) != 1)
        return false;
    }
  }
  return true;
}

}  // namespace

void BatchBrowse::PostTaggedBatches() {
  USERFILE.clear();
  USR.UserID = USERID;
  if (const int read = USERFILE.get(USERFILE.KeyUserID); read != 0) {
    if (read != klv::db::RecordNotFound) {
      klv::ui::message(klvmisc::RightsUnreadable(USERFILE.error()), "Posting", MessageIcon::Exclamation);
      USERFILE.clear();
      return;
    }
    klv::ui::message(USERFILE.error() + " Getting User Record");
    USERFILE.clear();
  }
  if (USR.MayPostAP == 0) {
    BeepIfAudible();
    klv::ui::message("This user is not allowed to post Accounts Payable invoices.", "Access Denied",
                     MessageIcon::Exclamation);
    return;
  }
  // Nothing tagged: the highlighted batch is tagged first; still nothing tagged, no posting.
  if (!TagHighlightedWhenNoneTagged()) return;
  if (!TaggedBatchesAreMine()) return;
  if (!DuplicateChecksAccepted()) return;
  const bool backup = USR.BackupBeforePosting != 0;
  if (!ClearOrWaitForBusyUser()) return;
  PostingGuard(kActivity, 9, backup, PostingControllerForBatches(), [this] {
    AdvanceRepeatingBatch();
    RefreshBoth();
    win.post(klv::ui::Event::Accepted, "?DASUNTAGALL");
  });
}

}  // namespace klvap::invoices
