#pragma once
// "Subcontract Invoice Utility": removes the distribution line wrongly made for a posted
// subcontract invoice (one per invoice and run), an equipment line first putting the job
// and cost code its equipment id stands for back into the invoice header. The whole run is
// one transaction over APDETAIL and APINV.
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"

namespace klvap {

// Exported: the window with "Proceed" and "Close" (GLOBALRESPONSE its result).
void FixAPDetail();

namespace subcontracts {

// The job and cost code an equipment line holds: from the first five characters c1..c5 of
// its equipment id, the job c1, the code of c2 and the last two digits of "0" and the code
// of c3; the cost code the code of c4, c5 and the cost category ("A", 5, 7, 3, "S" with
// "100": A507 and 3S100).
struct EquipmentCode {
  std::string job;
  std::string costCode;
};
EquipmentCode DecodeEquipment(const std::string& equipmentId, const std::string& costCategory);

struct RepairResult {
  enum class Outcome { Locked, Committed, Failed };
  Outcome outcome = Outcome::Committed;
  long deleted = 0;                    // lines deleted
  std::vector<klv::rt::Long> kept;     // invoices whose equipment line names no job cost line
  std::string error;                   // a delete or save that failed (the run rolled back)
};

// The repair over every posted invoice in file order; `progress` gets the per cent done
// after each invoice. Locked: the files could not be had within 5 seconds. Failed: a
// delete, a save or the commit failed and nothing was changed.
RepairResult RepairSubcontractInvoices(const std::function<void(double percent)>& progress);

// The text shown when the run ended: the completion with the count, or the failure.
std::string RepairMessage(const RepairResult& result);

}  // namespace subcontracts

}  // namespace klvap
