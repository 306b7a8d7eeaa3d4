#pragma once
// The check run: what "&Print Checks", "Preview" and "Print &Alignment Check" of the check
// options window do. The run validates against the books and the set-up, prints the checks
// and vouchers, lets the user confirm or reprint them, prints the continuation sheets,
// marks the paid payments and hands its open transaction over the files a run changes to
// the posting controller (POSTTYPE 6), which commits it. On the database server that
// transaction opens as the run starts; on a company file, where a transaction locks the
// whole company, only once the printing and the questions are over, with the writes the
// run held meanwhile (CheckRunModule.hpp). Nothing of the run's payments, history or
// posting is saved before that commit: a process that ends before it leaves only the
// printed paper (and, on a company file, its print rows), and a note of the check numbers
// that may have printed (TellUnfinishedRun), removed as the posting commits.
#include <functional>
#include <string>
#include <string_view>

#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap::checks {

// The window's fields the run reads and the window's answers to it.
struct CheckOptionsFields {
  klv::rt::Short PostingFP = 0;        // the posting fiscal period
  klv::rt::Text<30> PostingFPDesc;     // its description
  klv::rt::Short TotalEFT = 0;         // electronic payments of the run
  klv::rt::Long TotalChecks = 0;       // checks of the run
  klv::rt::Long HighestNumber = 0;     // "Highest Check Number Needed:"
  klv::rt::Byte IncludeEFTInCount = 0;
  klv::rt::Decimal<15, 2> AccountBalance;
  std::function<void(std::string_view)> select;  // selects a control of the window
  std::function<void()> redisplay;               // shows the values again
  std::function<void()> rebuild;                 // the lists built again (available, hand payments)
  std::function<void()> show_posted;             // the hand payments, balance and totals shown again after posting
};

// How a run ended.
enum class RunEnd {
  Refused,    // a refusal, a "&No" or a cancel before the transaction: nothing changed
  Undone,     // rolled back after the transaction opened: the lists are rebuilt
  Posted,     // the posting controller committed the run (POSTTYPE 99)
  NotPosted,  // the posting controller returned without posting; the run is rolled back
};

// "&Print Checks": the whole run. The window closes after Posted and NotPosted.
RunEnd RunChecks(CheckOptionsFields& f);
// "Preview": the same run shown in the previewer; posts nothing and makes no waivers.
RunEnd PreviewChecks(CheckOptionsFields& f);
// "Print &Alignment Check": one sample check, the books untouched.
void PrintAlignmentCheckRun(CheckOptionsFields& f);

// Counts the checks and electronic payments of the run list (SelectVendor on) or of the
// available list into TotalChecks / TotalEFT and sets HighestNumber.
void UpdateRunTotals(CheckOptionsFields& f);

// The message of a run stopped by the process's end: the next opening of the check window
// tells the user which check numbers may have printed (and forgets the note). The note
// lies in the user's run folder. Said only of a run whose program has ended (at any
// station) and that did not post: a note gone by the time it is decided is not told.
void TellUnfinishedRun();
// The same of an instant check whose program ended between the save of its invoice with
// the check number and the end of its run: the number that may have printed.
void TellUnfinishedInstantCheck();
std::string UnfinishedRunNotePath();
// Adds print run `run_id` to the note of the run under way (on a company file its print
// rows are written before its posting): the rows of a run that ended unposted are removed
// as TellUnfinishedRun tells of it.
void NoteRunPrintRows(klv::rt::Long run_id);
// Whether a run note (process, its start and station) belongs to another program still
// running, on this station or another (klvdata::named_process_ended).
bool RunOfLiveProcess(const std::string& note);
// The check window's opening, after TellUnfinishedRun: the files a posted run left
// unattached are attached to its journal (FinishUnattachedRun), then whatever a run that
// ended left in the run folder (checks, vouchers, continuation sheets) is deleted, unless
// another program's run is using the folder.
void FinishLeftRun();

// The printing routines of the run (the layout dispatch, the paper and reprint windows,
// the continuation sheets, the attachments): the library's own; a test may put others in
// their place. PrintAPChecks answers what PrintChecksOutcome says (0 printed, 1
// cancelled, 2 failed).
struct CheckPrintingRoutines {
  std::function<int(int mode)> PrintAPChecks;
  std::function<void()> SwapPaperWindow;
  std::function<void()> APCheckReprintWindow;
  std::function<void()> PrintAPCheckContinuation;
  std::function<void()> AttachCheckPDFs;
};
CheckPrintingRoutines& PrintingRoutines();

}  // namespace klvap::checks
