#pragma once
// A From/To range row of a limits window, as a part that owns its controls and events:
// the From and To entries (prompt, entry, lookup button each), optionally the All / Range /
// List choice above them with its "Edit ... List" button below, F2 in an entry pressing its
// lookup, the right mouse button offering the edit menu (the click ends there), and the row's accepted entries,
// lookups, choice and list button handed to the window's own rules (what a typed value must
// be, what a lookup opens). The window places the controls and adds the part with AddPart.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/value.hpp"
#include "platform/ui/window.hpp"
#include "platform/ui/window_manager.hpp"

namespace klvap {

class RangeRow : public klv::ui::WindowPart {
 public:
  // The row's equates.
  struct Equates {
    std::string from_prompt, from, from_lookup, to_prompt, to, to_lookup;
  };
  // As the limits windows name them: "?" + stem + "From:Prompt", entry + "From" and "?Lookup"
  // + stem + "From" (the same with "To"); `entry` is the entries' prefix and stem
  // ("?APL:Vendor", or "?Vendor" when the entries carry no file prefix).
  static Equates Named(std::string_view stem, std::string_view entry);

  // The All / Range / List choice (0, 2, 1 kept in the use variable): its option, the
  // radios' captions in order with their values, and the list button.
  struct Choice {
    std::string option;
    klv::rt::Ref use;
    std::vector<std::pair<std::string, std::string>> radios;  // caption, value
    std::string list_button, list_caption;
  };

  // The entries' pictures, tips and the lookups' tip.
  struct Entries {
    klv::rt::Ref from{}, to{};
    std::string picture{};
    std::string to_picture{};  // when it differs
    std::string lookup_tip{};
    std::string from_tip{}, to_tip{};
  };

  RangeRow(klv::ui::Window& w, Equates equates) : w_(w), e_(std::move(equates)) {}

  // Adds the controls inside `in` (nullptr: the window): the choice when given, then for
  // From and To the prompt, the entry, its lookup and what `after` adds (a name shown beside
  // the lookup), then the list button. F2 and the right mouse button reach the entries.
  void Build(klv::ui::Control* in, const Entries& entries, const Choice* choice = nullptr,
             const std::function<void(bool to)>& after = {});

  const Equates& equates() const { return e_; }
  // The six controls of the row (prompts, entries, lookups).
  std::vector<std::string> Controls() const;
  // Whether `control` is the To end's entry or lookup (else the From end's).
  bool IsTo(std::string_view control) const { return control == e_.to || control == e_.to_lookup; }
  // The controls enabled for a choice of Range (1), the list button for List (2).
  void Enable(long choice);
  // The same by showing and hiding.
  void Show(long choice);

  // The window's rules, each called with the entry's equate (and whether it is To):
  // an entry accepted (its answer ends the event unless Benign), a lookup pressed, the
  // choice accepted, the list button pressed.
  std::function<klv::ui::Level(const std::string& entry, bool to)> Take;
  std::function<void(const std::string& entry, bool to)> Lookup;
  std::function<void()> Chosen;
  std::function<void()> EditList;

  klv::ui::Level TakeFieldEvent() override;

 private:
  klv::ui::Window& w_;
  Equates e_;
  std::string option_, list_button_;
};

}  // namespace klvap
