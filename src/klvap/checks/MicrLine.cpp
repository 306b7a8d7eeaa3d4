// The long check number (zero-filled), the MICR line made from it with the bank's routing
// and account numbers, and both set on the current check print record.
#include "klvap/checks/MicrLine.hpp"

#include "klvdata/files/APCPRINT.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace {
constexpr std::size_t kOnUsFieldWidth = 18;  // positions 15 to 32
}  // namespace

std::string LongCheckNumber(std::string_view check_number) {
  const std::string number = klv::rt::clip(check_number);
  if (number.size() >= 6) return number;
  return std::string(6 - number.size(), '0') + number;
}

std::string MicrLine(std::string_view long_check_number, std::string_view routing, std::string_view account) {
  const std::string acct = klv::rt::clip(account);
  std::string line = "C" + klv::rt::clip(long_check_number) + "C A" + klv::rt::clip(routing) + "A";
  // The account fills the on-us field right-aligned, so that the on-us symbol after it
  // stands in position 14 from the check's right edge with the transit field in positions
  // 33 to 43 (a line that starts where the layouts print it, with a six-digit number).
  if (acct.size() < kOnUsFieldWidth) line.append(kOnUsFieldWidth - acct.size(), ' ');
  line += acct + "C";
  if (line.size() > 100) line.resize(100);
  return line;
}

void SetCheckNumberAndMicrLine() {
  using namespace klvdata;
  APCP.LongCheckNumber = LongCheckNumber(APCP.CheckNumber.str());
  APCP.MICRLine = MicrLine(APCP.LongCheckNumber.str(), APCP.ABARouting.str(), APCP.BankAccount.str());
}

}  // namespace klvap::checks
