// The vendor form's buttons under the invoice and purchase order history lists.
#include <string>

#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/globals.hpp"

namespace klvap::vendor_form {

using namespace klvdata;
using klv::ui::ControlKind;

void Form::AddInvoiceButtons(klv::ui::Control* tab6) {
  auto& w = w_;
  // The invoice actions open windows of the invoice, payment, check and lien waiver
  // subsystems; they stay off until those windows are part of the library.
  struct Waiting {
    const char* equate;
    const char* text;
    const char* tip;
  };
  const Waiting waiting[] = {
      {"?VIEWINVOICE", "&View Highlighted Invoice", "Viewing invoices is not available yet"},
      {"?PLACEHOLD", "Place Hold on Highlighted Invoice", "Holding single invoices is not available yet"},
      {"?RELEASEHOLD", "Release Hold on Highlighted Invoice", "Holding single invoices is not available yet"},
      {"?PRINTLIENWAIVER", "Print Lien Waiver", "Printing lien waivers is not available yet"},
      {"?VOIDCHECK", "Void Check", "Voiding checks is not available yet"},
      {"?VOIDINVOICE", "Void Invoice", "Voiding invoices is not available yet"},
      {"?SELECTFORPAYMENT", "Select for Payment", "Selecting invoices for payment is not available yet"},
  };
  for (const auto& b : waiting) {
    auto& c = w.add(ControlKind::Button, b.equate, b.text, tab6);
    c.disabled = true;
    c.tip = b.tip;
  }
  if (GENERIC != 0) w.control("?PRINTLIENWAIVER").hidden = true;
}

void Form::AddPurchaseOrderButtons(klv::ui::Control* tab7) {
  auto& view_po = w_.add(ControlKind::Button, "?VIEWPO", "View Highlighted PO", tab7);
  view_po.disabled = true;
  view_po.tip = "Viewing purchase orders is not available yet";
}

Level Form::TakeHistoryAccepted(const std::string&) { return Level::Benign; }

Level Form::TakeHistoryAcceptedAfter(const std::string&) { return Level::Benign; }

}  // namespace klvap::vendor_form
