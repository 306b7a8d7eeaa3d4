// The note form: one NOTES row on the misc library's row form, a new note keeping the owner
// the caller primed, and checked by the caller inside its save when the caller asks.
#include "siblings/klvmisc/UPDATENOTES.hpp"

#include "klvdata/files/NOTES.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::ref;
using klv::ui::ControlKind;

void UPDATENOTES() { UpdateNoteChecked({}); }

void UpdateNoteChecked(const std::function<std::string()>& insert_check) {
  RowForm form("Update Note", NOTES,
               {{"?NOTE:Date", "Date", klv::rt::ref_date(NOTE.Date), "@d2"},
                {"?NOTE:Heading", "Heading", ref(NOTE.Heading), "@s20"},
                {"?NOTE:Note", "Note", ref(NOTE.Note), "@s1000", ControlKind::Text, true}},
               {"VendorID", "CustomerID", "EntityID", "FileName", "JobID"}, [] {
                 NOTE.Date = klv::rt::today();
                 // A caller that primed no owner names it in JOBFIELD (the owner file,
                 // "APInvB") and REPORTFILTER (the owner's id).
                 const bool owned = !klv::rt::clip(NOTE.FileName).empty() || NOTE.VendorID != 0 ||
                                    NOTE.CustomerID != 0 || !klv::rt::clip(NOTE.JobID).empty();
                 if (!owned && !klv::rt::clip(JOBFIELD).empty()) {
                   NOTE.FileName = JOBFIELD.str();
                   NOTE.EntityID = klv::rt::clip(REPORTFILTER).substr(0, 20);
                 }
               });
  form.InsertCheck = insert_check;
  RunRowForm(form);
}

}  // namespace klvmisc
