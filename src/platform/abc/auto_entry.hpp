#pragma once
// The auto-entry aid: windows register entry fields under a section (the procedure's
// name); values the user accepts in them are remembered in a store file and offered again
// while typing (Suggestions), as long as the aid is on. Values are kept per user when a
// user is set. Fields registered as secret, or marked secret, are never remembered and
// anything stored for them earlier is dropped.
//
// The object is safe to use from several threads (front ends ask for suggestions from
// their own thread).
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.hpp"

namespace klv::abc {

class EasyAutoEntryClass {
 public:
  // 1 on, 0 off.
  void SETSTATUS(int status);
  int Status() const;
  // The store file (read now; written as entries are remembered). "\" separates folders
  // as "/" does.
  void INITGLOBALS(std::string_view storeFile);
  std::string StoreFile() const;
  // The user whose values are remembered and offered (blank: shared).
  void SetUser(std::string_view user);

  // A window's entry takes part under `section`.
  void Register(ui::Window& w, std::string_view equate, std::string_view section, bool secret = false);
  bool Registered(const ui::Window& w, std::string_view equate) const;
  // A field whose values must never be kept (an account number, a password).
  void MarkSecret(std::string_view section, std::string_view equate);
  // Forget a window's registrations (its Kill).
  void Unregister(const ui::Window& w);
  // The accepted control's text is remembered when the control is registered, the aid is
  // on and the text is not blank. Windows call it for every Accepted event.
  void TakeAccepted(ui::Window& w, std::string_view equate);
  // Earlier entries of the field beginning with `typed` (letter case ignored), most
  // recent first; nothing while the aid is off.
  std::vector<std::string> Suggestions(std::string_view section, std::string_view equate,
                                       std::string_view typed) const;
  // The same for a registered control of a window (nothing when it is not registered).
  std::vector<std::string> Suggestions(const ui::Window& w, std::string_view equate, std::string_view typed) const;
  void Remember(std::string_view section, std::string_view equate, std::string_view value);

  // Makes this object the one front ends ask while the user types.
  void Provide();

 private:
  std::string key_of(std::string_view section, std::string_view equate) const;
  bool secret(std::string_view section, std::string_view equate) const;
  void load();
  void save() const;
  mutable std::mutex mutex_;
  int status_ = 0;
  std::string store_;
  std::string user_;
  // "USER|SECTION|EQUATE" -> values, most recent first.
  std::map<std::string, std::vector<std::string>> entries_;
  std::map<const ui::Window*, std::map<std::string, std::string>> registered_;
  std::set<std::string> secret_;  // "SECTION|EQUATE"
};

}  // namespace klv::abc
