#pragma once
// The expiration form: one EXPIRE row (a dated item such as a licence or an insurance
// policy), GLOBALREQUEST insert, change, view or delete. Answers through GLOBALRESPONSE.
namespace klvmisc {
void UPDATEEXPIRE();
}
