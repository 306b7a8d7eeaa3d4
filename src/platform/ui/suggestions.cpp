// The one provider of values offered while typing into an entry, installed by the program
// and asked by the front ends and the script driver.
#include "platform/ui/suggestions.hpp"

#include <mutex>

namespace klv::ui {

namespace {
std::mutex g_mutex;
SuggestionProvider& provider() {
  static SuggestionProvider p;
  return p;
}
SuggestionProvider current() {
  std::lock_guard lock(g_mutex);
  return provider();
}
}  // namespace

void set_suggestion_provider(SuggestionProvider p) {
  std::lock_guard lock(g_mutex);
  provider() = std::move(p);
}

bool offers_suggestions(const Window& window, const Control& control) {
  const SuggestionProvider p = current();
  return p.offers && p.offers(window, control);
}

std::vector<std::string> suggestions(const Window& window, const Control& control, std::string_view typed) {
  const SuggestionProvider p = current();
  return p.values ? p.values(window, control, typed) : std::vector<std::string>{};
}

} // namespace klv::ui
