// The "Invoice Type" window: Trade, Subcontract or Retention Payment Invoice, the choice
// left in MOD:InvoiceType; the batch's own type has the first focus.
#include "klvap/invoices/SelectTradeSub.hpp"

#include <string>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/linked.hpp"
#include "klvap/shared/ChoiceWindow.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

void SelectTradeSub() {
  namespace MOD = invoices::MOD;
  ChoiceWindowSetup s;
  s.title = "Invoice Type";
  s.procedure = "SelectTradeSub";
  s.help = "html/Accounts_Payable_Invoices.htm";
  s.buttons = {{"?TRADE", "&Trade Invoice", "T"},
               {"?SUBCONTRACT", "&Subcontract Invoice", "S",
                IsLinked("UpdateAPSubInvoice") || IsLinked("UpdateAPSubInvoiceCommitment")},
               {"?RETENTION", "&Retention Payment Invoice", "R", IsLinked("UpdateAPRetInvoice")}};
  const std::string wanted = klv::rt::clip(MOD::BatchInvoiceType);
  s.focus = wanted == "S" ? "?SUBCONTRACT" : wanted == "R" ? "?RETENTION" : "?TRADE";
  s.take = [](const std::string& type) {
    if (type == "T") klvdata::REPORTFILTER = "";
    MOD::InvoiceType = type;
  };
  MOD::InvoiceType = "";
  AskChoice(s);
}

}  // namespace klvap
