// The colour chooser of a format's readability bars, the colour in and out through
// DECIMALVARIABLE.
#include "siblings/klvmisc/READABILITYBARS.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"

namespace klvmisc {

namespace {

using klv::rt::Long;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

constexpr Long rgb(Long r, Long g, Long b) { return r + g * 256 + b * 65536; }

const std::vector<std::pair<std::string, Long>>& colours() {
  static const std::vector<std::pair<std::string, Long>> c{
      {"None", 0},
      {"Light Green", rgb(215, 255, 215)},
      {"Light Blue", rgb(215, 235, 255)},
      {"Light Gray", rgb(230, 230, 230)},
      {"Light Yellow", rgb(255, 255, 210)},
      {"Light Pink", rgb(255, 225, 235)},
  };
  return c;
}

struct ColourWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Readability Bar Color"};
  Long Colour = 0;
  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    window = &w;
    std::string items;
    bool listed = false;
    for (const auto& [name, value] : colours()) {
      items += (items.empty() ? "" : "|") + name + "|#" + std::to_string(value);
      listed = listed || value == Colour;
    }
    if (!listed)  // a colour chosen elsewhere stays on offer
      items += "|Current (" + std::to_string(Colour % 256) + ", " + std::to_string(Colour / 256 % 256) + ", " +
               std::to_string(Colour / 65536 % 256) + ")|#" + std::to_string(Colour);
    w.add(ControlKind::Prompt, "?Colour:Prompt", "&Color:");
    w.add(ControlKind::DropList, "?Colour").bind(klv::rt::ref(Colour)).choices(items);
    w.add(ControlKind::Box, "?Sample").background = Colour > 0 ? Colour : -1;
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    w.add(ControlKind::Button, "?Cancel", "&Cancel");
    CancelControl = "?Cancel";
    Open();
    return Level::Benign;
  }
  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Colour") {
      w.update();
      w.control("?Sample").background = Colour > 0 ? Colour : -1;
      w.display();
      return Level::Benign;
    }
    if (f == "?OK" || f == "?Cancel") {
      w.update();
      Response = f == "?OK" ? klv::ui::RequestCompleted : klv::ui::RequestCancelled;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void READABILITYBARS() {
  ColourWindow win;
  const double in = klvdata::DECIMALVARIABLE.to_double();
  win.Colour = in < 1 || in > 16777215 ? 0 : static_cast<Long>(std::llround(in));
  if (win.Run() == klv::ui::RequestCompleted) klvdata::DECIMALVARIABLE = win.Colour;
}

}  // namespace klvmisc
