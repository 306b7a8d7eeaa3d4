#pragma once
// WindowController: the life cycle of a window procedure and its event dispatch.
//
//   struct ThisWindow : WindowController {
//     Level Init() override {
//       if (auto l = WindowController::Init(); l != Level::Benign) return l;  // parent first
//       ... build, then Open();
//       return Level::Benign;
//     }
//     Level TakeAccepted() override {
//       if (window->field() == "?OK" && blank(...)) { window->select("?Name"); return Level::Notify; }
//       const Level l = WindowController::TakeAccepted();   // the standard handling
//       ... after the parent
//       return l;
//     }
//   };
//   GLOBALRESPONSE = ThisWindow{}.Run();
//
// Run() is Init, then Ask when Init answered Level::Benign, then Kill; it returns the
// response (RequestCancelled when nothing set one). An exception out of Init or Ask runs
// Kill before it leaves Run. Ask runs the accept loop and hands
// every event to TakeEvent, which dispatches to TakeWindowEvent (window events) or to
// TakeAccepted / TakeSelected / TakeNewSelection and then TakeFieldEvent (field events).
// A handler's level decides what happens to the event:
//   Level::Benign   the event goes on (the next handler, then the event's default action);
//   Level::Notify   the event is handled: nothing else runs for it and its default action
//                   is skipped (a CloseWindow answered with Notify leaves the window open);
//   Level::Fatal    the window's loop ends (Kill follows in Run).
// Every handler is virtual; an override acts before its parent, after it, or both, and
// may return without calling the parent.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/ini.hpp"
#include "platform/ui/requests.hpp"
#include "platform/ui/window.hpp"

namespace klv::ui {

enum class Level : int { Benign = 0, User = 1, Program = 2, Fatal = 3, Cancel = 4, Notify = 5 };


// Where windows keep their places between runs, by procedure name.
class PositionStore {
 public:
  virtual ~PositionStore() = default;
  // Fills `place` from what was saved; false (and `place` as it was) when nothing was.
  virtual bool fetch(std::string_view procedure, Placement& place) = 0;
  virtual void store(std::string_view procedure, const Placement& place) = 0;
};

// Window places kept by an ini manager (section = procedure name).
class IniPositionStore : public PositionStore {
 public:
  explicit IniPositionStore(rt::IniManager& ini) : ini_(ini) {}
  bool fetch(std::string_view procedure, Placement& place) override;
  void store(std::string_view procedure, const Placement& place) override;

 private:
  rt::IniManager& ini_;
};

// Process-wide window places, set by the host: the store a window manager keeps its
// place in when the procedure gives it none (an INIClass on the company's ini file), and
// whether windows restore their saved places when they open (the suite's setting to
// preserve window locations). Both may be set and read from any thread; the store must
// outlive every window manager that took it (clear it with nullptr before it goes).
void set_default_positions(PositionStore* store);
PositionStore* default_positions();
void set_preserve_window_locations(bool on);
bool preserve_window_locations();

// A part of a window (a tab's controls, a list, an entry wizard) that takes its share of
// the window's field events. The window manager offers it every field event after
// TakeAccepted / TakeSelected / TakeNewSelection: TakeFieldEvent before the procedure's
// own TakeFieldEvent, TakeFieldEventAfter once that answered Benign. A part answering
// other than Benign ends the event as a handler does; the parts are offered in the order
// they were added. Parts run in the accept-all pass too (they test AcceptAll themselves).
class WindowPart {
 public:
  virtual ~WindowPart() = default;
  [[nodiscard]] virtual Level TakeFieldEvent() { return Level::Benign; }
  [[nodiscard]] virtual Level TakeFieldEventAfter() { return Level::Benign; }
};

class WindowController {
 public:
  WindowController() = default;
  explicit WindowController(Window& w) : window(&w) {}
  virtual ~WindowController() = default;
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  // ---- state -----------------------------------------------------------------------
  Window* window = nullptr;
  int Request = 0;                 // what the caller asked (InsertRecord, ChangeRecord...)
  int Response = 0;                // RequestCompleted, RequestCancelled; 0: none yet
  std::string OkControl;           // pressing it completes the request and closes
  std::string CancelControl;       // pressing it cancels the request and closes
  int ForcedReset = 0;             // forced resets asked for since the last Reset
  bool Dead = false;               // Kill has run
  // Window places: kept under ProcedureName in Positions when the window closes; restored
  // when it opens if RestorePosition is set. Init takes the process's default store when
  // Positions is not set, and then sets RestorePosition from the process's preserve flag;
  // a procedure that always (or never) restores sets RestorePosition after the parent's
  // Init, one that keeps its place elsewhere sets Positions.
  std::string ProcedureName;
  PositionStore* Positions = nullptr;
  bool RestorePosition = false;
  bool SavePosition = true;

  // ---- life cycle ----------------------------------------------------------------------
  virtual Level Init();
  // Opens the window (restoring its saved place first when asked to). Kill saves the
  // place of a window opened here, also when it has closed already.
  virtual void Open();
  virtual void Ask();
  virtual Level Kill();
  virtual int Run();
  // Runs procedure `number` with a request and answers its response: the procedure set
  // with SetProcedure, RequestCancelled when there is none.
  virtual int Run(int number, int request);
  void SetProcedure(int number, std::function<int(int request)> procedure);

  // ---- events ------------------------------------------------------------------------
  virtual Level TakeEvent();
  virtual Level TakeWindowEvent();
  virtual Level TakeFieldEvent();
  virtual Level TakeAccepted();
  virtual Level TakeSelected();
  virtual Level TakeNewSelection();
  // The window's parts (see WindowPart): one that outlives the window manager, or one made
  // of two functions (either may be empty) that the window manager keeps.
  void AddPart(WindowPart& part) { parts_.push_back(&part); }
  void AddPart(std::function<Level()> before, std::function<Level()> after = {});

  // ---- display ---------------------------------------------------------------------
  // Refreshes what depends on the data: every reset hook (forced when `force` or when a
  // forced reset was asked for), then the window's controls from their variables.
  virtual void Reset(bool force = false);
  // Takes the controls' values into their variables.
  virtual void Update();
  // Something to refresh on Reset (a browse, a total): called with the force flag.
  void AddResetHook(std::function<void(bool force)> hook) { resets_.push_back(std::move(hook)); }

 private:
  std::map<int, std::function<int(int)>> procedures_;
  std::vector<std::function<void(bool)>> resets_;
  std::vector<WindowPart*> parts_;
  std::vector<std::unique_ptr<WindowPart>> own_parts_;
  bool opened_ = false;  // Open ran: Kill keeps the window's place
  bool default_positions_ = false;  // Positions is the process's default store, taken by Init
};

} // namespace klv::ui
