#pragma once
// The question asked past the company's wait for another station's write: keep waiting
// for it, or stop. A form's save asks it (form.cpp), and so does other work that waits
// for the company's files the same way (the batch list's repair as it opens).
#include <string_view>

namespace klv::abc {

// Past the company's wait for another station's write (`waited` seconds in all), asks the
// person whether to keep waiting ("Waiting for Another Station", "&Keep Waiting", the
// default, or "&Stop Waiting", which Escape answers); `stopping` says what stopping leaves.
// False, as stopping, where nobody is there to ask (the command line, a robot).
bool KeepWaitingForAnotherStation(double waited, std::string_view stopping);

}  // namespace klv::abc
