#include "host/robot/procedures_po.hpp"

#include <charconv>
#include <string>

#include "klvap/invoices/UpdatePODetailText.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/globals.hpp"

namespace klv::robot {

void add_po_procedures(std::vector<Procedure>& out) {
  {
    const std::string usage = "UpdatePODetailText lineId";
    out.push_back({"UpdatePODetailText", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     long id = 0;
                     const std::string t = a.empty() ? std::string() : a[0];
                     const auto r = std::from_chars(t.data(), t.data() + t.size(), id);
                     if (a.size() != 1 || r.ec != std::errc() || r.ptr != t.data() + t.size())
                       throw ArgumentError("usage: " + usage);
                     return [id]() -> std::optional<std::string> {
                       using namespace klvdata;
                       PODETAIL.clear();
                       POD.DetailID = static_cast<rt::Long>(id);
                       if (PODETAIL.get(PODETAIL.KeyDetailID) != 0) return "no line " + std::to_string(id);
                       klvap::UpdatePODetailText();
                       PODETAIL.clear();
                       POD.DetailID = static_cast<rt::Long>(id);
                       PODETAIL.get(PODETAIL.KeyDetailID);
                       return std::to_string(GLOBALRESPONSE) + " " + POD.Text.clipped();
                     };
                   }});
  }
}

}  // namespace klv::robot
