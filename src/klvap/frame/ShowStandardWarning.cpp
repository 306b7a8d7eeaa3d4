// The standard warning catalogue: each of warnings 1 to 38 built into its message box
// (text, caption, icon, buttons) from the two texts and the thread's file error taken once,
// the answer returned, and the halt the fatal ones end in (replaceable for tests).
#include "klvap/frame/ShowStandardWarning.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/abc/error_class.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

using klv::ui::MessageIcon;
namespace Button = klv::ui::Button;

namespace {

// Guards g_halt_hook alone. It is held just long enough to swap or copy the hook, not while the
// hook runs.
std::mutex g_halt_mutex;
HaltHook g_halt_hook;

std::string clipped(std::string_view t) { return klv::rt::clip(t); }

// Everything one box needs, and what follows the answer. The member order matters: build fills the
// box by position (title, text, icon, buttons, default button), and what a case leaves out keeps
// the defaults given here, an exclamation icon and OK alone.
struct Box {
  std::string title;
  std::string text;
  MessageIcon icon = MessageIcon::Exclamation;
  int buttons = Button::Ok;
  int default_button = Button::Ok;
  // Null means the answer simply goes back to the caller. The cases point it at string literals,
  // so the text outlives the box.
  const char* halt = nullptr;       // ends the application with this text afterwards
  bool halt_on_no = false;          // ... only when answered No
};

// Button values are separate bits (Yes 2, No 4), so a set of buttons is their OR, here 6. The
// answer that comes back is a single button, to be compared with one value and not with the set.
constexpr int kYesNo = Button::Yes | Button::No;
constexpr int kYesNoCancel = Button::Yes | Button::No | Button::Cancel;
constexpr int kOkCancel = Button::Ok | Button::Cancel;
constexpr int kRetryCancel = Button::Retry | Button::Cancel;

// Fills `b` for one warning and answers false for a number it does not know, leaving `b` as it
// was. It shows nothing and reads no error state itself: `err` and `code` come from the caller, so
// the quoted text and the tested code belong to the same moment. What `t1` and `t2` hold depends
// on the number: a file in many warnings, a value's name in the range checks, a direction in 29,
// an operation in 31.
bool build(int number, const std::string& t1, const std::string& t2, const std::string& err, int code, Box& b) {
  const MessageIcon Q = MessageIcon::Question;
  switch (number) {
    case 1:
      // The wording around `err` is matched letter for letter by without_error. Changing "Error:
      // (" or ".  Error: " in a case means changing the patterns there too, or the code stays in
      // the reworded text.
      b = {"Invalid File", "Error: (" + err + ") accessing " + t1 + ".  Press OK to end this application."};
      b.halt = "Invalid File!";
      return true;
    case 2:
      b = {"Invalid Key", t1 + " key file is invalid.  Do you want to rebuild the key?", Q, kYesNo, Button::Yes};
      // Set after the assignment, because `b = {...}` replaces the whole box and would put halt
      // and halt_on_no back to their defaults.
      b.halt = "Invalid Key!";
      b.halt_on_no = true;
      return true;
    case 3:
      b = {"Key Rebuild Error", "Error: (" + err + ") repairing key for " + t1 + ".  Press OK to end this application."};
      b.halt = "Error Rebuilding Key!";
      return true;
    case 4:
      b = {"File Creation Error", "Error: (" + err + ") creating " + t1 + ".  Press OK to end this application."};
      b.halt = "File Creation Error!";
      return true;
    case 5:
      b = {"File Creation Error",
           "Error: (" + err + ") opening created file:" + t1 + ".  Press OK to end this application."};
      b.halt = "File Creation Error!";
      return true;
    case 6: b = {"Procedure not defined", "The Procedure " + t1 + " has not been defined."}; return true;
    case 7: b = {"", "Unable to read keyed record.  Error: " + err + ".  Insert Aborted"}; return true;
    case 8: b = {"Range Error", "The value of " + t1 + " must be lower than " + t2 + "."}; return true;
    case 9: b = {"Range Error", "The value of " + t1 + " must be higher than " + t2 + "."}; return true;
    // Both bounds arrive in the one text `t2`: "1 and 10" gives "must be between 1 and 10."
    case 10: b = {"Range Error", "The value of " + t1 + " must be between " + t2 + "."}; return true;
    case 11: b = {"Field Contents Error", "The value for " + t1 + " must be found in the " + t2 + " file."}; return true;
    case 12:
      b = {"Referential Integrity Update Error",
           "This record is referenced from the file " + t1 +
               ".  Linking field(s) have been restricted from change and have been reset to original values."};
      return true;
    case 13:
      b = {"Referential Integrity Delete Error",
           "This record is referenced from the file " + t1 +
               ".  This record cannot be deleted while these references exist."};
      return true;
    case 14:
      b = {"Record Insert Error", "An error was experienced during the update of record.  Error: " + err + "."};
      return true;
    case 15:
      // Codes 0 and 89 are both told as a change by another station, with no error quoted. Any
      // other code quotes the error and names `t1` as the probable cause.
      if (code == 0 || code == 89)
        b = {"Update Operation Error", "This record was changed by another station."};
      else
        b = {"Update Operation Error", "An error (" + err +
                                           ") was experienced when attempting to update a record from the file.  "
                                           "Probable Cause: " +
                                           t1 + "."};
      return true;
    case 16:
      // Cancel is the default, so a stray Enter does not start another save. The caller must tell
      // three answers apart: Yes 2, No 4 and Cancel 64.
      b = {"Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?",
           MessageIcon::Exclamation, kYesNoCancel, Button::Cancel};
      return true;
    case 17:
      b = {"Delete Operation Error",
           "An error (" + err + ") was experienced when attempting to delete a record from the file " + t1 + "."};
      return true;
    case 18:
      b = {"Record Update Error", "An error was experienced deleting this record.  Do you want to try to save again?",
           MessageIcon::Exclamation, kYesNoCancel, Button::Cancel};
      return true;
    case 19:
      b = {"Invalid Request",
           "This procedure was called to insert a record, however inserts are not allowed for this procedure.  "
           "Press OK to return to the calling procedure"};
      return true;
    case 20:
      b = {"Invalid Request",
           "This procedure was called to change a record, however changes are not allowed for this procedure.  "
           "Press OK to return to the calling procedure"};
      return true;
    case 21:
      b = {"Invalid Request",
           "This procedure was called to delete a record, however deletions are not allowed for this procedure.  "
           "Press OK to return to the calling procedure"};
      return true;
    case 22:
      b = {"File Creation Not Allowed",
           "The File " + t1 + "was not found, and creation of the file is not allowed.  Press OK to end this application."};
      b.halt = "File Creation Error!";
      return true;
    // No is the default and means "do not cancel", so a stray Enter keeps the record open.
    case 23: b = {"Update Cancelled", "Are you sure you want to cancel?", Q, kYesNo, Button::No}; return true;
    case 24: b = {"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:" + t1}; return true;
    case 25:
      b = {"Auto Increment Error", "Attempts to automatically number this record have failed.  Error: " + err + ".",
           MessageIcon::Exclamation, kRetryCancel, Button::Cancel};
      return true;
    case 26: b = {"File Load Error", t1 + " File Load Error.  Error: " + err + "."}; return true;
    case 27:
      // OK here means stop and Cancel means go on loading. Cancel is the default, so the load
      // survives a stray Enter.
      b = {"Cancel Request", "Are you certain you want to stop loading " + t1 + "?", Q, kOkCancel, Button::Cancel};
      return true;
    case 28:
      b = {"File Load Error", t1 + " File Load Error.  The file you've requested contains no text."};
      return true;
    case 29:
      // The comparison is exact, letter case included. Any text but "Down", an empty one too,
      // gives the beginning-of-file question.
      if (t1 == "Down")
        b = {"End of File Error",
             "The end of the viewed file was encountered.  Do you want to start again from the beginning?", Q, kYesNo,
             Button::Yes};
      else
        b = {"Beginning of File Error",
             "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?",
             Q, kYesNo, Button::Yes};
      return true;
    case 30: b = {"File Access Error", "File (" + t1 + ") could not be opened.  Error: " + err + "."}; return true;
    case 31:
      // Any text but "Put" gives the delete wording. Both texts end with the error and no full
      // stop, which is why without_error also has a pattern without one.
      if (t1 == "Put")
        b = {"Process PUT Error",
             "An error was experienced when making changes to the " + t2 + " file.  Error: " + err};
      else
        b = {"Process DELETE Error",
             "An error was experienced when deleting a record from the " + t2 + " file.  Error: " + err};
      return true;
    case 32:
      b = {"Confirm Delete",
           "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.", Q,
           kOkCancel, Button::Cancel};
      return true;
    case 33:
      b = {"Update Cancelled", "Do you want to save the changes to this record?", Q, kYesNoCancel, Button::No};
      return true;
    case 34:
      // `t1` appears twice, in small letters inside the sentence and as given at the start of the
      // next: "Update" gives "frame the update transaction on ..." and then "Update transaction
      // cancelled."
      b = {"Transaction Framing Error", "Error: (" + err + ") attempting to frame the " + klv::rt::lower(t1) +
                                            " transaction on " + t2 + ".  " + t1 + " transaction cancelled."};
      return true;
    case 35:
      b = {"Record Retrieval Error", "Error: (" + err + ") attempting to access a record from the " + t1 +
                                         " file.  Returning to previous window."};
      return true;
    case 36:
      b = {"View Open Error",
           "Error: (" + err + ") attempting to open the current VIEW. Filter and Range Limits ignored."};
      return true;
    case 37:
      b = {"Record Added", "This record has been added to the file. Do you want to add another record?", Q, kYesNo,
           Button::Yes};
      return true;
    case 38:
      b = {"Record Was Not Updated",
           "This record was changed by another station. Those changes will now be displayed. Type your changes "
           "again, then save."};
      return true;
    default: return false;
  }
}

// A warning's text without the file error it carried (told before it as a sentence):
// "File (X) could not be opened.", "This station could not access a record from ...".
std::string without_error(std::string text, const std::string& err) {
  // Replaces the first match and tells whether there was one, so the chain of || below stops at
  // the first pattern that fits. The order of that chain counts: ".  Error: X." must be tried
  // before ".  Error: X", or the text would end in two full stops. With error X, "File (A) could
  // not be opened.  Error: X." becomes "File (A) could not be opened.", and "An error (X) was
  // experienced" becomes "An error was experienced".
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
  };
  // A report's file is not named (its records are the report's): "... from the APLimits file."
  if (const auto at = text.find("Error: (" + err + ") attempting to access a record from the ");
      at != std::string::npos) {
    // Searched from the match onwards, so an earlier " file." cannot be taken. The 6 below is the
    // length of " file.", which is cut as well; what follows it, such as "  Returning to previous
    // window.", stays.
    const auto end = text.find(" file.", at);
    if (end != std::string::npos) {
      text.replace(at, end + 6 - at, "This station could not read all the records of this report.");
      return text;
    }
  }
  (void)(replace(".  Error: " + err + ".", ".") || replace(".  Error: " + err, ".") ||
         replace("Error: (" + err + ") attempting to ", "This station could not ") ||
         replace("Error: (" + err + ") ", "This happened while ") || replace(" (" + err + ")", ""));
  // A text that fits no pattern comes back unchanged.
  return text;
}

}  // namespace

std::string StandardWarningErrorText() {
  const int code = klv::db::errorcode();
  // Code 0 gets its message and number put together here, so a warning shown without an error
  // pending still has something to quote.
  if (code == 0) return std::string(klv::db::error_message(0)) + " (0)";
  return klv::db::error();
}

int ShowStandardWarning(int number, std::string_view Text1, std::string_view Text2) {
  // The error state is taken once, before anything is shown.
  const int code = klv::db::errorcode();
  const std::string err = StandardWarningErrorText();
  Box b;
  // An unknown number leaves before any box or halt. Its 0 cannot be mistaken for an answer, since
  // the button values start at 1.
  if (!build(number, clipped(Text1), clipped(Text2), err, code, b)) return 0;
  // A server's sentence (or a damaged file's) is told whole, before what could not be
  // done, rather than wrapped with its code in the warning.
  if (const std::string sentence = klv::db::error_sentence(); !sentence.empty() && err == klv::db::error() &&
                                                              b.text.find(err) != std::string::npos) {
    // Reached only when there is a sentence, `err` is the data layer's own text and the warning
    // quotes it. A warning that quotes no error, such as the range checks, keeps its wording and
    // caption even while an error is pending.
    b.text = sentence + "|" + without_error(b.text, err);
    // Titled for what happened, not for the operation ("Record Retrieval Error").
    klv::db::Failure failure = klv::db::last_failure();
    // The failure may carry no sentence of its own. It is given the one being shown, so that the
    // caption is chosen with the same words the user reads.
    if (failure.sentence.empty()) failure.sentence = sentence;
    b.title = klv::abc::DataLayerTitle(failure);
  }
  const int answer = klv::ui::message(b.text, b.title, b.icon, b.buttons, b.default_button);
  // Without halt_on_no any answer ends the application. With it, as in warning 2, Yes goes back to
  // the caller as 2 and No ends in Halt("Invalid Key!").
  if (b.halt && (!b.halt_on_no || answer == Button::No)) Halt(b.halt);
  return answer;
}

// The previous hook is handed back so that a caller can restore it later. An empty function
// removes the hook.
HaltHook SetHaltHook(HaltHook hook) {
  std::lock_guard<std::mutex> g(g_halt_mutex);
  HaltHook old = std::move(g_halt_hook);
  g_halt_hook = std::move(hook);
  return old;
}

void Halt(std::string_view text) {
  HaltHook hook;
  {
    std::lock_guard<std::mutex> g(g_halt_mutex);
    // Copied under the lock and called without it: a hook that throws, or that calls SetHaltHook
    // itself, finds the mutex free.
    hook = g_halt_hook;
  }
  if (hook) hook(text);
  // The length is passed because a string_view need not end in a zero byte, and the precision of
  // %.*s must be an int.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  // std::exit runs the static destructors but does not unwind the stack, so destructors of the
  // callers' local objects do not run.
  std::exit(1);
}

}  // namespace klvap
