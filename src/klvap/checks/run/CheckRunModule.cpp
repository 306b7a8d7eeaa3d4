#include "klvap/checks/run/CheckRunModule.hpp"

namespace klvap::checks {

klv::rt::Queue<AvailableRow> AvailableQueue;
klv::rt::Queue<PayRow> PayQueue;
klv::rt::Queue<PaidRow> PaidQueue;
klv::rt::Queue<HandPaymentRow> HandPaymentQueue;
klv::rt::Queue<NegativeCheckRow> NegativeCheckQueue;
klv::rt::Queue<CheckPdfRow> CheckPdfQueue;
klv::rt::Queue<VoucherEmailRow> VoucherEmailQueue;
klv::rt::Queue<StubLineRow> StubLineQueue;

Byte CancelRun = 0;
Byte ReprintDone = 0;
Text<1> PaperKind;
Byte AlignmentMode = 0;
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

}  // namespace klvap::checks
