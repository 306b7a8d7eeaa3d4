// The budget line picker: a job's budget lines in cost code order, inactive lines marked,
// narrowed by REPORTFILTER; for the invoice forms each line followed by its counted
// change-order lines.
#include "siblings/klvjc/BROWSEJCCOST.hpp"

#include <string>
#include <vector>

#include "klvdata/files/JCCOST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "siblings/klvjc/change_orders.hpp"
#include "siblings/picker.hpp"

namespace klvjc {

namespace {

struct CostPickRow {
  std::size_t line = 0;  // into the budget lines
  klv::rt::Long codid = 0;
};

}  // namespace

void BROWSEJCCOST() {
  using namespace klvdata;
  using klv::rt::Value;
  const bool selecting = GLOBALREQUEST == SelectRecord;
  GLOBALREQUEST = 0;
  const JCCOST_Record caller = JCC;
  const std::string job = JOBFIELD.clipped();
  const std::string typed = caller.EntryMask.clipped();
  const std::string mode = REPORTFILTER.clipped();

  std::vector<JCCOST_Record> lines;
  if (klv::abc::access(JCCOST).UseFile() == klv::ui::Level::Benign) {
    JCCOST.clear();
    JCC.JobID = job;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0) {
      while (JCCOST.next() == 0 && JCC.JobID.clipped() == job) {
        if (mode == "UpdateAPDetailFiltered" && JCC.CostType.clipped() == "L") continue;
        if (mode == "UpdateAPSubInv" && JCC.VendorNo == 0) continue;
        lines.push_back(JCC);
      }
    }
  }

  siblings::RowPicker p;
  p.title = "Select a Cost Code";
  p.columns = {{"Cost Code", "", "@s20", 70},
               {"Description", "", "@s60", 180},
               {"Current Budget", "", "@n-15.2", 70, true},
               {"Cost To Date", "", "@n-15.2", 70, true},
               {"", "", "@s8", 40}};
  // The invoice forms take a change-order line from this list: there each line is followed
  // by its counted change-order lines, their code cell left blank so that the locator and
  // the starting row find cost codes only.
  const bool changeOrders = mode == "UpdateAPDetail" || mode == "UpdateAPDetailFiltered" || mode == "UpdateAPSubInv";
  std::vector<CostPickRow> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const JCCOST_Record& l = lines[i];
    if (!p.start && !typed.empty() && l.EntryMask.clipped() >= typed) p.start = static_cast<long>(rows.size()) + 1;
    rows.push_back({i, 0});
    p.rows.push_back({Value(l.EntryMask.clipped()), Value(l.Description.clipped()), Value(l.CurrentBudget),
                      Value(l.CostToDate), Value(l.Inactive ? "Inactive" : "")});
    if (!changeOrders) continue;
    for (const ChangeOrderLine& co : CountedChangeOrderLines(job, l.EntryMask.clipped())) {
      rows.push_back({i, co.codid});
      p.rows.push_back({Value(""), Value("CO " + co.number + " - " + co.description + " (" + co.status + ")"),
                        Value(co.amount), Value(""), Value("")});
    }
  }

  const long row = siblings::RunRowPicker(p, selecting);
  if (!row) {
    JCC = caller;
    return;
  }
  const CostPickRow& r = rows[static_cast<std::size_t>(row - 1)];
  JCC = lines[r.line];
  TEST = r.codid;
}

}  // namespace klvjc
