#pragma once
// The expiration form: one EXPIRE row (a dated item such as a licence or an insurance
// policy), GLOBALREQUEST insert, change, view or delete. Answers through GLOBALRESPONSE.
#include <functional>
#include <string>

namespace klvmisc {
void UPDATEEXPIRE();
// The same, a new row's save first running `insert_check` inside its transaction (a text
// it answers refuses the save and is told).
void UpdateExpireChecked(const std::function<std::string()>& insert_check);
}
