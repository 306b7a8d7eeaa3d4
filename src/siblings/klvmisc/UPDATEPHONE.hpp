#pragma once
// The additional-phone form: one PHONE row, GLOBALREQUEST insert, change, view or delete
// with the row in the phone buffer. Answers through GLOBALRESPONSE.
namespace klvmisc {
void UPDATEPHONE();
}
