// The question asked when the batch in APB is in use at another station, and its answer for
// the invoice commands.
#include "klvap/invoices/ConfirmBatchInUse.hpp"

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using namespace klvdata;
using klv::rt::clip;

// Returns true only when the dialog answers 2, the second of its two buttons; any other result
// counts as not proceeding.
bool AskBatchInUse(const std::string& id) {
  const std::string text = "This invoice batch is flagged as being in use |by user " + id + ".  If you suspect that user " +
                           id + "|" + "is not currently using the batch, please check.|" +
                           "If you are certain there are no other users entering |" +
                           "or posting in this batch, you may select Proceed.";
  return klv::ui::message(text, "Batch In Use", klv::ui::MessageIcon::Exclamation, "&Cancel|&Proceed", 1) == 2;
}

// Judges only what APB holds, so the caller must have read the batch first. The tests run in
// order, and the question is reached only when another user who is signed in has the batch and it
// is not tagged here.
BatchInUseAnswer ConfirmBatchInUse() {
  const std::string by = clip(APB.InUseBy);
  if (by.empty() || by == clip(USERID)) return BatchInUseAnswer::Continue;
  // This branch writes the log line and answers Continue; it does not itself assign APB.InUseBy.
  if (!invoices::SignedIn(by)) {
    invoices::LogActivity("Took over invoice batch (" + std::to_string(APB.BatchID) + ") from user " + by +
                          ", who is not signed in");
    return BatchInUseAnswer::Continue;
  }
  if (invoices::IsBatchTagged(APB.BatchID)) return BatchInUseAnswer::Continue;
  return AskBatchInUse(by) ? BatchInUseAnswer::Proceed : BatchInUseAnswer::Stop;
}

}  // namespace klvap
