#pragma once
// E-mailing the payment vouchers of one posting. REPORTFILTER "APChecks" and the
// journal number in DECIMALVARIABLE: every "EFT" entry of that journal (GLTRANS by
// journal; entries of other journals are never mailed) gives one voucher per vendor and
// voucher number; its PDF is the stored attachment of the entry (IMAGES "GLTrans" rows of
// the entry, the copy the attachment store keeps) and it goes to the vendor's APV:Email
// through the company's mail settings (company.ini, section "Mail"). The vouchers sent
// and those that failed, with the reason, are then listed in "E-mailed Vouchers".
// Any other REPORTFILTER, or journal 0, does nothing.
#include <string>
#include <vector>

namespace klvpr {

void EMAILVOUCHERS();

struct VoucherMail {
  unsigned long vendorId = 0;
  std::string vendorName;
  std::string voucher;  // "EFT5001"
  std::string address;
  std::string pdf;      // the stored copy mailed
  bool sent = false;
  std::string problem;  // why it was not sent
};
// The vouchers of a journal, found but not yet mailed (pdf empty when none is stored).
std::vector<VoucherMail> JournalVouchers(long journal);

}  // namespace klvpr
