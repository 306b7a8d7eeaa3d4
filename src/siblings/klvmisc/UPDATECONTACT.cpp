// The additional-contact form: one CONTACT row on the misc library's row form.
#include "siblings/klvmisc/UPDATECONTACT.hpp"

#include "klvdata/files/CONTACT.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::ref;

// Runs the same form with an empty function, which stands for no check on insert.
void UPDATECONTACT() { UpdateContactChecked({}); }

void UpdateContactChecked(const std::function<std::string()>& insert_check) {
  // The controls are bound by reference to the CON buffer, so the form edits the caller's row in
  // place and not a copy.
  RowForm form("Update Contact", CONTACT,
               {{"?CON:FirstName", "First Name", ref(CON.FirstName), "@s20", klv::ui::ControlKind::Entry, true},
                {"?CON:MiddleInitial", "M.I.", ref(CON.MiddleInitial), "@s1"},
                {"?CON:LastName", "Last Name", ref(CON.LastName), "@s20"},
                {"?CON:Phone", "Phone", ref(CON.Phone), "@s20"},
                {"?CON:Email", "Email", ref(CON.Email), "@s60"}},
               {"VendorID"});
  // Has to be set before the form runs, since the saving happens inside RunRowForm.
  form.InsertCheck = insert_check;
  RunRowForm(form);
}

}  // namespace klvmisc
