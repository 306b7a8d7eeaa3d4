#pragma once
// The additional-contact form: one CONTACT row, GLOBALREQUEST insert, change, view or
// delete with the row in the CONT buffer (primed by the caller's list for an insert).
// Answers through GLOBALRESPONSE.
namespace klvmisc {
void UPDATECONTACT();
}
