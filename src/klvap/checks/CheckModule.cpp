#include "klvap/checks/CheckModule.hpp"

#include "klvdata/files/APCPRINT.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"

#include <string>

namespace klvap::checks {

Text<50> CoName;
Text<50> CompanyAddress1, CompanyAddress2, CompanyCity;
Text<2> CompanyState;
Text<10> CompanyZipCode;
Text<20> CompanyPhone;
Text<60> CoLine1, CoLine2, CoLine3, CoLine4;
Text<10> CheckFormat;
Text<250> CheckFormFile;
Text<8> PrintPass;
Long CheckDate = 0;
Text<5> VoucherPaper;
Text<3> VoucherPaperMark;
Byte VoucherCompanyAddress = 0;
Text<7> PrintHeight;
Long APCPrintRunID = 0;
klv::rt::Queue<ContinuationRow> ContinuationQueue;
klv::rt::Queue<ContinuationPageRow> ContinuationPageQueue;

namespace MOD {
Decimal<15, 2> NotPaid[17];
Decimal<15, 2> DiscRet[17];
Decimal<15, 2> DiscBkChg[17];
Decimal<15, 2> TotalNotPaid, TotalDiscRet, TotalDiscBkChg;
}  // namespace MOD

Long NewAPCPrintRunID() {
  using namespace klvdata;
  const auto saved = APCP;
  Long highest = 0;
  // The key runs by run id, so the last row holds the highest.
  APCPRINT.clear();
  if (APCPRINT.set(APCPRINT.KeyRunID) == 0 && APCPRINT.previous() == 0) highest = APCP.RunID;
  APCP = saved;
  return highest + 1;
}

namespace {
// Line n (1-17) of one of APCPRINT's line arrays, named by its stem.
klv::rt::Dec line(const char* stem, int n) {
  return klvdata::APCPRINT.field(std::string(stem) + std::to_string(n)).get().as_dec();
}
}  // namespace

void SetModuleVariables() {
  using namespace klvdata;
  for (int n = 1; n <= 17; ++n) {
    MOD::NotPaid[n - 1] = line("NotPaid", n);
    MOD::DiscRet[n - 1] = line("Discount", n) + line("Retained", n);
    MOD::DiscBkChg[n - 1] = line("Discount", n) + line("Backcharge", n);
  }
  MOD::TotalNotPaid = APCP.TotalNotPaid;
  MOD::TotalDiscRet = klv::rt::Dec(APCP.TotalDiscount) + klv::rt::Dec(APCP.TotalRetained);
  MOD::TotalDiscBkChg = klv::rt::Dec(APCP.TotalDiscount) + klv::rt::Dec(APCP.TotalBackcharge);
}

std::string_view PrintHeightName(int setting) {
  switch (setting) {
    case 1: return "Higher";
    case 2: return "Lower";
    case 3: return "Highest";
    case 4: return "Lowest";
    default: return "Normal";
  }
}

int PrintHeightFillers(std::string_view height) {
  const std::string h = klv::rt::clip(std::string(height));
  if (h == "Higher") return 1;
  if (h == "Normal") return 2;
  if (h == "Lower") return 3;
  if (h == "Lowest") return 4;
  return 0;
}

}  // namespace klvap::checks
