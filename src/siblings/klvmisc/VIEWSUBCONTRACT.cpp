// A subcontract at a glance, read-only: the budget line, its subcontractor, the contract
// with its change orders by status, the billings and retention.
#include "siblings/klvmisc/VIEWSUBCONTRACT.hpp"

#include <map>

#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Dec;

SubcontractFigures ReadSubcontract(const std::string& job, const std::string& code) {
  SubcontractFigures f;
  // The alias buffers and saved copies keep the callers' records and positions.
  JCCOSTALIAS.clear();
  JCC1.JobID = job;
  JCC1.EntryMask = code;
  if (JCCOSTALIAS.set(JCCOSTALIAS.KeyJobCodeType, JCCOSTALIAS.KeyJobCodeType) == 0 && JCCOSTALIAS.next() == 0 &&
      clip(JCC1.JobID.str()) == job && clip(JCC1.EntryMask.str()) == code) {
    f.found = true;
  }
  if (!f.found) return f;
  f.description = clip(JCC1.Description.str());
  f.vendorId = JCC1.VendorNo;
  f.original = JCC1.OriginalContract.dec();
  f.current = JCC1.CurrentBudget.dec();
  if (f.vendorId > 0) {
    const auto savedVendor = APV;
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(f.vendorId);
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) f.vendorName = clip(APV.VendorName.str());
    APV = savedVendor;
  }

  const auto savedLine = JCCOD;
  const auto savedHeader = JCCOH;
  std::map<std::string, SubcontractFigures::ChangeOrders> byStatus;
  JCCOD_FILE.clear();
  JCCOD.JobID = job;
  JCCOD.CostCode = code;
  std::vector<std::pair<long, Dec>> lines;
  if (JCCOD_FILE.set(JCCOD_FILE.KeyJobCostCode, JCCOD_FILE.KeyJobCostCode) == 0) {
    while (JCCOD_FILE.next() == 0 && clip(JCCOD.JobID.str()) == job && clip(JCCOD.CostCode.str()) == code)
      lines.emplace_back(JCCOD.COID, JCCOD.BudgetRevisionAmt.dec());
  }
  for (const auto& [coid, amount] : lines) {
    JCCOH_FILE.clear();
    JCCOH.COID = coid;
    std::string status = JCCOH_FILE.get(JCCOH_FILE.KeyCOID) == 0 ? clip(JCCOH.Status.str()) : std::string();
    if (status.empty()) status = "(none)";
    auto& row = byStatus[status];
    row.status = status;
    ++row.count;
    row.amount += amount;
  }
  JCCOD = savedLine;
  JCCOH = savedHeader;
  for (auto& [status, row] : byStatus) f.changeOrders.push_back(row);

  APINVALIAS.clear();
  API1.JobID = job;
  API1.CostCode = code;
  if (APINVALIAS.set(APINVALIAS.KeyJobCostCode, APINVALIAS.KeyJobCostCode) == 0) {
    while (APINVALIAS.next() == 0 && clip(API1.JobID.str()) == job && clip(API1.CostCode.str()) == code) {
      f.billed += API1.ApprovedAmount.dec();
      f.paid += API1.Payments.dec();
      f.retention += API1.Retention.dec() - API1.RetentionPayments.dec();
    }
  }
  return f;
}

namespace {

using klv::ui::ControlKind;
using klv::ui::Level;

std::string amount(const Dec& d) { return klv::rt::format_text(klv::rt::Value(d), "@n-15.2"); }

struct SubcontractWindow : klv::abc::WindowManager {
  explicit SubcontractWindow(const SubcontractFigures& f, const std::string& job, const std::string& code) : fig(f) {
    auto line = [&](const char* equate, const std::string& prompt, const std::string& value) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", prompt);
      w.add(ControlKind::String, equate, value);
    };
    line("?Job", "Job", job);
    line("?CostCode", "Cost Code", code + (f.description.empty() ? "" : "  " + f.description));
    line("?Vendor", "Subcontractor",
         f.vendorId > 0 ? "(" + std::to_string(f.vendorId) + ") " + f.vendorName : std::string());
    line("?Original", "Original Contract", amount(f.original));
    Dec changes;
    for (const auto& c : f.changeOrders) {
      rows.buf.Status = c.status;
      rows.buf.Count = static_cast<klv::rt::Long>(c.count);
      rows.buf.Amount = klv::rt::Decimal<15, 2>(c.amount);
      rows.add();
    }
    w.add(ControlKind::List, "?ChangeOrders")
        .list_format("60L(2)|M~Status~@s8@40R(2)|M~Count~@n6@70R(2)|M~Amount~@n-15.2@")
        .rows(klv::ui::queue_source(rows));
    line("?Current", "Current Contract", amount(f.current));
    line("?Billed", "Billed to Date", amount(f.billed));
    line("?Paid", "Paid to Date", amount(f.paid));
    line("?Retention", "Retention Held", amount(f.retention));
    w.add(ControlKind::Button, "?Close", "Close").make_default();
  }
  struct Row {
    klv::rt::Text<8> Status;
    klv::rt::Long Count = 0;
    klv::rt::Decimal<15, 2> Amount;
    static constexpr auto fields() { return klv::rt::queue_fields(&Row::Status, &Row::Count, &Row::Amount); }
  };
  const SubcontractFigures& fig;
  klv::ui::Window w{"Subcontract Information"};
  klv::rt::Queue<Row> rows;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    CancelControl = "?Close";
    Open();
    return Level::Benign;
  }
};

}  // namespace

void VIEWSUBCONTRACT() {
  const std::string job = clip(JOBFIELD.str());
  const std::string code = clip(CODETYPEGROUPFIELD.str());
  const SubcontractFigures f = ReadSubcontract(job, code);
  if (!f.found) {
    klv::ui::message("There is no subcontract for job " + job + ", cost code " + code + ".", "No Contract Found",
                     klv::ui::MessageIcon::Information);
    return;
  }
  SubcontractWindow window(f, job, code);
  window.Run();
}

}  // namespace klvmisc
