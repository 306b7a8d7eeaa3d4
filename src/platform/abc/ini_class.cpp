// INIClass's window places: a procedure's placement fetched from and written to the ini
// file.
#include "platform/abc/ini_class.hpp"

namespace klv::abc {

bool INIClass::fetch(std::string_view procedure, ui::Placement& place) {
  rt::WindowPlacement p{place.x, place.y, place.width, place.height, place.maximized};
  if (!ini_.FetchWindow(procedure, p)) return false;
  place = ui::Placement{static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.width),
                        static_cast<int>(p.height), p.maximized};
  return true;
}

bool INIClass::Update(std::string_view procedure, const ui::Placement& place) {
  return ini_.UpdateWindow(procedure, rt::WindowPlacement{place.x, place.y, place.width, place.height, place.maximized});
}

}  // namespace klv::abc
