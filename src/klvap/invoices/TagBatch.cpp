// Tagging batches for the proof listing, the date change and posting. The tag list is
// TAGQUE; a tagged batch is claimed by this user (APB:InUseBy), and untagging, Untag All
// and closing the browse give back only this user's claims; the invoice delete gives back
// another user's claim the clerk chose to proceed over, the invoice entry takes its claim
// and Tag All takes each batch's, by the same write.
#include <functional>
#include <string>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/ConfirmBatchInUse.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoices {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Long;

namespace {

// Writes the batch in APB with `InUseBy` := `by` when `still` holds for it. Only that
// column is written (the row's other columns as another station left them); a batch
// another station wrote since it was read (89) is read again and, when `still` holds for
// it as it is now, written once more: two stations tagging in one batch raced, and the
// loser showed "Record Changed By Another Station (89) Saving APBatch". A batch gone
// meanwhile (deleted or posted at another station) is `Gone`, told by the caller: a claim
// given back on it is done (no claim is left on it), a tag or the invoice entry tells it in
// its own words. Any other failure is told here and is `Failed`.
template <class Still>
BatchClaim SetInUseBy(const std::string& by, Still still) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!still()) return BatchClaim::Declined;
    if (clip(APB.InUseBy) == by) return BatchClaim::Written;
    APB.InUseBy = by;
    const int rc = APBATCH.put();
    if (rc == 0) return BatchClaim::Written;
    if (rc == klv::db::RecordNotAvailable) return BatchClaim::Gone;
    if (rc != klv::db::RecordChanged || attempt > 0) break;
    if (!ReadBatch(APB.BatchID)) {
      if (klv::db::errorcode() == klv::db::RecordNotFound) return BatchClaim::Gone;
      break;
    }
  }
  klv::ui::message(APBATCH.error() + " Saving APBatch");
  return BatchClaim::Failed;
}

// Whether a tag may claim the batch in APB as another user's claim on it stands: none, the
// holder this user already chose to override (`overridden`), a holder signed in whom the
// clerk proceeds over at "Batch In Use", or one not signed in (the takeover logged).
// `overridden` becomes the holder taken over.
bool MayTakeOver(unsigned batch, std::string& overridden) {
  if (!ClaimedByOther()) return true;
  const std::string by = clip(APB.InUseBy);
  if (by == overridden) return true;
  if (SignedIn(by)) {
    if (!AskBatchInUse(by)) return false;
  } else {
    LogActivity("Took over invoice batch (" + std::to_string(batch) + ") from user " + by + ", who is not signed in");
  }
  overridden = by;
  return true;
}

// A batch gone since the list read it (posted or deleted at another station) is not
// tagged: the clerk is told so in the batch's words.
void TellNotTagged(unsigned batch) {
  klv::ui::message(BatchNotOnFile(BatchNoText(batch), "The batch was not tagged."), "Batch Not On File",
                   klv::ui::MessageIcon::Exclamation);
}

void ReleaseTaggedBatches() {
  klv::ui::WaitCursor wait;
  klv::abc::BufferGuard keep(APB);
  std::vector<Long> ids;
  for (const TagRow& row : TAGQUE) ids.push_back(row.TAGID);
  for (Long id : ids)
    if (ReadBatch(static_cast<unsigned>(id))) GiveBackClaim();
}

}  // namespace

void GiveBackClaim() {
  SetInUseBy("", [] { return clip(APB.InUseBy) == clip(USERID); });
}

void GiveBackClaimOf(const std::string& holder) {
  SetInUseBy("", [&holder] { return clip(APB.InUseBy) == holder; });
}

BatchClaim ClaimBatch(const std::function<bool()>& may_claim) { return SetInUseBy(clip(USERID), may_claim); }

void BatchBrowse::TagBatch() {
  if (BRW3.Selected() == 0 || !BRW3.TakeNewSelection()) return;
  const unsigned batch = APB.BatchID;
  if (IsBatchTagged(batch)) {
    GiveBackClaim();
    UntagBatchId(batch);
  } else {
    // The claim is decided on the batch as read, and again should another station write
    // it before the claim is saved (a holder this user already chose to override is not
    // asked about again).
    std::string overridden;
    bool stop = false;
    auto may_claim = [&] {
      if (SecuredFromMe()) {
        klv::ui::message("This batch can only be tagged by user " + clip(APB.UserID) + ".", "Unable to Tag Batch",
                         klv::ui::MessageIcon::Information);
        stop = true;
        return false;
      }
      if (MayTakeOver(batch, overridden)) return true;
      stop = true;
      return false;
    };
    // A claim refused otherwise is told and the tagging goes on; a batch gone is not tagged.
    const BatchClaim claim = SetInUseBy(clip(USERID), may_claim);
    if (stop) return;
    if (claim == BatchClaim::Gone) {
      TellNotTagged(batch);
      BRW3.ResetQueue(true);
      ShowBatchSecurity();
      return;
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
      // Each claim is written as the single tag writes it: a batch another station wrote
      // since this read is read again and decided once more (secured since: left out;
      // claimed since by a user who is signed in: asked about, as the tag asks), its change
      // kept. A batch not claimed (declined, gone, or its write refused, told as the tag
      // tells it) is not tagged.
      std::string overridden;
      auto may_claim = [&] { return !SecuredFromMe() && MayTakeOver(batch, overridden); };
      const BatchClaim claim = SetInUseBy(clip(USERID), may_claim);
      if (claim == BatchClaim::Gone) TellNotTagged(batch);
      if (claim != BatchClaim::Written) continue;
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
