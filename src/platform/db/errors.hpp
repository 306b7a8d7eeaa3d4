#pragma once
// File error codes and their texts.
//
// Every file operation returns its error code and records it, per thread, both on the
// file it ran on (File::errorcode()) and as the thread's last file error
// (klv::db::errorcode()). 0 means success.
#include <functional>
#include <string>
#include <string_view>

namespace klv::db {

class File;

enum ErrorCode : int {
  NoError = 0,
  FileNotFound = 2,
  AccessDenied = 5,
  EntryNotFound = 30,
  FileLocked = 32,
  RecordNotAvailable = 33,   // also the normal end of a scan
  RecordNotFound = 35,
  DuplicateKey = 40,
  KeysMustBeRebuilt = 46,
  InvalidFile = 47,
  FileNotOpen = 37,
  FileAlreadyOpen = 52,
  TransactionActive = 56,    // a transaction is already open on this thread
  NoTransaction = 91,        // commit or rollback without an open transaction
  RecordChanged = 89,        // record changed by another station
  DriverError = 90,
};

// The run time's message for a code (without the number), e.g. "Record Not Found".
std::string_view error_message(int code);

// The thread's last file error (0 after a successful operation).
int errorcode();
// Its text: the message + " (" + code + ")"; for 90 the driver's message + " (" + the
// driver's code + ")", or the data layer's own sentence alone when it is one (see
// error_sentence: a server's). Never cut short. Empty when errorcode() is 0.
std::string error();
// The file of the last error (nullptr for errors outside a file, such as a transaction).
const File* errorfile();
// For 90: the driver's own code and message.
int driver_errorcode();
std::string driver_error();

// That the company file is damaged, for a person: the first sentence of error_sentence()'s
// for damage, and of every box that goes on to name the backup to put back.
inline constexpr std::string_view DamagedDataWords = "The company's data is damaged and cannot be written safely.";

// The thread's last error as a sentence of its own for a person, when it is one: a
// database server's (its connection lost, no answer, a lock it kept waiting, a refusal:
// "The database server HOST did not answer within 10 seconds."), or a damaged company file
// (DamagedDataWords and what to do). Empty for every other error, which error() tells with
// its code.
std::string error_sentence();
// Whether `text` (an error() of before) is such a sentence of a server's.
bool is_sentence(std::string_view text);
// Whether the thread's last error is the engine's word that the company file is damaged
// (a page it read is malformed, or the file is no database).
bool error_is_damage();
// Whether it is the server's refusal of a connection because every connection it allows
// is taken.
bool error_is_connection_limit();

// The thread's latest failure, kept past what succeeded after it (the rollback that
// followed it, a record read again), so a box told afterwards still knows what it was.
// `text` is error() as it was; `sentence` its words for a person: error_sentence()'s for a
// server's failure or a damaged file; for a record another station took away (33) or
// changed (89) since it was read here, and for the company's files kept locked by another
// station past the wait (32), a plain sentence of what happened, and in `advice` what to do
// (when the sentence does not say it). Empty for every other error. `run` is failure_run()
// of the failure.
struct Failure {
  int code = 0;
  std::string text;
  std::string sentence;
  std::string advice;
  bool connection_limit = false;
  bool damage = false;
  unsigned long run = 0;
};
Failure last_failure();
// The same for an error told by its code (a file's own, as a file manager keeps it), with
// what the data layer kept of it; `run` is 0.
Failure failure_of(int code, int driver_code = 0, const std::string& driver_message = {},
                   const std::string& lock_notice = {});

// Counts the thread's runs of failures: a new run begins with the first error recorded
// after a success. Two failures of one run told the same sentence tell one event (a
// connection lost under ten reads of a window).
unsigned long failure_run();

// Records an error as the thread's last; used by the data layer itself.
void set_error(int code, const File* file = nullptr, int driver_code = 0, std::string driver_message = {});

// The text of a code with its number as error() forms it.
std::string error_text(int code, int driver_code = 0, std::string_view driver_message = {});

// A hook called on every non-zero error, for the class library's error reporting.
// Process-wide; set it once at start-up. The hook must not call file operations.
using ErrorHook = std::function<void(int code, const File* file)>;
void set_error_hook(ErrorHook hook);

// Who holds the company's write lock, in words for the user. When an operation fails with
// FileLocked (another station kept the write lock past the busy time-out), the data layer
// asks the explainer once and error() then reads its text in place of "File Is Locked
// (32)": a plain sentence naming the station and user that hold the lock. The explainer may
// read files (the thread's last error is restored around it); an empty answer keeps the
// run time's text. Process-wide; set it once at start-up, an empty function removes it.
using LockExplainer = std::function<std::string()>;
void set_lock_explainer(LockExplainer explainer);

}  // namespace klv::db
