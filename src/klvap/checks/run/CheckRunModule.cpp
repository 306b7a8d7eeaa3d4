// The conversions between the check run's queue rows: an available payment as a row to pay,
// a row to pay back as an available one, and an available one as a paid row.
#include "klvap/checks/run/CheckRunModule.hpp"

#include <type_traits>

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
Byte StubNoteOnLastLine = 0;

CheckWorkArea CheckWork;
Text<50> AccountString, AccountStringCheckFace;
Text<60> Expiration1, Expiration2;
int APCPrintMode = 0;
int APCPrintRowsWritten = 0;
std::vector<Long> APCPrintRowsOwn;

namespace {

// Sets a field from its twin: a text by its characters (cut to the field's length), a
// number converted to the field's type.
template <class To, class From>
void Take(To& to, const From& from) {
  if constexpr (requires { from.str(); })
    to = from.str();
  else if constexpr (std::is_arithmetic_v<To>)
    to = static_cast<To>(from);
  else
    to = from;
}

// The fields an available check and its row in the run list share, as pairs (available,
// run list); `each` copies one way or the other.
template <class Available, class Pay, class Each>
void EachTwinField(Available& a, Pay& p, Each each) {
  each(a.AVVendorID, p.PayVendorID);
  each(a.AVVendorName, p.PayVendorName);
  each(a.AVAmount, p.PayAmount);
  each(a.AVJobID, p.PayJobID);
  each(a.AVCoPayee, p.PayCoPayee);
  each(a.AVCoPayeeName, p.PayCoPayeeName);
  each(a.AVCheckNo, p.PayCheckNo);
  each(a.AVAPIPID, p.PayAPIPID);
  each(a.AVType, p.PayType);
  each(a.AVEntryMask, p.PayEntryMask);
  each(a.AVCutoffDate, p.PayCutoffDate);
  each(a.AVRemitTo, p.PayRemitTo);
  each(a.AVEFT, p.PayEFT);
  each(a.AVOneCheck, p.PayOneCheck);
}

}  // namespace

PayRow PayRowOf(const AvailableRow& a) {
  PayRow p;
  EachTwinField(a, p, [](const auto& available, auto& pay) { Take(pay, available); });
  return p;
}

AvailableRow AvailableRowOf(const PayRow& p) {
  AvailableRow a;
  EachTwinField(a, p, [](auto& available, const auto& pay) { Take(available, pay); });
  a.AVEFT_Icon = p.PayEFT == 3 ? 2 : 1;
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

PaidRow PaidRowOf(const PayRow& p) { return PaidRowOf(AvailableRowOf(p)); }

}  // namespace klvap::checks
