#pragma once
// The small row forms of the misc library (contacts, phones, expirations, notes, drop-list
// values, attachments): one file, a few fields, OK and Cancel, the request hand-shake.
// The caller primes the linking fields (the vendor, the list's type) in the buffer before
// an insert; the form keeps them through the file manager's priming.
#include <functional>
#include <string>
#include <vector>

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/value.hpp"

namespace klvmisc {

struct RowField {
  std::string equate;   // "?CON:FirstName"
  std::string prompt;   // the prompt before it ("" for none)
  klv::rt::Ref use;
  std::string picture;  // "@s20", "@d2" ...
  klv::ui::ControlKind kind = klv::ui::ControlKind::Entry;
  bool required = false;
};

class RowForm : public klv::abc::WindowManager {
 public:
  // `title`: the window's caption; `file`: the file the form updates; `keep`: the fields
  // (by name) the caller primed for an insert, kept through the priming; `defaults`: a new
  // row's other defaults.
  RowForm(std::string title, klv::db::File& file, std::vector<RowField> fields, std::vector<std::string> keep,
          std::function<void()> defaults = {});

  klv::ui::Level Init() override;
  void PrimeFields() override;
  klv::ui::Level TakeAccepted() override;

  klv::ui::Window w;
  // A new row's check, run inside the save's transaction before the row is written: a
  // text it answers refuses the save and is told under "Not Saved" with the exclamation
  // icon (the owner gone since the form opened).
  std::function<std::string()> InsertCheck;

 private:
  klv::db::File& file_;
  std::vector<RowField> fields_;
  std::vector<std::string> keep_;
  std::function<void()> defaults_;
  klv::abc::RecordCopy before_;
};

// Runs the form with GLOBALREQUEST and stores its answer in GLOBALRESPONSE.
void RunRowForm(RowForm& form);

}  // namespace klvmisc
