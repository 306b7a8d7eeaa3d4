// Tagging batches for the proof listing, the date change and posting. The tag list is
// TAGQUE; a tagged batch is claimed by this user (APB:InUseBy), and untagging, Untag All
// and closing the browse give back only this user's claims.
#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/ConfirmBatchInUse.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoices {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;

namespace {

// Gives back this user's claim of the batch in APB.
void ReleaseMine() {
  if (clip(APB.InUseBy) != clip(USERID)) return;
  APB.InUseBy = "";
  SaveBatch();
}

void ReleaseTaggedBatches() {
  klv::ui::WaitCursor wait;
  klv::abc::BufferGuard keep(APB);
  std::vector<Long> ids;
  for (const TagRow& row : TAGQUE) ids.push_back(row.TAGID);
  for (Long id : ids)
    if (ReadBatch(static_cast<unsigned>(id))) ReleaseMine();
}

}  // namespace

void BatchBrowse::TagBatch() {
  if (BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return;
  const unsigned batch = APB.BatchID;
  if (IsBatchTagged(batch)) {
    ReleaseMine();
    UntagBatchId(batch);
  } else {
    if (SecuredFromMe()) {
      klv::ui::message("This batch can only be tagged by user " + clip(APB.UserID) + ".", "Unable to Tag Batch",
                       klv::ui::MessageIcon::Information);
      return;
    }
    if (ClaimedByOther()) {
      const std::string by = clip(APB.InUseBy);
      if (SignedIn(by)) {
        if (!AskBatchInUse(by)) return;
      } else {
        LogActivity("Took over invoice batch (" + std::to_string(batch) + ") from user " + by +
                    ", who is not signed in");
      }
    }
    if (clip(APB.InUseBy) != clip(USERID)) {
      APB.InUseBy = USERID;
      SaveBatch();
    }
    TagBatchId(batch);
  }
  if (ReadBatch(batch)) BRW3.ResetFromFile();
  ShowBatchSecurity();
}

void BatchBrowse::TagAllBatches() {
  {
    klv::ui::WaitCursor wait;
    klv::abc::BufferGuard keep(APB);
    std::vector<unsigned> all;
    APBATCH.clear();
    APBATCH.set(APBATCH.KeySortID);
    while (APBATCH.next() == 0) {
      if (ClaimedByOther() && !IsBatchTagged(APB.BatchID)) {
        klv::ui::message("At least one Invoice Batch is currently in use by another user", "Cannot Tag All",
                         klv::ui::MessageIcon::Exclamation);
        return;
      }
      all.push_back(APB.BatchID);
    }
    TAGQUE.free();
    for (unsigned batch : all) {
      if (!ReadBatch(batch)) continue;
      // Other users' secured batches are neither tagged nor held.
      if (SecuredFromMe()) continue;
      if (clip(APB.InUseBy) != clip(USERID)) {
        APB.InUseBy = USERID;
        SaveBatch();
      }
      TagBatchId(batch);
    }
  }
  BRW3.ResetQueue(true);
  ShowBatchSecurity();
}

void BatchBrowse::UntagAllBatches() {
  ReleaseTaggedBatches();
  TAGQUE.free();
  if (!Dead && win.is_open()) {
    BRW3.ResetQueue(true);
    ShowBatchSecurity();
  }
}

// With nothing tagged, the commands on tagged batches tag the highlighted one first;
// false when it could not be tagged.
bool BatchBrowse::TagHighlightedWhenNoneTagged() {
  if (TAGQUE.records() == 0) TagBatch();
  return TAGQUE.records() != 0;
}

}  // namespace klvap::invoices
