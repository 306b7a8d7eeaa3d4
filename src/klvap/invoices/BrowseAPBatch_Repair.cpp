// What the batch browse does to the unposted invoice files when it opens: the backup
// generation, the repair of invoices and lines that lost each other (but for invoices a
// running process is entering, the stations' copies of lines being edited, and the lines
// of a new invoice whose process ended before its header was saved, which go with its id), and the removal of payment shares without their line.
#include <algorithm>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "klvap/invoices/BatchRules.hpp"
#include "klvap/invoices/BrowseAPBatch_Window.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/line_copies.hpp"
#include "klvdata/netuser_process.hpp"
#include "klvdata/relations.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/keep_waiting.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/reservation.hpp"
#include "platform/db/totals.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::invoices {

using namespace klvdata;
using klv::rt::ULong;

namespace {

// The backups of the unposted invoice files: a generation per opening, five kept.
constexpr int kBackupGenerations = 5;

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The invoice ids that a process still running holds in the number reservations: an
// invoice being entered on some station (its lines may be saved before its header). A
// reservation of a process that has ended holds nothing (klvdata::ended_reservations(): of
// another station, one its NETUSER row names as ended); any other is taken to be held.
std::unordered_set<ULong> HeldInvoiceIds() {
  auto key = [](const klv::db::ReservationRow& r) { return r.reservation.table + '\x1f' + r.reservation.scope; };
  std::unordered_set<std::string> ended;
  for (const auto& r : klvdata::ended_reservations()) ended.insert(key(r) + '\x1f' + std::to_string(r.reservation.number));
  std::unordered_set<ULong> held;
  for (const auto& r : klv::db::reservations()) {
    if (r.reservation.table != APINVB.table() && r.reservation.table != APINV.table()) continue;
    if (r.reservation.number <= 0 || ended.count(key(r) + '\x1f' + std::to_string(r.reservation.number))) continue;
    held.insert(static_cast<ULong>(r.reservation.number));
  }
  return held;
}

}  // namespace

int BackupInvoiceBatchFiles(klv::db::BackupBeside& backup) {
  const std::filesystem::path folder = std::filesystem::path(DATAPATH.c_str()) / "backups";
  return backup.start({&APINVB, &APDETB}, folder, klvdata::BatchBrowseBackupStem, kBackupGenerations);
}

std::string RepairReport::text() const {
  if (empty()) return {};
  std::string t = "The unposted invoices were repaired:";
  for (ULong id : joined) t += "|Invoice " + std::to_string(id) + " was joined with its distribution lines.";
  for (ULong id : recreated)
    t += "|Invoice " + std::to_string(id) + " was recreated for its distribution lines in batch " + batch +
         "; please provide its header information.";
  auto line = [&t](int n, const char* one, const char* many, const char* tail) {
    if (n == 0) return;
    t += '|';
    t += Plural(n, one, many);
    t += tail;
  };
  line(invoices_deleted, "invoice without an id was", "invoices without an id were", " deleted.");
  line(lines_deleted, "distribution line without an invoice was", "distribution lines without an invoice were",
       " deleted.");
  line(shares_deleted, "payment share without its distribution line was",
       "payment shares without their distribution lines were", " deleted.");
  return t;
}

namespace {

// Whether the lines of `invoice` have lost their invoice, looked at afresh in this order:
// no unposted invoice holds the id, its lines are still there, and no posted invoice holds
// it. A posting moves an invoice with its lines in one transaction, so when the header is
// found gone its lines are found gone too; an id of a posted invoice is never given to a
// new one.
bool LinesLostTheirInvoice(ULong invoice) {
  APINVB.clear();
  APIB.InvoiceID = invoice;
  if (APINVB.get(APINVB.KeyInvoiceID) != klv::db::RecordNotFound) return false;
  if (klv::db::rows(APDETB, APDETB.KeyInvoiceID, invoice).empty()) return false;
  klv::abc::BufferGuard keep_posted(API);
  APINV.clear();
  API.InvoiceID = invoice;
  return APINV.get(APINV.KeyInvoiceID) == klv::db::RecordNotFound;
}

}  // namespace

RepairReport RepairUnpostedInvoices() {
  RepairReport report;
  klv::abc::BufferGuard keep_line(APDB);
  klv::abc::BufferGuard keep_invoice(APIB);

  // A new invoice's lines saved by a process that has ended before it saved the header are
  // its unsaved work, not an invoice that lost its header: they go with the id it held (as
  // they do when a company is opened), before the repair looks for lines without invoices.
  klvdata::drop_orphaned_reservations();

  // Everything is read and decided in one transaction where it can be had, so that the
  // lines and invoices are seen as one state: the lines read before it, while another
  // station posted, looked orphaned once it had committed, and blank invoices were made
  // under the ids of the invoices just posted. Without the transaction each id is looked
  // at again before anything is made for it (LinesLostTheirInvoice).
  klv::db::Transaction tx;
  // Another station's write lock (its posting) refuses the transaction and every write of
  // the repair with it. The repair waits for it as a save does: the company's wait, its
  // window saying meanwhile that this station goes on by itself, then the clerk's choice to
  // keep waiting or stop. Stopped (or nobody to ask), nothing is repaired at this opening
  // (each refused write would be told one by one), and the caller tells the clerk why once.
  // (It gave up after 5 seconds, while its window said it would go on by itself.)
  constexpr double kWaitSeconds = 10;  // the company's wait for another station's write
  for (int tries = 1; tx.begin(kWaitSeconds, {&APINVB, &APDETB}) != 0 && klv::db::errorcode() == klv::db::FileLocked;
       ++tries) {
    // In words (the station at work where the company knows it), not by its code.
    const klv::db::Failure f = klv::db::last_failure();
    const std::string refused = f.sentence.empty() ? klv::db::error() : f.sentence;
    if (!klv::abc::KeepWaitingForAnotherStation(
            kWaitSeconds * tries, "Stopping leaves the unposted invoices unchecked until this window opens again.")) {
      report.refused = refused;
      return report;
    }
  }

  // 1. The lines: those of invoice 0 go, and the invoice ids of the others are noted, but
  // for those of invoices being entered by a process that still runs and the copies of
  // lines that stations edit (klvdata::IsLineCopy); which of them have no invoice is found
  // with the invoices below. The ids come grouped, one row each (on a server one
  // statement, where reading every line took a round trip a page).
  const std::unordered_set<ULong> held = HeldInvoiceIds();
  std::vector<ULong> line_invoices;
  bool have_zero_lines = false;
  {
    klv::db::Totals ids(APDETB);
    ids.by("InvoiceID");
    for (int rc = ids.open(); rc == 0 && ids.next() == 0;) {
      if (APDB.InvoiceID == 0) {
        have_zero_lines = true;
        continue;
      }
      // An invoice being entered, or a station's copy of a saved invoice's lines (the form
      // that edits it settles the copies of ended stations itself).
      if (held.count(APDB.InvoiceID) || IsLineCopy(APDB.InvoiceID)) continue;
      line_invoices.push_back(APDB.InvoiceID);
    }
  }
  std::vector<ULong> zero_lines;
  if (have_zero_lines)
    for (const auto& line : klv::db::rows(APDETB, APDETB.KeyInvoiceID, 0)) zero_lines.push_back(line.DetailID);
  for (ULong detail : zero_lines) {
    APDETB.clear();
    APDB.DetailID = detail;
    if (APDETB.get(APDETB.KeyDetailID) != 0) continue;
    if (APDETB.remove() != 0)
      klv::ui::message(APDETB.error() + " Deleting APDetB");
    else
      ++report.lines_deleted;
  }

  // 2. The invoices: their ids read at once, grouped (the rows of id 0 then found by
  // their key), and a line's invoice not among them is looked at again before it counts
  // as missing.
  std::vector<klv::db::Position> zero_invoices;
  std::unordered_set<ULong> on_file;
  {
    klv::db::Totals ids(APINVB);
    ids.by("InvoiceID");
    for (int rc = ids.open(); rc == 0 && ids.next() == 0;) on_file.insert(APIB.InvoiceID);
  }
  if (on_file.count(0)) {
    APINVB.clear();
    APIB.InvoiceID = 0;
    APINVB.set(APINVB.KeyInvoiceID, APINVB.KeyInvoiceID);
    while (APINVB.next() == 0 && APIB.InvoiceID == 0) zero_invoices.push_back(APINVB.position());
  }
  std::vector<ULong> orphans;
  for (ULong id : line_invoices)
    if (!on_file.count(id) && LinesLostTheirInvoice(id)) orphans.push_back(id);

  if (zero_invoices.size() == 1 && orphans.size() == 1) {
    if (APINVB.get(zero_invoices.front()) == 0) {
      APIB.InvoiceID = orphans.front();
      if (APINVB.put() != 0)
        klv::ui::message(APINVB.error() + " Saving APInvB");
      else
        report.joined.push_back(orphans.front());
    }
  } else {
    for (const auto& p : zero_invoices) {
      if (APINVB.get(p) != 0) continue;
      if (APINVB.remove() != 0)
        klv::ui::message(APINVB.error() + " Deleting APInvB");
      else
        ++report.invoices_deleted;
    }
    if (!orphans.empty()) {
      APBATCH.clear();
      APBATCH.set();
      std::string batch;
      {
        klv::abc::BufferGuard keep(APB);
        if (APBATCH.next() == 0) batch = BatchNoText(APB.BatchID);
      }
      report.batch = batch;
      for (ULong id : orphans) {
        APINVB.clear();
        APIB.InvoiceID = id;
        APIB.Type = "T";
        APIB.PayStatusFlag = "O";
        APIB.InvoiceDate = klv::rt::today();
        APIB.BatchNo = batch;
        if (APINVB.add() != 0)
          klv::ui::message(APINVB.error() + " Inserting APInvB");
        else
          report.recreated.push_back(id);
      }
    }
  }
  if (tx.owns() && tx.commit() != 0) klv::ui::message(klv::db::error() + " Saving APInvB");
  return report;
}

int DeleteOrphanPaymentShares() {
  klv::abc::BufferGuard keep_share(APDPB);
  klv::abc::BufferGuard keep_line(APDB);
  std::vector<ULong> lost;
  APDETPMB.clear();
  APDETPMB.set();
  while (APDETPMB.next() == 0) {
    const ULong share = APDPB.RecordID;
    const ULong detail = APDPB.DetailID;
    APDETB.clear();
    APDB.DetailID = detail;
    if (APDETB.get(APDETB.KeyDetailID) != 0) lost.push_back(share);
  }
  int deleted = 0;
  for (ULong share : lost) {
    APDETPMB.clear();
    APDPB.RecordID = share;
    if (APDETPMB.get(APDETPMB.KeyRecordID) != 0) continue;
    if (APDETPMB.remove() != 0)
      klv::ui::message(APDETPMB.error() + " Deleting APDetPmB");
    else
      ++deleted;
  }
  return deleted;
}

}  // namespace klvap::invoices
