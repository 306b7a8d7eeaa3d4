#pragma once
// The names a window's file takes from the data files, the run-time, the window model and the
// browse classes, brought in at once with `using namespace klvap::window_names;`.
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/value.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::window_names {

using namespace klvdata;
using klv::abc::BrowseClass;
using klv::abc::BrowseWindow;
using klv::abc::LocatorKind;
using klv::rt::clip;
using klv::rt::ref;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
using klv::ui::MessageIcon;
namespace Key = klv::ui::Key;

}  // namespace klvap::window_names
