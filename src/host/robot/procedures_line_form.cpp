// The distribution line form as a robot procedure: the unposted invoice (and a line of it)
// read by id into the buffers the form expects before it runs.
#include "host/robot/procedures_line_form.hpp"

#include <charconv>
#include <string>

#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klv::robot {

namespace {
unsigned long id_of(const std::string& text, const std::string& usage) {
  unsigned long v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  if (text.empty() || r.ec != std::errc() || r.ptr != end) throw ArgumentError("not an id: " + text + " (usage: " + usage + ")");
  return v;
}
}  // namespace

void add_line_form_procedures(std::vector<Procedure>& out) {
  const std::string usage = "UpdateAPDetail invoiceId [lineId]";
  out.push_back({"UpdateAPDetail", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                   if (a.empty() || a.size() > 2) throw ArgumentError("usage: " + usage);
                   const unsigned long invoice = id_of(a[0], usage);
                   const unsigned long line = a.size() > 1 ? id_of(a[1], usage) : 0;
                   return [invoice, line]() -> std::optional<std::string> {
                     using namespace klvdata;
                     APINVB.clear();
                     APIB.InvoiceID = static_cast<rt::ULong>(invoice);
                     if (APINVB.get(APINVB.KeyInvoiceID) != 0) return "no invoice " + std::to_string(invoice);
                     APBATCH.clear();
                     unsigned long batch = 0;
                     const std::string batchNo = APIB.BatchNo.clipped();
                     std::from_chars(batchNo.data(), batchNo.data() + batchNo.size(), batch);
                     APB.BatchID = static_cast<rt::UShort>(batch);
                     APBATCH.get(APBATCH.KeyBatchID);
                     APVENDOR.clear();
                     APV.VendorID = APIB.VendorID;
                     APVENDOR.get(APVENDOR.KeyVendorID);
                     APDETB.clear();
                     APDB.InvoiceID = APIB.InvoiceID;
                     if (line != 0) {
                       APDB.DetailID = static_cast<rt::ULong>(line);
                       if (APDETB.get(APDETB.KeyDetailID) != 0) return "no line " + std::to_string(line);
                     }
                     klvap::UpdateAPDetail();
                     std::string total = rt::format(rt::Value(APDB.TotalAmount.dec()), "@n-_15.2");
                     total.erase(0, total.find_first_not_of(' '));
                     return std::to_string(GLOBALRESPONSE) + " line " + std::to_string(APDB.DetailID) + " total " + total;
                   };
                 }});
}

}  // namespace klv::robot
