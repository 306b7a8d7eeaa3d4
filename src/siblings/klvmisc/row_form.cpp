// The misc library's small row form: a few fields of one file with OK and Cancel and the
// request hand-shake.
#include "siblings/klvmisc/row_form.hpp"

namespace klvmisc {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

RowForm::RowForm(std::string title, klv::db::File& file, std::vector<RowField> fields, std::vector<std::string> keep,
                 std::function<void()> defaults)
    : w(std::move(title)), file_(file), fields_(std::move(fields)), keep_(std::move(keep)), defaults_(std::move(defaults)) {}

// Request is copied from the global before both globals are zeroed, so everything after this
// point, PrimeFields and TakeAccepted included, tests Request and not GLOBALREQUEST.
Level RowForm::Init() {
  Request = klvdata::GLOBALREQUEST;
  if (auto l = WindowManager::Init(); l != Level::Benign) return l;
  klvdata::GLOBALREQUEST = 0;
  klvdata::GLOBALRESPONSE = 0;
  for (const auto& f : fields_) {
    // A check box carries its prompt as its own text, so it gets no separate prompt control.
    if (!f.prompt.empty() && f.kind != ControlKind::Check) w.add(ControlKind::Prompt, f.equate + ":Prompt", f.prompt);
    auto& c = w.add(f.kind, f.equate, f.kind == ControlKind::Check ? f.prompt : std::string()).bind(f.use);
    if (!f.picture.empty()) c.pict(f.picture);
    c.set_required(f.required);
  }
  w.add(ControlKind::Button, "?OK", "OK").make_default().hot_key(klv::ui::Key::F10);
  w.add(ControlKind::Button, "?Cancel", "Cancel");
  window = &w;
  AddUpdateFile(file_);
  OkControl = "?OK";
  CancelControl = "?Cancel";
  if (Request == klvdata::ViewRecord) SetViewOnly();
  ConfirmCancel = klvdata::GLO::ConfirmCancel != 0;
  // Must come before PrimeUpdate, while the buffer still holds the caller's linking values;
  // PrimeFields copies the keep_ fields back from this copy.
  before_.take(file_);
  OpenFile(file_);
  if (PrimeUpdate() != Level::Benign) return Level::Notify;
  if (Request == klvdata::ViewRecord)
    for (const auto& f : fields_) w.control(f.equate).read_only = true;
  Open();
  return Level::Benign;
}

void RowForm::PrimeFields() {
  for (const auto& name : keep_) {
    const klv::rt::Ref from = before_.field(name);
    const klv::rt::Ref to = file_.field(name);
    // A name that either side does not resolve is skipped without an error.
    if (from && to) to.set(from.get());
  }
  // A number counted within the linking fields is taken again now that they are back.
  if (!keep_.empty() && Request == klvdata::InsertRecord) klv::abc::access(file_).PrimeAutoInc();
  // Runs after the kept fields and the automatic number are in place, so the defaults can read
  // them and can also overwrite them.
  if (defaults_) defaults_();
  WindowManager::PrimeFields();
}

Level RowForm::TakeAccepted() {
  // OK on a viewed record bypasses the base class's handling and closes with RequestCancelled, so
  // the caller sees no completed change.
  if (w.field() == "?OK" && Request == klvdata::ViewRecord) {
    Response = klvdata::RequestCancelled;
    w.post(Event::CloseWindow);
    return Level::Benign;
  }
  // The old steps are dropped first so that a second OK, after a refused save, does not add the
  // check twice.
  if (w.field() == "?OK" && Request == klvdata::InsertRecord && InsertCheck) {
    DropSaveSteps();
    AddSaveStep(InsertCheck, "Not Saved", klv::ui::MessageIcon::Exclamation);
  }
  return WindowManager::TakeAccepted();
}

void RunRowForm(RowForm& form) { klvdata::GLOBALRESPONSE = form.Run(); }

}  // namespace klvmisc
