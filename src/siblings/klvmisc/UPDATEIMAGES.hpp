#pragma once
// The attachment form: the description of one IMAGES row. GLOBALREQUEST change or view.
// Answers through GLOBALRESPONSE.
namespace klvmisc {
void UPDATEIMAGES();
}
