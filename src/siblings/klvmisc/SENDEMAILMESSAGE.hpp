#pragma once
// The suite's own mailer: a small form addressed from REPORTFILTER (the address line),
// sent through the report layer's mail module.
namespace klvmisc {
void SENDEMAILMESSAGE();
}
