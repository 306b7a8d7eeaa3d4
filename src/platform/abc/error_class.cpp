// ErrorClass: the library's message catalogue, messages added and removed by number, the
// error code and text of the last failure, the placeholders filled in, the box shown with
// its buttons and default, the level answered, and the short log of the latest messages.
#include "platform/abc/error_class.hpp"

#include <atomic>
#include <chrono>
#include <optional>

#include "platform/db/errors.hpp"
#include "platform/db/file.hpp"
#include "platform/ui/dialogs.hpp"

namespace klv::abc {

namespace {

namespace Button = ui::Button;

constexpr std::size_t kLogLimit = 1000;
using ui::MessageIcon;

std::vector<ErrorEntry> library_messages() {
  const MessageIcon x = MessageIcon::Exclamation;
  const MessageIcon q = MessageIcon::Question;
  return {
      {Msg::FileOpenFailed, "File (%File) could not be opened.  Error: %Error.", "File Access Error", x, Button::Ok,
       Button::Ok, Level::Notify},
      {Msg::FetchFailed, "Error: (%Error) attempting to access a record from the %File file.",
       "Record Retrieval Error", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::DuplicateKey, "Adding this record creates a duplicate entry for the key:%Key", "Duplicate Key Error", x,
       Button::Ok, Button::Ok, Level::Notify},
      {Msg::InsertFailed, "An error was experienced during the update of record.  Error: %Error.",
       "Record Insert Error", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::RecordChanged, "This record was changed by another station.", "Update Operation Error", x, Button::Ok,
       Button::Ok, Level::Notify},
      {Msg::UpdateFailed, "An error was experienced when making changes to the %File file.  Error: %Error",
       "Record Update Error", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::DeleteFailed,
       "An error (%Error) was experienced when attempting to delete a record from the file %File.",
       "Delete Operation Error", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::RestrictDelete,
       "This record is referenced from the file %File.  This record cannot be deleted while these references exist.",
       "Referential Integrity Delete Error", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::RestrictDeleteWhy, "%Message", "Referential Integrity Delete Error", x, Button::Ok, Button::Ok,
       Level::Notify},
      {Msg::RestrictUpdate,
       "This record is referenced from the file %File.  Linking field(s) have been restricted from change and have "
       "been reset to original values.",
       "Referential Integrity Update Error", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::AutoIncFailed, "Attempts to automatically number this record have failed.  Error: %Error.",
       "Auto Increment Error", x, Button::Retry | Button::Cancel, Button::Cancel, Level::User},
      {Msg::ReadFailed, "Error: (%Error) attempting to access a record from the %File file.",
       "Record Retrieval Error", x, Button::Ok, Button::Ok, Level::Fatal},
      {Msg::ConfirmCancel, "Are you sure you want to cancel?", "Update Cancelled", q, Button::Yes | Button::No,
       Button::No, Level::User},
      {Msg::ConfirmDelete,
       "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
       "Confirm Delete", q, Button::Ok | Button::Cancel, Button::Cancel, Level::User},
      {Msg::DeleteNotAllowed,
       "This procedure was called to delete a record, however deletions are not allowed for this procedure.  Press "
       "OK to return to the calling procedure",
       "Invalid Request", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::AddAnother, "This record has been added to the file. Do you want to add another record?", "Record Added",
       q, Button::Yes | Button::No, Button::Yes, Level::User},
      {Msg::SaveChanges, "Do you want to save the changes to this record?", "Update Cancelled", q,
       Button::Yes | Button::No | Button::Cancel, Button::No, Level::Benign},
      {Msg::ChangeNotAllowed,
       "This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK "
       "to return to the calling procedure",
       "Invalid Request", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::TransactionFailed, "%Error Committing Files", "", MessageIcon::None, Button::Ok, Button::Ok,
       Level::Notify},
      {Msg::UseFileFailed, "%Error Accessing %File", "", MessageIcon::None, Button::Ok, Button::Ok, Level::Notify},
      {Msg::RecordReloaded,
       "This record was changed by another station. Those changes will now be displayed. %Message",
       "Record Was Not Updated", x, Button::Ok, Button::Ok, Level::Notify},
      {Msg::InsertNotAllowed,
       "This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK "
       "to return to the calling procedure",
       "Invalid Request", x, Button::Ok, Button::Ok, Level::Notify},
  };
}

// What could not be done, after a sentence of the data layer that says why (ErrorClass::show),
// in the words a clerk knows the record by.
std::string failed_work(int id) {
  switch (id) {
    case Msg::FileOpenFailed: return "%Records could not be opened.";
    case Msg::FetchFailed: return "%Record could not be read.";
    case Msg::ReadFailed: return "%Records could not all be read.";
    case Msg::InsertFailed: return "%Record was not added.";
    case Msg::UpdateFailed: return "The changes to %Record were not saved.";
    case Msg::DeleteFailed: return "%Record was not deleted.";
    case Msg::AutoIncFailed: return "%Record could not be numbered.";
    case Msg::TransactionFailed: return "The changes were not saved.";
    case Msg::UseFileFailed: return "%Records could not be used.";
    default: return {};
  }
}

// Each line of a box's text (between "|") begun with a capital letter.
std::string capitalised(std::string text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] >= 'a' && text[at] <= 'z') text[at] = static_cast<char>(text[at] - 'a' + 'A');
    const std::size_t bar = text.find('|', at);
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return text;
}

std::mutex namer_mutex;
RecordNamer& record_namer() {
  static RecordNamer namer;
  return namer;
}

// The buttons of a set in the order a box shows them, as the ui layer takes them.
int first_button(int buttons) {
  for (int b : {Button::Ok, Button::Yes, Button::No, Button::Abort, Button::Retry, Button::Ignore, Button::Cancel})
    if (buttons & b) return b;
  return Button::Ok;
}

// Whether a message tells of a write that was not made (its work "was not saved").
bool write_message(int id) {
  switch (id) {
    case Msg::InsertFailed:
    case Msg::UpdateFailed:
    case Msg::DeleteFailed:
    case Msg::AutoIncFailed:
    case Msg::TransactionFailed: return true;
    default: return false;
  }
}

// What became of a write the server at its limit of connections refused, whichever
// message tells it.
constexpr const char* kNotWritten = "The change was not saved; nothing of it was written.";

// The data layer's failure the error manager's file error `error` tells, when it has a
// sentence for a person: the thread's latest failure, whose text or sentence the error is
// (a rollback or a new connection since may have errors of their own, or none). A record
// taken away or changed, or files kept locked, is known by its code's text alone: the
// reads after the failure (the rollback's read of the record again) may have failed since.
std::optional<db::Failure> failure_told(const std::string& error) {
  if (error.empty()) return std::nullopt;
  db::Failure f = db::last_failure();
  if (!f.sentence.empty() && (error == f.text || error == f.sentence)) return f;
  for (const int code : {db::RecordNotAvailable, db::RecordChanged, db::FileLocked})
    if (error == db::error_text(code)) {
      f = db::failure_of(code);
      f.run = db::failure_run();
      return f;
    }
  return std::nullopt;
}

// The failure a box's text begins with (its sentence or its text), and where the rest of
// the text begins.
std::optional<db::Failure> failure_leading(const std::string& text, std::size_t& lead) {
  db::Failure f = db::last_failure();
  if (!f.sentence.empty()) {
    lead = text.rfind(f.sentence, 0) == 0 ? f.sentence.size()
           : !f.text.empty() && text.rfind(f.text, 0) == 0 ? f.text.size()
                                                          : std::string::npos;
    if (lead != std::string::npos) return f;
  }
  for (const int code : {db::RecordNotAvailable, db::RecordChanged, db::FileLocked}) {
    const std::string coded = db::error_text(code);
    if (text.rfind(coded, 0) != 0) continue;
    f = db::failure_of(code);
    f.run = db::failure_run();
    lead = coded.size();
    return f;
  }
  // A server's sentence of an earlier failure (the thread met another since: the rollback
  // on a connection the server had refused), with its caller's word after its last full stop.
  if (db::is_sentence(text)) {
    const std::size_t stop = text.rfind('.');
    if (stop == std::string::npos || stop + 1 == text.size() || text.find('|') != std::string::npos)
      return std::nullopt;
    f = db::Failure{};
    f.code = db::DriverError;
    f.sentence = text.substr(0, stop + 1);
    f.text = f.sentence;
    f.connection_limit = f.sentence.find(" limit of connections ") != std::string::npos;
    f.run = db::failure_run();
    lead = stop + 1;
    return f;
  }
  return std::nullopt;
}

}  // namespace

std::string DataLayerTitle(const db::Failure& f) {
  if (f.damage) return "Damaged Company Data";
  if (f.connection_limit) return "Database Server Full";
  switch (f.code) {
    case db::RecordNotAvailable: return "Record No Longer on File";
    case db::RecordChanged: return "Record Changed at Another Station";
    case db::FileLocked: return "Records in Use at Another Station";
    default: break;
  }
  // A server's sentence: what became of the connection or of the statement.
  const auto says = [&f](const char* words) { return f.sentence.find(words) != std::string::npos; };
  if (says(" was lost.")) return "Connection to the Database Server Lost";
  if (says(" did not answer")) return "Database Server Not Answering";
  if (says(" is not running") || says(" is shutting down") || says(" is starting up")) return "Database Server Not Running";
  if (says(" holds locked") || says(" each waiting for data") || says(" at the same moment") ||
      says(" another connection is using"))
    return "Records in Use at Another Station";
  if (says(" rolled the transaction back") || says(" cancelled this station's statement"))
    return "Changes Not Saved";
  if (says("database server")) return "Database Server Error";
  return "Database Error";
}

void SetRecordNamer(RecordNamer namer) {
  std::lock_guard lock(namer_mutex);
  record_namer() = std::move(namer);
}

RecordWords NameRecord(const db::File& file) {
  RecordNamer namer;
  {
    std::lock_guard lock(namer_mutex);
    namer = record_namer();
  }
  return namer ? namer(file) : RecordWords{};
}

namespace {
std::atomic<unsigned long> next_serial{1};
}  // namespace

ErrorClass::ErrorClass() : serial_(next_serial++) { AddErrors(library_messages()); }

void ErrorClass::AddErrors(const std::vector<ErrorEntry>& entries) {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries) entries_[e.id] = e;
}

void ErrorClass::RemoveError(int id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

const ErrorEntry* ErrorClass::find(int id) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

ErrorClass::Status& ErrorClass::status() const {
  thread_local std::map<unsigned long, Status> statuses;
  return statuses[serial_];
}

void ErrorClass::SetFile(std::string_view file) {
  // A file named anew: the record words of an earlier one no longer hold.
  Status& s = status();
  s.file = std::string(file);
  s.record.clear();
  s.records.clear();
}

void ErrorClass::SetError(int code, std::string_view text) {
  Status& s = status();
  s.code = code;
  s.error = std::string(text);
  s.from_db = false;
}

void ErrorClass::SetErrorFromDb() { SetError(db::errorcode(), db::error()); }

void ErrorClass::SetKey(std::string_view key) { status().key = std::string(key); }

void ErrorClass::SetRecord(const RecordWords& words) {
  Status& s = status();
  s.record = words.record;
  s.records = words.records;
}

void ErrorClass::ClearError() {
  Status& s = status();
  s.code = 0;
  s.error.clear();
  s.key.clear();
  s.message.clear();
  s.record.clear();
  s.records.clear();
  s.from_db = true;
}

int ErrorClass::ErrorCode() const {
  const Status& s = status();
  return s.from_db ? db::errorcode() : s.code;
}

std::string ErrorClass::Error() const {
  const Status& s = status();
  return s.from_db ? db::error() : s.error;
}

std::string ErrorClass::FileName() const { return status().file; }

std::string ErrorClass::SetProcedureName(std::string_view name) {
  Status& s = status();
  std::string previous = std::move(s.procedure);
  s.procedure = std::string(name);
  return previous;
}

std::string ErrorClass::ProcedureName() const { return status().procedure; }

std::string ErrorClass::Substitute(std::string_view text) const {
  const Status& s = status();
  static const std::pair<const char*, int> names[] = {{"%ErrorCode", 0}, {"%Error", 1},   {"%File", 2},
                                                       {"%Message", 3},   {"%Key", 4},     {"%Procedure", 5},
                                                       {"%Records", 6},   {"%Record", 7}};
  std::string out;
  out.reserve(text.size() + 32);
  for (std::size_t i = 0; i < text.size();) {
    bool done = false;
    if (text[i] == '%') {
      for (const auto& [name, which] : names) {
        const std::string_view n(name);
        if (text.substr(i, n.size()) != n) continue;
        switch (which) {
          case 0: out += std::to_string(ErrorCode()); break;
          case 1: out += Error(); break;
          case 2: out += s.file; break;
          case 3: out += s.message; break;
          case 4: out += s.key; break;
          case 5: out += s.procedure; break;
          case 6: out += s.records.empty() ? "the company's records" : s.records; break;
          default: out += s.record.empty() ? "the record" : s.record; break;
        }
        i += n.size();
        done = true;
        break;
      }
    }
    if (!done) out += text[i++];
  }
  return out;
}

std::string ErrorClass::SubstituteText(int id) const {
  const ErrorEntry* e = find(id);
  return e ? Substitute(e->text) : "Unknown error " + std::to_string(id);
}

std::string ErrorClass::SubstituteTitle(int id) const {
  const ErrorEntry* e = find(id);
  return e ? Substitute(e->title) : std::string();
}

int ErrorClass::show(const ErrorEntry& e, int buttons, int default_button, Level* level) {
  if (buttons == 0) buttons = e.buttons;
  if (default_button == 0) default_button = (buttons & e.default_button) ? e.default_button : first_button(buttons);
  ShownMessage m;
  m.id = e.id;
  m.title = Substitute(e.title);
  m.text = Substitute(e.text);
  // The file error a file manager set from its file is the data layer's last error as well.
  const bool layer_error = status().from_db || (status().code != 0 && status().error == db::error());
  if (e.text.find("%Error") != std::string::npos) {
    // A database server's sentence (or a damaged file's) is told whole, with what could not
    // be done after it, rather than wrapped with its code in the message of a file error:
    // the data layer's last error's, or a server's kept with the error set (the thread's
    // rollback or new connection since has errors of its own, or none). So is a record
    // another station took away or changed, or files it kept locked, when a write failed
    // on it, with what to do.
    const std::string error = Error();
    std::optional<db::Failure> f = failure_told(error);
    if (f && !write_message(e.id) && f->code != db::DriverError) f.reset();
    std::string sentence = f ? f->sentence : layer_error ? db::error_sentence() : std::string();
    if (sentence.empty() && db::is_sentence(error)) sentence = error;
    if (!sentence.empty()) {
      const bool full = f && f->connection_limit;
      const std::string what = full && write_message(e.id) ? kNotWritten : failed_work(e.id);
      m.text = sentence + (what.empty() ? std::string() : "|" + capitalised(Substitute(what))) +
               (f && !f->advice.empty() ? "|" + f->advice : std::string());
      // Titled for what happened (the server full, the connection lost, the record taken
      // away), not for the operation the message was raised for ("Record Update Error").
      if (f) {
        m.title = DataLayerTitle(*f);
      } else {
        db::Failure told = db::last_failure();
        if (told.sentence.empty()) told.sentence = sentence;
        m.title = DataLayerTitle(told);
      }
    }
  }
  m.answer = Silent ? default_button : ui::message(m.text, m.title, e.icon, buttons, default_button);
  if (e.level == Level::User)
    m.level = (m.answer == first_button(buttons)) ? Level::Benign : Level::Cancel;
  else
    m.level = e.level;
  if (level) *level = m.level;
  std::lock_guard lock(mutex_);
  // The log keeps the latest messages only, so a long session does not grow it for ever.
  if (log_.size() >= kLogLimit) log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kLogLimit / 2));
  log_.push_back(m);
  return m.answer;
}

Level ErrorClass::Throw(int id) {
  const ErrorEntry* found = find(id);
  ErrorEntry e;
  if (found) {
    e = *found;
  } else {
    e.id = id;
    e.text = "Unknown error " + std::to_string(id);
    e.title = "Error";
  }
  Level l = Level::Notify;
  show(e, 0, 0, &l);
  return l;
}

Level ErrorClass::ThrowFile(int id, std::string_view file) {
  SetFile(file);
  return Throw(id);
}

Level ErrorClass::ThrowMessage(int id, std::string_view text) {
  status().message = std::string(text);
  return Throw(id);
}

int ErrorClass::Message(int id, int buttons, int default_button) {
  const ErrorEntry* found = find(id);
  ErrorEntry e;
  if (found) {
    e = *found;
  } else {
    e.id = id;
    e.text = "Unknown error " + std::to_string(id);
  }
  return show(e, buttons, default_button, nullptr);
}

std::vector<ShownMessage> ErrorClass::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void ErrorClass::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

ErrorClass& GlobalErrors() {
  // Never destroyed: destructors that run at exit hand access objects over to it.
  static ErrorClass* const errors = new ErrorClass;
  return *errors;
}

namespace {

// What became of the work a caller named after the data layer's error ("Adding Note",
// "Reading APInv"): a write was not saved; a read changed nothing.
std::string work_kept(std::string_view words) {
  while (!words.empty() && (words.front() == ' ' || words.front() == '|')) words.remove_prefix(1);
  for (std::string_view read : {"Reading", "Starting", "Opening", "Accessing", "Getting", "Finding"})
    if (words.substr(0, read.size()) == read) return "Nothing was changed.";
  if (words.empty()) return {};
  return "The change was not saved; nothing of it was written.";
}

struct Told {
  std::string sentence;
  unsigned long run = 0;
  std::chrono::steady_clock::time_point closed{};
};
thread_local Told t_told;
// The failure of the box being shown (its words were rewritten before it showed).
thread_local db::Failure t_showing;
// How soon after its box the same failure's words count as the same event.
constexpr auto kSameEvent = std::chrono::seconds(2);

}  // namespace

bool DataLayerWords(std::string& text, std::string& title) {
  // The thread's latest failure, also when a rollback or a read succeeded since it (a
  // save's steps are told after their rollback), or the failure the text names by its code.
  std::size_t lead = std::string::npos;
  const std::optional<db::Failure> found = failure_leading(text, lead);
  const std::string raw = db::error();
  if (found) {
    const db::Failure& f = *found;
    // After it a caller's word of what it was doing (" Adding Note": no sentence, no line
    // of its own), or what the caller says itself, kept (" Nothing was posted."); then
    // what to do, when the sentence does not say it.
    const std::string rest = text.substr(lead);
    if (!rest.empty() && rest.find('|') == std::string::npos && rest.back() != '.') {
      const std::string kept = work_kept(rest);
      if (f.code == db::RecordNotAvailable && kept == "Nothing was changed.") {
        // A record looked for and not found (" Getting NetUser"): no record was open here.
        // Named as the clerk knows it, never by its file.
        const db::File* file = db::find_file(rest.substr(rest.rfind(' ') + 1));
        const std::string record = file ? NameRecord(*file).record : std::string();
        text = "This station looked for " + (record.empty() ? std::string("a record") : record) +
               " and found nothing on file: another station removed it, or it was never written.";
        if (title.find_first_not_of(' ') == std::string::npos) title = DataLayerTitle(f);
        return true;
      }
      text = f.sentence + (kept.empty() ? std::string() : "|" + kept);
    } else {
      text = f.sentence + rest;
    }
    if (!f.advice.empty() && text.find(f.advice) == std::string::npos) text += "|" + f.advice;
    // The server's limit is named in the title whatever the caller gave.
    if (f.connection_limit || title.find_first_not_of(' ') == std::string::npos) title = DataLayerTitle(f);
    return true;
  }
  if (db::error_is_damage() && !raw.empty() && text.find(raw) != std::string::npos) {
    // The engine's damage inside a caller's sentence: its words without the engine's code.
    text.replace(text.find(raw), raw.size(), db::driver_error());
    return true;
  }
  return false;
}

void InstallDataLayerWords() {
  ui::MessageFilter f;
  f.before = [](ui::MessageBox& box) {
    std::size_t lead = 0;
    const std::optional<db::Failure> failure = failure_leading(box.text, lead);
    if (!DataLayerWords(box.text, box.title)) return true;
    if (box.icon == ui::MessageIcon::None && box.icon_name.empty()) box.icon = ui::MessageIcon::Exclamation;
    if (!failure) return true;
    t_showing = *failure;
    // A box that only tells (one button) is not shown again for the same failure.
    const bool same = box.buttons.size() == 1 && t_told.sentence == failure->sentence && t_told.run == failure->run &&
                      std::chrono::steady_clock::now() - t_told.closed < kSameEvent;
    return !same;
  };
  f.after = [](const ui::MessageBox& box) {
    const db::Failure failure = t_showing.sentence.empty() ? db::last_failure() : t_showing;
    t_showing = {};
    if (failure.sentence.empty() || box.text.rfind(failure.sentence, 0) != 0) return;
    t_told = {failure.sentence, failure.run, std::chrono::steady_clock::now()};
  };
  ui::set_message_filter(std::move(f));
}

namespace {
// Every program with the class library tells the data layer's failures so from its start.
[[maybe_unused]] const bool data_layer_words_installed = (InstallDataLayerWords(), true);
}  // namespace

}  // namespace klv::abc
