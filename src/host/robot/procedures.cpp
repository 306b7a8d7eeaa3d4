#include "host/robot/procedures.hpp"

#include <cctype>
#include <charconv>

#include "klvap/exports.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/ShowStandardWarning.hpp"
#include "platform/rt/decimal.hpp"

namespace klv::robot {

namespace {

void arguments(const std::vector<std::string>& args, std::size_t low, std::size_t high, const std::string& usage) {
  if (args.size() < low || args.size() > high) throw ArgumentError("usage: " + usage);
}

long whole_number(const std::string& text, const std::string& usage) {
  long v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec != std::errc() || r.ptr != end) throw ArgumentError("not a whole number: " + text + " (usage: " + usage + ")");
  return v;
}

std::vector<Procedure> others() {
  std::vector<Procedure> out;
  {
    const std::string usage = "ShowStandardWarning number [Text1 [Text2]]";
    out.push_back({"ShowStandardWarning", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 1, 3, usage);
                     const int n = static_cast<int>(whole_number(a[0], usage));
                     const std::string t1 = a.size() > 1 ? a[1] : "", t2 = a.size() > 2 ? a[2] : "";
                     return [n, t1, t2]() -> std::optional<std::string> {
                       return std::to_string(klvap::ShowStandardWarning(n, t1, t2));
                     };
                   }});
  }
  {
    const std::string usage = "EditPopupMenu [extraItems]";
    out.push_back({"EditPopupMenu", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 0, 1, usage);
                     const std::string extra = a.empty() ? std::string() : a[0];
                     return [extra]() -> std::optional<std::string> { return std::to_string(klvap::EditPopupMenu(extra)); };
                   }});
  }
  {
    const std::string usage = "DollarAmountInWords amount [withDollars]";
    out.push_back({"DollarAmountInWords", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 1, 2, usage);
                     auto amount = rt::Dec::parse(a[0]);
                     if (!amount) throw ArgumentError("not an amount: " + a[0] + " (usage: " + usage + ")");
                     const long with = a.size() > 1 ? whole_number(a[1], usage) : 1;
                     const rt::Dec value = *amount;
                     return [value, with]() -> std::optional<std::string> {
                       return klvap::DollarAmountInWords(value, static_cast<rt::Byte>(with));
                     };
                   }});
  }
  return out;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::vector<Procedure> procedures() {
  std::vector<Procedure> out;
  for (const klvap::ExportedProcedure& p : klvap::ExportedProcedures()) {
    auto run = p.run;
    const std::string usage = p.name;
    out.push_back({p.name, usage, [run, usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 0, 0, usage + " (takes no arguments)");
                     return [run]() -> std::optional<std::string> {
                       run();
                       return std::nullopt;
                     };
                   }});
  }
  for (Procedure& p : others()) out.push_back(std::move(p));
  return out;
}

std::optional<Procedure> find_procedure(std::string_view name) {
  for (Procedure& p : procedures())
    if (same_name(p.name, name)) return std::move(p);
  return std::nullopt;
}

}  // namespace klv::robot
