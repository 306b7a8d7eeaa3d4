// The purchase order windows of invoice entry as robot procedures: the text line and the
// invoice line of a purchase order, read by line id before the window runs, the response
// returned.
#include "host/robot/procedures_po.hpp"

#include <charconv>
#include <string>

#include "klvap/invoices/UpdatePODetailText.hpp"
#include "klvap/purchasing/POEmailRecipients.hpp"
#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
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
  {
    // What to print, as the callers put it into DECIMALVARIABLE.
    const std::string usage = "PrintPurchaseOrderServer POID|0|0.99|999999999";
    out.push_back({"PrintPurchaseOrderServer", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     const std::string t = a.empty() ? std::string() : a[0];
                     if (a.size() != 1 || t.empty() || t.size() > 12 ||
                         t.find_first_not_of("0123456789.") != std::string::npos || !rt::is_numeric(t))
                       throw ArgumentError("usage: " + usage);
                     return [t]() -> std::optional<std::string> {
                       using namespace klvdata;
                       DECIMALVARIABLE = std::string_view(t);
                       klvap::PrintPurchaseOrderServer();
                       return std::to_string(GLOBALRESPONSE) + " " + PDFFILENAME.clipped();
                     };
                   }});
  }
  {
    // The recipients of the vendor's purchase order e-mail: gathered, then chosen in
    // "Select Email Recipient(s)" when there are several.
    const std::string usage = "GatherPOEmailRecipients vendorId";
    out.push_back({"GatherPOEmailRecipients", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     long id = 0;
                     const std::string t = a.empty() ? std::string() : a[0];
                     const auto r = std::from_chars(t.data(), t.data() + t.size(), id);
                     if (a.size() != 1 || r.ec != std::errc() || r.ptr != t.data() + t.size())
                       throw ArgumentError("usage: " + usage);
                     return [id]() -> std::optional<std::string> {
                       namespace pm = klvap::purchasing;
                       klvdata::EMAILME = 1;
                       pm::POEmailVendorID = static_cast<rt::Long>(id);
                       klvap::GatherPOEmailRecipients();
                       std::string out = "EMAILME " + std::to_string(klvdata::EMAILME);
                       for (long i = 1; i <= pm::POEmailQueue.records(); ++i)
                         out += " " + pm::POEmailQueue.at(i).PEQAddress.clipped();
                       return out;
                     };
                   }});
  }
}

}  // namespace klv::robot
