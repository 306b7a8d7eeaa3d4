// The purchase order form's lines tab (the line list and its subtotals, adding and
// changing a line through the line form, deleting a line with its effects, moving lines,
// the import), the reconciliation, attachment and note lists, and OK's questions and the
// save's bookings. What Cancel leaves is OrderForm's (OrderForm.cpp).
#include <algorithm>
#include <functional>

#include "klvap/linked.hpp"
#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePOMaster_Form.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace klvap::po_form {

using namespace klvap::window_names;
namespace MOD = klvap::purchasing::MOD;

// ---- lists ------------------------------------------------------------------------------

// The line list from the file, with the subtotals the totals are made from.
void Form::RefreshLines() {
  klv::ui::WaitCursor busy;
  LineIDs.clear();
  LineRows->rows.clear();
  std::int64_t subtotal = 0, taxable = 0, gst = 0, pst = 0;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
    const bool text = l.TextFlag == 1;
    std::string id = text ? std::string("Text") : l.ItemID.str().substr(0, 15);
    std::string description;
    if (text) {
      const std::string body = clip(l.Text);
      description = body.size() > 30 ? body.substr(0, 27) + "..." : body;
    } else {
      description = l.Description.str().substr(0, 30);
    }
    const std::int64_t total = text ? 0 : static_cast<std::int64_t>(l.TotalAmount.units());
    LineRows->rows.push_back({klv::rt::Value(l.SequenceNo), klv::rt::Value(id), klv::rt::Value(description),
                              text ? klv::rt::Value(0) : klv::rt::Value(l.QtyOrdered),
                              text ? klv::rt::Value(0.0) : klv::rt::Value(l.UnitPrice),
                              text ? klv::rt::Value(0) : klv::rt::Value(l.TotalAmount)});
    LineIDs.push_back(l.DetailID);
    subtotal += total;
    if (l.Taxable == 1) taxable += total;
    if (l.Taxable == 1 || l.Taxable == 2) gst += total;
    if (l.Taxable == 1 || l.Taxable == 3) pst += total;
  }
  POM.PreTaxAmount.set_units(subtotal);
  LOC_TaxableAmount.set_units(taxable);
  LOC_GSTBase.set_units(gst);
  LOC_PSTBase.set_units(pst);
  const auto n = LineIDs.size();
  LOC_RecordCountDisplay = std::to_string(n) + (n == 1 ? " Record" : " Records");
  ShowLineButtons();
  const bool view = Request == ViewRecord;
  for (const char* c : {"?MoveUp", "?MoveTop", "?MoveDown", "?MoveBottom"}) w.control(c).disabled = view || n < 2;
  w.control("?Import").disabled = view || !IsLinked("ImportPOMaster");
  w.control("?SendLines").disabled = n == 0;
}

// The lines as the list shows them, titled by the order and its vendor; the user's last
// choice is kept in the line list's own folder under the application-data folder.
void Form::SendLines() {
  if (LineIDs.empty()) return;
  klvdata_lib::SendToParameters p;
  p.List = &w.control("?Browse:2");
  p.HeaderText = "Line Item Detail for PO " + clip(POM.PONumber.str()) + ", Vendor (" +
                 std::to_string(static_cast<long>(POM.VendorID)) + ") " + clip(LocalVendorName.str());
  p.Module = "KLVAP";
  p.SettingsFolder = "\\Brintacor\\Purchase Order Line Items";  // under APPDATAFOLDER
  klvdata_lib::SENDTO_WINDOW(p);
}

void Form::RefreshReconciliation() { ReadReconciliation(true); }

void Form::RefreshAttachmentsAndNotes() {
  Tabs.SetOrder(static_cast<klv::rt::ULong>(POM.POID));
  if (w.is_open()) {
    Tabs.Attachments.ResetSort(true);
    Tabs.Notes.ResetSort(true);
  }
}

// ---- the line form ----------------------------------------------------------------------

Level Form::AddLine() {
  if (Request == ViewRecord) return Level::Notify;
  Update();
  MOD::NewVendorDetailID = 0;
  MOD::NextSequenceNo = static_cast<klv::rt::Long>(LineIDs.size()) + 1;
  {
    const klv::abc::BufferGuard keep(POD);
    PODETAIL.clear();
    POD.POID = POM.POID;
    GLOBALREQUEST = InsertRecord;
    OpenLinked("UpdatePODetail", "The purchase order line form");
  }
  RefreshLines();
  if (!LineIDs.empty()) w.control("?Browse:2").selected = static_cast<long>(LineIDs.size());
  Totals();
  return Level::Benign;
}

Level Form::ChangeLine() {
  const long row = SelectedLine();
  if (row == 0) return Request == ViewRecord ? Level::Notify : AddLine();
  Update();
  MOD::NewVendorDetailID = 0;
  if (!OpenListedLine(row, Request == ViewRecord ? ViewRecord : ChangeRecord, "UpdatePODetail",
                      "The purchase order line form"))
    return Level::Notify;
  RefreshLines();
  Totals();
  return Level::Benign;
}

// The line goes with what it books, in one transaction, as the line is stored then.
Level Form::DeleteLine() {
  if (Request == ViewRecord) return Level::Notify;
  const long row = SelectedLine();
  if (row == 0) return Level::Notify;
  if (klv::ui::message("Are you sure you want to delete the highlighted record?", "Confirm Delete",
                       MessageIcon::Question, "&Yes|&No") != 1)
    return Level::Notify;
  const klv::rt::Long detail = LineIDs[static_cast<std::size_t>(row - 1)];
  const std::string e = purchasing::InTransaction(SaveSeconds, [detail] { return purchasing::DeleteOrderLine(detail); });
  if (!e.empty()) klv::ui::message(e);
  RefreshLines();
  Totals();
  return Level::Benign;
}

// Moves the selected line up, down, to the top or to the bottom by exchanging or rotating
// the lines' sequence numbers, in a transaction over the lines.
Level Form::MoveLine(const std::string& how) {
  if (Request == ViewRecord) return Level::Notify;
  const long n = static_cast<long>(LineIDs.size());
  long row = SelectedLine();
  if (row == 0) return Level::Notify;
  std::string move = how;
  if (move == "?MoveTop" && row == 2) move = "?MoveUp";
  if (move == "?MoveBottom" && row == n - 1) move = "?MoveDown";
  if (((move == "?MoveUp" || move == "?MoveTop") && row <= 1) || ((move == "?MoveDown" || move == "?MoveBottom") && row >= n))
    return Level::Benign;
  klv::ui::WaitCursor busy;
  std::vector<klv::rt::Long> seq(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) seq[static_cast<std::size_t>(i)] = static_cast<klv::rt::Long>(LineRows->rows[static_cast<std::size_t>(i)][0].as_int());
  std::vector<klv::rt::Long> now = seq;
  long target = row;
  auto at = [](std::vector<klv::rt::Long>& v, long r) -> klv::rt::Long& { return v[static_cast<std::size_t>(r - 1)]; };
  if (move == "?MoveUp" || move == "?MoveDown") {
    target = move == "?MoveUp" ? row - 1 : row + 1;
    std::swap(at(now, row), at(now, target));
  } else if (move == "?MoveTop") {
    target = 1;
    at(now, row) = at(seq, 1);
    for (long r = row - 1; r >= 1; --r) at(now, r) = at(seq, r + 1);
  } else {
    target = n;
    at(now, row) = at(seq, n);
    for (long r = row + 1; r <= n; ++r) at(now, r) = at(seq, r - 1);
  }
  const bool tx = klv::db::logout(5, PODETAIL) == 0;
  {
    const klv::abc::BufferGuard keep(POD);
    for (long r = 1; r <= n; ++r) {
      if (at(now, r) == at(seq, r)) continue;
      PODETAIL.clear();
      POD.DetailID = LineIDs[static_cast<std::size_t>(r - 1)];
      if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) continue;
      POD.SequenceNo = at(now, r);
      (void)PODETAIL.put();
    }
  }
  if (tx) (void)klv::db::commit();
  RefreshLines();
  w.control("?Browse:2").selected = target;
  w.display();
  return Level::Benign;
}

Level Form::ImportLines() {
  if (Request == ViewRecord || !IsLinked("ImportPOMaster")) return Level::Notify;
  Update();
  REPORTFILTER = "ImportDetail";
  GLOBALREPORTLIMIT = POM.POID;
  // The import books the lines it adds to an order on file; a new order's lines are booked
  // by its save.
  Linked("ImportPOMaster")();
  REPORTFILTER = "";
  GLOBALREPORTLIMIT = 0;
  RefreshLines();
  Totals();
  return Level::Benign;
}

// ---- OK -----------------------------------------------------------------------------------

// OK's questions, then the save's writes queued: a new order's lines booked, a numbering
// restart, the activity line. The framework writes them with
// the order in its one transaction; a failed save leaves none of them.
Level Form::TakeOK() {
  Update();
  if (purchasing::AskBeforeSave(w, LineIDs.empty()) != Level::Benign) return Level::Notify;
  if (clip(POM.DefaultJob).empty()) {
    int counted = 0;
    bool several = false;
    std::string job;
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
      if (l.TextFlag) continue;
      ++counted;
      if (klv::rt::upper(clip(l.DetailType)) != "JOB") continue;
      if (job.empty() && !several) {
        job = l.JobID.str();
        if (job.empty()) job = " ";
      } else {
        several = true;
      }
    }
    if (!job.empty()) {
      const std::string shown = clip(job);
      if (!several && counted == 1) {
        POM.DefaultJob = job;
      } else {
        const std::string text =
            several ? "You have not supplied a default Job ID and purchase order line|items have been assigned to "
                      "multiple jobs. Would you like to assign|Job " + shown +
                          " as the default Job ID on this Purchase Order?"
                    : "You have not supplied a default Job ID and one of the line |items has been assigned to a job. "
                      "Would you like to assign|Job " + shown + " as the default Job ID on this Purchase Order?";
        if (klv::ui::message(text, "Assign Default Job ID?", MessageIcon::Question, "&Yes|&No") == 1)
          POM.DefaultJob = job;
      }
      w.display();
    }
  }
  RefreshLines();
  RefreshAttachmentsAndNotes();
  Totals();
  POM.Attachments = Tabs.HasAttachments() ? 1 : 0;
  purchasing::SetStatusFields();
  bool restart = false;
  std::int64_t typed = -1;
  if (Request == InsertRecord) {
    const klv::abc::BufferGuard keep(SYS);
    SYSTEMS.clear();
    typed = purchasing::NumericPONumber(POM.PONumber.str());
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0 && SYS.AutoPONumber != 0 && SYS.NextPONumber != 0 && typed >= 0 &&
        typed > static_cast<std::int64_t>(LOC_AssignedPONumber)) {
      restart = klv::ui::message("The system automatically assigned PO Number " + std::to_string(LOC_AssignedPONumber) +
                                     "|" + "to this purchase order, but you have changed the number|" + "to " +
                                     clip(POM.PONumber) + ". Do you wish to start the numbering for future|" +
                                     "purchase orders at " + std::to_string(typed + 1) + "?",
                                 "Reset Numbering for Future Purchase Orders?", MessageIcon::Question, "&Yes|&No",
                                 2) == 1;
    }
  }
  std::function<std::string()> restartNumbers;
  if (restart)
    restartNumbers = [typed] { return purchasing::WriteNextPONumber(static_cast<klv::rt::ULong>(typed + 1)); };
  AddBookingSteps(std::move(restartNumbers));
  return Level::Benign;
}

}  // namespace klvap::po_form
