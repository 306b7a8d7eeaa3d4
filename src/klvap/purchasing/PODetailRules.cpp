// The rules of a purchase order line that do not need its window: amounts, cost type
// letters, the budget test, stocking quantities, taxable codes and plain text.
#include "klvap/purchasing/PODetailRules.hpp"

#include <algorithm>

#include "platform/rt/text.hpp"

namespace klvap::purchasing::line {

using klv::rt::clip;
using klv::rt::Dec;

// Each function here depends on its arguments alone and keeps no state between calls. ExtendAmount
// and AmountTyped write into the record they are given, one working forwards to the amount and the
// other back from it, while the rest return a new value. TaxableOf and BoxesOf are inverses and
// must change together.
bool ExtendAmount(klvdata::PODETAIL_Record& line) {
  if (line.QtyOrdered.is_zero() || line.UnitPrice == 0) return false;
  line.TotalAmount = (line.QtyOrdered.dec() * Dec::from_double(line.UnitPrice)).round(2);
  return true;
}

bool AmountTyped(klvdata::PODETAIL_Record& line) {
  if (line.TotalAmount.is_zero()) return false;
  if (!line.QtyOrdered.is_zero()) {
    line.UnitPrice = line.TotalAmount.to_double() / line.QtyOrdered.to_double();
    return true;
  }
  if (line.UnitPrice != 0) {
    // The typed amount stays as it is even when the rounded quantity no longer extends to it:
    // 100.00 at 300 gives 0.3333, which ExtendAmount would turn into 99.99.
    line.QtyOrdered = (line.TotalAmount.dec() / Dec::from_double(line.UnitPrice)).round(4);
    return true;
  }
  return false;
}

std::string CompleteCostCode(std::string_view typed, long length) {
  const std::string code = clip(typed);
  // Must come before the arithmetic on n: with a length of 0 an empty code would come back as "M".
  if (length <= 0) return std::string(typed);
  const auto n = static_cast<std::size_t>(length);
  if (code.size() == n) return code + "M";
  if (code.size() == n + 1) {
    static const std::pair<char, char> keys[] = {{'1', 'L'}, {'2', 'M'}, {'3', 'S'},
                                                 {'.', 'E'}, {'6', 'G'}, {'9', 'B'}};
    for (auto [key, letter] : keys)
      if (code.back() == key) return code.substr(0, n) + letter;
  }
  return std::string(typed);
}

std::string BudgetRecordID(std::string_view job, std::string_view code, long length) {
  const std::string c = clip(code);
  // Capped at the code's own size, because substr throws when it starts past the end; a short code
  // gets an empty tail.
  const auto n = std::min(static_cast<std::size_t>(std::max<long>(length, 0)), c.size());
  std::string id = clip(job);
  id.resize(10, ' ');
  std::string part = c.substr(0, n);
  part.resize(10, ' ');
  return id + part + c.substr(n, 4);
}

bool OverBudget(const Dec& committed, const Dec& line, const Dec& costToDate, const Dec& budget) {
  // Each figure is rounded before the sum, so three of 0.004 count as 0.00, not 0.01.
  return committed.round(2) + line.round(2) + costToDate.round(2) > budget.round(2);
}

Dec StockQuantity(const Dec& ordered, const Dec& invoiced, double factor) {
  return ((ordered - invoiced) * Dec::from_double(factor)).round(4);
}

klv::rt::Byte TaxableOf(bool gst, bool pst) {
  if (gst && pst) return 1;
  if (gst) return 2;
  if (pst) return 3;
  return 0;
}

void BoxesOf(klv::rt::Byte taxable, klv::rt::Byte& gst, klv::rt::Byte& pst) {
  gst = taxable == 1 || taxable == 2 ? 1 : 0;
  pst = taxable == 1 || taxable == 3 ? 1 : 0;
}

std::string PlainText(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    // Plain char may be signed, and bytes above 127 would then never match.
    const auto u = static_cast<unsigned char>(c);
    if (u == 147 || u == 148) c = '"';
    else if (u == 149) c = '*';
    else if (u == 150 || u == 151) c = '-';
  }
  return s;
}

std::string PriceText(const Dec& price, std::string_view unit) {
  return "$" + price.to_string() + " per " + clip(unit);
}

}  // namespace klvap::purchasing::line
