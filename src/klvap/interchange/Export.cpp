// The invoice batch export and the purchase order export: the fields and lines of the
// two files, the runs that write them through the EXPORT work file in a private run
// folder, and the two windows that ask for the target file.
#include "klvap/interchange/Export.hpp"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/EXPORT.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/report/page_file.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::interchange {

using namespace klvap::window_names;
using klv::rt::Dec;
namespace fs = std::filesystem;

namespace {

// The inside of a quoted field: trailing blanks go and each quote is doubled, so 5" pipe becomes
// 5"" pipe. The outer quotes are left to ExportText and ExportOpenText.
std::string quoted_body(std::string_view value) {
  std::string out;
  for (char c : clip(value)) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

// A batch number held as text, taken as a number (blanks around it ignored; anything
// else reads 0).
long batch_number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  long n = 0;
  // from_chars skips no blanks, hence the trimming above. It may also stop early without an error,
  // so the end is checked as well: " 12 " reads 12, while "12A" stops at the A and reads 0, as
  // does an empty or overflowing text.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return n;
}

// The work file EXPORT in a run folder of its own, removed with the folder at the end.
class WorkFile {
 public:
  // A failure is left in error_ for the caller, so a run must test error() before its first add.
  // EXPORT is one shared file object that is pointed at this folder, so two WorkFile objects must
  // not live at the same time.
  WorkFile() {
    folder_ = klv::report::make_run_folder();
    if (folder_.empty()) {
      error_ = "The export's working folder could not be made in " + klv::report::temp_folder() + ". Creating File";
      return;
    }
    EXPORT.set_name(fs::path(folder_) / "Export.txt");
    // The open is tried only after the create succeeded, and one error text serves both.
    if (EXPORT.create() != 0 || EXPORT.open() != 0) error_ = klv::db::error() + " Creating File";
  }
  // Cleans up on every way out of a run. After a successful finish the file is closed already; one
  // still open belongs to a run that stopped early, and its contents are dropped. The file is let
  // go before its folder is deleted.
  ~WorkFile() {
    if (EXPORT.is_open()) EXPORT.discard();
    (void)EXPORT.remove();
    std::error_code ec;
    // An empty name means the folder was not made. The error_code form is used so that a failed
    // removal does not throw out of the destructor.
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  // A copy would remove the folder while the other object still writes in it.
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  const std::string& error() const { return error_; }

  // Adds a line whole; the first failure stops the run.
  bool add(const std::string& line, ExportRun& run) {
    if (EXPORT.add_whole(line) != 0) {
      run.error = clip(klv::db::error()) + " Adding Export";
      return false;
    }
    // Header and detail lines count alike, and only once they are in the file.
    ++run.lines;
    return true;
  }

  // Completes the work file and copies it to the target.
  void finish(const fs::path& target, ExportRun& run) {
    // The close comes first so that the copy takes a completed file. The target is not touched
    // before this point: a run that stops earlier leaves an existing file of that name as it was.
    if (EXPORT.close() != 0) {
      run.error = clip(klv::db::error()) + " Adding Export";
      return;
    }
    if (EXPORT.copy(target) != 0) run.error = klv::db::error() + "Copying File";
  }

 private:
  std::string folder_;
  std::string error_;
};

}  // namespace

std::string ExportNumber(const Dec& value) { return value.to_string(); }

std::string ExportReal(double value) {
  try {
    return Dec::from_double(value).to_string();
  } catch (const std::exception&) {
    return "0";  // not a number, or out of range: no amount
  }
}

std::string ExportDate(klv::rt::Date date) {
  char text[48];
  // Month and day are padded with a blank, not a zero, and the year has at least four digits:
  // month 3 and day 5 give " 3/ 5/" before the year.
  std::snprintf(text, sizeof text, "%2ld/%2ld/%04ld", static_cast<long>(klv::rt::month(date)),
                static_cast<long>(klv::rt::day(date)), static_cast<long>(klv::rt::year(date)));
  return text;
}

// An empty value still gives a pair of quotes, so the field keeps its place in the line.
std::string ExportText(std::string_view value) { return "\"" + quoted_body(value) + "\""; }

// Has an opening quote and no closing one, so it suits only the last field of a line: a comma
// written after it would read as part of the text.
std::string ExportOpenText(std::string_view value) { return "\"" + quoted_body(value); }

// Builds the line from whatever record the APIB buffer holds, so the caller must have just read
// the invoice. The line has 16 fields, or 13 when GENERIC is non-zero, because JobID, CostCode and
// Retention are then left out altogether rather than written empty. A reader of the file has to
// know which form it gets, as the later fields move up.
std::string InvoiceHeaderLine() {
  const bool generic = GENERIC != 0;
  std::string l = "H," + std::to_string(APIB.VendorID) + "," + ExportText(APIB.InvoiceNo.str()) + "," +
                  ExportDate(APIB.InvoiceDate) + "," + ExportDate(APIB.DueDate) + "," + APIB.Type.str() + "," +
                  ExportText(APIB.Description.str()) + ",";
  if (!generic) l += ExportText(APIB.JobID.str()) + "," + ExportText(APIB.CostCode.str()) + ",";
  l += ExportNumber(Dec(APIB.Quantity)) + "," + ExportNumber(Dec(APIB.Tax)) + "," + ExportNumber(Dec(APIB.Discount)) +
       "," + ExportDate(static_cast<klv::rt::Date>(APIB.DiscountExpires)) + ",";
  if (!generic) l += ExportNumber(Dec(APIB.Retention)) + ",";
  l += ExportText(APIB.PurchaseOrderID.str()) + "," + ExportNumber(Dec(APIB.ApprovedAmount));
  return l;
}

// Works on the APDB buffer as the header does on APIB: 10 fields, or 6 when GENERIC is non-zero.
// The description must stay last because its quote is left open.
std::string InvoiceDetailLine() {
  std::string l = "D," + ExportNumber(Dec(APDB.Quantity)) + "," + ExportNumber(Dec(APDB.UnitCost)) + "," +
                  ExportNumber(Dec(APDB.Amount)) + ",";
  if (GENERIC == 0)
    l += ExportText(APDB.JobID.str()) + "," + ExportText(APDB.CostCode.str()) + "," +
         ExportText(APDB.EquipmentID.str()) + "," + ExportText(APDB.CostCategory.str()) + ",";
  l += ExportText(APDB.ControlAccount.str()) + "," + ExportOpenText(APDB.Description.str());
  return l;
}

// 23 fields from the POM buffer, whatever GENERIC says. TaxRate goes through ExportReal because it
// is a double, and a value that cannot be converted is written as 0. FOB is the open-quoted last
// field.
std::string OrderHeaderLine() {
  return "H," + std::to_string(POM.VendorID) + "," + ExportText(POM.PreparedBy.str()) + "," +
         ExportDate(POM.PreparedDate) + "," + ExportText(POM.PONumber.str()) + "," + ExportDate(POM.IssueDate) + "," +
         ExportDate(POM.DeliverAfterDate) + "," + ExportDate(POM.DeliveryDate) + "," + ExportDate(POM.DeadlineDate) +
         "," + ExportNumber(Dec(POM.PreTaxAmount)) + "," + ExportReal(POM.TaxRate) + "," +
         ExportNumber(Dec(POM.TaxAmount)) + "," + ExportNumber(Dec(POM.POAmount)) + "," +
         ExportText(POM.ShipToName.str()) + "," + ExportText(POM.ShipToAddress1.str()) + "," +
         ExportText(POM.ShipToAddress2.str()) + "," + ExportText(POM.ShipToCity.str()) + "," + "\"" +
         POM.ShipToState.str() + "\"," + ExportText(POM.ShipToZip.str()) + "," + ExportText(POM.ShipToContact.str()) +
         "," + ExportText(POM.ShipVia.str()) + "," + ExportText(POM.ShipToInstructions.str()) + "," +
         ExportOpenText(POM.FOB.str());
}

// 18 fields from the POD buffer. Unlike the invoice detail, the job, cost and equipment fields are
// written whatever GENERIC says, and the line ends in a date, so no quote is left open.
std::string OrderDetailLine() {
  return "D," + std::to_string(static_cast<int>(POD.TextFlag)) + "," + ExportText(POD.Text.str()) + "," +
         ExportText(POD.ItemID.str()) + "," + ExportText(POD.Description.str()) + "," +
         ExportNumber(Dec(POD.QtyOrdered)) + "," + ExportReal(POD.UnitPrice) + "," + ExportText(POD.UnitName.str()) +
         "," + ExportNumber(Dec(POD.TotalAmount)) + "," + ExportText(POD.DetailType.str()) + "," +
         ExportText(POD.Account.str()) + "," + ExportText(POD.JobID.str()) + "," + ExportText(POD.CostCode.str()) +
         "," + ExportText(POD.EquipmentID.str()) + "," + ExportText(POD.CostCategory.str()) + "," +
         ExportDate(POD.DeliverAfterDate) + "," + ExportDate(POD.DeliveryDate) + "," + ExportDate(POD.DeadlineDate);
}

// Goes through the whole of APINVB and picks out the batch, writing each invoice's header followed
// by its detail lines. An empty error in the result means the target was written. A batch without
// invoices still gives a target file, an empty one.
ExportRun WriteInvoiceBatchFile(long batch, const fs::path& target) {
  ExportRun run;
  // The guards come before the first read because the loops below overwrite both record buffers.
  const klv::abc::BufferGuard keepI(APIB);
  const klv::abc::BufferGuard keepD(APDB);
  WorkFile work;
  if (!work.error().empty()) {
    run.error = work.error();
    return run;
  }
  APINVB.clear();
  if (APINVB.set() == 0)
    while (APINVB.next() == 0) {
      // Compared as numbers because the batch is held as text: " 12" belongs to batch 12. A text
      // that is no number counts as batch 0.
      if (batch_number(APIB.BatchNo.str()) != batch) continue;
      // A prepaid invoice is left out with its detail lines and only counted, for the message the
      // window shows afterwards.
      if (APIB.Prepaid == 1) {
        ++run.skipped;
        continue;
      }
      if (!work.add(InvoiceHeaderLine(), run)) return run;
      const auto invoice = APIB.InvoiceID;
      // Cleared first so that InvoiceID is the only key value set when the file is positioned.
      // Reading in key order then lets the loop end at the first record of another invoice.
      APDETB.clear();
      APDB.InvoiceID = invoice;
      if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0)
        while (APDETB.next() == 0 && APDB.InvoiceID == invoice)
          if (!work.add(InvoiceDetailLine(), run)) return run;
    }
  work.finish(target, run);
  return run;
}

ExportRun WritePurchaseOrderFile(const fs::path& target) {
  // Empties the tag queue on every way out, failures included, so a caller that tries again must
  // tag the orders again. Being declared first, it is destroyed last, after the work file has been
  // cleaned up.
  struct ReleaseTags {
    ~ReleaseTags() { TAGQUE.free(); }
  } release;
  ExportRun run;
  const klv::abc::BufferGuard keepM(POM);
  const klv::abc::BufferGuard keepD(POD);
  WorkFile work;
  if (!work.error().empty()) {
    run.error = work.error();
    return run;
  }
  // The queue counts from 1, so the last entry is records() itself.
  for (long i = 1; i <= TAGQUE.records(); ++i) {
    POMASTER.clear();
    POM.POID = TAGQUE.at(i).TAGID;
    if (POMASTER.get(POMASTER.KeyPOID) != 0) continue;  // gone since it was tagged
    // Counted for the message only: the order is still exported in full, unlike a prepaid invoice
    // in the batch export.
    if (POM.Reconciled == 1 || POM.Reconciled == 2) ++run.reconciled;
    if (!work.add(OrderHeaderLine(), run)) return run;
    const auto order = POM.POID;
    // The same steps as for the invoice details: clear, set the key, position, then read until the
    // order number changes.
    PODETAIL.clear();
    POD.POID = order;
    if (PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) == 0)
      while (PODETAIL.next() == 0 && POD.POID == order)
        if (!work.add(OrderDetailLine(), run)) return run;
  }
  work.finish(target, run);
  return run;
}

namespace {

using namespace klvap::window_names;

enum class Kind { Invoices, Orders };

// One window serves both exports: kind_ chooses the texts, the procedure name and the writer. The
// lookup button or typing fills ExportFilename, Proceed writes the file, and the window stays open
// until ?Cancel closes it, so a failed export can be tried again under another name.
class ExportWindow : public klv::ui::WindowController {
 public:
  explicit ExportWindow(Kind kind) : klv::ui::WindowController(w), kind_(kind) {}
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  klv::rt::Text<255> ExportFilename;
  klv::rt::Byte PreviewFile = 1;

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    const bool invoices = kind_ == Kind::Invoices;
    ProcedureName = invoices ? "ExportAPInv" : "ExportPO";
    w.title = invoices ? "Accounts Payable Invoice Export" : "Purchase Order Export";
    w.help = std::string(ProcedureName) + ".htm";
    w.add(ControlKind::String, "?Explanation",
          invoices ? "This will create a text file containing the invoices in the highlighted batch.  Please indicate "
                     "a filename for the export file."
                   : "This will create a text file containing the tagged purchase orders.  Please indicate a "
                     "filename for the export file.")
        .place(8, 6, 236, 20);
    w.add(ControlKind::Entry, "?ExportFilename").bind(klv::rt::ref(ExportFilename)).pict("@s255").place(8, 32, 218, 12);
    auto& lookup = w.add(ControlKind::Button, "?FileLookup");
    lookup.icon = "Lookup.ico";
    lookup.place(230, 31, 14, 14).tip_text("Choose the export file");
    w.add(ControlKind::Check, "?PreviewFile", "Preview the text file before closing")
        .bind(klv::rt::ref(PreviewFile))
        .place(8, 50, 160, 10);
    w.add(ControlKind::Button, "?Proceed", "&Proceed").make_default().place(136, 68, 52, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(192, 68, 52, 14);
    w.place.width = 252;
    w.place.height = 88;
    window = &w;
    // Lets F2 reach TakeEvent, which turns it into a press of the lookup button.
    w.control("?ExportFilename").alert(Key::F2);
    // Paired with the Unregister in Kill, which runs before the base class closes down.
    EasyAutoEntry().Register(w, "?ExportFilename", ProcedureName);
    Open();
    return Level::Benign;
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowController::Kill();
  }

  Level TakeEvent() override {
    // F2 counts only while the filename entry is the current field. Notify ends the handling, so
    // the base class does not see the key.
    if (w.field() == "?ExportFilename" && KeyPresses(w, Key::F2, "?FileLookup")) return Level::Notify;
    if (Navigator.TakeEvent()) return Level::Notify;
    return WindowController::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    EasyAutoEntry().TakeAccepted(w, f);
    if (f == "?FileLookup") {
      // The dialog starts from the name already entered. It works on a copy, so ExportFilename
      // changes only when a file was chosen.
      std::string file = clip(ExportFilename.str());
      if (klv::ui::file_dialog("Indicate an Export Filename", file, "Text Files|*.txt|All Files|*.*", true)) {
        ExportFilename = file;
        w.display("?ExportFilename");
      }
    } else if (f == "?Proceed") {
      // Brings what was typed into ExportFilename before Proceed reads it.
      w.update();
      if (Proceed()) {
        // Written: Enter now closes the window rather than write the file again.
        w.control("?Proceed").is_default = false;
        auto& close = w.control("?Cancel");
        close.text = "&Close";
        close.is_default = true;
        w.select("?Cancel");
      }
      w.display();
    } else if (f == "?Cancel") {
      w.post(Event::CloseWindow);
    }
    // The base class sees every accepted control, also those handled above.
    return WindowController::TakeAccepted();
  }

 private:
  // Writes the file; true when it was written.
  bool Proceed() {
    const std::string target = clip(ExportFilename.str());
    // With no name nothing is written and no message appears; the cursor just goes back to the
    // entry.
    if (target.empty()) {
      w.select("?ExportFilename");
      return false;
    }
    ExportRun run;
    {
      // The inner block ends the wait cursor before any message box appears.
      klv::ui::WaitCursor wait;
      // The batch is the one in the APB buffer, so the caller must have that record loaded when
      // the window runs.
      run = kind_ == Kind::Invoices ? WriteInvoiceBatchFile(APB.BatchID, target) : WritePurchaseOrderFile(target);
    }
    // Answering false leaves Proceed as the default button, and neither the counts nor the
    // completion message are shown.
    if (!run.error.empty()) {
      klv::ui::message(run.error);
      return false;
    }
    // The skipped and reconciled counts are told only after a successful write, with separate
    // wording for one and for several; a count of 0 says nothing.
    if (kind_ == Kind::Invoices && run.skipped == 1)
      klv::ui::message("The export program skipped 1 invoice that was marked as pre-paid.", "Invoice Skipped",
                       MessageIcon::Information);
    else if (kind_ == Kind::Invoices && run.skipped > 1)
      klv::ui::message("The export program skipped " + std::to_string(run.skipped) +
                           " invoices that were marked as pre-paid.",
                       "Invoices Skipped", MessageIcon::Information);
    if (kind_ == Kind::Orders && run.reconciled == 1)
      klv::ui::message(
          "The export program found 1 purchase order that has been at least partially reconciled.  This purchase "
          "order was exported as fully open.",
          "Reconciled PO Exported As Open", MessageIcon::Information);
    else if (kind_ == Kind::Orders && run.reconciled > 1)
      klv::ui::message("The export program found " + std::to_string(run.reconciled) +
                           " purchase orders that have been at least partially reconciled.  These purchase orders "
                           "were exported as fully open.",
                       "Reconciled POs Exported As Open", MessageIcon::Information);
    if (PreviewFile != 0) {
      // The desktop may have no program for text files, and its opener then fails unseen:
      // the clerk is told where the file is either way.
      OpenWithShell(&w, target);
      klv::ui::message("Export Process Complete||The text file was written to|" + target);
    } else
      klv::ui::message("Export Process Complete");
    return true;
  }

  Kind kind_;
};

}  // namespace

void ExportAPInv() { RunForResponse<ExportWindow>(Kind::Invoices); }

void ExportPO() { RunForResponse<ExportWindow>(Kind::Orders); }

}  // namespace klvap::interchange
