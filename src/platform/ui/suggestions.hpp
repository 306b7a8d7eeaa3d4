#pragma once
// Values offered while typing into an entry: the program installs one provider (the
// auto-entry aid); front ends ask it for the entry under the caret, the script driver's
// tests read it the same way. The provider is called from any thread and must be safe
// for that.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace klv::ui {

class Window;
class Control;

struct SuggestionProvider {
  // Whether the entry takes part at all (front ends attach their completer only then).
  std::function<bool(const Window&, const Control&)> offers;
  // The values beginning with `typed`, best first.
  std::function<std::vector<std::string>(const Window&, const Control&, std::string_view typed)> values;
};

void set_suggestion_provider(SuggestionProvider provider);
bool offers_suggestions(const Window& window, const Control& control);
std::vector<std::string> suggestions(const Window& window, const Control& control, std::string_view typed);

} // namespace klv::ui
