// The purchasing modules' values put back to their starting state.
#include "klvap/purchasing/PurchasingModule.hpp"

namespace klvap::purchasing {

Text<50> CompanyName;
Text<50> CompanyLine1;
Text<50> CompanyLine2;
Text<50> CompanyLine3;
Text<50> CompanyLine4;
Text<70> eSubject;
Long POEmailVendorID = 0;
klv::rt::Queue<POEmailRow> POEmailQueue;
Text<3> PrintCondition;
Text<3> AssignPONumber;
Byte SetPrintedFlag = 0;
Long PONumber = 0;

Text<1> POType;

namespace MOD {
Byte Reinsert = 0;
Byte ViewOnly = 0;
Long PendingCODID = 0;
Long NextSequenceNo = 0;
Long NewVendorID = 0;
Long NewVendorDetailID = 0;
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
Long IssueDate = 0;
Long DeliverAfterDate = 0;
Long DeliveryDate = 0;
Long DeadlineDate = 0;
Long ShowAcceptDate = 0;
Long ShowDeliveryDate = 0;
Long ShowDeadlineDate = 0;
Byte DuplicateConfirmed = 0;
}  // namespace MOD

void ResetPurchasingModule() {
  CompanyName = "";
  CompanyLine1 = "";
  CompanyLine2 = "";
  CompanyLine3 = "";
  CompanyLine4 = "";
  eSubject = "";
  POEmailVendorID = 0;
  POEmailQueue.free();
  PrintCondition = "";
  AssignPONumber = "";
  SetPrintedFlag = 0;
  PONumber = 0;
  POType = "";
  MOD::Reinsert = 0;
  MOD::ViewOnly = 0;
  MOD::PendingCODID = 0;
  MOD::NextSequenceNo = 0;
  MOD::NewVendorID = 0;
  MOD::NewVendorDetailID = 0;
  MOD::SignatureBlock = "";
  MOD::AssignPONumber = 0;
  MOD::AssignedPONumber = "";
  CurrentCommitted = 0;
  OverBudgetAnswer = 0;
  MOD::BudgetJobID = "";
  MOD::BudgetCostCode = "";
  PriorityQ.free();
  MOD::SearchShowReconciled = 0;
  MOD::SearchPOID = 0;
  MOD::PONumber = "";
  MOD::IssueDate = 0;
  MOD::DeliverAfterDate = 0;
  MOD::DeliveryDate = 0;
  MOD::DeadlineDate = 0;
  MOD::ShowAcceptDate = 0;
  MOD::ShowDeliveryDate = 0;
  MOD::ShowDeadlineDate = 0;
  MOD::DuplicateConfirmed = 0;
}

}  // namespace klvap::purchasing
