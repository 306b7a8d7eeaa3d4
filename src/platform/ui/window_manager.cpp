// WindowController: the window places kept in an ini file, and Init, Ask, Kill and Run with
// the event dispatch to the window's own handlers.
#include "platform/ui/window_manager.hpp"

#include <atomic>
#include <utility>
#include <stdexcept>

namespace klv::ui {

// Run takes a window through Init, Ask and Kill, and Ask hands each event that accept delivers to
// TakeEvent. Handlers steer that loop by the Level they return and by events posted back to the
// window. Open sets opened_, which tells Kill whether there is a place to save and a window to
// close; Init clears it together with Dead, so one object can be run again. The default store and
// the preserve flag are process-wide atomics, which Init reads when the procedure has brought no
// store of its own.
bool IniPositionStore::fetch(std::string_view procedure, Placement& place) {
  rt::WindowPlacement p{place.x, place.y, place.width, place.height, place.maximized};
  // The lookup works on the copy p, so a failed one leaves the caller's place untouched.
  if (!ini_.FetchWindow(procedure, p)) return false;
  place = Placement{p.x, p.y, p.width, p.height, p.maximized};
  return true;
}

void IniPositionStore::store(std::string_view procedure, const Placement& place) {
  ini_.UpdateWindow(procedure, rt::WindowPlacement{place.x, place.y, place.width, place.height, place.maximized});
}

namespace {
std::atomic<PositionStore*> g_default_positions{nullptr};
std::atomic<bool> g_preserve_window_locations{false};
}  // namespace

void set_default_positions(PositionStore* store) { g_default_positions.store(store); }
PositionStore* default_positions() { return g_default_positions.load(); }
void set_preserve_window_locations(bool on) { g_preserve_window_locations.store(on); }
bool preserve_window_locations() { return g_preserve_window_locations.load(); }

Level WindowController::Init() {
  // default_positions_ marks a store taken from the process, so a later Init reads it afresh, even
  // when it has since become nullptr. A store set before the first Init is kept, along with its
  // RestorePosition.
  if (Positions == nullptr || default_positions_) {
    Positions = default_positions();
    default_positions_ = Positions != nullptr;
    if (default_positions_) RestorePosition = preserve_window_locations();
  }
  Dead = false;
  opened_ = false;
  Response = 0;
  ForcedReset = 0;
  return Level::Benign;
}

void WindowController::Open() {
  if (!window) throw std::logic_error("the window manager has no window to open");
  // Returning here leaves opened_ false, so Kill neither saves nor closes a window that was opened
  // elsewhere.
  if (window->is_open()) return;
  // The place has to be filled in before window->open() uses it.
  if (RestorePosition && Positions && !ProcedureName.empty()) Positions->fetch(ProcedureName, window->place);
  // Cancel leaves a refused entry as it is: it must always cancel.
  if (Control* c = CancelControl.empty() ? nullptr : window->find(CancelControl)) c->cancels = true;
  window->open();
  opened_ = true;
}

void WindowController::Ask() {
  if (Dead) return;
  if (!window) throw std::logic_error("the window manager has no window to run");
  if (!window->is_open()) Open();
  while (window->accept()) {
    const Level l = TakeEvent();
    if (l == Level::Fatal) break;
    if (l == Level::Notify) window->cycle();
  }
}

Level WindowController::Kill() {
  if (Dead) return Level::Notify;
  // Set before the saving and closing, so a second Kill, such as Run's after a handler's own, does
  // neither again.
  Dead = true;
  if (window && opened_) {
    if (SavePosition && Positions && !ProcedureName.empty()) Positions->store(ProcedureName, window->place);
    window->close();
  }
  opened_ = false;
  return Level::Benign;
}

int WindowController::Run() {
  try {
    if (Init() == Level::Benign) Ask();
  } catch (...) {
    // Kill runs on the way out of an exception too (the window closes, its files close);
    // the exception that ended the window is the one the caller sees.
    try {
      Kill();
    } catch (...) {
    }
    throw;
  }
  Kill();
  return Response == 0 ? RequestCancelled : Response;
}

int WindowController::Run(int number, int request) {
  const auto it = procedures_.find(number);
  // find adds no entry for an unknown number, and an empty function counts as no procedure, since
  // calling it would throw.
  if (it == procedures_.end() || !it->second) return RequestCancelled;
  return it->second(request);
}

void WindowController::SetProcedure(int number, std::function<int(int)> procedure) {
  procedures_[number] = std::move(procedure);
}

Level WindowController::TakeEvent() {
  if (!window) return Level::Benign;
  const Event e = window->event();
  // Without a field control even a field event goes to TakeWindowEvent alone, and the parts never
  // see it.
  if (is_window_event(e) || !window->field_control()) return TakeWindowEvent();
  Level l = Level::Benign;
  // Other field events have no handler of their own here but still reach the parts and
  // TakeFieldEvent.
  switch (e) {
    case Event::Accepted: l = TakeAccepted(); break;
    case Event::Selected: l = TakeSelected(); break;
    case Event::NewSelection: l = TakeNewSelection(); break;
    default: break;
  }
  if (l != Level::Benign) return l;
  for (WindowPart* p : parts_)
    if (const Level pl = p->TakeFieldEvent(); pl != Level::Benign) return pl;
  l = TakeFieldEvent();
  if (l != Level::Benign) return l;
  for (WindowPart* p : parts_)
    if (const Level pl = p->TakeFieldEventAfter(); pl != Level::Benign) return pl;
  return Level::Benign;
}

namespace {
class FunctionPart : public WindowPart {
 public:
  FunctionPart(std::function<Level()> before, std::function<Level()> after)
      : before_(std::move(before)), after_(std::move(after)) {}
  Level TakeFieldEvent() override { return before_ ? before_() : Level::Benign; }
  Level TakeFieldEventAfter() override { return after_ ? after_() : Level::Benign; }

 private:
  std::function<Level()> before_, after_;
};
}  // namespace

void WindowController::AddPart(std::function<Level()> before, std::function<Level()> after) {
  own_parts_.push_back(std::make_unique<FunctionPart>(std::move(before), std::move(after)));
  // The raw pointer stays valid when own_parts_ grows, because only the unique_ptr moves, not the
  // part.
  parts_.push_back(own_parts_.back().get());
}

Level WindowController::TakeWindowEvent() { return Level::Benign; }
Level WindowController::TakeFieldEvent() { return Level::Benign; }
Level WindowController::TakeSelected() { return Level::Benign; }
Level WindowController::TakeNewSelection() { return Level::Benign; }

Level WindowController::TakeAccepted() {
  if (!window) return Level::Benign;
  const std::string_view f = window->field();
  if (!OkControl.empty() && f == OkControl) {
    Response = RequestCompleted;
    // Posting instead of closing lets the close pass through TakeEvent, where a handler can still
    // answer Notify.
    window->post(Event::CloseWindow);
  } else if (!CancelControl.empty() && f == CancelControl) {
    Response = RequestCancelled;
    window->post(Event::CloseWindow);
  }
  return Level::Benign;
}

void WindowController::Reset(bool force) {
  const bool forced = force || ForcedReset > 0;
  // Cleared before the hooks run, so a request made by a hook counts for the next Reset. With
  // ForcedReset at 2, Reset(false) runs the hooks once with true, and the next one passes false.
  ForcedReset = 0;
  for (const auto& hook : resets_) hook(forced);
  if (window && window->is_open()) window->display();
}

void WindowController::Update() {
  if (window) window->update();
}

} // namespace klv::ui
