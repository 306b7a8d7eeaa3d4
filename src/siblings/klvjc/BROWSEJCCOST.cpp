// The budget line picker: a job's budget lines in cost code order, inactive lines marked,
// narrowed by REPORTFILTER.
#include "siblings/klvjc/BROWSEJCCOST.hpp"

#include <string>
#include <vector>

#include "klvdata/files/JCCOST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "siblings/picker.hpp"

namespace klvjc {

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
  for (const JCCOST_Record& l : lines) {
    if (!p.start && !typed.empty() && l.EntryMask.clipped() >= typed) p.start = static_cast<long>(p.rows.size()) + 1;
    p.rows.push_back({Value(l.EntryMask.clipped()), Value(l.Description.clipped()), Value(l.CurrentBudget),
                      Value(l.CostToDate), Value(l.Inactive ? "Inactive" : "")});
  }

  const long row = siblings::RunRowPicker(p, selecting);
  if (!row) {
    JCC = caller;
    return;
  }
  JCC = lines[static_cast<std::size_t>(row - 1)];
  TEST = 0;
}

}  // namespace klvjc
