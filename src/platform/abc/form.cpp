// The window manager's update forms: the update preparation per request, the copy of the
// record as loaded, the accept-all pass, saving (past the company's wait for another
// station, the clerk's choice to keep waiting), deleting with its question, the cancel
// that asks before discarding, the history key's per-thread records, and the request's
// response.
#include "platform/abc/form.hpp"
#include "platform/abc/keep_waiting.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/db/errors.hpp"
#include "platform/db/server_wait.hpp"
#include "platform/db/transaction.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/driver.hpp"
#include "platform/ui/event.hpp"

namespace klv::abc {

namespace {

using ui::ChangeRecord;
using ui::ControlKind;
using ui::DeleteRecord;
using ui::InsertRecord;
using ui::RequestCancelled;
using ui::RequestCompleted;
using ui::ViewRecord;
using ui::Event;

// The event that ends the accept-all pass; far above the procedures' own numbers.
constexpr Event kPassDone = ui::user_event(0x7FF0);

// Histories by form, per thread, for the life of the thread.
std::unordered_map<std::string, RecordCopy>& histories() {
  thread_local std::unordered_map<std::string, RecordCopy> h;
  return h;
}

bool in_pass(const ui::Control& c) {
  switch (c.kind()) {
    case ControlKind::Entry: case ControlKind::Text: case ControlKind::Spin: case ControlKind::Check:
    case ControlKind::Option: case ControlKind::DropList: case ControlKind::DropCombo: case ControlKind::Combo:
      return c.visible() && c.enabled() && !c.read_only;
    default:
      return false;
  }
}

bool blank(const ui::Control& c) {
  if (c.use) return !c.use->get().truthy();
  return c.screen.find_first_not_of(' ') == std::string::npos;
}

// The key a changed record is read again by: the primary key, else the first unique key.
db::Key* identity_key(const db::File& f) {
  for (db::Key* k : f.keys())
    if (k->flags() & db::Primary) return k;
  for (db::Key* k : f.keys())
    if (k->unique()) return k;
  return nullptr;
}

}  // namespace

void WindowManager::SetViewOnly() {
  InsertAllowed = ChangeAllowed = DeleteAllowed = false;
  OkControl.clear();
}

bool WindowManager::RecordChanged() {
  if (!Primary || Loaded.empty()) return false;
  if (window && window->is_open()) Update();
  return !Loaded.same_as_buffer();
}

void WindowManager::AddHistoryField(std::string_view equate, std::string_view field) {
  history_fields_[std::string(equate)] = std::string(field);
}

std::string WindowManager::history_name() const {
  const db::File* f = history_file_ ? history_file_ : Primary;
  return ProcedureName + "|" + (f ? f->label() : std::string());
}

const RecordCopy* WindowManager::History() const {
  const auto& h = histories();
  const auto it = h.find(history_name());
  return it == h.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- life cycle

Level WindowManager::Init() {
  const Level l = ui::WindowController::Init();
  OriginalRequest = Request;
  AcceptAll = false;
  Saved = false;
  pass_active_ = false;
  stay_open_ = false;
  inserted_here_ = false;
  cancel_confirmed_ = false;
  closing_saved_ = false;
  return l;
}

void WindowManager::Open() {
  if (window && HistoryKey != 0) window->alert(HistoryKey);
  ui::WindowController::Open();
}

Level WindowManager::Kill() {
  if (!Dead && Primary) access(*Primary).CancelAutoInc();
  const Level l = ui::WindowController::Kill();
  close_files();
  return l;
}

int WindowManager::Run(int number, int request) {
  if (Request == ViewRecord && !BatchProcessing) return RequestCancelled;
  return ui::WindowController::Run(number, request);
}

Level WindowManager::prime_insert() {
  FileManager& m = access(*Primary);
  m.SetErrors(errors());
  if (m.PrimeRecord() != Level::Benign) return Level::Notify;
  PrimeFields();
  Loaded.take(*Primary);
  return Level::Benign;
}

Level WindowManager::PrimeUpdate() {
  if (!Primary) return Level::Benign;
  ErrorClass& e = errors();
  FileManager& m = access(*Primary);
  switch (Request) {
    case InsertRecord:
      if (!InsertAllowed) {
        e.Throw(Msg::InsertNotAllowed);
        return Level::Notify;
      }
      return prime_insert();
    case ChangeRecord:
    case DeleteRecord: {
      if (Request == ChangeRecord && !ChangeAllowed) {
        e.Throw(Msg::ChangeNotAllowed);
        return Level::Notify;
      }
      if (Request == DeleteRecord && !DeleteAllowed) {
        e.Throw(Msg::DeleteNotAllowed);
        return Level::Notify;
      }
      // Read the record again so that it is the one the save or delete acts on.
      if (db::Key* k = identity_key(*Primary)) {
        m.SetErrors(e);
        if (m.Fetch(*k) != Level::Benign) return Level::Notify;
      }
      Loaded.take(*Primary);
      if (Request == ChangeRecord) return Level::Benign;
      RelationManager& r = relate(*Primary);
      if (r.Delete(ConfirmDelete) == Level::Benign) Response = RequestCompleted;
      return Level::Notify;  // the window does not open for a delete
    }
    default:
      Loaded.take(*Primary);
      return Level::Benign;
  }
}

// ---------------------------------------------------------------- events

Level WindowManager::TakeEvent() {
  if (window) {
    const Event e = window->event();
    if (e == kPassDone && pass_active_) return finish_completion();
    if (pass_active_ && e == Event::Accepted && pass_at_ < pass_.size() && window->field_control() == pass_[pass_at_])
      return take_pass_event();
    if (HistoryKey != 0 && e == Event::AlertKey && window->keycode() == HistoryKey && restore_history())
      return Level::Notify;
  }
  return ui::WindowController::TakeEvent();
}

Level WindowManager::TakeAccepted() {
  if (!window || !Primary) return ui::WindowController::TakeAccepted();
  const std::string_view f = window->field();
  if (!OkControl.empty() && f == OkControl) {
    if (!pass_active_) StartCompletion();
    return Level::Benign;
  }
  if (!CancelControl.empty() && f == CancelControl) {
    if (!confirm_cancel()) return Level::Notify;
    cancel_confirmed_ = true;
    if (!Saved) Response = RequestCancelled;
    window->post(Event::CloseWindow);
    return Level::Benign;
  }
  return ui::WindowController::TakeAccepted();
}

Level WindowManager::TakeWindowEvent() {
  if (window && Primary && window->event() == Event::CloseWindow && !cancel_confirmed_ && !closing_saved_) {
    if (!confirm_cancel()) return Level::Notify;
    cancel_confirmed_ = true;
  }
  return ui::WindowController::TakeWindowEvent();
}

void WindowManager::Reset(bool force) {
  if (AcceptAll) {
    if (force) ++ForcedReset;
    return;
  }
  ui::WindowController::Reset(force);
}

bool WindowManager::confirm_cancel() {
  if (!ConfirmCancel || !RecordChanged()) return true;
  return errors().Throw(Msg::ConfirmCancel) == Level::Benign;
}

// ---------------------------------------------------------------- the accept-all pass

void WindowManager::StartCompletion() {
  Update();
  pass_.clear();
  for (const auto& c : window->controls())
    if (in_pass(*c)) pass_.push_back(c.get());
  pass_active_ = true;
  AcceptAll = true;
  pass_next(0);
}

void WindowManager::pass_next(std::size_t from) {
  pass_at_ = from;
  if (pass_at_ < pass_.size()) window->post(Event::Accepted, *pass_[pass_at_]);
  else window->post(kPassDone);
}

Level WindowManager::take_pass_event() {
  ui::Control* c = pass_[pass_at_];
  auto stop = [&](bool select) {
    pass_active_ = false;
    stay_open_ = false;
    AcceptAll = false;
    save_steps_.clear();
    if (select) window->select(c->equate());
    return Level::Notify;
  };
  // A control that was hidden or disabled by an earlier handler is passed over.
  if (!in_pass(*c)) {
    pass_next(pass_at_ + 1);
    return Level::Benign;
  }
  if (c->required && blank(*c)) return stop(true);
  ui::Control* focus = window->focus();
  const Level l = ui::WindowController::TakeEvent();
  if (l == Level::Fatal) {
    pass_active_ = false;
    stay_open_ = false;
    AcceptAll = false;
    save_steps_.clear();
    return l;
  }
  if (l == Level::Notify) return stop(window->focus() == focus);
  pass_next(pass_at_ + 1);
  return Level::Benign;
}

Level WindowManager::finish_completion() {
  pass_active_ = false;
  AcceptAll = false;
  const bool stay = stay_open_;
  stay_open_ = false;
  if (ForcedReset > 0) Reset(true);
  if (save() != Level::Benign) return Level::Notify;  // reported; the form stays open
  Saved = true;
  Response = RequestCompleted;
  if (history_file_ || !history_fields_.empty()) histories()[history_name()].take(history_file_ ? *history_file_ : *Primary);
  TakeCompleted();
  if (stay) {
    if (Request == InsertRecord) {
      Request = ChangeRecord;
      inserted_here_ = true;
    }
    Loaded.take(*Primary);
    return Level::Benign;
  }
  const bool inserting = Request == InsertRecord || inserted_here_;
  bool again = inserting && InsertAction == InsertMode::Batch;
  if (inserting && InsertAction == InsertMode::Ask)
    again = errors().Throw(Msg::AddAnother) == Level::Benign;
  if (again) {
    Request = InsertRecord;
    inserted_here_ = false;
  }
  if (again && prime_insert() == Level::Benign) {
    Reset(true);
    // The next record starts where the form opened, not where the last one was left (a
    // button, a list of the last record's lines).
    if (ui::Control* first = window->opening_focus(); first && first->focusable() && !first->equate().empty())
      window->select(first->equate());
    return Level::Benign;
  }
  closing_saved_ = true;
  window->post(Event::CloseWindow);
  return Level::Benign;
}

Level WindowManager::SaveWithoutClosing() {
  if (!Primary) return Level::Benign;
  Update();
  if (save() != Level::Benign) return Level::Notify;
  Saved = true;
  Response = RequestCompleted;
  if (history_file_ || !history_fields_.empty()) histories()[history_name()].take(history_file_ ? *history_file_ : *Primary);
  if (Request == InsertRecord) Request = ChangeRecord;
  Loaded.take(*Primary);
  return Level::Benign;
}

namespace {

// Whether a save's wait for another station's write, started at `started`, ran its whole
// `seconds`.
bool waited_out(std::chrono::steady_clock::time_point started, double seconds) {
  // A refusal a moment before the whole wait has passed (the engine's last look) counts.
  const auto waited = std::chrono::steady_clock::now() - started;
  return waited >= std::chrono::duration<double>(seconds) - std::chrono::milliseconds(500);
}

// How the person gets back what they had typed after another station's changes were
// shown: the form's own history key, named as it is written on the keyboard. (The box
// named a "Ditto Button" no form has and Ctrl+' where the form's key was Ctrl+`.)
std::string recall_words(int history_key) {
  if (history_key == 0) return "Type your changes again, then save.";
  std::string key = ui::key_name(history_key);
  for (const auto& [name, shown] : {std::pair<std::string_view, const char*>{"Grave", "`"}, {"Apostrophe", "'"}})
    if (key.ends_with(name)) key.replace(key.size() - name.size(), name.size(), shown);
  return "To put back what you had typed in a field, press " + key + " in that field.";
}

// Past the save's wait (`waited` seconds in all): the clerk keeps waiting for the other
// station, or stops (the form keeps what was typed).
bool keep_waiting(double waited) {
  return KeepWaitingForAnotherStation(waited,
                                      "Stopping saves nothing of this record and leaves what you typed on the form.");
}

}  // namespace

Level WindowManager::save() {
  std::vector<ToldStep> steps;
  steps.swap(save_steps_);
  report_after_ = nullptr;
  if (!Primary && steps.empty()) return Level::Benign;
  // Viewing and batch processing write nothing of their own: no transaction to wait for.
  if (steps.empty() && Request != InsertRecord && Request != ChangeRecord) return SaveRecord();
  FileManager* m = Primary ? &access(*Primary) : nullptr;
  const db::Position at = Primary ? Primary->position() : db::Position{};
  const db::Reservation reserved = m ? m->Reserved() : db::Reservation{};
  const RecordCopy values = Primary ? RecordCopy(*Primary) : RecordCopy();
  const RecordCopy loaded = Loaded;
  // Once the clerk has chosen to keep waiting, the next wait is told at once.
  std::optional<db::TellWaitsAtOnce> told_at_once;
  for (int tries = 1;; ++tries) {
    const auto started = std::chrono::steady_clock::now();
    db::Transaction tx;
    const int rc = tx.begin_all(SaveSeconds);
    // Without a company database (2) there is nothing to keep together.
    if (rc != 0 && rc != db::TransactionActive && rc != db::FileNotFound) {
      if (rc == db::FileLocked && waited_out(started, SaveSeconds)) {
        if (!keep_waiting(SaveSeconds * tries)) return Level::Notify;  // stopped: the form keeps what was typed
        told_at_once.emplace();
        continue;
      }
      ErrorClass& e = errors();
      e.SetFile(m ? m->Name() : std::string());
      e.SetErrorFromDb();
      e.Throw(Msg::TransactionFailed);
      return Level::Notify;
    }
    const unsigned long run = db::failure_run();
    std::string failed;
    const ToldStep* refused = nullptr;
    for (const ToldStep& step : steps) {
      failed = step.run();
      if (!failed.empty()) {
        refused = &step;
        break;
      }
    }
    Level l = failed.empty() ? SaveRecord() : Level::Notify;
    const bool owned = tx.owns();
    if (l == Level::Benign && tx.commit() != 0) {  // a failed commit is rolled back
      ErrorClass& e = errors();
      e.SetFile(m ? m->Name() : std::string());
      e.SetErrorFromDb();
      report_after_ = [&e] { e.Throw(Msg::TransactionFailed); };
      l = Level::Notify;
    }
    if (l == Level::Benign) return Level::Benign;
    // Kept out by another station's write (its lock held past the whole wait): nothing of
    // the save is written; what the failure's text would have said is the question's.
    const db::Failure failure = db::last_failure();
    const bool kept_out =
        owned && failure.code == db::FileLocked && failure.run > run && waited_out(started, SaveSeconds);
    if (owned) {
      tx.rollback();
      // The rollback forgot the files' current records: the form's record gets its row
      // (and its values as the window shows them) back, and a new record its number.
      if (at.valid()) Primary->get(at);
      if (!values.empty()) values.restore();
      if (m) m->SetReserved(reserved);
      // The record on file is as it was loaded: the same save again writes the changes
      // (a change taken as saved before a failed commit would find nothing to write).
      Loaded = loaded;
    }
    if (kept_out) {
      report_after_ = nullptr;
      if (!keep_waiting(SaveSeconds * tries)) return Level::Notify;  // stopped: the form keeps what was typed
      told_at_once.emplace();
      continue;
    }
    if (refused) ui::message(failed, refused->title, refused->icon);
    if (report_after_) {
      auto report = std::move(report_after_);
      report_after_ = nullptr;
      report();
    }
    return Level::Notify;
  }
}

Level WindowManager::ReportSaveReadFailed() {
  ErrorClass& e = errors();
  e.SetFile(Primary ? access(*Primary).Name() : std::string());
  e.SetErrorFromDb();
  e.Throw(Msg::TransactionFailed);
  return Level::Notify;
}

Level WindowManager::SaveRecord() {
  if (!Primary) return Level::Benign;
  FileManager& m = access(*Primary);
  m.SetErrors(errors());
  switch (Request) {
    case InsertRecord: {
      if (m.TryInsert() == Level::Benign) return Level::Benign;
      const int code = m.errorcode();
      ReportAfterSave([&m, code] { m.Throw(code == db::DuplicateKey ? Msg::DuplicateKey : Msg::InsertFailed); });
      return Level::Notify;
    }
    case ChangeRecord: {
      if (Loaded.same_as_buffer()) return Level::Benign;  // nothing to write
      // A restriction of the relation manager is reported by it at once, while the save's
      // transaction is open: the refusal is found inside the cascade, before anything of it
      // is written, and the manager does not hand its report back.
      if (relate(*Primary).Update(&Loaded, false) == Level::Benign) {
        Loaded.take(*Primary);
        return Level::Benign;
      }
      const int code = m.errorcode();
      if (code == db::RecordChanged) {
        ReportAfterSave([this] { reload_changed(); });
      } else if (code != 0) {
        ReportAfterSave([&m, code] { m.Throw(code == db::DuplicateKey ? Msg::DuplicateKey : Msg::UpdateFailed); });
      }
      return Level::Notify;
    }
    default:
      return Level::Benign;  // view and batch processing save nothing
  }
}

Level WindowManager::SaveChangedElsewhere() {
  if (Loaded.same_as_buffer()) return Level::Benign;
  ReportAfterSave([this] { reload_changed(); });
  return Level::Notify;
}

Level WindowManager::reload_changed() {
  // Another station changed the record: show its changes and keep the user's values
  // where the history key recalls them.
  FileManager& m = access(*Primary);
  RecordCopy mine(*Primary);
  db::Key* k = identity_key(*Primary);
  if (!k || m.Fetch(*k) != Level::Benign) return Level::Notify;
  histories()[history_name()] = std::move(mine);
  Loaded.take(*Primary);
  if (window && window->is_open()) window->display();
  errors().ThrowMessage(Msg::RecordReloaded, recall_words(HistoryKey));
  return Level::Notify;
}


bool WindowManager::restore_history() {
  ui::Control* c = window->field_control() ? window->field_control() : window->focus();
  if (!c) return false;
  const auto it = history_fields_.find(c->equate());
  if (it == history_fields_.end()) return false;
  const RecordCopy* h = History();
  if (!h) return true;
  const db::File* f = h->file();
  const rt::Ref from = h->field(it->second);
  const rt::Ref to = f->field(it->second);
  if (!from || !to) return true;
  to.set(from.get());
  window->display(c->equate());
  c->touched = true;  // leaving the control accepts the value
  return true;
}

bool KeepWaitingForAnotherStation(double waited, std::string_view stopping) {
  // Nobody to ask (the command line, a robot): refused as before.
  if (!ui::installed_driver()) return false;
  const long seconds = std::lround(waited);
  return ui::message("Another station is still writing to the company's files: this station has waited " +
                         std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
                         " for it to finish.|Keep waiting until it has finished, or stop waiting? " +
                         std::string(stopping),
                     "Waiting for Another Station", ui::MessageIcon::Question, "&Keep Waiting|&Stop Waiting", 1) == 1;
}

}  // namespace klv::abc
