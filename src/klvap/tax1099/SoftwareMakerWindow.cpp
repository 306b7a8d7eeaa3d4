// The "1099 File Software" window: the software maker's name, address, contact and phone
// (or the company's own software) shown from the installation's setting and saved back
// to it on OK (or F10, as in the other forms); a maker's detail left blank is named and
// the window stays open.
#include "klvap/tax1099/SoftwareMakerWindow.hpp"

#include <string>

#include "klvap/tax1099/Electronic1099.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap::tax1099 {

namespace {

using klv::rt::clip;
using klv::ui::ControlKind;
using klv::ui::Event;
namespace Key = klv::ui::Key;
using klv::ui::Level;

class SoftwareMakerForm : public klv::ui::WindowController {
 public:
  SoftwareMakerForm() : klv::ui::WindowController(w) {}
  klv::ui::Window w;
  bool saved = false;

  Level Init() override {
    if (auto l = WindowController::Init(); l != Level::Benign) return l;
    const SoftwareMaker s = SoftwareMakerSetting();
    inHouse_ = s.inHouse ? 1 : 0;
    name_ = s.name;
    address_ = s.address;
    city_ = s.city;
    state_ = s.state;
    zip_ = s.zip;
    contact_ = s.contact;
    phone_ = s.phone;

    w.title = "1099 File Software";
    w.help = "MagneticMediaDialog.htm";
    w.add(ControlKind::Check, "?InHouse", "The company wrote the software that makes the file itself")
        .bind(klv::rt::ref(inHouse_))
        .place(8, 8, 300, 10);
    auto& maker = w.add(ControlKind::Group, "?Maker", "Software Bought From").place(6, 24, 318, 136);
    int y = 36;
    auto row = [&](const char* equate, const char* caption, klv::rt::Ref value, const char* pict, int width) {
      w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", caption, &maker).place(12, y + 2, 90, 10);
      w.add(ControlKind::Entry, equate, "", &maker).bind(value).pict(pict).place(104, y, width, 12);
      y += 16;
    };
    row("?Name", "Company Name", klv::rt::ref(name_), "@s40", 200);
    row("?Address", "Mailing Address", klv::rt::ref(address_), "@s40", 200);
    row("?City", "City", klv::rt::ref(city_), "@s40", 200);
    row("?State", "State", klv::rt::ref(state_), "@s2", 20);
    row("?Zip", "ZIP Code", klv::rt::ref(zip_), "@s10", 60);
    row("?Contact", "Contact Name", klv::rt::ref(contact_), "@s40", 200);
    row("?Phone", "Contact Phone", klv::rt::ref(phone_), "@s15", 90);
    w.add(ControlKind::Button, "?OK", "&OK").hot_key(Key::F10).make_default().place(220, 166, 50, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").place(274, 166, 50, 14);
    w.place.width = 330;
    w.place.height = 186;
    window = &w;
    MakerEnabled();
    Open();
    w.select("?InHouse");
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?InHouse") {
      w.update(f);
      MakerEnabled();
      w.display();
    } else if (f == "?OK") {
      w.update();
      if (Save()) w.post(Event::CloseWindow);
    } else if (f == "?Cancel") {
      w.post(Event::CloseWindow);
    }
    return WindowController::TakeAccepted();
  }

 private:
  // The maker's entries are for bought software only.
  void MakerEnabled() {
    for (const char* e : {"?Name", "?Address", "?City", "?State", "?Zip", "?Contact", "?Phone"}) {
      w.control(e).disabled = inHouse_ != 0;
      w.control(std::string(e) + ":Prompt").disabled = inHouse_ != 0;
    }
  }

  // The setting saved; false (with the reason shown) when a maker's detail is blank or the
  // file cannot be written.
  bool Save() {
    // The maker's details are kept as typed also for the company's own software.
    const SoftwareMaker s{inHouse_ != 0,      clip(name_.str()), clip(address_.str()), clip(city_.str()),
                          clip(state_.str()), clip(zip_.str()),  clip(contact_.str()), clip(phone_.str())};
    if (const auto blank = BlankSoftwareMakerKeys(s); !blank.empty()) {
      std::string keys;
      for (const auto& k : blank) keys += (keys.empty() ? "" : ", ") + k;
      klv::ui::message("Enter the software maker's " + keys +
                           ", or check that the company wrote the software itself.",
                       "1099 File Software", klv::ui::MessageIcon::Exclamation);
      return false;
    }
    if (!SaveSoftwareMakerSetting(s)) {
      klv::ui::message("The setting could not be written to " + SoftwareMakerFile().string() + ".",
                       "1099 File Software", klv::ui::MessageIcon::Exclamation);
      return false;
    }
    saved = true;
    return true;
  }

  klv::rt::Byte inHouse_ = 0;
  klv::rt::Text<40> name_, address_, city_, contact_;
  klv::rt::Text<2> state_;
  klv::rt::Text<10> zip_;
  klv::rt::Text<15> phone_;
};

}  // namespace

void SoftwareMakerWindow() {
  SoftwareMakerForm d;
  d.Run();
  klvdata::GLOBALRESPONSE = d.saved ? 1 : 2;
}

}  // namespace klvap::tax1099
