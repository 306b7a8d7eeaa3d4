#pragma once
// Opens the desktop's mail program on a new message to `address` (named `name`), started
// as xdg-email with an argument vector. Answers whether it could be started.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace klvmisc {
bool SENDVIAEMAILCLIENT(std::string_view address, std::string_view name);
// Tests replace the starter: it gets the program's argument vector and answers whether it
// started.
void SetMailClientStarter(std::function<bool(const std::vector<std::string>&)> starter);
}
