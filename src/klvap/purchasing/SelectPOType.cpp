// The "Commitment Type" window of the purchase order browse's Add: two buttons, one above
// the other, Up and Down moving between them, the choice left in purchasing::POType.
#include "klvap/purchasing/SelectPOType.hpp"

#include <string>

#include "klvap/linked.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/ChoiceWindow.hpp"

namespace klvap {

void SelectPOType() {
  ChoiceWindowSetup s;
  s.title = "Commitment Type";
  s.procedure = "SelectPOType";
  s.help = "html/PO_Enter_Purchase_Orders.htm";
  s.buttons = {{"?PurchaseOrder", "&Purchase Order", "P"},
               {"?SubcontractCommitment", "&Subcontract Commitment", "S", IsLinked("UpdatePOMasterCommitment")}};
  s.button_width = 110;
  s.take = [](const std::string& type) { purchasing::POType = type; };
  AskChoice(s);
}

}  // namespace klvap
