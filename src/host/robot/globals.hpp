#pragma once
// The data library's globals by name, for a script's `set` lines: the parameter globals,
// the request hand-shake, the company and user globals, the paths and the user's settings
// (GLO:PrintPreview ...). Global queues are not settable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.hpp"

namespace klv::robot {

// The variable of a global (names compared ignoring case); nothing for an unknown name.
// GLOBALREQUEST and GLOBALRESPONSE are the calling thread's.
std::optional<rt::Ref> find_global(std::string_view name);
// Every name, in the order the table lists them.
std::vector<std::string> global_names();

// The value a script line gives: a quoted text stays a text; a bare word must be a
// number (an integer or a decimal such as 12.50). Nothing for a bare word that is not one.
std::optional<rt::Value> script_value(const std::string& text, bool quoted);

}  // namespace klv::robot
