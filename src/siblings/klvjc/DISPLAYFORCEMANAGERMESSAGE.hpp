#pragma once
// The notice that the signed-in user's reports cover only the jobs the user manages: the
// user's employee (USR:EmployeeID) and the jobs JCMANAGER lists for that employee. The
// USERFILE, PREMP and JCMANAGER buffers are kept.
#include <string>

namespace klvjc {
void DISPLAYFORCEMANAGERMESSAGE();
// The notice's text for the signed-in user.
std::string ForceManagerText();
}
