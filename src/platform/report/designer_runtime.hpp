#pragma once
// The report designer's run time: the object a user-designed report hands its dictionary,
// its bound names and its record view to, and that loads a layout file, runs it into page
// files or opens the designer window on it.
//
//   class VendorListDesignerReport : public CRuntimeReport { ... OpenView, NextRecord ... };
//   VendorListDesignerReport r;
//   r.LEVELSTRING = &DICTIONARY;                 // the host keeps the text alive
//   r.REPORTTYPE = "PrintVendorListFM";
//   r.FILENAME = join_layout_path(FRB::REPORTSEARCHPATH, FRB::REPORTFILENAME);
//   r.LoadReport();
//   if (r.REPORTTYPE == "PrintVendorListFM") r.ProcessData();
//
// The virtual operations are in the order of the run time's table; ProcessData calls them
// as docs/designer.md says: OpenView; OpenReport before the first page; NextRecord and,
// for each record fetched, TakeRecord; RestorePrevious and RestoreCurrent in pairs around
// what prints the previous record's values (group footers); CloseView; PreviewReport
// after the last page; CloseReport.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/layout.hpp"
#include "platform/report/progress.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klv::report {

// ---- the run time's globals ------------------------------------------------------------
namespace FRB {
inline constexpr std::size_t SEARCHPATH_SIZE = 128;
inline constexpr std::size_t FILENAME_SIZE = 80;
// 0: run the layout; anything else: design it. The host reads it once and sets it to 0.
extern rt::Long REPORTEDITACTION;
extern rt::CText<SEARCHPATH_SIZE + 1> REPORTSEARCHPATH;  // the layouts' folder
extern rt::Text<FILENAME_SIZE> REPORTFILENAME;           // the layout file
extern rt::Text<20> LIBLANGUAGE;                          // "English": NLS gives the English texts
extern rt::Long USESAVEDDEVMODE;                          // use the layout's saved printer
// The thread that has the designer open; 0 when none.
extern std::atomic<std::uint64_t> DESKTOPTHREAD;
}  // namespace FRB

// The calling thread as a number for FRB::DESKTOPTHREAD (never 0).
std::uint64_t current_thread_number();

// Takes FRB::DESKTOPTHREAD for the calling thread in one step when it is 0 and gives it
// back when the guard ends. taken() is false when another thread has the designer.
class DesignerLock {
 public:
  DesignerLock();
  ~DesignerLock();
  DesignerLock(const DesignerLock&) = delete;
  DesignerLock& operator=(const DesignerLock&) = delete;
  bool taken() const { return taken_; }

 private:
  bool taken_ = false;
};

// ---- paths -------------------------------------------------------------------------------
inline constexpr std::size_t REPORT_FILENAME_SIZE = 144;

class PathTooLong : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PathParts {
  std::string folder;  // without the last separator; empty when there is none
  std::string name;
};
// Splits a stored path at its last "\" or "/".
PathParts split_path(std::string_view path);
// The folder (clipped), a separator unless it already ends in one (the folder's own kind
// of separator, "\" when it has none) and the name (clipped); when either is blank, the
// name alone. Refuses (PathTooLong, naming the part) a result longer than `limit`.
std::string join_path(std::string_view folder, std::string_view name, std::size_t limit = 260);
// FRB's folder and file joined as the designer's hosts do for FILENAME: refuses a folder
// over 128, a name over 80 and a result over 144 characters.
std::string layout_file_name(std::string_view folder, std::string_view name);
// A stored path as the system opens it: "\" turned into "/", and a relative path taken
// from `base` (the company folder) when `base` is not empty.
std::string native_path(std::string_view path, std::string_view base);

// ---- the run time ------------------------------------------------------------------------
// The paper of the loaded layout as the hosts' PDF set-up wants it.
struct ReportPaperInfo {
  int code = 1;              // the paper code, or 256 for a size of its own
  PaperUnit unit = PaperUnit::Thousandths;
  Long width = 8500, height = 11000;  // in `unit` (thousandths for a paper code)
  bool landscape = false;
};

// Responses.
inline constexpr std::int32_t RUNTIME_COMPLETED = 1;
inline constexpr std::int32_t RUNTIME_CANCELLED = 2;

class CRuntimeReport {
 public:
  CRuntimeReport();
  virtual ~CRuntimeReport();
  CRuntimeReport(const CRuntimeReport&) = delete;
  CRuntimeReport& operator=(const CRuntimeReport&) = delete;

  // ---- fields ----------------------------------------------------------------------------
  std::string FILENAME;    // the layout file, at most 144 characters
  std::string SEARCHPATH;  // its folder, at most 128 characters
  std::string REPORTTYPE;  // at most 32
  std::string REPORTNAME;  // at most 64
  // The kind of report as the person knows it ("Vendor List"): the designer shows it
  // beside the report's name. REPORTTYPE, the procedure that runs the layout, is never shown.
  std::string REPORTCAPTION;
  std::string FILTER, ORDER;  // at most 1024 each
  Report* REPORT = nullptr;   // the report the run builds (alive from OpenReport to CloseReport)
  std::vector<std::string>* PRINTPREVIEWQUEUE = nullptr;  // the page files of the run
  std::int32_t RESPONSE = RUNTIME_CANCELLED;
  std::int32_t HIDEPROGRESSSECONDS = 0;
  std::int32_t PRINTPREVIEWFLAG = 0;
  std::uint32_t RECORDCOUNTER = 0;
  std::uint32_t MAXPROCESSEDRECORDS = 0;
  std::uint16_t COPIES = 1;
  std::int32_t FETCHERRORCODE = 0;
  const std::string* LEVELSTRING = nullptr;  // the dictionary text, kept alive by the host

  // The record numbers (RECORDCOUNTER values) printed on each page, one list per page file.
  std::vector<std::vector<std::uint32_t>> PAGERECORDS;
  // The folder relative layout and picture paths start at (the company folder).
  std::string BASEFOLDER;
  // The progress window's texts.
  ReportStrings PROGRESSSTRINGS;

  // The loaded layout (a new, empty one before LoadReport).
  Layout& layout() { return layout_; }
  const Layout& layout() const { return layout_; }
  ReportPaperInfo paper() const;
  // The printer and copies chosen in PrintDialog (or loaded with the layout).
  std::string PRINTER;

  // ---- operations --------------------------------------------------------------------------
  // Shows the run time's dialog for printer and copies; true when accepted.
  bool PrintDialog();
  // Runs the loaded layout over the host's view into PRINTPREVIEWQUEUE; sets RESPONSE.
  void ProcessData();
  // The designer window on the loaded (or new) layout; returns when it closes. RESPONSE:
  // 1 when the layout was saved, 2 otherwise.
  void EditPage();
  // The text in the run time's language: English when FRB::LIBLANGUAGE is "English" (or
  // blank), else the other text when there is one.
  std::string NLS(std::string_view english, std::string_view other, std::string_view key,
                  std::string_view section) const;

  // ---- virtual operations, in the order of the run time's table -------------------------
  // Loads the picture of a picture control: the decoded file, or nothing for "=" texts.
  virtual std::string SetImage(const LayoutControl& control);
  virtual void PreviewReport();
  virtual void DictionaryHook();
  // Reads FILENAME: REPORTTYPE, REPORTNAME, FILTER, ORDER and the layout. A file that
  // cannot be read is refused with a message naming the file, the line and the reason;
  // the run time then holds no layout and REPORTTYPE is blank.
  virtual bool LoadReport();
  virtual bool SaveReport();
  virtual bool LoadAs(const std::string& file);
  virtual bool SaveAs(const std::string& file);
  virtual std::string NewFileName();
  virtual std::string ImageFileDialog();
  virtual void LoadDevMode(std::string& printer, std::string& settings);
  virtual void SaveDevMode(const std::string& printer, const std::string& settings);
  virtual std::string NameSearch(const std::string& name);
  virtual void OpenView();
  virtual void NextRecord();  // sets FETCHERRORCODE (0: a record)
  virtual void CloseView();
  virtual void TakeRecord();
  virtual void RestoreCurrent();
  virtual void RestorePrevious();
  virtual void OpenReport();
  virtual void CloseReport();
  virtual void DrawBarcode(const LayoutControl& control, const std::string& value);
  virtual void ProcessObject(const LayoutControl& control);
  virtual void ProcessBand(const LayoutBand& band);
  virtual void ProcessTrailingText(std::string& text);
  virtual std::string Translate(const std::string& text);
  // Whether a field prints whole (`Control::whole`: wider than its box, it prints in the
  // narrow face and smaller, never cut): a host's answer for the fields whose text must
  // never be cut (a check's amount in words). None by default.
  virtual bool KeepWhole(const LayoutControl& control) const;

  // ---- helpers for the hosts' operations ----------------------------------------------------
  // The filter OpenView gives its view: FILTER as it stands, or, when it begins with "=",
  // the value of the rest computed over the bound names. When that cannot be computed the
  // error text, ":|" and the filter are shown and the filter is "0 = 1" (no record passes).
  std::string ViewFilter();
  // The message NextRecord shows when the first fetch fails: REPORTNAME as 64 characters,
  // two CR LF and "No records found!", titled "Report".
  void NoRecordsMessage();
  // The text of the "Different report type" message for a layout that is not `required`.
  std::string ReportTypeText(const std::string& required) const;
  // Beeps and shows it.
  void ReportTypeMessage(const std::string& required);

  // The message of a layout refused by ProcessData or LoadReport ("" when none).
  const std::string& last_error() const { return last_error_; }
  // Whether the designer's layout differs from the one last loaded or saved.
  bool modified() const;

 protected:
  // Shows an error to the user (a message box with the error icon).
  virtual void ShowError(const std::string& text, const std::string& title);

 private:
  friend class DesignerWindow;
  // The designer's views: one band drawn with samples in place of the fields (the
  // selected control outlined), and the whole layout so (page files).
  Page band_page(std::size_t band, int selected);
  std::vector<std::string> placeholder_pages();
  struct Run;
  Layout layout_;
  Layout saved_;  // as last loaded or saved
  std::string last_error_;
  std::unique_ptr<Report> report_;
  std::vector<std::string> own_queue_;
};

}  // namespace klv::report
