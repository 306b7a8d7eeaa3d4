#pragma once
// Lien waivers printed on a form the user designed (the report designer's run time,
// platform/report/designer_runtime.hpp), or the designer opened on that form.
//
// The caller fills the user's print queue (APLIENP), the payer block and the notary flag
// of the lien module, and sets FRB::REPORTSEARCHPATH, FRB::REPORTFILENAME and
// FRB::REPORTEDITACTION (0: print; else design). DECIMALVARIABLE 777.77 asks for the
// sample mode: the waivers marked for printing are parked, one invented waiver is added
// for the length of the call, and both are put back as they were at the end.
// Out: GLOBALRESPONSE (2 when nothing ran); the preview, printing, the PDF
// ("Lien Release.pdf" in PDFPATH) and its e-mail on request; FRB::REPORTEDITACTION is 0.
#include <string>

#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

void PrintAPLienReleaseFM();

// The desktop's "Design a Lien Waiver Form": asks which of the four waiver types, and opens
// the designer on the form file the company's lien waiver settings name for it (a new form
// when they name none); a file that does not exist is named in the message.
void DesignLienWaiverForm();

// The field dictionary handed to the run time (3898 characters).
const std::string& LienFormDictionary();

// The form's computed values (the "@Data" group besides the payer block), per waiver.
struct LienFormValues {
  klv::rt::Text<200> PayeeName{};
  klv::rt::Text<200> AmountInWords{};
  klv::rt::Decimal<15, 2> AmountPaidToDate{};
  klv::rt::Byte IncludeNotary = 0;
};
LienFormValues& LienFormData();

// The vendor's payments on the waiver's job and cost code (posted invoices paid up to
// the waiver's check date), less those of the waiver's own check; from the APLIEN buffer.
klv::rt::Decimal<15, 2> LienAmountPaidToDate();

}  // namespace klvap
