// The expiration form: one EXPIRE row (a licence, an insurance policy) on the misc
// library's row form.
#include "siblings/klvmisc/UPDATEEXPIRE.hpp"

#include "klvdata/files/EXPIRE.hpp"
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using namespace klvdata;
using klv::rt::ref;
using klv::ui::ControlKind;

// The plain entry to the form: it hands on an empty function, so a new row is saved without a
// check by the caller.
void UPDATEEXPIRE() { UpdateExpireChecked({}); }

// Both entries come through here, so a field added to the table below appears whether or not the
// caller brings a check.
void UpdateExpireChecked(const std::function<std::string()>& insert_check) {
  // Each line ties a control to a field of the shared EXP buffer. The two dates go through
  // ref_date with a date picture, the amounts through ref with a number picture, and the check
  // boxes have no picture.
  RowForm form("Update Expiration", EXPIRE,
               {{"?EXP:Document", "Document", ref(EXP.Document), "@s20", ControlKind::Entry, true},
                {"?EXP:Carrier", "Carrier", ref(EXP.Carrier), "@s30"},
                {"?EXP:PolicyNumber", "Policy Number", ref(EXP.PolicyNumber), "@s20"},
                {"?EXP:EffectiveDate", "Effective", klv::rt::ref_date(EXP.EffectiveDate), "@d2"},
                {"?EXP:ExpireDate", "Expires", klv::rt::ref_date(EXP.ExpireDate), "@d2"},
                {"?EXP:Coverage", "Coverage", ref(EXP.Coverage), "@n-18.2"},
                {"?EXP:Surcharge", "Surcharge", ref(EXP.Surcharge), "@n-7.2"},
                {"?EXP:Certificate", "Certificate on File", ref(EXP.Certificate), "", ControlKind::Check},
                {"?EXP:AdditionalInsured", "Additional Insured", ref(EXP.AdditionalInsured), "", ControlKind::Check},
                {"?EXP:WaiverOfSubrogation", "Waiver of Subrogation", ref(EXP.WaiverOfSubrogation), "",
                 ControlKind::Check},
                {"?EXP:Compliance", "Compliance", ref(EXP.Compliance), "@s1"},
                {"?EXP:Memo", "Memo", ref(EXP.Memo), "@s1000", ControlKind::Text}},
               {"VendorID"});
  // Handed over before RunRowForm, which does not return until the form is done.
  form.InsertCheck = insert_check;
  RunRowForm(form);
}

}  // namespace klvmisc
