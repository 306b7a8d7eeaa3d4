// The conversions between the check run's queue rows: an available payment as a row to pay,
// a row to pay back as an available one, and an available one as a paid row.
#include "klvap/checks/run/CheckRunModule.hpp"

namespace klvap::checks {

klv::rt::Queue<AvailableRow> AvailableQueue;
klv::rt::Queue<PayRow> PayQueue;
klv::rt::Queue<PaidRow> PaidQueue;
klv::rt::Queue<HandPaymentRow> HandPaymentQueue;
std::vector<Long> HandPaymentsListed;
klv::rt::Queue<NegativeCheckRow> NegativeCheckQueue;
klv::rt::Queue<CheckPdfRow> CheckPdfQueue;
klv::rt::Queue<VoucherEmailRow> VoucherEmailQueue;
klv::rt::Queue<StubLineRow> StubLineQueue;

Byte CancelRun = 0;
Byte ReprintDone = 0;
Text<1> PaperKind;
Byte AlignmentMode = 0;
Byte PreviewOnly = 0;
Text<1> CheckSortOrder;
Decimal<15, 0> FirstCheck;
Decimal<9, 0> VoucherNumber;
Byte SeparateChecksByJob = 0;
Byte SeparateChecksBySub = 0;
Byte IncludeJobInfo = 0;
Byte SelectVendor = 0;
Byte VendorSort = 1;
Decimal<15, 2> TotalCheckAmounts;
Decimal<15, 2> TotalCheckAmounts2;
Byte StubLineCapacity = 17;
Byte SummaryStubLineCapacity = 17;

CheckWorkArea CheckWork;
Text<50> AccountString, AccountStringCheckFace;
Text<60> Expiration1, Expiration2;
int APCPrintMode = 0;
int APCPrintRowsWritten = 0;
std::vector<Long> APCPrintRowsOwn;

PayRow PayRowOf(const AvailableRow& a) {
  PayRow p;
  p.PayVendorID = a.AVVendorID;
  p.PayVendorName = a.AVVendorName.str();
  p.PayAmount = a.AVAmount;
  p.PayJobID = a.AVJobID.str();
  p.PayCoPayee = a.AVCoPayee;
  p.PayCoPayeeName = a.AVCoPayeeName.str();
  p.PayCheckNo = a.AVCheckNo.str();
  p.PayAPIPID = static_cast<klv::rt::Long>(a.AVAPIPID);
  p.PayType = a.AVType.str();
  p.PayEntryMask = a.AVEntryMask.str();
  p.PayCutoffDate = a.AVCutoffDate;
  p.PayRemitTo = static_cast<klv::rt::Long>(a.AVRemitTo);
  p.PayEFT = a.AVEFT;
  p.PayOneCheck = a.AVOneCheck;
  return p;
}

AvailableRow AvailableRowOf(const PayRow& p) {
  AvailableRow a;
  a.AVVendorID = p.PayVendorID;
  a.AVVendorName = p.PayVendorName.str();
  a.AVAmount = p.PayAmount;
  a.AVJobID = p.PayJobID.str();
  a.AVCoPayee = p.PayCoPayee;
  a.AVCoPayeeName = p.PayCoPayeeName.str();
  a.AVCheckNo = p.PayCheckNo.str();
  a.AVAPIPID = static_cast<klv::rt::ULong>(p.PayAPIPID);
  a.AVType = p.PayType.str();
  a.AVEntryMask = p.PayEntryMask.str();
  a.AVCutoffDate = p.PayCutoffDate;
  a.AVRemitTo = static_cast<klv::rt::ULong>(p.PayRemitTo);
  a.AVEFT = p.PayEFT;
  a.AVEFT_Icon = p.PayEFT == 3 ? 2 : 1;
  a.AVOneCheck = p.PayOneCheck;
  return a;
}

PaidRow PaidRowOf(const AvailableRow& a) {
  PaidRow p;
  p.PaidVendorID = a.AVVendorID;
  p.PaidVendorName = a.AVVendorName.str();
  p.PaidJobID = a.AVJobID.str();
  p.PaidCoPayee = a.AVCoPayee;
  p.PaidAmount = a.AVAmount;
  p.PaidCheckNo = a.AVCheckNo.str();
  p.PaidAPIPID = static_cast<klv::rt::Long>(a.AVAPIPID);
  p.PaidType = a.AVType.str();
  p.PaidEntryMask = a.AVEntryMask.str();
  p.PaidCutoffDate = a.AVCutoffDate;
  p.PaidRemitTo = static_cast<klv::rt::Long>(a.AVRemitTo);
  p.PaidEFT = a.AVEFT;
  return p;
}

}  // namespace klvap::checks
