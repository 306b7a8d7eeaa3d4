#pragma once
// "Subcontract Invoice Utility": removes the distribution lines of posted subcontract
// invoices that this program's posting would not have written and that nothing refers to,
// after listing them and asking, and after the backup taken before postings. The whole run
// is one transaction over APDETAIL and APINV.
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

// A distribution line of a posted subcontract invoice that the repair takes out: an
// equipment line whose equipment id stands for a job cost line on file (the header takes
// that job and cost code when it has no job), or a line after the one that charges the
// whole approved amount to the header's job and cost code (the one line the posting writes
// for such an invoice). Only a line no payment share names and that carries no payment.
struct Removal {
  klv::rt::Long invoice = 0;
  std::string invoiceNo;
  klv::rt::Long vendor = 0;
  klv::rt::Long detail = 0;   // APD:DetailID
  std::string type;           // APD:DetailType, clipped
  std::string amount;         // APD:TotalAmount as shown
  bool equipment = false;     // an equipment line (else a further line)
  EquipmentCode code;         // an equipment line's job and cost code
};

// A line of a posted subcontract invoice that looks like the old posting's but stays:
// the invoice and the reason.
struct Kept {
  klv::rt::Long invoice = 0;
  std::string reason;
};

struct RepairPlan {
  std::vector<Removal> removals;
  std::vector<Kept> kept;
};

// What a repair would remove, read without changing anything.
RepairPlan PlanSubcontractRepair();

// The question before a repair: the lines to be removed, listed.
std::string RepairQuestion(const RepairPlan& plan);

struct RepairResult {
  enum class Outcome { Locked, Committed, Failed };
  Outcome outcome = Outcome::Committed;
  long deleted = 0;                    // lines deleted
  std::vector<Kept> kept;              // lines left, with the reason
  std::string error;                   // a delete or save that failed (the run rolled back)
};

// The repair of the lines of `approved` (the plan the user agreed to), in one transaction
// over APDETAIL and APINV: each is looked at again inside it and removed only when it is
// still one the plan would remove. `progress` gets the per cent done after each posted
// invoice. Locked: the files could not be had within 5 seconds. Failed: a delete, a save
// or the commit failed and nothing was changed.
RepairResult RepairSubcontractInvoices(const RepairPlan& approved, const std::function<void(double percent)>& progress);

// The text shown when the run ended: the completion with the count, or the failure.
std::string RepairMessage(const RepairResult& result);

}  // namespace subcontracts

}  // namespace klvap
