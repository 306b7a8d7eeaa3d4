// The distribution line's rules without its window: GST/PST mode, job ids and cost codes
// filled with zeros, the quantity, unit cost and amount arithmetic and the line total, the
// note and control-account messages, use tax, and the line's distribution text.
#include "klvap/invoices/DistributionLineRules.hpp"

#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/ARTITEM.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::invoices::line {

using klv::rt::clip;
using klv::rt::Dec;

bool GstPstMode(const klvdata::SYSTEMS_Record& company) {
  return klv::rt::upper(clip(klvdata::COUNTRY.str())) == "CANADA" || company.VATaxPercent != 0;
}

// A text already `length` long or longer comes back with only its end blanks removed. With length
// 5, "01" becomes "01000". An empty text stays empty rather than turning into all zeros, so a
// field left blank is still blank for its caller.
std::string FillWithZeros(std::string_view typed, long length) {
  std::string s = clip(typed);
  if (!s.empty() && static_cast<long>(s.size()) < length) s.append(static_cast<std::size_t>(length) - s.size(), '0');
  return s;
}

// After the filling a code is never shorter than `length`, so short and exact entries share the
// first branch: with length 4, "01" becomes "0100" and then, without a batch default or
// subcontractor vendor, "0100M". A code longer than `length` + 1 is returned as it is.
std::string CompleteCostCode(std::string_view typed, long length, std::string_view batchDefaultType,
                             std::string_view vendorType) {
  std::string code = FillWithZeros(typed, length);
  if (code.empty()) return code;
  const auto n = static_cast<long>(code.size());
  if (n == length) {
    const std::string batch = clip(batchDefaultType);
    // A batch default of "M" counts as no choice made, so a vendor of type "S" still gets "S"
    // under it. Any other default wins over the vendor's type.
    if (!batch.empty() && batch != "M")
      code += batch;
    else if (clip(vendorType) == "S")
      code += "S";
    else
      code += "M";
  } else if (n == length + 1) {
    // With length 4, "01002" becomes "0100M". A code that already ends in its letter falls to the
    // default case, so completing "0100M" a second time changes nothing.
    char& last = code.back();
    switch (last) {
      case '1': last = 'L'; break;
      case '2': last = 'M'; break;
      case '3': last = 'S'; break;
      case '.': last = 'E'; break;
      case '6': last = 'G'; break;
      case '9': last = 'B'; break;
      default: break;
    }
  }
  return code;
}

// ExtendAmount and AmountRule leave TotalAmount alone, so this has to run after them, and after
// any change of tax, freight or PST. Outside GST/PST mode a PSTAmount on the line is left out of
// the total.
void RecomputeTotal(klvdata::APDETB_Record& line, bool gstPst) {
  Dec total = line.Amount + line.TaxAmount + line.FreightAmount;
  if (gstPst) total = total + line.PSTAmount;
  line.TotalAmount = total;
}

void ExtendAmount(klvdata::APDETB_Record& line) {
  // With either factor zero the amount stays as it was, which lets a line carry a lump sum without
  // quantity or unit cost.
  if (!line.Quantity.is_zero() && !line.UnitCost.is_zero()) line.Amount = line.UnitCost * line.Quantity;
}

// The amount is the fixed side here, the reverse of ExtendAmount. An amount of 100 with quantity 4
// and no cost gives a unit cost of 25; with cost 25 and no quantity it gives quantity 4. With
// neither factor nothing is derived, and each division runs only on a factor known not to be zero.
void AmountRule(klvdata::APDETB_Record& line) {
  if (line.Amount.is_zero()) return;
  const bool qty = !line.Quantity.is_zero(), cost = !line.UnitCost.is_zero();
  if (qty && !cost) {
    line.UnitCost = line.Amount / line.Quantity;
  } else if (!qty && cost) {
    line.Quantity = line.Amount / line.UnitCost;
  } else if (qty && cost && !(line.Quantity * line.UnitCost == line.Amount)) {
    // When both factors are there but disagree, the quantity is kept and the cost gives way: 4 at
    // 20 with an amount of 100 becomes 4 at 25.
    line.UnitCost = line.Amount / line.Quantity;
  }
}

namespace {
std::string money(const Dec& v, const char* picture) { return klv::rt::format_text(v, picture); }
}  // namespace

std::string OverBudgetQuestion(const Dec& amount, const Dec& budget, const Dec& costToDate, std::string_view job,
                               std::string_view costCode, std::string_view changeOrder, bool withChangeOrder) {
  // `costToDate` must not contain `amount` yet, as the two are added here. Reaching the budget
  // exactly is not over: with a budget of 1000 and 900 spent, 100 asks nothing and 100.01 asks.
  if (budget.is_zero() || !(Dec::cmp(Dec::add(costToDate, amount), budget) > 0)) return {};
  const std::string a = money(amount, "@n$-15.2b"), b = money(budget, "@n$-15.2"), c = money(costToDate, "@n$-15.2");
  // The flag alone picks the wording; `changeOrder` is only printed.
  if (withChangeOrder)
    return "Applying this cost of " + a + " to change order " + clip(changeOrder) + "|" + "on cost code " +
           clip(costCode) + " on job " + clip(job) + " will cause the change |" + "order to go over budget.|" +
           "The change order budget is " + b + ".|" + "The current cost to date is " + c + ".|" +
           "Do you wish to continue to save this line item?";
  return "Applying this cost of " + a + " to cost code " + clip(costCode) + " on|" + "job " + clip(job) +
         " will cause the cost code to go over budget.|" + "The current budget is " + b + ".|" +
         "The current cost to date is " + c + ".|" + "Do you wish to continue to save this line item?";
}

std::string NoteMessage(std::string_view heading, std::string_view note) {
  std::string text = clip(note);
  // From position 50 on, the first blank at or after it starts a new line; the search goes
  // on 50 positions further.
  std::size_t at = 49;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    if (blank == std::string::npos) break;
    text[blank] = '|';
    // The blank is replaced, not added to, so the note keeps its length. A blank found at index 52
    // sends the next search to index 102, which gives the line between them at least 49
    // characters.
    at = blank + 50;
  }
  return clip(heading) + "|" + text;
}

ControlAccount ControlAccountOf(std::string_view account, const klvdata::SYSTEMS_Record& company) {
  const std::string a = clip(account);
  // Must come before the table: a company account that is not set up is empty too and would match
  // an empty entry.
  if (a.empty()) return {};
  const std::pair<const klv::rt::Text<12>*, ControlAccount> table[] = {
      {&company.APAccount, {"Accounts Payable", "Accounts Payable Ledger"}},
      {&company.SPAccount, {"Subcontracts Payable", "Accounts Payable Ledger"}},
      {&company.RetentionPayableAccount, {"Retention Payable", "Accounts Payable Ledger"}},
      {&company.ARAccount, {"Accounts Receivable", "Accounts Receivable Ledger"}},
      {&company.RetentionReceivableAccount, {"Retention Receivable", "Accounts Receivable Ledger"}},
      {&company.LaborCostsAccount, {"Labor Costs on Open Jobs", "Job Cost Ledger"}},
      {&company.MaterialCostsAccount, {"Material Costs on Open Jobs", "Job Cost Ledger"}},
      {&company.SubcontractCostsAccount, {"Subcontract Costs on Open Jobs", "Job Cost Ledger"}},
      {&company.EquipmentCostsAccount, {"Equipment Costs on Open Jobs", "Job Cost Ledger"}},
      {&company.GeneralCostsAccount, {"General Costs on Open Jobs", "Job Cost Ledger"}},
      {&company.BurdenCostsAccount, {"Burden Costs on Open Jobs", "Job Cost Ledger"}},
      {&company.JobIncomeAccount, {"Job Income on Open Jobs", "Job Cost Ledger"}},
  };
  // The first match wins, so an account set up in several fields is named by the earliest in the
  // table.
  for (const auto& [field, named] : table)
    if (clip(field->str()) == a) return named;
  return {};
}

// The text is built whatever `a` holds, so an empty name has to be ruled out before the call.
std::string ControlAccountMessage(const ControlAccount& a) {
  return "You have entered an account number which|is currently set up as a Control Account|for " + a.name +
         ".||" + "If you post directly to this account, by-|" + "passing the " + a.ledger + ", |" +
         "you run the risk of losing the balance |" + "between the General Ledger and the |" + a.ledger + "!";
}

Dec UseTaxOf(std::string_view taxCode, const Dec& amount) {
  using namespace klvdata;
  const std::string code = clip(taxCode.substr(0, std::min<std::size_t>(taxCode.size(), 10)));
  if (code.empty() || amount.is_zero()) return Dec(0);
  ARTCODE.clear();
  ART.TaxCode = code;
  if (ARTCODE.get(ARTCODE.KeyTaxCode) != 0) return Dec(0);
  Dec rate(0);
  if (!clip(ART.State.str()).empty()) {
    // A state that is not on file adds nothing, and the local rates still count.
    PRSTATE.clear();
    PRS.StateID = ART.State;
    if (PRSTATE.get(PRSTATE.KeyStateID) == 0) rate = rate + PRS.TaxRate;
  }
  // The pointers lead into the ART buffer, so the tax code's record has to stay loaded through the
  // loop; only ARTITEM is cleared and read in it. An id standing in two of the slots is added
  // twice.
  for (const auto* local : {&ART.LocalTax1, &ART.LocalTax2, &ART.LocalTax3, &ART.LocalTax4}) {
    if (clip(local->str()).empty()) continue;
    ARTITEM.clear();
    ARTI.LocalID = *local;
    if (ARTITEM.get(ARTITEM.KeyLocalID) == 0) rate = rate + ARTI.TaxRate;
  }
  if (rate.is_zero()) return Dec(0);
  // The rates are percents and are summed before use: 200 at 4 plus 1.25 is 200 x 5.25 / 100 =
  // 10.50. Rounding to cents happens once, at the end.
  return Dec::div(Dec::mul(amount, rate), Dec(100)).round(2);
}

std::string DistributionText(std::string_view detailType, const DistributionParts& p) {
  // Names of 11 characters or more keep their first 10, which leaves room for the code and its
  // description within the 100.
  auto shortened = [](const std::string& name) {
    const std::string n = clip(name);
    return n.size() >= 11 ? n.substr(0, 10) : n;
  };
  std::string t;
  // The text so far is clipped before each piece, so the separator of an empty part disappears: a
  // job without a name reads "Job   01000     0100M".
  auto append = [&t](const std::string& piece) { t = clip(t) + piece; };
  const std::string type = clip(detailType);
  if (type == "Job") {
    append("Job   " + clip(p.id));
    append("   " + shortened(p.name));
    append("     " + clip(p.code));
    append("   " + clip(p.codeName));
  } else if (type == "G/L Account") {
    append("Account   " + clip(p.id));
    append("   " + clip(p.name));
  } else if (type == "Equipment") {
    append("Equipment   " + clip(p.id));
    append("   " + shortened(p.name));
    append("     " + clip(p.code));
    append("   " + clip(p.codeName));
  } else if (type == "Inventory") {
    append("Inventory   " + clip(p.id));
    append("   " + clip(p.name));
    if (!p.serial.empty()) append("     SN: " + clip(p.serial));
  }
  // A detail type that matches none of the branches arrives here with an empty text and returns
  // it.
  t = clip(t);
  if (t.size() > 100) t.resize(100);
  return t;
}

}  // namespace klvap::invoices::line
