#pragma once
// The check register: the accounts payable checks of one checking account as one saved
// check-register format (GLLIMITS, GLL:Report "AP Check Register") selects them, each
// check with the invoices it paid ("Checks to Vendors": invoice amount and discount of
// trade invoices; "Checks to Subcontractors": gross, retention and net of subcontract and
// retention-payment invoices), grand totals and the format's limits in the page footer.
// REPORTFILTER holds the format's id; GLO:PrintPreview previews; GENERIC drops the
// subcontractor columns. Runs on the report frame (preview, print, "Generate PDF File"
// to PDFPATH/"AP Check Register.pdf", "Email Report (pdf)", "Export This Report").
// GLOBALRESPONSE: 1 output, 2 cancelled or nothing printed. Two neighbouring checks of
// one number that are not a check and its void end with "This Check Register may be
// inaccurate.  Please review the report for accuracy".
namespace klvap {
void PrintAPCkRegister();
// The register of the format in GLLIMITS's buffer (REPORTFILTER its id; preview on again
// afterwards), the format then read again by its id: true when it is still on file.
bool PrintRegisterFormat();
}  // namespace klvap
