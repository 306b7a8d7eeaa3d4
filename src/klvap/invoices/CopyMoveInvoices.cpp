// Copy and move of invoices from the highlighted batch into another batch of the batch
// browse: by the Copy or Move button followed by Paste, or by dragging invoices onto a
// batch row (Ctrl held at the drop copies). A move only changes the invoices' batch; a copy
// makes new invoices with their lines, prepaid payment and its shares, notes and
// attachments. A batch another user secured receives nothing.
#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvap/invoices/ConfirmBatchInUse.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "siblings/klvmisc/write_locks.hpp"

namespace klvap::invoices {

using namespace klvap::window_names;
using klv::rt::ULong;

namespace {

// A file error: the error text, then the operation and file.
void FileError(klv::db::File& file, const char* what) { klv::ui::message(file.error() + what); }

// Inserts the buffer of `file` under a new number of its record-id key.
bool InsertRenumbered(klv::db::File& file, klv::db::Key& key, ULong& id, const char* numbering,
                      const char* inserting) {
  id = 0;
  if (file.prime_number(key) != 0) {
    FileError(file, numbering);
    return false;
  }
  if (file.add() != 0) {
    FileError(file, inserting);
    return false;
  }
  return true;
}

// The unposted invoices that have notes or attachments: an invoice that has neither needs
// no look for them. Read once for a whole copy (a key-order range each), where a look per
// invoice would cost two queries.
struct InvoiceExtras {
  std::unordered_set<std::string> noted;  // entity ids of notes
  std::unordered_set<ULong> attached;     // invoice ids of attachments
  explicit InvoiceExtras(bool read) {
    if (!read) return;
    klv::abc::BufferGuard keep_note(NOTE);
    klv::abc::BufferGuard keep_image(IMG);
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID);
    while (NOTES.next() == 0 && klv::rt::upper(clip(NOTE.FileName)) == "APINVB")
      if (clip(NOTE.FileName) == "APInvB") noted.insert(clip(NOTE.EntityID));
    IMAGES.clear();
    IMG.Type = "APInvB";
    IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID);
    while (IMAGES.next() == 0 && klv::rt::upper(clip(IMG.Type)) == "APINVB")
      if (clip(IMG.Type) == "APInvB") attached.insert(IMG.NumericID);
  }
};

// Reads, in the order of `key` (whose first component is the invoice id `id()` of the
// buffer), the records of `file` that belong to the invoices `ids` (ascending): one scan
// over a run of wanted ids, started again at the next wanted id only where an invoice that
// is not wanted lies between, so a dense selection is read in a few pages rather than a
// query per invoice. `take` finds each record in the buffer.
template <class Id, class Take>
void ReadForInvoices(klv::db::File& file, klv::db::Key& key, Id id, const std::vector<ULong>& ids, Take take) {
  std::size_t wanted = 0;
  bool start = true;
  while (wanted < ids.size()) {
    if (start) {
      file.clear();
      id() = ids[wanted];
      file.set(key, key);
      start = false;
    }
    if (file.next() != 0) return;
    const ULong got = id();
    while (wanted < ids.size() && ids[wanted] < got) ++wanted;
    if (wanted == ids.size()) return;
    if (got == ids[wanted])
      take();
    else
      start = true;
  }
}

// The records a copy starts from, read for a part of the selection before any of it is
// copied (the copies' own rows are written after, so they are never read as sources): the
// invoices, their lines in key order, and which of them have a prepaid payment.
struct CopySources {
  std::unordered_map<ULong, APINVB_Record> invoices;
  std::unordered_map<ULong, std::vector<APDETB_Record>> lines;
  std::unordered_set<ULong> paid;

  explicit CopySources(std::vector<ULong> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ReadForInvoices(APINVB, APINVB.KeyInvoiceID, []() -> ULong& { return APIB.InvoiceID; }, ids,
                    [this] { invoices.emplace(APIB.InvoiceID, APIB); });
    ReadForInvoices(APDETB, APDETB.KeyInvoiceID, []() -> ULong& { return APDB.InvoiceID; }, ids,
                    [this] { lines[APDB.InvoiceID].push_back(APDB); });
    ReadForInvoices(APINVPMB, APINVPMB.KeyInvoiceID, []() -> ULong& { return APIPB.InvoiceID; }, ids,
                    [this] { paid.insert(APIPB.InvoiceID); });
  }
};

// How many selected invoices are read ahead at a time (their records held in memory).
constexpr std::size_t kCopyChunk = 4096;

// Copies the invoice `source` into batch `target`. An invoice that reconciles a purchase
// order is refused; `skipped` collects the attachments whose file could not be copied.
void CopyOneInvoice(ULong source, unsigned target, const InvoiceExtras& known, const CopySources& read,
                    std::vector<std::string>& skipped) {
  const auto found = read.invoices.find(source);
  if (found == read.invoices.end()) return;
  const APINVB_Record& invoice = found->second;
  if (invoice.POID != 0) {
    klv::ui::message("This is an Invoice which reconciles a Purchase Order.  It cannot be copied to another batch.",
                     "Unable to Copy Invoice", MessageIcon::Asterisk);
    return;
  }

  // The lines in key order (nothing changes them before they are copied).
  static const std::vector<APDETB_Record> kNoLines;
  const auto has_lines = read.lines.find(source);
  const std::vector<APDETB_Record>& lines = has_lines == read.lines.end() ? kNoLines : has_lines->second;

  std::vector<std::pair<bool, ULong>> extras;  // (note?, record id)
  if (known.noted.count(std::to_string(source)) != 0) {
    NOTES.clear();
    NOTE.FileName = "APInvB";
    NOTE.EntityID = std::to_string(source);
    NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID);
    while (NOTES.next() == 0 && clip(NOTE.FileName) == "APInvB" && clip(NOTE.EntityID) == std::to_string(source))
      extras.emplace_back(true, static_cast<ULong>(NOTE.RecordID));
  }
  if (known.attached.count(source) != 0) {
    IMAGES.clear();
    IMG.Type = "APInvB";
    IMG.NumericID = source;
    IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID);
    while (IMAGES.next() == 0 && clip(IMG.Type) == "APInvB" && IMG.NumericID == source)
      extras.emplace_back(false, IMG.RecordID);
  }

  bool paid = false;
  APINVPMB_Record payment{};
  if (read.paid.count(source) != 0) {
    APINVPMB.clear();
    APIPB.InvoiceID = source;
    paid = APINVPMB.get(APINVPMB.KeyInvoiceID) == 0;
    payment = APIPB;
  }

  // The new invoice: nothing of it has been printed or billed yet.
  APIB = invoice;
  APIB.BatchNo = BatchNoText(target);
  APIB.ChecksPrinted = 0;
  APIB.UPBINVOICEID = 0;
  ULong copy = 0;
  if (!InsertRenumbered(APINVB, APINVB.KeyInvoiceID, copy, " Autoincrementing APInvB", " Inserting APInvB")) return;
  copy = APIB.InvoiceID;

  ULong new_payment = 0;
  if (paid) {
    APIPB = payment;
    APIPB.InvoiceID = copy;
    if (InsertRenumbered(APINVPMB, APINVPMB.KeyRecordID, new_payment, " Autoincrementing APInvPmB",
                         " Inserting APInvPmB"))
      new_payment = APIPB.RecordID;
  }

  for (const APDETB_Record& line : lines) {
    APDB = line;
    // A line's share of the prepaid payment goes with it; without a payment there is none
    // to look for.
    bool shared = false;
    APDETPMB_Record share{};
    if (paid && new_payment != 0) {
      APDETPMB.clear();
      APDPB.DetailID = line.DetailID;
      shared = APDETPMB.get(APDETPMB.KeyDetailID) == 0;
      share = APDPB;
    }
    APDB.InvoiceID = copy;
    ULong new_line = 0;
    if (!InsertRenumbered(APDETB, APDETB.KeyDetailID, new_line, " Autoincrementing APDetB", " Inserting APDetB"))
      continue;
    new_line = APDB.DetailID;
    if (shared && paid && new_payment != 0) {
      APDPB = share;
      APDPB.APIPID = new_payment;
      APDPB.DetailID = new_line;
      ULong unused = 0;
      InsertRenumbered(APDETPMB, APDETPMB.KeyRecordID, unused, " Autoincrementing APDetPmB", " Inserting APDetPmB");
    }
  }

  for (const auto& [note, id] : extras) {
    if (note) {
      NOTES.clear();
      NOTE.RecordID = static_cast<klv::rt::Long>(id);
      if (NOTES.get(NOTES.KeyRecordID) != 0) continue;
      NOTE.EntityID = std::to_string(copy);
      NOTE.RecordID = 0;
      if (NOTES.prime_number(NOTES.KeyRecordID) == 0) (void)NOTES.add();
      continue;
    }
    IMAGES.clear();
    IMG.RecordID = id;
    if (IMAGES.get(IMAGES.KeyRecordID) != 0) continue;
    PDFFILENAME = "";
    klvmisc::EXTRACTIMAGEFILE(false);
    if (clip(PDFFILENAME).empty()) {
      // The attachment's file cannot be had: the copy goes without it.
      skipped.push_back(clip(IMG.Caption).empty() ? clip(IMG.FileName) : clip(IMG.Caption));
      continue;
    }
    IMG.NumericID = copy;
    if (clip(PDFFILENAME) != clip(IMG.FileName)) IMG.FileName = PDFFILENAME;
    IMG.RecordID = 0;
    if (IMAGES.prime_number(IMAGES.KeyRecordID) != 0 || IMAGES.add() != 0) continue;
    klvmisc::STOREIMAGEFILE();
  }
}

}  // namespace

void BatchBrowse::BuildSelectedInvoiceList() {
  SelectedInvoiceList.clear();
  if (HideInvoices) return;
  klv::abc::BufferGuard keep(APIB);
  const std::string batch = BatchNoText(APB.BatchID);
  SelectedFromBatch = APB.BatchID;
  APINVB.clear();
  APIB.BatchNo = batch;
  APINVB.set(APINVB.KeyBatchNo, APINVB.KeyBatchNo);
  while (APINVB.next() == 0 && clip(APIB.BatchNo) == batch)
    if (SelectedInvoices.count(APIB.InvoiceID) != 0) SelectedInvoiceList.push_back(APIB.InvoiceID);
  if (SelectedInvoiceList.empty() && BRW1.Records() != 0 && BRW1.Selected() != 0 && BRW1.TakeNewSelection())
    SelectedInvoiceList.push_back(APIB.InvoiceID);
}

void BatchBrowse::CopyMoveInvoices(long drop_row, bool ctrl) {
  long target_row = 0;
  if (clip(TransferMode).empty()) {
    TransferMode = ctrl ? "Copy" : "Move";
    BuildSelectedInvoiceList();
    DropRow = drop_row;
    target_row = drop_row;
  } else {
    target_row = BRW3.Selected();
  }
  const auto finish = [this] {
    TransferMode = "";
    SelectedInvoiceList.clear();
  };
  const klv::abc::BrowseRow* row = target_row != 0 ? BRW3.Row(target_row) : nullptr;
  if (!row || row->values.size() < 2) {
    finish();
    return;
  }
  const auto target = static_cast<unsigned>(row->values[1].as_real());
  {
    klv::abc::BufferGuard keep(APB);
    if (!ReadBatch(target)) {
      finish();
      return;
    }
    if (APB.SECURE != 0 && clip(APB.UserID) != clip(USERID)) {
      klv::ui::message("The target batch is a secure batch belonging|to user " + clip(APB.UserID) +
                           ". Please drag to another batch.",
                       "Secure Batch", MessageIcon::Asterisk);
      finish();
      return;
    }
    // A batch another signed-in user is working in is not written behind their back.
    if (ConfirmBatchInUse() == BatchInUseAnswer::Stop) {
      finish();
      return;
    }
  }

  std::vector<std::string> skipped, not_moved;
  {
    klv::ui::WaitCursor wait;
    klv::db::Transaction tx;
    const bool move = TransferMode == "Move";
    // Another station's write holds the company file for longer than the wait: nothing is
    // written at all rather than each row on its own.
    if (tx.begin(5, {&APINVB, &APDETB, &APINVPMB, &APDETPMB, &NOTES, &IMAGES}) == klv::db::FileLocked) {
      klv::ui::message("Another station is posting or writing invoices. Nothing was copied or moved.|Please try "
                       "again when it is finished.",
                       "Batch In Use", MessageIcon::Exclamation);
      finish();
      return;
    }
    klv::abc::BufferGuard keep(APIB);
    // The batches written, under the locks their postings and other writers take, in
    // ascending order: the target, and for a move the batch its invoices leave, so that two
    // stations moving one invoice move it one after the other.
    std::vector<unsigned> locked{target};
    if (move && SelectedFromBatch != 0 && SelectedFromBatch != target) locked.push_back(SelectedFromBatch);
    std::sort(locked.begin(), locked.end());
    for (const unsigned batch : locked) {
      const int rc = klvmisc::HoldInvoiceBatchLock(static_cast<long>(batch));
      if (rc == 0 || rc == klv::db::NoTransaction) continue;
      const std::string sentence = klv::db::error_sentence();
      tx.rollback();
      if (rc == klv::db::FileLocked) {
        klv::ui::message("Batch " + std::to_string(batch) + " is being posted or written at another station. Nothing "
                         "was copied or moved.|Please try again when it is finished.",
                         "Batch In Use", MessageIcon::Exclamation);
      } else {
        klv::ui::message(sentence + "|Nothing was copied or moved.", move ? "Move Invoices" : "Copy Invoices",
                         MessageIcon::Exclamation);
      }
      finish();
      return;
    }
    // The target as it is now.
    if (const std::string gone = BatchStillOnFile(BatchNoText(target), "Nothing was copied or moved."); !gone.empty()) {
      tx.rollback();
      klv::ui::message(gone, "Batch Not On File", MessageIcon::Exclamation);
      finish();
      return;
    }
    const InvoiceExtras known(!move);
    if (move) {
      // Each invoice as it is now: one moved, posted or deleted at another station since its
      // clerk chose it stays where that station left it.
      const std::string from = SelectedFromBatch != 0 ? BatchNoText(SelectedFromBatch) : "";
      for (ULong id : SelectedInvoiceList) {
        APINVB.clear();
        APIB.InvoiceID = id;
        if (APINVB.get(APINVB.KeyInvoiceID) != 0) {
          if (!from.empty())
            not_moved.push_back("An invoice of batch " + from + " (id " + std::to_string(id) +
                                ") was posted or deleted at another station since you chose it.");
          continue;
        }
        if (!from.empty() && clip(APIB.BatchNo) != from) {
          not_moved.push_back("Invoice " + clip(APIB.InvoiceNo) + " was moved to batch " + clip(APIB.BatchNo) +
                              " at another station since you chose it; it stays there.");
          continue;
        }
        APIB.BatchNo = BatchNoText(target);
        if (APINVB.put() != 0) FileError(APINVB, " Saving APInvB");
      }
    } else {
      // In the selection's order, a part at a time: that part's sources read first.
      for (std::size_t from = 0; from < SelectedInvoiceList.size(); from += kCopyChunk) {
        const auto first = SelectedInvoiceList.begin() + static_cast<std::ptrdiff_t>(from);
        const auto last = SelectedInvoiceList.begin() +
                          static_cast<std::ptrdiff_t>(std::min(SelectedInvoiceList.size(), from + kCopyChunk));
        const CopySources read(std::vector<ULong>(first, last));
        for (auto it = first; it != last; ++it) CopyOneInvoice(*it, target, known, read, skipped);
      }
    }
    if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Saving APInvB");
  }
  if (!not_moved.empty()) {
    std::string text = not_moved.size() == 1 ? "One invoice was not moved:" : "These invoices were not moved:";
    for (const auto& s : not_moved) text += "|" + s;
    klv::ui::message(text, "Move Invoices", MessageIcon::Exclamation);
  }
  if (!skipped.empty()) {
    std::string text = "These attachments could not be copied:";
    for (const auto& s : skipped) text += "|" + s;
    klv::ui::message(text, "Copy Invoices", MessageIcon::Exclamation);
  }
  SelectedInvoices.clear();
  RefreshBoth();
  UntagAllBatches();
  finish();
}

}  // namespace klvap::invoices
