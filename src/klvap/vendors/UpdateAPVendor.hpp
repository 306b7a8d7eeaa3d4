#pragma once
// The vendor form: one vendor viewed, added, changed or deleted.
//
// The caller sets GLOBALREQUEST (InsertRecord, ChangeRecord, DeleteRecord, ViewRecord)
// and, for all but an insert, leaves the vendor in APV; the answer is in GLOBALRESPONSE.
// A delete opens no window: the vendor goes with what its relations cascade to (its
// attachments' rows among them) in one transaction, and the attachments' stored files
// once that has committed.
#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERDEF.hpp"

namespace klvap {

void UpdateAPVendor();

namespace vendor_form {

// The change note of a vendor changed on the form: the header and one line per changed
// field, each line ending with CR LF, held in 1000 characters (the header always kept).
// Empty when nothing compared has changed. `labels` names the user-defined fields.
std::string ChangeNoteText(const klvdata::APVENDOR_Record& loaded,
                           const klvdata::APVENDOR_Record& now,
                           const klvdata::USERDEF_Record& labels);

// Whether any field the change note compares differs from its loaded copy.
bool ChangeNoteFieldsDiffer(const klvdata::APVENDOR_Record& loaded,
                            const klvdata::APVENDOR_Record& now);

// The note step of OK in change mode: reads SYS:VendorChangeNotes from the first SYSTEMS
// record, asks when it says so, and answers the note's text (empty: no note).
std::string VendorChangeNoteToWrite(const klvdata::APVENDOR_Record& loaded,
                                    const klvdata::USERDEF_Record& labels);
// Inserts the change note for the vendor in APV: empty, or the failure to report.
std::string AddVendorChangeNote(const std::string& text);
// The same for the vendor `vendorId` (the 1099 history form's vendor).
std::string AddVendorChangeNote(const std::string& text, klv::rt::ULong vendorId);

// Whether a change note is written, by SYS:VendorChangeNotes as `setting`: 0 never, 1
// always, otherwise as the user answers "Add a note describing changes to this Vendor?".
bool ChangeNoteWanted(int setting);

// A contact split into first, middle and last name for the contact-manager row.
struct ContactNames {
  std::string first, middle, last;
};
ContactNames SplitContact(std::string_view contact);

}  // namespace vendor_form
}  // namespace klvap
