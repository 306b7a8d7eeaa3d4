// "Shipping Information": the purchase order's ship-to name, address, contact,
// instructions and carrier typed into the POM buffer, with the per-field text case and the
// auto-entry of each entry. There is no cancel: what is typed stays in the buffer.
#include "klvap/purchasing/EnterShipToAddress.hpp"

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/form.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// The entries that follow a text-case preference, with their preference keys.
constexpr std::pair<const char*, const char*> kCaseFields[] = {
    {"?POM:ShipToName", "POM:ShipToName"},       {"?POM:ShipToAddress1", "POM:ShipToAddress1"},
    {"?POM:ShipToAddress2", "POM:ShipToAddress2"}, {"?POM:ShipToCity", "POM:ShipToCity"},
    {"?POM:ShipToContact", "POM:ShipToContact"}, {"?POM:ShipToInstructions", "POM:ShipToInst"},
    {"?POM:ShipVia", "POM:ShipVia"}};

// Edits the ship-to fields in place: the entries are bound directly to the POM buffer, so there is
// no copy to write back or discard. Init builds the controls, then attaches auto-entry to them
// and, for those in kCaseFields, the stored text case and the right-click menu. Events later find
// their way back to the same table by the control's name.
struct ShipToWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Shipping Information"};
  KeyboardNavigator nav;

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"EnterShipToAddress", "EnterShipToAddress", "po.ico"});
    // Comes before the loops below, which look the controls up by name.
    Build();
    OpenFile(POMASTER);
    for (const char* c : {"?POM:ShipToName", "?POM:ShipToAddress1", "?POM:ShipToAddress2", "?POM:ShipToCity",
                          "?POM:ShipToState", "?POM:ShipToZip", "?POM:ShipToContact", "?POM:ShipToInstructions",
                          "?POM:ShipVia"})
      EasyAutoEntry().Register(w, c, "EnterShipToAddress");
    // State and Zip are not in the table, so they have no stored case and no menu. The preference
    // key is not always the control's name without its question mark: "?POM:ShipToInstructions" is
    // kept under "POM:ShipToInst", so the pairs must stay as they are for stored preferences to be
    // found.
    for (auto [equate, key] : kCaseFields) {
      auto& c = w.control(equate);
      c.set_case(klvmisc::CaseOf(klvmisc::GETCASE(std::string("000") + key), c.text_case));
      c.alert(Key::MouseRight);
    }
    Open();
    nav.SetAlerts(0);
    return Level::Benign;
  }

  void Build() {
    auto entry = [this](const char* prompt, const char* equate, klv::rt::Ref value, const char* pict, int y, int x,
                        int width) {
      // A null prompt adds the entry alone, as for the second address line and for State and Zip,
      // which share the City prompt. The prompt sits 2 units below the entry's top: Name has its
      // entry at y 8 and its prompt at y 10.
      if (prompt) w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", prompt).place(8, y + 2, 60, 10);
      w.add(ControlKind::Entry, equate).bind(value).pict(pict).place(x, y, width, 12);
    };
    entry("Name", "?POM:ShipToName", klv::rt::ref(POM.ShipToName), "@s50", 8, 70, 200);
    entry("Address", "?POM:ShipToAddress1", klv::rt::ref(POM.ShipToAddress1), "@s50", 24, 70, 200);
    entry(nullptr, "?POM:ShipToAddress2", klv::rt::ref(POM.ShipToAddress2), "@s50", 40, 70, 200);
    entry("City, State, Zip", "?POM:ShipToCity", klv::rt::ref(POM.ShipToCity), "@s40", 56, 70, 110);
    entry(nullptr, "?POM:ShipToState", klv::rt::ref(POM.ShipToState), "@s2", 56, 184, 22);
    entry(nullptr, "?POM:ShipToZip", klv::rt::ref(POM.ShipToZip), "@s10", 56, 210, 60);
    entry("Contact", "?POM:ShipToContact", klv::rt::ref(POM.ShipToContact), "@s40", 72, 70, 160);
    entry("Instructions", "?POM:ShipToInstructions", klv::rt::ref(POM.ShipToInstructions), "@s50", 88, 70, 200);
    entry("Ship Via", "?POM:ShipVia", klv::rt::ref(POM.ShipVia), "@s20", 104, 70, 60);
    w.add(ControlKind::Button, "?OK", "OK").hot_key(Key::F10).make_default().place(222, 124, 48, 14);
    w.place = {0, 0, 280, 146};
  }

  Level Kill() override {
    // Pairs with the Register calls in Init and runs while the window is still there, since w is a
    // member of this object.
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?OK") {
      // Set before the close is posted, so the answer is already in place when the window ends.
      Response = RequestCompleted;
      w.post(Event::CloseWindow);
      return Level::Benign;
    }
    // Every entry's name begins with "?POM:", so this one test covers all nine. The base class
    // still handles the event afterwards.
    if (f.rfind("?POM:", 0) == 0) EasyAutoEntry().TakeAccepted(w, f);
    return WindowManager::TakeAccepted();
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight) {
      const std::string f(w.field());
      // The menu gets the same key that Init read the case from. A right click on a control
      // outside the table falls through to the base class.
      for (auto [equate, key] : kCaseFields)
        if (f == equate) {
          klvmisc::TextCaseMenu(w, equate, key);
          return Level::Notify;
        }
    }
    return WindowManager::TakeFieldEvent();
  }
};

}  // namespace

// The response is held in a local until the last contents of the controls are in POM, and only
// then handed to the caller through GLOBALRESPONSE.
void EnterShipToAddress() {
  ShipToWindow window;
  const int response = window.Run();
  // Whatever way the dialog closed, what was typed stays in the buffer.
  window.w.update();
  GLOBALRESPONSE = response;
}

}  // namespace klvap
