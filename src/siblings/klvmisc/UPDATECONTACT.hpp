#pragma once
// The additional-contact form: one CONTACT row, GLOBALREQUEST insert, change, view or
// delete with the row in the CONT buffer (primed by the caller's list for an insert).
// Answers through GLOBALRESPONSE.
#include <functional>
#include <string>

namespace klvmisc {
void UPDATECONTACT();
// The same, a new row's save first running `insert_check` inside its transaction (a text
// it answers refuses the save and is told).
void UpdateContactChecked(const std::function<std::string()>& insert_check);
}
