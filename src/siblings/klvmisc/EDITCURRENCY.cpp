// Amounts as the company shows them: through a picture with the company's currency sign in
// place of "$", and the currency token of a picture.
#include "siblings/klvmisc/EDITCURRENCY.hpp"

#include "klvdata/files/SYSTEMS.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvmisc {

namespace {
constexpr std::size_t kMaxText = 32;

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// The company record, read afresh (the caller's SYSTEMS buffer is left as it was).
void company_currency(bool& nonDollar, std::string& sign) {
  using namespace klvdata;
  const auto saved = SYS;
  SYSTEMS.set();
  if (SYSTEMS.next() != 0) SYSTEMS.clear();
  nonDollar = SYS.NonDollarCurrency != 0;
  sign = klv::rt::clip(SYS.CurrencySign.str());
  SYS = saved;
}
}  // namespace

std::string CurrencyPicture(std::string_view picture) {
  bool nonDollar = false;
  std::string sign;
  company_currency(nonDollar, sign);
  std::string p(trimmed(picture));
  if (!nonDollar) return p;
  // The sign stands as a literal text; a "~" of its own cannot be written in one.
  if (sign.find('~') != std::string::npos) sign.clear();
  const auto dollar = p.find('$');
  if (dollar == std::string::npos) return p;
  return p.substr(0, dollar) + (sign.empty() ? "" : "~" + sign + "~") + p.substr(dollar + 1);
}

std::string EDITCURRENCY(const klv::rt::Value& amount, std::string_view mode, std::string_view picture) {
  const std::string given = trimmed(picture);
  const std::string m = trimmed(mode);
  std::string out;
  if (klv::rt::text_equal(m, "Token")) {
    out = CurrencyPicture(given);
  } else if (klv::rt::text_equal(m, "Amount")) {
    const auto parsed = klv::rt::Picture::parse(CurrencyPicture(given.empty() ? "@n$-15.2" : given));
    if (parsed.picture) out = trimmed(parsed.picture->format(amount));
  }
  if (out.size() > kMaxText) out.resize(kMaxText);
  return out;
}

}  // namespace klvmisc
