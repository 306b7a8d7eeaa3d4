#pragma once
// The paper windows of the check run. Neither writes a file; both answer through the check
// module's values, never through GLOBALRESPONSE.
//
// SwapPaperWindow ("Swap Paper"): asks for blank check stock (PaperKind "C") or plain
// paper again (PaperKind "P"); AlignmentMode 1 (an alignment sample) offers no "Cancel
// Check Run". In: PaperKind, AlignmentMode. Out: CancelRun 1 after a confirmed "Cancel
// Check Run", else unchanged. "Print Setup" picks the process printer.
//
// EFTPaperWindow ("Electronic Funds Transfer Vouchers"): vouchers on check stock or on
// blank paper. In: VoucherPaper (the caller sets "Check"), VoucherNumber,
// VoucherCompanyAddress (kept from the last time). Out: VoucherPaperMark "EFT" and
// FirstCheck = VoucherNumber for blank paper; VoucherPaperMark blank and FirstCheck kept
// for check stock. Blank paper without a voucher number does not close, nor with one that
// would give a voucher the number of a voucher this run kept (PaidQueue, after "No" and a
// reprint) or of a posted voucher of the account (ACCOUNTFIELD): "Voucher Number Already Used".
namespace klvap::checks {

void SwapPaperWindow();
void EFTPaperWindow();

}  // namespace klvap::checks
