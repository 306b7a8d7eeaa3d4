// A report control's use of a framework variable: the variable read through the control's
// picture when its band prints.
#include "platform/report/bind.hpp"

#include "platform/rt/picture.hpp"

namespace klv::report {

UseFn use_of(klv::rt::Ref variable) {
  return [variable](const std::string& picture) {
    if (picture.empty()) return variable.text();
    return klv::rt::format(variable.get(), picture);
  };
}

Control string_control(std::string equate, Long x, Long y, Long width, Long height, std::string picture,
                       klv::rt::Ref variable) {
  return string_control(std::move(equate), x, y, width, height, std::move(picture), use_of(variable));
}

}  // namespace klv::report
