#pragma once
// The batch browse's window, shared by the files that build its parts: the lists and
// events (BrowseAPBatch.cpp), the repair at open (BrowseAPBatch_Repair.cpp), the manual
// order (BrowseAPBatch_Move.cpp), the invoice and batch maintenance
// (BrowseAPBatch_Maintenance.cpp), the tagging (TagBatch.cpp), the Post path
// (PostTaggedBatches.cpp) and the copy and move of invoices (CopyMoveInvoices.cpp).
#include <set>
#include <string>
#include <vector>

#include "klvdata/files/IMAGES.hpp"
#include "platform/abc/browse.hpp"
#include "platform/db/backup.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::invoices {

struct BatchBrowse;

// The batches, in their manual order.
struct BatchList : klv::abc::BrowseClass {
  explicit BatchList(BatchBrowse& owner);
  BatchBrowse& owner;
  void SetQueueRecord(klv::abc::BrowseRow& row) override;
  int Ask(int request) override;
};

// The invoices of the highlighted batch.
struct InvoiceList : klv::abc::BrowseClass {
  explicit InvoiceList(BatchBrowse& owner);
  BatchBrowse& owner;
  void SetQueueRecord(klv::abc::BrowseRow& row) override;
  void ApplyRange(klv::db::View& view) override;
  void ResetFromView() override;
  void PrimeRecord() override;
  int Ask(int request) override;
};

struct BatchBrowse : klv::abc::BrowseWindow {
  klv::ui::Window win{"Accounts Payable Invoices"};
  InvoiceList BRW1{*this};
  BatchList BRW3{*this};
  klv::rt::Bindings::Scope scope;

  klv::rt::Text<50> LOC_PayDescription{};
  klv::rt::Text<20> LOC_RecordCountDisplay{};
  klv::rt::Text<20> LOC_RecordCountDisplay2{};
  klv::rt::Decimal<15, 2> DisplayTotal{};
  klv::rt::Byte HideInvoices = 0;  // the highlighted batch is hidden from this user
  int DragRow = 0;                 // the batch row a drag started on
  std::set<klv::rt::ULong> SelectedInvoices;  // the invoices marked for copy and move
  std::string DefaultInvoiceFormat;           // the invoice list's format at open
  std::string TransferMode;                   // "Copy" or "Move" pending a Paste; blank otherwise
  // The opening's backup of the unposted invoice files, written beside the window once it
  // holds the files as they were at the opening; the closing waits for it.
  klv::db::BackupBeside OpeningBackup;
  std::vector<klv::rt::ULong> SelectedInvoiceList;  // the invoices a copy or move takes
  unsigned SelectedFromBatch = 0;             // the batch they were chosen in
  long DropRow = 0;                           // the batch row of the last invoice drop

  // The invoice list's menu: select, invert, select all, deselect all, send to.
  void InvoiceMenu();
  void LoadListFormat();
  void SaveListFormat();

  klv::ui::Level Init() override;
  klv::ui::Level Kill() override;
  klv::ui::Level TakeEvent() override;
  klv::ui::Level TakeAccepted() override;
  klv::ui::Level TakeFieldEvent() override;
  klv::ui::Level TakeWindowEvent() override;

  bool TakeTagKeys();
  void ShowBatchSecurity();
  void ShowPayment();
  void ReleaseInvoiceEntryClaim();
  void RefreshBoth();
  // The form of a list: 1 the batch form, 2 the invoice form of MOD:InvoiceType.
  int RunForm(int number, int request);
  void SendList();
  void Training();
  void ExportBatch();

  // Manual order (BrowseAPBatch_Move.cpp).
  void MoveBatch(int move_type, klv::rt::ULong drop_sort = 0);
  void TakeBatchDrop(long drop_row);

  // Tagging (TagBatch.cpp).
  void TagBatch();
  void TagAllBatches();
  void UntagAllBatches();
  bool TagHighlightedWhenNoneTagged();

  // Copy and move of invoices (CopyMoveInvoices.cpp): the selected invoices of the
  // highlighted batch (the highlighted one when none is selected), and the transfer into
  // the batch of `drop_row` (a drop, Ctrl copies) or, with a mode pending, the highlighted
  // batch.
  void BuildSelectedInvoiceList();
  void CopyMoveInvoices(long drop_row, bool ctrl);

  // Post (PostTaggedBatches.cpp).
  void PostTaggedBatches();

  // Maintenance (BrowseAPBatch_Maintenance.cpp).
  int AddInvoice();
  int ChangeInvoice();
  int DeleteInvoice();
  int DeleteBatch();
  int ChangeBatch();
};

// ---- open-time upkeep (BrowseAPBatch_Repair.cpp)

// The invoice and line files saved as a dated generation (five kept) in the company's
// backups folder, started beside the caller: answers once the copy holds the files as they
// are now, 0 or the error of a copy that could not start (the thread's file error);
// `backup.finish()` waits for the rest and answers its outcome. The browse's opening does
// not report a failure.
int BackupInvoiceBatchFiles(klv::db::BackupBeside& backup);

// What the repair of the unposted invoices did.
struct RepairReport {
  std::vector<unsigned long> joined;     // invoice ids given to a lone id-0 invoice
  std::vector<unsigned long> recreated;  // placeholder invoices made for orphaned lines
  int invoices_deleted = 0;              // invoices with id 0
  int lines_deleted = 0;                 // lines with invoice id 0
  int shares_deleted = 0;                // payment shares without their line
  std::string batch;                     // the batch the placeholders went to
  std::string refused;                   // why nothing was checked (another station's lock)
  bool empty() const {
    return joined.empty() && recreated.empty() && invoices_deleted == 0 && lines_deleted == 0 && shares_deleted == 0;
  }
  // The message text; empty when nothing was done.
  std::string text() const;
};

// Joins or recreates the invoices of orphaned lines and removes what cannot be joined;
// write errors are shown one by one. Refused by another station's write lock, it checks
// nothing and says why in `refused` (the caller tells the clerk).
RepairReport RepairUnpostedInvoices();
// Deletes the prepaid payment shares whose distribution line is missing.
int DeleteOrphanPaymentShares();

// ---- the delete cascade of one invoice (BrowseAPBatch_Maintenance.cpp)

struct DeleteCascade {
  bool single = true;       // one invoice from the invoice list
  bool batch_too = false;   // the batch goes with its invoices
  std::vector<klvdata::IMAGES_Record> images;  // attachment files to remove after the commit
};
// Steps of the delete of the invoice in APIB, by letter ('A' .. 'I').
void RunDeleteStep(char step, DeleteCascade& cascade);
// The attachment files of the deleted rows, once the deletion stands.
void RemoveAttachmentFiles(DeleteCascade& cascade);

// ---- the manual order (BrowseAPBatch_Move.cpp)

// Moves the batch whose SortID is `orig`: 1 up one, 2 down one, 3 to the top, 4 to the
// bottom, 7 dragged upwards and 8 downwards to stand after the batch of SortID `drop`.
// Answers false when a step failed (reported, the move rolled back).
bool MoveBatchInSortOrder(int move_type, klv::rt::ULong orig, klv::rt::ULong drop = 0);

}  // namespace klvap::invoices
