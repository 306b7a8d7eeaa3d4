// The subcontract invoice repair: the distribution line wrongly made for a posted
// subcontract invoice removed, an equipment line's job and cost code first put back into
// the invoice header when they name a job cost line on file; one transaction, rolled back
// whole when a delete or save fails.
#include "klvap/subcontracts/FixAPDetail.hpp"

#include <string>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

namespace subcontracts {

namespace {

using namespace klvdata;

std::string code_of(char c) { return std::to_string(static_cast<unsigned char>(c)); }

// The decoded job and cost code name a job and one of its cost lines on file.
bool cost_line_on_file(const EquipmentCode& code) {
  const klv::abc::BufferGuard keepJob(JCH);
  JCHEADER.clear();
  JCH.JobID = code.job;
  if (code.job.empty() || JCHEADER.get(JCHEADER.KeyJobID) != 0) return false;
  return !klv::db::rows(JCCOST, JCCOST.KeyJobCodeType, code.job, klv::rt::clip(code.costCode)).empty();
}

// The first line of the invoice in the APINV buffer, read into APD (so that remove()
// deletes it); false when it has none.
bool first_line() {
  APDETAIL.clear();
  APD.InvoiceID = API.InvoiceID;
  APD.DetailID = 0;
  if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) != 0) return false;
  return APDETAIL.next() == 0 && APD.InvoiceID == API.InvoiceID;
}

}  // namespace

EquipmentCode DecodeEquipment(const std::string& equipmentId, const std::string& costCategory) {
  std::string id = equipmentId;
  id.resize(std::max<std::size_t>(id.size(), 5), ' ');
  std::string category = costCategory;
  category.resize(10, ' ');
  const std::string third = "0" + code_of(id[2]);
  EquipmentCode e;
  e.job = klv::rt::clip(std::string(1, id[0]) + code_of(id[1]) + third.substr(third.size() - 2)).substr(0, 10);
  e.costCode = klv::rt::clip((code_of(id[3]) + std::string(1, id[4]) + category).substr(0, 14));
  return e;
}

RepairResult RepairSubcontractInvoices(const std::function<void(double percent)>& progress) {
  const klv::abc::BufferGuard keepInvoice(API);
  const klv::abc::BufferGuard keepLine(APD);
  RepairResult result;
  const auto records = APINV.records();
  const double increment = records > 0 ? 100.0 / static_cast<double>(records) : 0.0;
  double percent = 0;
  klv::db::Transaction tx;
  if (tx.begin(5, {&APDETAIL, &APINV}) != 0) {
    result.outcome = RepairResult::Outcome::Locked;
    return result;
  }
  const auto fail = [&](const std::string& text) {
    tx.rollback();
    result.outcome = RepairResult::Outcome::Failed;
    result.error = text;
    result.deleted = 0;
    result.kept.clear();
    return result;
  };
  APINV.clear();
  for (int rc = APINV.set(); rc == 0 && APINV.next() == 0;) {
    percent += increment;
    if (progress) progress(percent);
    if (API.Type.str() != "S") continue;
    const klv::rt::Long invoice = API.InvoiceID;
    if (first_line()) {
      if (klv::rt::clip(APD.DetailType.str()) == "Equipment") {
        const EquipmentCode code = DecodeEquipment(APD.EquipmentID.str(), APD.CostCategory.str());
        if (!cost_line_on_file(code)) {
          // Its header would name no job cost line: the invoice and its line stay as they are.
          result.kept.push_back(invoice);
          continue;
        }
        API.JobID = code.job;
        API.CostCode = code.costCode;
      }
      if (APDETAIL.remove() != 0) return fail(klv::db::error() + " Deleting APDetail Record");
      ++result.deleted;
    }
    if (APINV.put() != 0) return fail(klv::db::error() + " Saving APInv");
  }
  if (tx.commit() != 0) {
    result.outcome = RepairResult::Outcome::Failed;
    result.error = klv::db::error();
    result.deleted = 0;
    result.kept.clear();
    return result;
  }
  return result;
}

std::string RepairMessage(const RepairResult& result) {
  if (result.outcome == RepairResult::Outcome::Failed)
    return (result.error.empty() ? std::string() : result.error + "|") +
           "The process failed to complete successfully|Nothing has been changed.";
  std::string text = "The process has been completed.  " + std::to_string(result.deleted) + " records were deleted";
  if (!result.kept.empty()) {
    std::string ids;
    for (const auto id : result.kept) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    text += "|Left unchanged, their equipment line names no job cost line on file: " + ids;
  }
  return text;
}

}  // namespace subcontracts

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
using namespace klvdata;

struct RepairWindow : klv::ui::WindowController {
  klv::ui::Window w{"Subcontract Invoice Utility"};
  klv::rt::Real PercentComplete = 0;

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = WindowController::Init(); l != Level::Benign) return l;
    ProcedureName = "FixAPDetail";
    RestorePosition = false;
    SavePosition = false;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    window = &w;
    w.help = "FixAPDetail";
    w.add(ControlKind::Prompt, "?Prompt",
          "This procedure will repair the Accounts Payable Invoice file and remove Accounts Payable Detail records "
          "which have been incorrectly created for Subcontract type invoices.")
        .place(8, 6, 204, 30);
    w.add(ControlKind::String, "?PercentComplete").bind(klv::rt::ref(PercentComplete)).pict("n4~%~").place(98, 40, 24, 10);
    auto& bar = w.add(ControlKind::Progress, "?PercentComplete:Bar").bind(klv::rt::ref(PercentComplete)).place(8, 52, 204, 10);
    bar.range_high = klv::rt::Value(100);
    w.add(ControlKind::Button, "?Proceed", "Proceed").make_default().place(62, 68, 46, 14);
    w.add(ControlKind::Button, "?Close", "Close").place(112, 68, 46, 14).cancels = true;
    w.place.width = 220;
    w.place.height = 88;
    Open();
    return Level::Benign;
  }

  void Show(double percent) {
    PercentComplete = percent;
    w.control("?PercentComplete:Bar").progress = static_cast<long>(percent);
    w.display();
  }

  void Proceed() {
    subcontracts::RepairResult result;
    {
      klv::ui::WaitCursor wait;
      Show(0);
      result = subcontracts::RepairSubcontractInvoices([this](double percent) { Show(percent); });
    }
    if (result.outcome == subcontracts::RepairResult::Outcome::Locked) {
      if (GLO::AudibleBeeps) klv::ui::beep();
      klv::ui::message("Could not gain exclusive access to A/P Data files, process canceled", "Process Canceled",
                       klv::ui::MessageIcon::Exclamation);
      return;
    }
    klv::ui::message(subcontracts::RepairMessage(result));
    Response = result.outcome == subcontracts::RepairResult::Outcome::Committed ? RequestCompleted : RequestCancelled;
    w.post(Event::CloseWindow);
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Proceed") {
      Proceed();
    } else if (f == "?Close") {
      Response = RequestCancelled;
      w.post(Event::CloseWindow);
    } else {
      return WindowController::TakeAccepted();
    }
    return Level::Notify;
  }
};

}  // namespace

void FixAPDetail() {
  RepairWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
