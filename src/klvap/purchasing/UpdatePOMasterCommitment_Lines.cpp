// The subcontract commitment form's lines (listed with the totals and the budget panel's
// remainder; added, changed and deleted through the commitment line form, Add offering a
// change order not yet on the commitment), the change orders and invoices listed, OK's
// questions and the save's bookings, and the lines a new cost code replaced put back when
// the commitment closes without a save (the rest of the closing is OrderForm's).
#include <functional>

#include "klvap/linked.hpp"
#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment_Form.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment_Rules.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::commitment_form {

using namespace klvap::window_names;
namespace MOD = klvap::purchasing::MOD;
namespace rules = klvap::purchasing::commitment;

// ---- lists ------------------------------------------------------------------------------

// The line list from the file, with the totals: what the commitment commits, what others
// committed before it, and what remains of the current budget.
void Form::RefreshLines() {
  LineIDs.clear();
  LineRows->rows.clear();
  std::int64_t amount = 0, previous = 0;
  for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID)) {
    LineRows->rows.push_back({klv::rt::Value(l.Description.str().substr(0, 60)), klv::rt::Value(l.PreTaxAmount),
                              klv::rt::Value(l.CommittedPrice), klv::rt::Value(l.TotalAmount)});
    LineIDs.push_back(l.DetailID);
    amount += static_cast<std::int64_t>(l.TotalAmount.units());
    previous += static_cast<std::int64_t>(l.CommittedPrice.units());
  }
  POM.POAmount.set_units(amount);
  LOC_TotalPrevious.set_units(previous);
  LOC_Remaining.set_units(static_cast<std::int64_t>(Budget.CurrentBudget.units()) - previous);
  const auto n = LineIDs.size();
  ShowLineButtons();
  w.control("?Tab:Lines").font_weight = n != 0 ? 700 : 400;
  if (w.is_open()) w.display();
}

void Form::RefreshChangeOrders() {
  ChangeOrderRows->rows.clear();
  for (const auto& c : rules::ChangeOrdersOf(POM.DefaultJob.str(), LOC_CostCode.str())) {
    klv::rt::Decimal<15, 2> amount;
    amount.set_units(c.Cents);
    ChangeOrderRows->rows.push_back({klv::rt::Value(c.Description), klv::rt::Value(amount)});
  }
}

void Form::RefreshReconciliation() {
  ReadReconciliation(false);
  if (POM.POID != 0) w.control("?Tab:Reconciliation").font_weight = ReconRows->rows.empty() ? 400 : 700;
}

// ---- the line form ----------------------------------------------------------------------

// Add offers the first approved or internal change order of the cost code that no line
// stands for yet; the answer is what the line form primes (MOD::PendingCODID).
Level Form::AddLine() {
  if (Request == ViewRecord) return Level::Notify;
  Update();
  POM.InvoiceNumber = LOC_CostCode.str();
  {
    const klv::abc::BufferGuard keepJCCOD(JCCOD);
    const klv::abc::BufferGuard keepJCCOH(JCCOH);
    const klv::rt::Long candidate = rules::ChangeOrderCandidate(POM.POID, POM.DefaultJob.str(), LOC_CostCode.str());
    MOD::PendingCODID = 0;
    if (candidate != 0 && klv::ui::message(rules::CandidateQuestion(), "Confirm Adding Change Order Line Item",
                                           MessageIcon::Question, "&Yes|&No") == 1)
      MOD::PendingCODID = candidate;
  }
  {
    const klv::abc::BufferGuard keep(POD);
    PODETAIL.clear();
    POD.POID = POM.POID;
    POD.SequenceNo = static_cast<klv::rt::Long>(LineIDs.size()) + 1;
    GLOBALREQUEST = InsertRecord;
    OpenLinked("UpdatePODetailCommitment", "The commitment line form");
  }
  RefreshLines();
  if (!LineIDs.empty()) w.control("?Browse:2").selected = static_cast<long>(LineIDs.size());
  return Level::Benign;
}

Level Form::ChangeLine(int request) {
  const long row = SelectedLine();
  if (row == 0) return request == ChangeRecord ? AddLine() : Level::Notify;
  if (request == DeleteRecord && Request == ViewRecord) return Level::Notify;
  Update();
  POM.InvoiceNumber = LOC_CostCode.str();
  // A delete takes the line with what it books, in one transaction, as the line is stored
  // then (the line form's own delete would book nothing).
  if (request == DeleteRecord) {
    if (klv::ui::message("You've selected to delete the highlighted record.  Press OK to confirm deletion of this "
                         "record.",
                         "Confirm Delete", MessageIcon::Question, "&OK|&Cancel", 2) != 1)
      return Level::Notify;
    const klv::rt::Long detail = LineIDs[static_cast<std::size_t>(row - 1)];
    const std::string e = purchasing::InTransaction(SaveSeconds, [detail] { return purchasing::DeleteOrderLine(detail); });
    if (!e.empty()) klv::ui::message(e);
    RefreshLines();
    return Level::Benign;
  }
  if (!OpenListedLine(row, request, "UpdatePODetailCommitment", "The commitment line form")) return Level::Notify;
  RefreshLines();
  return Level::Benign;
}

// ---- OK -----------------------------------------------------------------------------------

// OK's questions, then the save's writes queued: a new commitment's lines booked and the
// activity line, written by the framework with the commitment in its one transaction (a
// commitment on file had each line booked as it was written).
Level Form::TakeOK() {
  Update();
  // A cost code typed and not yet taken (OK pressed from its entry) is taken first, with
  // its questions, so that the commitment is never saved on a code its lines are not on.
  if (Request != ViewRecord && clip(rules::CompleteCostCode(LOC_CostCode.str(), COSTCODELEN)) != clip(TakenCostCode)) {
    (void)TakeCostCode(false);
    return Level::Notify;
  }
  if (purchasing::AskBeforeSave(w, LineIDs.empty()) != Level::Benign) return Level::Notify;
  RefreshLines();
  POM.Attachments = Tabs.HasAttachments() ? 1 : 0;
  purchasing::SetStatusFields();
  POM.InvoiceNumber = LOC_CostCode.str();
  AddBookingSteps();
  return Level::Benign;
}

// ---- closing ----------------------------------------------------------------------------

// Lines a new cost code replaced go back with the code the commitment keeps, before the
// unsaved commitment is closed as an order is.
void Form::PutBackUnsaved(bool unsaved_new) {
  if (LinesReplaced && !unsaved_new) {
    // Each line goes and comes back with what it books, as the lines are stored then.
    const auto error = purchasing::InTransaction(SaveSeconds, [this]() -> std::string {
      for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID))
        if (std::string x = purchasing::DeleteOrderLine(l.DetailID); !x.empty()) return x;
      const bool booked = purchasing::OrderOnFile(POM.POID);
      for (const auto& l : ReplacedLines) {
        if (booked)
          if (std::string x = purchasing::BookLineChange(nullptr, &l); !x.empty()) return x;
        POD = l;
        if (PODETAIL.add() != 0) return klv::db::error() + " Adding PODetail";
      }
      return {};
    });
    if (!error.empty()) klv::ui::message(error);
  }
}

}  // namespace klvap::commitment_form
