#pragma once
// klv::abc::WindowManager: the window layer's WindowController with update forms.
//
// A form names the one file it updates (AddUpdateFile), its OK and Cancel controls, and
// runs the update preparation in its Init:
//
//   struct ThisWindow : klv::abc::WindowManager {
//     Level Init() override {
//       Request = GLOBALREQUEST;                  // the library's procedures copy it
//       if (auto l = WindowManager::Init(); l != Level::Benign) return l;
//       GLOBALREQUEST = 0; GLOBALRESPONSE = 0;
//       ... build the window; window = &w;
//       AddUpdateFile(APVENDOR);  OkControl = "?OK";  CancelControl = "?Cancel";
//       HistoryKey = 704;  AddHistoryFile(APVENDOR);  AddHistoryField("?APV:VendorName", "VendorName");
//       Relate::APVENDOR.Open();
//       if (Request == ViewRecord) SetViewOnly();
//       ConfirmCancel = GLO::ConfirmCancel;
//       if (PrimeUpdate() != Level::Benign) return Level::Notify;   // no window
//       Open();
//       return Level::Benign;
//     }
//     void PrimeFields() override { APV.Active = 1; WindowManager::PrimeFields(); }
//   };
//   GLOBALRESPONSE = ThisWindow{}.Run();
//
// Requests (Request): InsertRecord primes a new record (the file manager's PrimeRecord:
// cleared buffer, defaults, automatic number; then PrimeFields), ChangeRecord reads the
// record in the buffer again by its primary key, DeleteRecord deletes it through the
// relation manager without opening the window (after "Confirm Delete" when
// ConfirmDelete is set), ViewRecord changes nothing. A request the form does not allow
// is refused through the error manager (messages 25, 17 and 14) and the window does not
// open. In every mode the form keeps a copy of the record as loaded (Loaded);
// RecordChanged() compares the buffer with it.
//
// OK (the OkControl): the controls are taken into their variables (Update), then the
// accept-all pass runs: every visible, enabled, not read-only entry, text, spin, check
// box, option, drop list and combo, in window order, is accepted once more through
// TakeAccepted and TakeFieldEvent, with AcceptAll set so handlers can stay out of it. A
// required control left blank (a blank text or 0) gets the focus and stops the save; so
// does a handler answering Level::Notify (the focus stays on its control unless the
// handler moved it). After the pass the record is saved: inserted (or the primed row
// rewritten), or, for a change, written through the relation manager when it differs
// from the copy as loaded. A failed save is reported and the form stays open. After a
// save TakeCompleted() runs (an override may act after the save), the field history
// takes the record, Response becomes RequestCompleted and the window closes; an insert
// with InsertAction Batch primes the next record instead and stays open (Ask asks "Do
// you want to add another record?" first). Code after the parent's TakeAccepted for OK
// runs before the pass and the save.
//
// Cancel (the CancelControl, Esc or the close box): with ConfirmCancel set and the record
// changed, "Are you sure you want to cancel?" is asked; No keeps the form open. A primed
// row is withdrawn and the number reserved for a new record dropped. The response is RequestCancelled unless a batch insert saved a
// record already.
//
// Field history: pressing HistoryKey (704 Ctrl+`, 734 Ctrl+', 584 Ctrl+H ...) in a
// control registered with AddHistoryField puts back the value its field had in the
// record last saved through this form on this thread (the form is known by its
// ProcedureName, else by its file). The history lives per thread for the life of the
// process.
//
// Reset(force) while the accept-all pass runs only counts a forced reset and returns.
// Run(number, request) in view mode (outside batch processing) answers RequestCancelled
// and calls nothing.
//
// The platform does not know the data library: the procedure copies GLOBALREQUEST into
// Request before Init and stores Run()'s answer in GLOBALRESPONSE.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/abc/error_class.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/relation_manager.hpp"
#include "platform/ui/window_manager.hpp"

namespace klv::abc {

enum class InsertMode { Close, Batch, Ask };

class WindowManager : public ui::WindowController {
 public:
  WindowManager() = default;
  explicit WindowManager(ui::Window& w) : ui::WindowController(w) {}
  // Closes the files the window opened and did not close yet (an exception out of Init
  // or Ask, a window never killed).
  ~WindowManager() override;

  // ---- the files the window opens --------------------------------------------------
  // Opens a file through its relation manager (with its related files), or through its
  // file manager alone, for the window's life: Kill closes every file opened here after
  // the parent's Kill, last opened first, also when Init failed halfway; the destructor
  // closes what Kill did not. A failed open is reported by the file's error manager and
  // answered here; nothing is recorded for it.
  Level OpenRelated(db::File& file);
  Level OpenFile(db::File& file);
  // Files opened through OpenRelated/OpenFile and not closed yet.
  [[nodiscard]] std::size_t OpenFileCount() const { return opened_files_.size(); }

  // ---- the form's set-up ---------------------------------------------------------
  // The file the form updates.
  void AddUpdateFile(db::File& file) { Primary = &file; }
  db::File* Primary = nullptr;
  // The error manager the form reports through (GlobalErrors() unless set).
  ErrorClass* Errors = nullptr;
  ErrorClass& errors() const { return Errors ? *Errors : GlobalErrors(); }

  bool InsertAllowed = true;
  bool ChangeAllowed = true;
  bool DeleteAllowed = true;
  // View mode: no insert, change or delete and no OK control.
  void SetViewOnly();
  InsertMode InsertAction = InsertMode::Close;
  bool ConfirmCancel = false;    // ask before discarding a changed record
  bool ConfirmDelete = true;     // DeleteRecord asks "Confirm Delete" first
  bool BatchProcessing = false;  // view-mode rules do not apply

  // ---- state -------------------------------------------------------------------
  int OriginalRequest = 0;       // Request as the form opened
  bool AcceptAll = false;        // the accept-all pass is running
  bool Saved = false;            // a record was saved since the form opened
  RecordCopy Loaded;             // the record as loaded (or as primed)
  // The buffer differs from the record as loaded (after taking the controls in).
  [[nodiscard]] bool RecordChanged();

  // ---- field history ---------------------------------------------------------------
  int HistoryKey = 0;
  void AddHistoryFile(db::File& file) { history_file_ = &file; }
  void AddHistoryField(std::string_view equate, std::string_view field);
  // The record last saved through this form on this thread (empty when none).
  [[nodiscard]] const RecordCopy* History() const;

  // ---- the life cycle ------------------------------------------------------------
  Level Init() override;
  void Open() override;
  Level Kill() override;
  using ui::WindowController::Run;
  int Run(int number, int request) override;
  // The update preparation for Request: Notify when the window must not open (a refused
  // request, a failed priming or read, a delete carried out or cancelled).
  [[nodiscard]] virtual Level PrimeUpdate();
  // A new record's defaults; runs after the file manager's priming, on opening and after
  // each batch insert. The base does nothing.
  virtual void PrimeFields() {}
  // After a successful save, before the window closes or the next record is primed.
  virtual void TakeCompleted() {}
  // Writes the record as the window shows it, without the accept-all pass; the form
  // stays open. A saved insert makes the form a change of the new record, so the next
  // save rewrites it. Failures are reported as for OK.
  [[nodiscard]] Level SaveWithoutClosing();

  // ---- the save's transaction -----------------------------------------------------
  // A write of the save besides the record's own: answers an empty text when done, else
  // the text to report (shown after the rollback). It must not show a message itself.
  using SaveStep = std::function<std::string()>;
  void AddSaveStep(SaveStep step) { save_steps_.push_back({std::move(step), {}, ui::MessageIcon::None}); }
  // The same, its refusal told under `title` with `icon`: a refusal the clerk must not
  // take for a file's error (the record's owner deleted at another station meanwhile).
  void AddSaveStep(SaveStep step, std::string title, ui::MessageIcon icon) {
    save_steps_.push_back({std::move(step), std::move(title), icon});
  }
  void DropSaveSteps() { save_steps_.clear(); }
  // The save's wait for another station's write: the company's wait (the data layer's busy
  // time-out). Past it the clerk is asked whether to keep waiting (save()).
  double SaveSeconds = 10;
  // A read the checks before the save rely on failed (the server not reached, a
  // connection it refused): told as a save that could not be made, in the data layer's
  // words, the form left open with what was typed. Answers Notify.
  [[nodiscard]] Level ReportSaveReadFailed();

  // ---- events ------------------------------------------------------------------
  Level TakeEvent() override;
  Level TakeAccepted() override;
  Level TakeWindowEvent() override;
  void Reset(bool force = false) override;

 protected:
  // Starts the accept-all pass (the framework's handling of OK).
  void StartCompletion();
  // The next OK (posted after this) saves as OK does, with its pass, questions and save
  // steps, but the form stays open on the record saved: a saved insert becomes a change of
  // the new record, no next record is primed and the window does not close. A later OK
  // then ends the record as the request began (a batch insert primes the next one).
  void StayOpenAfterNextSave() { stay_open_ = true; }
  // Writes the record (inside the save's transaction); Benign when written. A failure is
  // not shown here: the override hands its report to ReportAfterSave.
  virtual Level SaveRecord();
  // Runs `report` once the failed save's transaction is rolled back.
  void ReportAfterSave(std::function<void()> report) { report_after_ = std::move(report); }
  // For a save whose own writes go by the record as stored, when a read inside the save's
  // transaction found it changed or removed by another station since the form loaded it:
  // with nothing changed here nothing is written (Benign); else the save is refused as the
  // write's own check refuses it, told after the rollback, the form showing the record as
  // it is now.
  Level SaveChangedElsewhere();

 private:
  Level prime_insert();
  Level save();
  Level take_pass_event();
  void pass_next(std::size_t from);
  Level finish_completion();
  bool confirm_cancel();
  bool restore_history();
  Level reload_changed();
  std::string history_name() const;

  void close_files() noexcept;
  struct OpenedFile {
    db::File* file;
    bool related;
  };
  std::vector<OpenedFile> opened_files_;

  db::File* history_file_ = nullptr;
  std::map<std::string, std::string> history_fields_;  // equate -> field
  std::vector<ui::Control*> pass_;
  std::size_t pass_at_ = 0;
  bool pass_active_ = false;
  bool stay_open_ = false;       // the pass under way keeps the window open (above)
  bool inserted_here_ = false;   // this form's new record was saved by such a pass
  bool cancel_confirmed_ = false;
  bool closing_saved_ = false;
  struct ToldStep {
    SaveStep run;
    std::string title;
    ui::MessageIcon icon;
  };
  std::vector<ToldStep> save_steps_;
  std::function<void()> report_after_;
};

}  // namespace klv::abc
