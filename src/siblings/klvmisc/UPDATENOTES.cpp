#include "siblings/klvmisc/UPDATENOTES.hpp"

#include "klvdata/files/NOTES.hpp"
#include "platform/rt/date.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::ref;
using klv::ui::ControlKind;

void UPDATENOTES() {
  RowForm form("Update Note", NOTES,
               {{"?NOTE:Date", "Date", klv::rt::ref_date(NOTE.Date), "@d2"},
                {"?NOTE:Heading", "Heading", ref(NOTE.Heading), "@s20"},
                {"?NOTE:Note", "Note", ref(NOTE.Note), "@s1000", ControlKind::Text, true}},
               {"VendorID", "CustomerID", "EntityID", "FileName", "JobID"}, [] { NOTE.Date = klv::rt::today(); });
  RunRowForm(form);
}

}  // namespace klvmisc
