// The subcontract invoice repair: the distribution lines of posted subcontract invoices
// that the posting would not have written (an equipment line standing for a job cost line,
// a line after the one charging the whole amount to the header) and that no payment names,
// listed and asked for, removed after the pre-post backup in one transaction, rolled back
// whole when a delete or save fails. An equipment line's job and cost code go into a header
// that has no job.
#include "klvap/subcontracts/FixAPDetail.hpp"

#include <set>
#include <string>

#include "klvap/shared/ProceedWindow.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/window_manager.hpp"
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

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

// A payment names the line: a share of a posted or unposted payment, or the line's own
// paid and pending figures.
bool paid_on(const APDETAIL_Record& line) {
  if (line.Payments != 0 || line.PendingPayments != 0) return true;
  if (!klv::db::rows(APDETPMT, APDETPMT.KeyDetailID, line.DetailID).empty()) return true;
  return !klv::db::rows(APDETPMB, APDETPMB.KeyDetailID, static_cast<klv::rt::ULong>(line.DetailID)).empty();
}

// The line the posting writes for a subcontract invoice entered without lines: the whole
// approved amount charged to the header's job and cost code.
bool charges_the_header(const APINV_Record& inv, const APDETAIL_Record& line) {
  return klv::rt::clip(line.DetailType.str()) == "Job" && !inv.JobID.blank() && line.JobID == inv.JobID &&
         line.CostCode == inv.CostCode && line.TotalAmount == inv.ApprovedAmount;
}

std::string line_money(const APDETAIL_Record& line) {
  return klv::rt::clip(klv::rt::left(klv::rt::format(klv::rt::Dec(line.TotalAmount), "@n-15.2")));
}

// The lines of the posted subcontract invoice in the API buffer that the repair removes,
// and those it leaves though they look like the old posting's.
void look_at(const APINV_Record& inv, RepairPlan& plan) {
  const auto lines = klv::db::rows(APDETAIL, APDETAIL.KeyInvoiceID, inv.InvoiceID);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const APDETAIL_Record& line = lines[k];
    Removal r;
    r.invoice = inv.InvoiceID;
    r.invoiceNo = klv::rt::clip(inv.InvoiceNo.str());
    r.vendor = inv.VendorID;
    r.detail = line.DetailID;
    r.type = klv::rt::clip(line.DetailType.str());
    r.amount = line_money(line);
    if (r.type == "Equipment") {
      r.equipment = true;
      r.code = DecodeEquipment(line.EquipmentID.str(), line.CostCategory.str());
      if (!cost_line_on_file(r.code)) {
        plan.kept.push_back({inv.InvoiceID, "its equipment line names no job cost line on file"});
        continue;
      }
    } else if (k == 0 || !charges_the_header(inv, lines[0])) {
      continue;  // a line the posting writes
    }
    if (paid_on(line)) {
      plan.kept.push_back({inv.InvoiceID, "a payment is shared on its line " + std::to_string(line.DetailID)});
      continue;
    }
    plan.removals.push_back(std::move(r));
  }
}

// Every posted subcontract invoice in file order; `each` after each posted invoice read.
void walk(const std::function<void(const APINV_Record&)>& subcontract, const std::function<void()>& each) {
  APINV.clear();
  for (int rc = APINV.set(); rc == 0 && APINV.next() == 0;) {
    if (each) each();
    if (API.Type.str() != "S") continue;
    const APINV_Record inv = API;
    subcontract(inv);
  }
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

RepairPlan PlanSubcontractRepair() {
  const klv::abc::BufferGuard keepInvoice(API);
  const klv::abc::BufferGuard keepLine(APD);
  RepairPlan plan;
  walk([&](const APINV_Record& inv) { look_at(inv, plan); }, {});
  return plan;
}

std::string RepairQuestion(const RepairPlan& plan) {
  constexpr std::size_t shown = 20;
  std::string text = std::to_string(plan.removals.size()) +
                     " distribution lines of posted subcontract invoices will be removed:";
  for (std::size_t k = 0; k < plan.removals.size() && k < shown; ++k) {
    const Removal& r = plan.removals[k];
    text += "|Invoice " + r.invoiceNo + " of vendor " + std::to_string(r.vendor) + ": line " +
            std::to_string(r.detail) + " (" + r.type + ", " + r.amount + ")";
    if (r.equipment) text += ", its job " + r.code.job + " " + r.code.costCode;
  }
  if (plan.removals.size() > shown) text += "|and " + std::to_string(plan.removals.size() - shown) + " more";
  return text + "||The data files are backed up first. Remove these lines?";
}

RepairResult RepairSubcontractInvoices(const RepairPlan& approved, const std::function<void(double percent)>& progress) {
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
  std::set<klv::rt::Long> agreed;
  for (const Removal& r : approved.removals) agreed.insert(r.detail);
  std::string failed;
  walk(
      [&](const APINV_Record& inv) {
        if (!failed.empty()) return;
        RepairPlan now;
        look_at(inv, now);
        result.kept.insert(result.kept.end(), now.kept.begin(), now.kept.end());
        APINV_Record header = inv;
        bool changed = false;
        for (const Removal& r : now.removals) {
          if (agreed.count(r.detail) == 0) continue;  // not among the lines listed
          if (r.equipment && header.JobID.blank()) {
            header.JobID = r.code.job;
            header.CostCode = r.code.costCode;
            changed = true;
          }
          APDETAIL.clear();
          APD.DetailID = r.detail;
          if (APDETAIL.get(APDETAIL.KeyDetailID) != 0 || APDETAIL.remove() != 0) {
            failed = klv::db::error() + " Deleting APDetail Record";
            return;
          }
          ++result.deleted;
        }
        if (!changed) return;
        APINV.clear();
        API.InvoiceID = inv.InvoiceID;
        if (APINV.get(APINV.KeyInvoiceID) != 0) {
          failed = klv::db::error() + " Saving APInv";
          return;
        }
        API.JobID = header.JobID;
        API.CostCode = header.CostCode;
        if (APINV.put() != 0) failed = klv::db::error() + " Saving APInv";
      },
      [&] {
        percent += increment;
        if (progress) progress(percent);
      });
  if (failed.empty() && tx.commit() == 0) return result;
  if (failed.empty()) failed = klv::db::error();
  tx.rollback();
  result.outcome = RepairResult::Outcome::Failed;
  result.error = failed;
  result.deleted = 0;
  result.kept.clear();
  return result;
}

std::string RepairMessage(const RepairResult& result) {
  if (result.outcome == RepairResult::Outcome::Failed)
    return (result.error.empty() ? std::string() : result.error + "|") +
           "The process failed to complete successfully|Nothing has been changed.";
  std::string text = "The process has been completed.  " + std::to_string(result.deleted) + " records were deleted";
  for (const Kept& k : result.kept) text += "|Invoice " + std::to_string(k.invoice) + " left unchanged: " + k.reason;
  return text;
}

}  // namespace subcontracts

namespace {

using klv::ui::Event;
using klv::ui::Level;
using namespace klvdata;

struct RepairWindow : ProceedWindow {
  RepairWindow() : ProceedWindow("Subcontract Invoice Utility") {}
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
    AddProgress("This procedure will repair the Accounts Payable Invoice file and remove Accounts Payable Detail records "
                "which have been incorrectly created for Subcontract type invoices.",
                30, klv::rt::ref(PercentComplete));
    w.place.width = 220;
    w.place.height = 88;
    Open();
    return Level::Benign;
  }

  void Show(double percent) {
    PercentComplete = percent;
    ShowBar(static_cast<long>(percent));
  }

  void Proceed() override {
    subcontracts::RepairPlan plan;
    {
      klv::ui::WaitCursor wait;
      plan = subcontracts::PlanSubcontractRepair();
    }
    subcontracts::RepairResult result;
    if (plan.removals.empty()) {
      result.kept = plan.kept;  // nothing to remove: no backup, no transaction
    } else {
      if (klv::ui::message(subcontracts::RepairQuestion(plan), "Subcontract Invoice Utility",
                           klv::ui::MessageIcon::Question, "&Yes|&No", 2) != 1)
        return;
      if (klvmisc::PREPOSTBACKUP() != 0) return;  // the user has been told; nothing changed
      klv::ui::WaitCursor wait;
      Show(0);
      result = subcontracts::RepairSubcontractInvoices(plan, [this](double percent) { Show(percent); });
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
};

}  // namespace

void FixAPDetail() {
  RepairWindow win;
  GLOBALRESPONSE = win.Run();
}

}  // namespace klvap
