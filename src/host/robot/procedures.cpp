// The robot's table of procedures: the library's menu procedures and the other windows and
// boxes it can run, each with the arguments it takes from the command line (counted and
// checked, whole numbers read strictly) and what it returns.
#include "host/robot/procedures.hpp"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "host/robot/procedures_ledgers.hpp"
#include "host/robot/procedures_line_form.hpp"
#include "host/robot/procedures_po.hpp"
#include "host/robot/procedures_check_print.hpp"
#include "klvap/aging/printouts/PrintAPAged.hpp"
#include "klvap/aging/printouts/PrintAPAgingDetail.hpp"
#include "klvap/aging/printouts/PrintAPAgingStandard.hpp"
#include "klvap/aging/printouts/PrintAPCoPay.hpp"
#include "klvap/exports.hpp"
#include "klvap/frame/DollarAmountInWords.hpp"
#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/ShowStandardWarning.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "klvap/vendors/CalcAPValues.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvap/vendors/HoldPayment.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/GetHandcheckInfo.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/invoices/ChangeRemitToLocation.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvap/checks/voids/PostAPVoid.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvap/subcontracts/UpdatePODetailAPInvoice.hpp"
#include "klvap/vendors/UpdatePRDDepVendor.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/picture.hpp"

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

// A procedure without arguments that returns nothing.
Procedure plain(std::string name, void (*fn)()) {
  const std::string usage = name + " (takes no arguments)";
  return {name, name, [usage, fn](const std::vector<std::string>& a) -> ProcedureCall {
            arguments(a, 0, 0, usage);
            return [fn]() -> std::optional<std::string> {
              fn();
              return std::nullopt;
            };
          }};
}

std::vector<Procedure> others() {
  std::vector<Procedure> out;
  // Vendors: the procedures that work on "the vendor in APV" see a cleared buffer here,
  // so they suit an insert (set GLOBALREQUEST 1) or a browse.
  out.push_back(plain("BrowseAPVendor", klvap::BrowseAPVendor));
  out.push_back(plain("BrowseAPVendorAlias", klvap::BrowseAPVendorAlias));
  out.push_back(plain("SearchAPVendor", klvap::SearchAPVendor));
  out.push_back(plain("UpdateAPVendor", klvap::UpdateAPVendor));
  out.push_back(plain("UpdateRemitTo", klvap::UpdateRemitTo));
  out.push_back(plain("UpdatePRDDepVendor", klvap::UpdatePRDDepVendor));
  out.push_back(plain("HoldPayment", klvap::HoldPayment));
  out.push_back(plain("DeactivateVendors", klvap::DeactivateVendors));
  // Payment selection: the company's limits form.
  out.push_back(plain("UpdateAPPaymentLimits", klvap::UpdateAPPaymentLimits));
  out.push_back(plain("APPaySelect", klvap::APPaySelect));
  out.push_back(plain("GetCoPayee", klvap::GetCoPayee));
  out.push_back(plain("GetHandcheckInfo", klvap::GetHandcheckInfo));
  out.push_back(plain("PlacePaymentHold", klvap::PlacePaymentHold));
  out.push_back(plain("VendorPreNotification", klvap::VendorPreNotification));
  // Aging printouts: the format's id in REPORTFILTER (set REPORTFILTER "id").
  out.push_back(plain("PrintAPAged", klvap::PrintAPAged));
  out.push_back(plain("PrintAPAgingDetail", klvap::PrintAPAgingDetail));
  out.push_back(plain("PrintAPAgingStandardMultiJob", klvap::PrintAPAgingStandardMultiJob));
  out.push_back(plain("PrintAPAgingStandard", klvap::PrintAPAgingStandard));
  out.push_back(plain("PrintAPCoPay", klvap::PrintAPCoPay));
  {
    const std::string usage = "ViewPaymentIconLegend x y height";
    out.push_back({"ViewPaymentIconLegend", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 3, 3, usage);
                     const auto x = static_cast<klv::rt::Long>(whole_number(a[0], usage));
                     const auto y = static_cast<klv::rt::Long>(whole_number(a[1], usage));
                     const auto h = static_cast<klv::rt::Long>(whole_number(a[2], usage));
                     return [x, y, h]() -> std::optional<std::string> {
                       klvap::ViewPaymentIconLegend(x, y, h);
                       return std::nullopt;
                     };
                   }});
  }
  out.push_back(plain("ToggleEasyAutoEntryAP", klvap::ToggleEasyAutoEntryAP));
  // The trade invoice form on the batch in APB (the batch browse fills it; cleared here).
  out.push_back(plain("UpdateAPInv", klvap::UpdateAPInv));
  // The retention payment invoice form, the same way (the batch browse opens it for 'R').
  out.push_back(plain("UpdateAPRetInvoice", klvap::UpdateAPRetInvoice));
  // The subcontract invoice form billing a commitment, the same way (the batch browse opens
  // it for an 'S' invoice with a commitment), and its line form on the line in POD.
  out.push_back(plain("UpdateAPSubInvoiceCommitment", klvap::UpdateAPSubInvoiceCommitment));
  out.push_back(plain("UpdatePODetailAPInvoice", klvap::UpdatePODetailAPInvoice));
  // The batch lookup (set GLOBALREQUEST 6 to select); the remit-to choice on the invoice
  // in APIB (DECIMALVARIABLE 0) or API (any other value).
  out.push_back(plain("LookupAPBatch", klvap::LookupAPBatch));
  out.push_back(plain("ChangeRemitToLocation", klvap::ChangeRemitToLocation));
  // The check void form (set GLOBALREQUEST 1 to add; the void buffer starts cleared) and
  // the check void journal over the rows REPORTFILTER chooses.
  out.push_back(plain("UpdateAPVoid", klvap::UpdateAPVoid));
  out.push_back(plain("PostAPVoid", klvap::PostAPVoid));
  {
    const std::string usage = "RecalcVendorPayments (takes no arguments)";
    out.push_back({"RecalcVendorPayments", "RecalcVendorPayments",
                   [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 0, 0, usage);
                     return []() -> std::optional<std::string> {
                       klvap::RecalcVendorPayments();
                       return std::nullopt;
                     };
                   }});
  }
  {
    const std::string usage = "CalcAPValues vendorId";
    out.push_back({"CalcAPValues", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 1, 1, usage);
                     const long id = whole_number(a[0], usage);
                     if (id < 0) throw ArgumentError("not a vendor id: " + a[0] + " (usage: " + usage + ")");
                     return [id]() -> std::optional<std::string> {
                       // Money with its two places ("5144.50").
                       rt::Decimal<15, 2> balance;
                       // A read that failed is no balance: the run fails, naming it.
                       if (klvap::CalcAPValues(static_cast<rt::ULong>(id), balance) != 0)
                         throw std::runtime_error(db::error() + " Reading APInv");
                       std::string shown = rt::format(rt::Value(balance), "@n-_15.2");
                       shown.erase(0, shown.find_first_not_of(' '));
                       return shown;
                     };
                   }});
  }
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
  {
    // The job's change-order lines (set JOBFIELD, TEST and ACCOUNTFIELD first); returns
    // the three results a caller reads.
    const std::string usage = "LOOKUPCHANGEORDER (takes no arguments)";
    out.push_back({"LOOKUPCHANGEORDER", usage, [usage](const std::vector<std::string>& a) -> ProcedureCall {
                     arguments(a, 0, 0, usage);
                     return []() -> std::optional<std::string> {
                       klvjc::LOOKUPCHANGEORDER();
                       return "TEST " + std::to_string(klvdata::TEST) + ", JOBFIELD " + klvdata::JOBFIELD.clipped() +
                              ", REPORTFILTER " + klvdata::REPORTFILTER.clipped();
                     };
                   }});
  }
  add_ledger_procedures(out);
  add_line_form_procedures(out);
  add_po_procedures(out);
  add_check_print_procedures(out);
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
  // A procedure that has become a menu procedure is offered once, as that.
  const std::size_t exported = out.size();
  for (Procedure& p : others()) {
    bool listed = false;
    for (std::size_t i = 0; i < exported; ++i) listed = listed || same_name(out[i].name, p.name);
    if (!listed) out.push_back(std::move(p));
  }
  return out;
}

std::optional<Procedure> find_procedure(std::string_view name) {
  for (Procedure& p : procedures())
    if (same_name(p.name, name)) return std::move(p);
  return std::nullopt;
}

}  // namespace klv::robot
