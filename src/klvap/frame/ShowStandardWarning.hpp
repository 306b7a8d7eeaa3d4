#pragma once
// The standard warning catalogue: warnings 1 to 38 (file opening and key repair, record
// insert, change and delete errors, referential integrity, range checks, request
// errors, file loading, view scrolling), each one fixed modal message box built from its
// text, up to two caller texts and the current file error. Some warnings end the
// application after the box (through Halt).
#include <functional>
#include <string>
#include <string_view>

namespace klvap {

// Shows warning `number` and answers the value of the button pressed (OK 1, Yes 2,
// No 4, Retry 16, Cancel 64). Texts are used without trailing blanks. A number outside
// 1 to 38 shows nothing and answers 0. Warnings 1, 3, 4, 5 and 22 (and 2 answered No)
// end the application and never return.
int ShowStandardWarning(int number, std::string_view Text1 = {}, std::string_view Text2 = {});

// The error text a warning quotes: the current file error's message and code, "File Not
// Found (2)", or for a driver error (90) the driver's own message and code; at most 150
// characters.
std::string StandardWarningErrorText();

// ---- ending the application -----------------------------------------------------------
// Ends the application at once with a halt text ("Disk Error", "Invalid File!"). It calls
// the halt hook, which must not return; if it returns (or none is set) the halt text is
// written to the standard error and the process exits with status 1.
[[noreturn]] void Halt(std::string_view text);

// The host sets a hook that shows the text and ends the program in its own way; tests set
// one that throws so that they can see the halt. Answers the previous hook.
using HaltHook = std::function<void(std::string_view text)>;
HaltHook SetHaltHook(HaltHook hook);

}  // namespace klvap
