// The purchasing modules' values put back to their starting state.
#include "klvap/purchasing/PurchasingModule.hpp"

namespace klvap::purchasing {

// One copy of each value serves the whole process. A value added here also needs its extern line
// in the header and a place in ResetPurchasingModule, or it keeps its last content through a
// reset.
Text<50> CompanyName, CompanyLine1, CompanyLine2, CompanyLine3, CompanyLine4;
Text<70> eSubject;
Long POEmailVendorID = 0;
klv::rt::Queue<POEmailRow> POEmailQueue;
// This AssignPONumber is a text choice, while MOD::AssignPONumber is a separate Byte. PONumber is
// likewise a Long here and a text in MOD, so the qualifier decides which one is changed.
Text<3> PrintCondition, AssignPONumber;
Byte SetPrintedFlag = 0;
Long PONumber = 0;

Text<1> POType;

namespace MOD {
Byte Reinsert = 0, ViewOnly = 0;
Long PendingCODID = 0, NextSequenceNo = 0, NewVendorID = 0, NewVendorDetailID = 0;
Text<600> SignatureBlock;
Byte AssignPONumber = 0;
Text<15> AssignedPONumber;
}  // namespace MOD

klv::rt::Decimal<15, 2> CurrentCommitted;
Byte OverBudgetAnswer = 0;
namespace MOD {
Text<10> BudgetJobID;
Text<14> BudgetCostCode;
}  // namespace MOD
klv::rt::Queue<PriorityRow> PriorityQ;
namespace MOD {
Byte SearchShowReconciled = 0;
Long SearchPOID = 0;
Text<15> PONumber;
Long IssueDate = 0, DeliverAfterDate = 0, DeliveryDate = 0, DeadlineDate = 0;
Long ShowAcceptDate = 0, ShowDeliveryDate = 0, ShowDeadlineDate = 0;
Byte DuplicateConfirmed = 0;
}  // namespace MOD

// Blank assigns Value{}, which matches the zero or blank each value starts with. A value starting
// at anything else would need its own assignment here.
void ResetPurchasingModule() {
  Blank(CompanyName, CompanyLine1, CompanyLine2, CompanyLine3, CompanyLine4, eSubject, POEmailVendorID);
  POEmailQueue.free();
  Blank(PrintCondition, AssignPONumber, SetPrintedFlag, PONumber, POType);
  Blank(MOD::Reinsert, MOD::ViewOnly, MOD::PendingCODID, MOD::NextSequenceNo, MOD::NewVendorID,
        MOD::NewVendorDetailID, MOD::SignatureBlock, MOD::AssignPONumber, MOD::AssignedPONumber);
  Blank(CurrentCommitted, OverBudgetAnswer, MOD::BudgetJobID, MOD::BudgetCostCode);
  PriorityQ.free();
  Blank(MOD::SearchShowReconciled, MOD::SearchPOID, MOD::PONumber, MOD::IssueDate, MOD::DeliverAfterDate,
        MOD::DeliveryDate, MOD::DeadlineDate, MOD::ShowAcceptDate, MOD::ShowDeliveryDate, MOD::ShowDeadlineDate,
        MOD::DuplicateConfirmed);
}

}  // namespace klvap::purchasing
