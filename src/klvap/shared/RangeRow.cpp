// The From/To range row part of the limits windows: its controls, F2 and the edit menu on
// its entries, and the hand-over of its accepted controls to the window's rules.
#include "klvap/shared/RangeRow.hpp"

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/shared/WindowNames.hpp"

namespace klvap {

using namespace klvap::window_names;

// Stem "Vendor" with entry "?APL:Vendor" gives "?VendorFrom:Prompt", "?APL:VendorFrom" and
// "?LookupVendorFrom", then the same with "To". The values fill Equates by position, so their
// order must follow its fields.
RangeRow::Equates RangeRow::Named(std::string_view stem, std::string_view entry) {
  const std::string s(stem), e(entry);
  return {"?" + s + "From:Prompt", e + "From", "?Lookup" + s + "From",
          "?" + s + "To:Prompt",   e + "To",   "?Lookup" + s + "To"};
}

void RangeRow::Build(klv::ui::Control* in, const Entries& entries, const Choice* choice,
                     const std::function<void(bool to)>& after) {
  klv::ui::Window& w = w_;
  // Without a choice option_ and list_button_ stay empty, which Enable, Show and TakeFieldEvent
  // test before using them.
  if (choice) {
    option_ = choice->option;
    auto& opt = w.add(ControlKind::Option, option_, "", in).bind(choice->use);
    int n = 0;
    // The radios are numbered from 1 in the order given, as in option_ + ":Radio1", and belong to
    // the option, not directly to `in`.
    for (const auto& [caption, value] : choice->radios)
      w.add(ControlKind::Radio, option_ + ":Radio" + std::to_string(++n), caption, &opt).value = value;
  }
  for (const bool to : {false, true}) {
    w.add(ControlKind::Prompt, to ? e_.to_prompt : e_.from_prompt, to ? "To" : "From", in);
    auto& entry = w.add(ControlKind::Entry, to ? e_.to : e_.from, "", in)
                      .bind(to ? entries.to : entries.from)
                      .pict(to && !entries.to_picture.empty() ? entries.to_picture : entries.picture);
    const std::string& tip = to ? entries.to_tip : entries.from_tip;
    if (!tip.empty()) entry.tip = tip;
    auto& lookup = w.add(ControlKind::Button, to ? e_.to_lookup : e_.from_lookup, "", in);
    lookup.icon = "Lookup.ico";
    lookup.tip = entries.lookup_tip;
    // Called once for each end, right after its lookup button, so what it adds follows that end's
    // controls.
    if (after) after(to);
  }
  if (choice) {
    list_button_ = choice->list_button;
    w.add(ControlKind::Button, list_button_, choice->list_caption, in);
  }
  // TakeFieldEvent gets F2 and the right mouse button as AlertKey events only because they are
  // alerted here.
  for (const std::string* e : {&e_.from, &e_.to}) {
    w.control(*e).alert(Key::F2);
    w.control(*e).alert(Key::MouseRight);
  }
}

std::vector<std::string> RangeRow::Controls() const {
  return {e_.from_prompt, e_.from, e_.from_lookup, e_.to_prompt, e_.to, e_.to_lookup};
}

// Choice 1 enables the six controls and 2 the list button; 0 disables both. The window is shown
// again only when open, so this can be called while it is still being set up.
void RangeRow::Enable(long choice) {
  klv::ui::Window& w = w_;
  for (const auto& c : Controls()) w.control(c).disabled = choice != 1;
  if (!list_button_.empty()) w.control(list_button_).disabled = choice != 2;
  if (w.is_open()) w.display();
}

void RangeRow::Show(long choice) {
  klv::ui::Window& w = w_;
  for (const auto& c : Controls()) w.control(c).hidden = choice != 1;
  if (!list_button_.empty()) w.control(list_button_).hidden = choice != 2;
  if (w.is_open()) w.display();
}

Level RangeRow::TakeFieldEvent() {
  klv::ui::Window& w = w_;
  const std::string f(w.field());
  const bool entry = f == e_.from || f == e_.to;
  if (w.event() == Event::AlertKey && entry) {
    if (w.keycode() == Key::F2) {
      // The posted event comes back to this method as the lookup's Accepted and then reaches
      // Lookup, just as a press of the button does.
      w.post(Event::Accepted, f == e_.to ? e_.to_lookup : e_.from_lookup);
      return Level::Notify;
    }
    if (w.keycode() == Key::MouseRight) {
      (void)EditPopupMenu("");  // the click is the row's, whatever the menu did
      return Level::Notify;
    }
    return Level::Benign;
  }
  if (w.event() != Event::Accepted) return Level::Benign;
  // The window's rule decides the outcome. Without one the entry is accepted as typed and the
  // event goes on.
  if (entry) return Take ? Take(f, f == e_.to) : Level::Benign;
  // Handled, and still Benign: an accept-all pass goes on past the choice.
  if ((f == e_.from_lookup || f == e_.to_lookup) && Lookup) Lookup(IsTo(f) ? e_.to : e_.from, IsTo(f));
  else if (!option_.empty() && f == option_ && Chosen) Chosen();
  else if (!list_button_.empty() && f == list_button_ && EditList) EditList();
  return Level::Benign;
}

}  // namespace klvap
