#pragma once
// The lists an import shows before it writes anything: the errors its reading and checks
// found (BrowseErrQue for invoices, BrowseErrQuePO for purchase orders), each asking
// whether to go on, and the job cost codes the imported invoices push over budget
// (APViewOverBudgetQ), which only informs.
//
// The queues and the answers belong to the import runs, which fill them before opening a
// list and read the answer after it closed; the windows only read the queues.
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::interchange {

// One error: the line of the import file it belongs to (0 for a whole invoice or order)
// and its text.
struct ErrorRow {
  klv::rt::UShort EQRecord = 0;
  klv::rt::Text<50> EQDescription;
  static constexpr auto fields() { return klv::rt::queue_fields(&ErrorRow::EQRecord, &ErrorRow::EQDescription); }
};

// One job cost code pushed over budget.
struct OverBudgetRow {
  klv::rt::Text<10> JobID;
  klv::rt::Text<50> JobName;
  klv::rt::Text<14> CostCode;
  klv::rt::Text<50> CostCodeDesc;
  klv::rt::Decimal<15, 2> CurrentBudget;
  klv::rt::Decimal<15, 2> CostToDate;
  klv::rt::Decimal<15, 2> TotalThisBatch;
  static constexpr auto fields() {
    return klv::rt::queue_fields(&OverBudgetRow::JobID, &OverBudgetRow::JobName, &OverBudgetRow::CostCode,
                                 &OverBudgetRow::CostCodeDesc, &OverBudgetRow::CurrentBudget,
                                 &OverBudgetRow::CostToDate, &OverBudgetRow::TotalThisBatch);
  }
};

// The queues and answers of the process's imports.
klv::rt::Queue<ErrorRow>& ErrQue();
klv::rt::Queue<ErrorRow>& ErrQuePO();
klv::rt::Queue<OverBudgetRow>& OverBudgetQ();
// 1 proceed, 0 cancel: the import sets 1 before it opens its error list.
extern klv::rt::Byte ErrQueProceed;
extern klv::rt::Byte ErrQuePOProceed;

// "Errors Were Encountered" over ErrQue (ErrQuePO): "&Proceed" keeps the answer; "&Cancel"
// or closing the window any other way sets it to 0. BrowseErrQue keeps its place and size
// whatever the user's setting; BrowseErrQuePO keeps none.
void BrowseErrQue();
void BrowseErrQuePO();
// "Cost Codes that will be Pushed Over Budget" over OverBudgetQ.
void APViewOverBudgetQ();

}  // namespace klvap::interchange
