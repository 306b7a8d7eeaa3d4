// A value added to a remembered drop-down list on the misc library's row form.
#include "siblings/klvmisc/UPDATEDROPLIST.hpp"

#include "klvdata/files/DROPLIST.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;

void UPDATEDROPLIST() {
  RowForm form("Add a List Value", DROPLIST,
               {{"?DPL:StringVal", "Value", klv::rt::ref(DPL.StringVal), "@s50", klv::ui::ControlKind::Entry, true}},
               {"FieldName"}, [] {
                 DPL.DateAdded = klv::rt::today();
                 DPL.UserID = USERID;
               });
  RunRowForm(form);
}

}  // namespace klvmisc
