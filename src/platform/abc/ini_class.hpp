#pragma once
// INIClass: the ini manager object of the class library. It keeps one ini file (Init),
// reads and writes its entries (Fetch, Update) and keeps window places by procedure
// name; it is also the window layer's PositionStore, so a window manager keeps its place
// through it:
//
//   INIClass INIMgr;
//   INIMgr.Init(".\\klvap.INI");
//   form.Positions = &INIMgr;  form.ProcedureName = "UpdateAPVendor";
//
// Entries follow the rules of klv::rt::IniManager (docs/queues-and-ini.md).
#include <string>
#include <string_view>

#include "platform/rt/ini.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::abc {

class INIClass : public ui::PositionStore {
 public:
  INIClass() = default;
  explicit INIClass(std::string_view file) { Init(file); }

  void Init(std::string_view file) { ini_.Init(file); }
  void Kill() { ini_.Kill(); }
  bool initialised() const { return ini_.initialised(); }
  const std::string& path() const { return ini_.path(); }

  std::string Fetch(std::string_view section, std::string_view key, std::string_view def = {}) const {
    return ini_.Fetch(section, key, def);
  }
  bool Update(std::string_view section, std::string_view key, std::string_view value) {
    return ini_.Update(section, key, value);
  }
  // A window's place under its procedure's name.
  bool Fetch(std::string_view procedure, ui::Placement& place) { return fetch(procedure, place); }
  bool Update(std::string_view procedure, const ui::Placement& place);

  // PositionStore
  bool fetch(std::string_view procedure, ui::Placement& place) override;
  void store(std::string_view procedure, const ui::Placement& place) override { Update(procedure, place); }

  rt::IniManager& manager() { return ini_; }

 private:
  rt::IniManager ini_;
};

}  // namespace klv::abc
