#pragma once
// The auto-entry aid: forms register entry fields under a section; values the user
// accepts in them are remembered in a store file and offered again (Suggestions) while
// the aid is on. The library has one object, EasyAutoEntry(); ToggleEasyAutoEntryAP
// switches it on or off from GLO:EasyAutoEntry and points it at the store in the company
// folder.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.hpp"

namespace klvap {

class EasyAutoEntryClass {
 public:
  // 1 on, 0 off.
  void SETSTATUS(int status);
  int Status() const;
  // The store file (read now; written as entries are remembered).
  void INITGLOBALS(std::string_view storeFile);
  std::string StoreFile() const;

  // A form's entry takes part under `section` (the procedure's name).
  void Register(klv::ui::Window& w, std::string_view equate, std::string_view section);
  bool Registered(const klv::ui::Window& w, std::string_view equate) const;
  // Forget a window's registrations (its Kill).
  void Unregister(const klv::ui::Window& w);
  // The accepted control's text is remembered when the control is registered, the aid is
  // on and the text is not blank. Forms call it for every Accepted event.
  void TakeAccepted(klv::ui::Window& w, std::string_view equate);
  // Earlier entries of the field beginning with `typed` (letter case ignored), most
  // recent first; nothing while the aid is off.
  std::vector<std::string> Suggestions(std::string_view section, std::string_view equate,
                                       std::string_view typed) const;
  void Remember(std::string_view section, std::string_view equate, std::string_view value);

 private:
  void load();
  void save() const;
  mutable std::mutex mutex_;
  int status_ = 0;
  std::string store_;
  std::map<std::string, std::vector<std::string>> entries_;  // "section|equate" -> values
  std::map<const klv::ui::Window*, std::map<std::string, std::string>> registered_;
};

// The library's single auto-entry object; its store starts as "EasyAutoEntry.tps" in the
// current folder.
EasyAutoEntryClass& EasyAutoEntry();

void ToggleEasyAutoEntryAP();

}  // namespace klvap
