// The parts the purchase order and subcontract commitment forms share: the right to type
// numbers, the default job, the vendor id's checks, the agent list, the print menu and
// the print after a save, and OK's first questions.
#include "klvap/purchasing/OrderFormParts.hpp"

#include <cctype>

#include "klvap/purchasing/PrintPurchaseOrderServer.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::invoice_form {
std::string WrapNote(std::string text);  // the library's breaking of a note into lines
}

namespace klvap::purchasing {

using namespace klvap::window_names;

// The read answers 0 when the user is on file. Any other answer ends the test at once, so a user
// with no record keeps the right and the cleared USR field is not consulted. The guard puts back
// the user buffer the caller had.
bool MayChangePONumber() {
  const klv::abc::BufferGuard keep(USR);
  USERFILE.clear();
  USR.UserID = USERID;
  return USERFILE.get(USERFILE.KeyUserID) != 0 || USR.MayChangePONumber != 0;
}

bool AllDigits(const std::string& text) {
  // Stays false for "" and for blanks alone, so an empty entry is no number: "12 34" passes, "12a"
  // and "  " do not.
  bool any = false;
  for (char c : text) {
    if (c == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    any = true;
  }
  return any;
}

// Drops blanks and nothing else, so "12 34" gives "1234" but "1a 2" gives "1a2". Check the text
// with AllDigits first where a number must come out.
std::string Digits(const std::string& text) {
  std::string d;
  for (char c : text)
    if (c != ' ') d += c;
  return d;
}

Level EnterOrderJob(klv::ui::WindowController& form, klv::ui::Window& w, bool lookup) {
  if (!lookup) {
    JobIdFill fill;
    // The typed id goes to TakeJobEntry together with a way to open the job list, which answers
    // true only when a job was chosen there.
    return TakeJobEntry(w, "?POM:DefaultJob", POM.DefaultJob, fill, [] {
      GLOBALREQUEST = SelectRecord;
      klvjc::BROWSEJCHEADER();
      return GLOBALRESPONSE == RequestCompleted;
    });
  }
  form.Update();
  // Holds the job buffer until the function returns, so the chosen JobID has to be copied into POM
  // before that.
  const klv::abc::BufferGuard keep(JCH);
  JCHEADER.clear();
  JCH.JobID = POM.DefaultJob;
  GLOBALREQUEST = SelectRecord;
  klvjc::BROWSEJCHEADER();
  if (GLOBALRESPONSE != RequestCompleted) {
    w.select("?POM:DefaultJob");
    return Level::Notify;
  }
  POM.DefaultJob = JCH.JobID;
  return Level::Benign;
}

Level CheckOrderJob(klv::ui::Window& w, OrderJob& out) {
  // Clears what an earlier check left, since the returns below can come before every field is set.
  out = OrderJob{};
  // A copy that outlives the block: the guard restores JCH at its end, and the checks below still
  // need the job that was read.
  JCHEADER_Record job{};
  {
    const klv::abc::BufferGuard keep(JCH);
    JCHEADER.clear();
    JCH.JobID = POM.DefaultJob;
    out.found = JCHEADER.get(JCHEADER.KeyJobID) == 0;
    if (out.found) job = JCH;
  }
  // An id not on file is not refused here. The answer is Benign with found false, and the caller
  // has to look at found.
  if (!out.found) return Level::Benign;
  const std::string id = clip(POM.DefaultJob);
  auto refuse = [&] {
    POM.DefaultJob = "";
    w.display();
    w.select("?POM:DefaultJob");
    return Level::Notify;
  };
  if (job.Closed == 1) {
    if (GLO::AudibleBeeps) klv::ui::beep();
    klv::ui::message("Job " + id + " is closed to new transactions, please select a different " + "Job ID.",
                     "Job is Closed", MessageIcon::Exclamation);
    return refuse();
  }
  if (job.Active == 0) {
    if (GLO::AudibleBeeps) klv::ui::beep();
    if (klv::ui::message("Job " + id + " has been marked 'Inactive', are you sure you want to " +
                             "assign this invoice to this job",
                         "Assign to Inactive Job?", MessageIcon::Question, "&Yes|&No") != 1)
      return refuse();
  }
  // A rate of zero leaves the order's Taxable and TaxRate as they stand, so moving from a taxed
  // job to an untaxed one does not reset them here.
  if (job.APTaxRate.units() != 0) {
    POM.Taxable = 1;
    POM.TaxRate = job.APTaxRate.to_double();
    out.taxed = true;
  }
  out.name = job.JobName.str();
  return Level::Benign;
}

void ShowJobNotes() {
  for (const auto& n : klv::db::rows(NOTES, NOTES.KeyJobID, POM.DefaultJob.str()))
    if (n.RemindPlaces.str().find('D') != std::string::npos)
      klv::ui::message(clip(n.Heading) + "|" + klvap::invoice_form::WrapNote(n.Note.str()), "Important Job Note",
                       "~bell.ico", "", 1);
}

// APV is deliberately left unguarded, because the vendor read or picked is handed on in it to
// checks such as KeepInactiveVendor. With id 0 the return comes before APV is touched, so it still
// holds whatever was there before.
Level LookUpOrderVendor(klv::ui::Window& w) {
  if (POM.VendorID == 0) return Level::Benign;
  APVENDOR.clear();
  APV.VendorID = static_cast<klv::rt::ULong>(POM.VendorID);
  if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) return Level::Benign;
  // The list opens with an empty filter, and the caller's filter comes back on return.
  const klv::abc::BufferGuard keep(REPORTFILTER);
  REPORTFILTER = "";
  GLOBALREQUEST = SelectRecord;
  klvap::BrowseAPVendor();
  if (GLOBALRESPONSE != RequestCompleted) {
    w.select("?EnteredVendor");
    return Level::Notify;
  }
  POM.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
  return Level::Benign;
}

// Reads APV, so the vendor in POM.VendorID must have been loaded there first. An active vendor is
// taken without a question.
bool KeepInactiveVendor() {
  return APV.Active != 0 ||
         klv::ui::message("Vendor " + std::to_string(POM.VendorID) + ", " + clip(APV.VendorName) +
                              " has been marked inactive.  Are you sure you wish to select this vendor?",
                          "Inactive Vendor Selected", MessageIcon::Question, "&Yes|&No", 2) == 1;
}

bool VendorFromNameList(klv::ui::Window& w) {
  const long row = w.control("?LocalVendorName").selected;
  // The bounds are tested before the row is read, and a row with id 0 stands for no vendor. On
  // false POM.VendorID is unchanged.
  if (row < 1 || row > klvap::VendorQueue.records() || klvap::VendorQueue.at(row).VQVendorID == 0) return false;
  POM.VendorID = static_cast<klv::rt::Long>(klvap::VendorQueue.at(row).VQVendorID);
  return true;
}

void TakeAgentChoice(klv::ui::Window& w, const klv::ui::RowsSource& agents) {
  const long row = w.control("?POM:PreparedBy").selected;
  // List rows count from 1 and the vector from 0: row 3 reads rows[2]. With nothing selected (0)
  // the agent stays as it was.
  if (row >= 1 && row <= static_cast<long>(agents.rows.size()))
    POM.PreparedBy = agents.rows[static_cast<std::size_t>(row - 1)][0].as_text();
}

bool TakePrintMenu(klv::ui::Window& w, const std::string& field, int key, bool view) {
  if (key != Key::MouseRight || field != "?PrintPO" || view) return false;
  const int item = klv::ui::popup(
      "~preview.ico|&Preview the Report to Screen|~print.ico|Print Report Directly to Default Printer|"
      "~cross.ico|Cancel");
  // Set before the button is pressed, since the print that follows reads it; PrintSavedOrder sets
  // it back to 1. Choosing Cancel presses nothing, yet the key still counts as taken.
  if (item == 2) GLO::PrintPreview = 0;
  if (item == 1 || item == 2) w.post(klv::ui::Event::Accepted, "?PrintPO");
  return true;
}

bool TakeOrderEntryKey(klv::ui::Window& w, const std::string& field, int key, bool view,
                       std::span<const std::pair<const char*, const char*>> caseFields,
                       std::span<const DateEntryButton> dates,
                       std::span<const std::pair<const char*, const char*>> lookups, const DateOf& dateOf) {
  if (key == Key::MouseRight) {
    for (auto [equate, k] : caseFields)
      if (field == equate) {
        klvmisc::TextCaseMenu(w, equate, k);
        return true;
      }
    if (TakePrintMenu(w, field, key, view)) return true;
  }
  if (key == Key::F2) {
    if (PressCalendarOfEntry(w, field, dates)) return true;
    for (auto [entry, button] : lookups)
      if (field == entry) {
        w.post(klv::ui::Event::Accepted, button);
        return true;
      }
  }
  // A right click or F2 that matched nothing above also ends here, so the date keys' answer
  // decides whether the key was taken.
  return TakeDateKey(w, field, key, dates, dateOf);
}

void PrintSavedOrder() {
  // The print procedure takes no arguments; the order's id reaches it through this global, which
  // must be set before the call.
  DECIMALVARIABLE = POM.POID;
  klvap::PrintPurchaseOrderServer();
  if (GLO::PrintPreview == 0) GLO::PrintPreview = 1;
}

Level AskBeforeSave(klv::ui::Window& w, bool noLines) {
  if (clip(POM.PONumber).empty()) {
    w.select("?POM:PONumber");
    return Level::Notify;
  }
  // At most one question is asked: an order with neither vendor nor lines gets only the vendor
  // question, and a Yes there saves it without mention of the lines.
  if (POM.VendorID == 0) {
    if (klv::ui::message("No Vendor has been entered. Do you wish to |save this Purchase Order with no Vendor ID?",
                         "Save with No Vendor Specified", MessageIcon::Question, "&Yes|&No") != 1) {
      w.select("?EnteredVendor");
      return Level::Notify;
    }
  } else if (noLines &&
             klv::ui::message("No Line Items have been entered. Do you wish to |save this Purchase Order with no Line Items?",
                              "Save with No Line Items", MessageIcon::Question, "&Yes|&No") != 1) {
    return Level::Notify;
  }
  return Level::Benign;
}

}  // namespace klvap::purchasing
