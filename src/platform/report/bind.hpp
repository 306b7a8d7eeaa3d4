#pragma once
// Report controls bound to the framework's variables: a string control shows its use
// variable through its picture, read when the band prints.
#include <string>

#include "platform/report/report.hpp"
#include "platform/rt/value.hpp"

namespace klv::report {

// A use function that reads the variable when called and formats it with the control's
// picture (the value's plain text when the picture is empty). Check boxes and radios
// call it with an empty picture and compare that text.
UseFn use_of(klv::rt::Ref variable);

// string_control with a variable as its use.
Control string_control(std::string equate, Long x, Long y, Long width, Long height, std::string picture,
                       klv::rt::Ref variable);

}  // namespace klv::report
