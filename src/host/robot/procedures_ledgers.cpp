// The sibling libraries' catalogue procedures as robot procedures: the vendor catalogue row
// form and browse, each run on the item the argument names.
#include "host/robot/procedures_ledgers.hpp"

#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include <charconv>

#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvin/BROWSEINVENDOR.hpp"
#include "siblings/klvin/UPDATEINVENDOR.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"

namespace klv::robot {

void add_ledger_procedures(std::vector<Procedure>& out) {
  {
    const std::string usage = "UPDATEINVENDOR itemId";
    out.push_back({"UPDATEINVENDOR", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     if (a.size() != 1 || a[0].empty() || a[0].size() > 25) throw ArgumentError("usage: " + usage);
                     const std::string item = a[0];
                     return [item]() -> std::optional<std::string> {
                       using namespace klvdata;
                       INMASTER.clear();
                       INM.ItemID = item;
                       if (INMASTER.get(INMASTER.KeyItemID) != 0) return "no item " + item;
                       INVENDOR.clear();
                       klvin::UPDATEINVENDOR();
                       return std::to_string(GLOBALRESPONSE);
                     };
                   }});
  }
  {
    const std::string usage = "BROWSEINVENDOR (takes no arguments)";
    out.push_back({"BROWSEINVENDOR", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     if (!a.empty()) throw ArgumentError("usage: " + usage);
                     return []() -> std::optional<std::string> {
                       using namespace klvdata;
                       INVENDOR.clear();
                       klvin::BROWSEINVENDOR();
                       if (GLOBALRESPONSE != RequestCompleted) return std::nullopt;
                       return rt::clip(INV.ItemID.str()) + " / " + std::to_string(INV.VendorID) + " / " +
                              rt::clip(INV.CatalogID.str());
                     };
                   }});
  }
  {
    const std::string usage = "POSTINGCONTROL postType [id]...";
    out.push_back({"POSTINGCONTROL", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     if (a.empty()) throw ArgumentError("usage: " + usage);
                     std::vector<long> numbers;
                     for (const std::string& text : a) {
                       long v = 0;
                       const char* end = text.data() + text.size();
                       const auto r = std::from_chars(text.data(), end, v);
                       if (text.empty() || r.ec != std::errc() || r.ptr != end || v < 0)
                         throw ArgumentError("not a whole number: " + text + " (usage: " + usage + ")");
                       numbers.push_back(v);
                     }
                     return [numbers]() -> std::optional<std::string> {
                       using namespace klvdata;
                       TAGQUE.free();
                       for (std::size_t i = 1; i < numbers.size(); ++i)
                         if (!ToggleTag(TAGQUE, static_cast<rt::Long>(numbers[i]))) ToggleTag(TAGQUE, static_cast<rt::Long>(numbers[i]));
                       POSTTYPE = static_cast<rt::Long>(numbers[0]);
                       klvmisc::POSTINGCONTROL();
                       return std::to_string(POSTTYPE);
                     };
                   }});
  }
}

}  // namespace klv::robot
