// Error codes, texts and the thread's last error.
#include "platform/db/errors.hpp"

#include <mutex>
#include <string>

#include "platform/db/backend.hpp"
#include "platform/db/data_failures.hpp"
#include "platform/db/database.hpp"

namespace klv::db {

namespace {

struct LastError {
  int code = 0;
  const File* file = nullptr;
  int driver_code = 0;
  std::string driver_message;
  std::string lock_notice;  // the explainer's text for a FileLocked error
};
thread_local LastError last;
// The latest failure (code not 0) and its run, kept past the successes after it.
thread_local LastError failed;
thread_local unsigned long failed_run = 0;
thread_local bool explaining = false;

std::mutex explainer_mutex;
LockExplainer& explainer() {
  static LockExplainer e;
  return e;
}

std::mutex hook_mutex;
ErrorHook& hook() {
  static ErrorHook h;
  return h;
}

thread_local unsigned long failure_runs = 0;

// The failures of the company's data itself (an engine's or server's refusal, a file that is
// no database), counted, and the latest of them.
thread_local unsigned long data_failure_count = 0;
thread_local int data_failed_code = 0, data_failed_driver_code = 0;
thread_local std::string data_failed_message;

}  // namespace

// The data layer's own sentences for a person (pg_backend.cpp, pg_connect.cpp): whole
// sentences that name the server and say what happened, told without a code.
bool is_sentence(std::string_view m) {
  for (std::string_view lead : {"The database server ", "The connection to the database server ", "This station "})
    if (m.substr(0, lead.size()) == lead) return true;
  return false;
}

std::string_view error_message(int code) {
  switch (code) {
    case NoError: return "No Error";
    case FileNotFound: return "File Not Found";
    case AccessDenied: return "Access Denied";
    case EntryNotFound: return "Entry Not Found";
    case FileLocked: return "File Is Locked";
    case RecordNotAvailable: return "Record Not Available";
    case RecordNotFound: return "Record Not Found";
    case DuplicateKey: return "Creates Duplicate Key";
    case KeysMustBeRebuilt: return "Keys Must Be Rebuilt";
    case InvalidFile: return "Invalid Data File";
    case FileNotOpen: return "File Not Open";
    case FileAlreadyOpen: return "File Already Open";
    case TransactionActive: return "Transaction Already Active";
    case NoTransaction: return "No Transaction Active";
    case RecordChanged: return "Record Changed By Another Station";
    case DriverError: return "File Driver Error";
    default: return "Unknown Error";
  }
}

std::string error_text(int code, int driver_code, std::string_view driver_message) {
  if (code == 0) return {};
  std::string r;
  if (code == DriverError && is_sentence(driver_message)) {
    r = std::string(driver_message);
  } else if (code == DriverError && !driver_message.empty()) {
    std::string d = std::to_string(driver_code);
    while (!d.empty() && d.back() == ' ') d.pop_back();
    r = std::string(driver_message) + " (" + d + ")";
  } else {
    r = std::string(error_message(code)) + " (" + std::to_string(code) + ")";
  }
  return r;
}

int errorcode() { return last.code; }
std::string error() {
  if (last.code == FileLocked && !last.lock_notice.empty()) return last.lock_notice;
  return error_text(last.code, last.driver_code, last.driver_message);
}
const File* errorfile() { return last.file; }
int driver_errorcode() { return last.driver_code; }
std::string driver_error() { return last.driver_message; }

namespace {
// A damaged company file in a clerk's words: what it means and what to do, not the
// engine's phrase ("database disk image is malformed"), which says neither.
const std::string kDamaged = std::string(DamagedDataWords) +
                             " Close the program on every station and open the company again: it is checked as it "
                             "opens, and the box then names the backup to put back.";
}  // namespace

std::string error_sentence() {
  if (last.code == 0) return {};
  const std::string& m = last.driver_message;
  if (is_sentence(m)) return m;
  if (error_is_damage()) return kDamaged;
  return {};
}

bool error_is_damage() {
  // The engine's damage: SQLITE_CORRUPT (11), SQLITE_NOTADB (26).
  return last.code == DriverError && (last.driver_code == 11 || last.driver_code == 26);
}

bool error_is_connection_limit() { return last.code == DriverError && last.driver_code == connection_limit_code; }

unsigned long failure_run() { return failure_runs; }

unsigned long data_failures() { return data_failure_count; }

Failure last_data_failure() { return failure_of(data_failed_code, data_failed_driver_code, data_failed_message); }

Failure failure_of(int code, int driver_code, const std::string& driver_message, const std::string& lock_notice) {
  Failure f;
  if (code == 0) return f;
  f.code = code;
  f.text = code == FileLocked && !lock_notice.empty() ? lock_notice : error_text(code, driver_code, driver_message);
  f.damage = code == DriverError && (driver_code == 11 || driver_code == 26);
  f.connection_limit = code == DriverError && driver_code == connection_limit_code;
  switch (code) {
    case RecordNotAvailable:
      f.sentence = "Another station posted or deleted this record while it was open here.";
      f.advice = "Open the list again to see what is on file now.";
      break;
    case RecordChanged:
      f.sentence = "Another station changed this record after it was read here.";
      f.advice = "Open it again to see that change, then make yours again.";
      break;
    case FileLocked:
      // The explainer's sentence names the station at work (and what to do); without it,
      // what is known.
      if (!lock_notice.empty()) {
        f.sentence = lock_notice;
      } else if (is_server_path(Database::path())) {
        // A server keeps the records another station writes, not the company's files.
        f.sentence = "Another station is writing the same records and kept them longer than this station waits.";
        f.advice = "Please try again when it has finished.";
      } else {
        f.sentence = "The company's files are in use: another station is writing to them and kept them longer than "
                     "this station waits.";
        f.advice = "Please try again when it has finished.";
      }
      break;
    default:
      if (is_sentence(driver_message)) f.sentence = driver_message;
      else if (f.damage) f.sentence = kDamaged;
  }
  return f;
}

Failure last_failure() {
  Failure f = failure_of(failed.code, failed.driver_code, failed.driver_message, failed.lock_notice);
  f.run = failed_run;
  return f;
}

void set_error(int code, const File* file, int driver_code, std::string driver_message) {
  if (code != 0 && last.code == 0) ++failure_runs;
  last.code = code;
  last.file = file;
  last.driver_code = driver_code;
  last.driver_message = std::move(driver_message);
  last.lock_notice.clear();
  if (code == FileLocked && !explaining) {
    LockExplainer e;
    {
      std::lock_guard<std::mutex> g(explainer_mutex);
      e = explainer();
    }
    if (e) {
      const LastError saved = last;
      explaining = true;
      std::string notice;
      try {
        notice = e();
      } catch (...) {
        notice.clear();
      }
      explaining = false;
      last = saved;
      last.lock_notice = std::move(notice);
    }
  }
  if (code != 0) {
    failed = last;
    failed_run = failure_runs;
  }
  if (code == DriverError || code == InvalidFile) {
    ++data_failure_count;
    data_failed_code = code;
    data_failed_driver_code = driver_code;
    data_failed_message = last.driver_message;
  }
  if (code != 0) {
    ErrorHook h;
    {
      std::lock_guard<std::mutex> g(hook_mutex);
      h = hook();
    }
    if (h) h(code, file);
  }
}

void set_lock_explainer(LockExplainer e) {
  std::lock_guard<std::mutex> g(explainer_mutex);
  explainer() = std::move(e);
}

void set_error_hook(ErrorHook h) {
  std::lock_guard<std::mutex> g(hook_mutex);
  hook() = std::move(h);
}

}  // namespace klv::db
