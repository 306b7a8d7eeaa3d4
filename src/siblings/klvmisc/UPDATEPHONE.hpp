#pragma once
// The additional-phone form: one PHONE row, GLOBALREQUEST insert, change, view or delete
// with the row in the phone buffer. Answers through GLOBALRESPONSE.
#include <functional>
#include <string>

namespace klvmisc {
void UPDATEPHONE();
// The same, a new row's save first running `insert_check` inside its transaction (a text
// it answers refuses the save and is told).
void UpdatePhoneChecked(const std::function<std::string()>& insert_check);
}
