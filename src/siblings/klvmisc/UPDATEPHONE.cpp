// The additional-phone form: one PHONE row on the misc library's row form.
#include "siblings/klvmisc/UPDATEPHONE.hpp"

#include "klvdata/files/PHONE.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::ref;

void UPDATEPHONE() { UpdatePhoneChecked({}); }

void UpdatePhoneChecked(const std::function<std::string()>& insert_check) {
  RowForm form("Update Phone Number", PHONE,
               {{"?PHO:Type", "Type", ref(PHO.Type), "@s10"},
                {"?PHO:Number", "Number", ref(PHO.Number), "@s20", klv::ui::ControlKind::Entry, true}},
               {"VendorID"});
  form.InsertCheck = insert_check;
  RunRowForm(form);
}

}  // namespace klvmisc
