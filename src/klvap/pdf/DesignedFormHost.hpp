#pragma once
// What every user-designed form of this library shares: the report object's preview (its
// buttons and ini section), the PDF beside the pages (asked for, or always written), the
// e-mail of that PDF, printing what the preview hands back, the field tables and user-field
// captions of a form's dictionary, and the design and print runs of a layout file.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "klvap/pdf/PdfReportGenerator.hpp"
#include "platform/db/view.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/rt/expr.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace klvap {

// A file joined into a designed form's view on `key`, whose first parts equal the values
// of `links` (fields of files already in the view).
struct ViewJoin {
  klv::db::File* file = nullptr;
  klv::db::Key* key = nullptr;
  std::vector<std::string> links;
};

// What a designed form's view reads: the primary file and the files joined to it, in
// order; the fields read of a file where not all are; the rows of one value of a field;
// the key that orders the rows when the layout gives no order of its own.
struct DesignedView {
  klv::db::File* primary = nullptr;
  std::vector<ViewJoin> joins;
  std::vector<std::pair<klv::db::File*, std::vector<std::string>>> projections;
  std::string range_field;  // empty: every row
  klv::rt::Value range_value;
  klv::db::Key* default_order = nullptr;
};

class DesignedFormReport : public klv::report::CRuntimeReport {
 public:
  // How the PDF beside the pages is made.
  enum class PdfStyle {
    // Only when a preview button asks for it (or for its e-mail); the user chooses whether
    // it opens once written.
    OnRequest,
    // Whenever PdfRequested is set: the file is replaced by this run's pages and never opened.
    RunFile,
  };

  // `pdf_title` is the PDF's document title, `preview_section` the previewer's ini section.
  DesignedFormReport(std::string pdf_title, std::string preview_section, PdfStyle style);
  ~DesignedFormReport() override;

  long preview_bits = 0;
  int preview_zoom = 100;
  // The preview's own buttons (PDF, e-mail), in their order.
  std::vector<previewkit::PreviewButton> preview_buttons;
  // Set once the PDF of this run was written.
  bool pdf_written = false;
  // In place of the e-mail to MM:ToAddress: called once the PDF asked for was written with
  // EMAILME set (a purchase order goes to its vendor's addresses).
  std::function<void()> email;

  // The view OpenView opens, with the layout's order and filter.
  DesignedView source;

  // Takes the user's zoom setting for the preview.
  void TakePreviewZoom();

  std::string SetImage(const klv::report::LayoutControl& control) override;
  void OpenView() override;
  // The next record of the view (NextViewRecord).
  void NextRecord() override;
  void CloseView() override;
  void OpenReport() override;
  void CloseReport() override;
  void PreviewReport() override;

 protected:
  // The next record of the view into FETCHERRORCODE; the no-records notice on an empty run.
  // Answers whether a record came.
  bool NextViewRecord();

 private:
  void WriteRequestedPdf(previewkit::PageQueue& pages);
  void MakeRequestedPdfNow(previewkit::PageQueue& pages);
  void WriteRunPdf(previewkit::PageQueue& pages);

  std::string pdf_title_, preview_section_;
  PdfStyle style_;
  std::unique_ptr<klv::db::View> view_;
  bool view_ok_ = false;
  bool pdf_made_in_preview_ = false;  // the preview's PDF button made it as it was pressed
  PdfReportGenerator pdf_;
};

// The copies of the record buffers a designed report keeps as it takes each record: the
// record printed now and the one before, put back into the buffers for a band that prints
// the current record's or the previous record's values (a group footer after a break).
template <class... Buffers>
class BufferSnapshots {
 public:
  explicit BufferSnapshots(Buffers&... live) : live_(live...) {}

  // The buffers as they are now become the current copy, the current one the previous.
  void take() {
    previous_ = current_;
    std::apply([this](Buffers&... live) { current_ = std::tuple<Buffers...>(live...); }, live_);
  }
  void restore_current() { live_ = current_; }
  void restore_previous() { live_ = previous_; }

 private:
  std::tuple<Buffers&...> live_;
  std::tuple<Buffers...> current_{}, previous_{};
};

// A designed form whose record buffers (and values of its own) are kept as each record is
// taken, and put back for the bands that print the current or the previous record.
template <class... Buffers>
class SnapshotFormReport : public DesignedFormReport {
 public:
  SnapshotFormReport(std::string pdf_title, std::string preview_section, PdfStyle style, Buffers&... live)
      : DesignedFormReport(std::move(pdf_title), std::move(preview_section), style), snapshots_(live...) {}

  void TakeRecord() override { snapshots_.take(); }
  void RestoreCurrent() override { snapshots_.restore_current(); }
  void RestorePrevious() override { snapshots_.restore_previous(); }

 private:
  BufferSnapshots<Buffers...> snapshots_;
};

// Before a listing's run or design: its PDF `pdf_name` in the PDF folder, no PDF or e-mail
// asked for yet, the signed-in user's row in its buffer, the user's preview zoom.
void PrepareListingRun(DesignedFormReport& r, std::string_view pdf_name);

// Sets the report's layout file from FRB::REPORTSEARCHPATH and FRB::REPORTFILENAME; a path
// too long is told to the user and answers false.
bool SetDesignedLayoutFile(klv::report::CRuntimeReport& r);

// Opens the designer on the layout: a new layout of `type` when no file is named, or, with
// `new_when_missing`, when the named file does not exist yet (it is saved under that name).
// Answers the designer's response, or RUNTIME_CANCELLED when another user has the designer
// or the layout did not load.
klv::rt::Long DesignLayout(klv::report::CRuntimeReport& r, std::string_view type, const std::function<void()>& bind,
                           bool new_when_missing);

// Loads the layout and runs it over the data when it is a layout of `type` (else tells the
// user); `records` sets the progress's maximum. The caller has opened the files and set
// PRINTPREVIEWFLAG. Answers the run's response, RUNTIME_CANCELLED when nothing ran.
klv::rt::Long RunLayout(klv::report::CRuntimeReport& r, std::string_view type, const std::function<void()>& bind,
                        std::int64_t records);

// Adds a field table to a designed form's dictionary: each row, a name and its picture,
// becomes a field at `level`, its name after `prefix` where the table holds bare names
// ("APV:" + "VendorName").
template <class Rows>
void AddDictionaryFields(klv::report::DictionaryBuilder& b, const Rows& rows, int level = 2,
                         std::string_view prefix = {}) {
  for (const auto& [name, picture] : rows) b.field(std::string(prefix) + std::string(name), picture, level);
}

// The captions of a file's ten user fields, which the caption rule would give as "UD1":
// prefix + "UD1" ... "UD10" become "User Defined Field 1" ... "User Defined Field 10".
void AddUserFieldCaptions(std::map<std::string, std::string>& captions, std::string_view prefix);

// Binds a designed form's dictionary in the current scope: each of `variables` to its
// variable, every other field name to the same field of its record buffer. Throws
// DictionaryError on a name neither knows.
void BindDictionaryNames(const std::string& dictionary, const std::map<std::string, klv::rt::Ref>& variables);

// What a designed form hands the run or design of its layout.
struct DesignedForm {
  std::string_view type;                 // the report type its layouts carry
  const std::string* dictionary = nullptr;
  std::function<void()> bind;            // binds the dictionary's names
  std::vector<klv::db::File*> files;     // opened for a run, in this order
  klv::db::File* counted = nullptr;      // its records set the run's progress maximum
  bool new_when_missing = false;         // DesignLayout's choice for a named layout not on disk
  bool preview = true;                   // a run shows its pages in the preview first
  std::function<void()> before_run{};    // once the files are open, before the layout runs
};

// The run or design every designed form makes: FRB::REPORTEDITACTION read and cleared at
// once, a fresh binding scope, the language and dictionary handed to the run time, the
// layouts' base folder the data folder; then the designer (edit action not 0) or a run
// over the form's files (previewed unless `preview` is off), which a failed open leaves
// closed and which are closed after the run (`before_run` called between). A dictionary
// that does not bind is told to the user. Answers the response (RUNTIME_CANCELLED when
// nothing ran); `designed` tells which it was.
klv::rt::Long RunDesignedForm(DesignedFormReport& r, const DesignedForm& form, bool* designed = nullptr);

}  // namespace klvap
