#pragma once
// Training videos. Not available here: says so and answers blank.
#include <string>
#include <string_view>

namespace klvmisc {
std::string PLAYTRAINING(std::string_view videoKey);
}
