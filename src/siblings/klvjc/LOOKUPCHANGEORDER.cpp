// The picker of a job's counted change-order lines, starting on the current line and
// limited to subcontract cost codes when asked.
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"

#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/globals.hpp"
#include "siblings/klvjc/change_orders.hpp"
#include "siblings/picker.hpp"

namespace klvjc {

// Runs a picker over a job's counted change-order lines, with globals carrying both the question
// and the answer. All inputs are read before the picker opens, since a choice overwrites them:
// JOBFIELD goes in as a job and comes out as a change order number.
void LOOKUPCHANGEORDER() {
  using namespace klvdata;
  using klv::rt::Value;
  GLOBALREQUEST = 0;
  const bool sub_only = ACCOUNTFIELD.clipped() == "SubOnly";
  std::vector<ChangeOrderLine> lines;
  for (ChangeOrderLine& l : CountedChangeOrderLines(JOBFIELD.clipped()))
    if (!sub_only || (!l.cost_code.empty() && l.cost_code.back() == 'S')) lines.push_back(std::move(l));

  siblings::RowPicker p;
  p.title = "Select a Change Order";
  p.columns = {{"Change Order", "", "@s10", 50},
               {"Description", "", "@s60", 170},
               {"Status", "", "@s8", 40},
               {"Cost Code", "", "@s14", 60},
               {"Amount", "", "@n-15.2", 70, true}};
  for (const ChangeOrderLine& l : lines) {
    // Rows count from 1 and this one is not yet added, so with two rows present the match is row
    // 3.
    if (l.codid == TEST) p.start = static_cast<long>(p.rows.size()) + 1;
    p.rows.push_back({Value(l.number), Value(l.description), Value(l.status), Value(l.cost_code), Value(l.amount)});
  }
  const long row = siblings::RunRowPicker(p, true);
  if (!row) {
    TEST = 0;
    return;
  }
  // Rows were added in the order of lines, so row 1 is lines[0].
  const ChangeOrderLine& l = lines[static_cast<std::size_t>(row - 1)];
  TEST = l.codid;
  JOBFIELD = l.number;
  REPORTFILTER = l.cost_code;
  // CountedChangeOrderLines put the old buffers back, so the chosen line and its change order are
  // read again by id for the caller.
  JCCOD_FILE.clear();
  JCCOD.CODID = l.codid;
  JCCOD_FILE.get(JCCOD_FILE.KeyCODID);
  JCCOH_FILE.clear();
  JCCOH.COID = l.coid;
  JCCOH_FILE.get(JCCOH_FILE.KeyCOID);
}

}  // namespace klvjc
