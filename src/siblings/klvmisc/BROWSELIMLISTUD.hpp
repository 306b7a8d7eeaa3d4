#pragma once
// The user-defined tests of a saved report format. JOBFIELD names the format's file
// ("APLimits", "GLLimits", "POLimits"), DECIMALVARIABLE holds its id and REPORTFILTER the
// kind: "APVendorUD" (tests on the vendor's user fields) or "JCHeaderUD" (the job's). A
// test is a user field, chosen by the caption the company gave it, and a value; the
// tests are written at once (see USERDEFTEST for how they are judged). Nothing is
// answered.
namespace klvmisc {
void BROWSELIMLISTUD();
}
