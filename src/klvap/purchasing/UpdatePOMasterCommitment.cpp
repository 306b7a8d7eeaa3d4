// The subcontract commitment form: the window and its opening, priming a new commitment
// (issue date, purchasing agent, number, kind), the job entry, the cost code entry (its type
// letter, the budget line, the inactive and unsigned-contract messages, the cost code's
// subcontractor as the vendor, the lines of a new commitment), the vendor entry and the
// header's buttons. The lines, the budget panel, OK and closing are in
// UpdatePOMasterCommitment_Lines.cpp.
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"

#include "klvap/purchasing/OrderFormParts.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment_Form.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment_Rules.hpp"
#include "klvap/shared/DateEntries.hpp"
#include "klvap/shared/JobEntry.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/DROPLIST.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap::invoice_form {
std::string WrapNote(std::string text);  // the library's breaking of a note into lines
}

namespace klvap::commitment_form {

using namespace klvap::window_names;
namespace MOD = klvap::purchasing::MOD;
namespace rules = klvap::purchasing::commitment;
using purchasing::AllDigits;
using purchasing::Digits;

namespace {


// Both tables here go to SetEntryKeys at opening and to TakeEntryKeys at every field event, so a
// row added or removed changes both steps together.
constexpr std::pair<const char*, const char*> kCaseFields[] = {{"?POM:PONumber", "POM:PONumber"},
                                                               {"?POM:PreparedBy", "POM:PreparedBy"}};

constexpr klvap::DateEntryButton kDates[] = {{"?POM:IssueDate", "?CalIssueDate"},
                                             {"?POM:DeliverAfterDate", "?CalAcceptDate"}};

// The entries whose lookup button F2 presses.
constexpr std::pair<const char*, const char*> kLookups[] = {{"?EnteredVendor", "?CallLookupVendor"},
                                                            {"?POM:DefaultJob", "?CallLookupJob"},
                                                            {"?LOC:CostCode", "?CallLookupCostCode"}};

// Every name other than the accept date's entry answers with the issue date. A third row in kDates
// needs its own branch here, or its calendar would work on POM.IssueDate.
klv::rt::Long& EntryDate(std::string_view e) { return e == "?POM:DeliverAfterDate" ? POM.DeliverAfterDate : POM.IssueDate; }

// Clears SYS, sets the file to its start and reads the first record; false means that either step
// failed. It overwrites the SYS buffer, so a caller that needs the old contents has to guard them,
// as TakeCostCode does.
bool ReadCompany() {
  SYSTEMS.clear();
  return SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
}

}  // namespace

// ---- opening ----------------------------------------------------------------------------

Level Form::Init() {
  // The steps below depend on their order: the files are opened before PrimeUpdate, the order's id
  // and cost code are read only after it, and the lists are filled before Open shows the window.
  if (const Level l = OpenOrderWindow("UpdatePOMasterCommitment"); l != Level::Benign) return l;
  Build();
  RegisterTabs(5, 6);
  OpenOrderFiles({&POMASTERALIAS, &PODETAIL, &APINV, &APDETAIL, &APVENDOR, &DROPLIST, &IMAGES, &SYSTEMS, &USERFILE,
                  &USERLOG, &JCHEADER, &JCCOST, &JCCOD_FILE, &JCCOH_FILE, &NOTES});
  if (PrimeUpdate() != Level::Benign) return Level::Notify;
  Tabs.SetOrder(static_cast<klv::rt::ULong>(POM.POID));
  // A commitment keeps its cost code in the order's InvoiceNumber field, of which the first 14
  // characters are used. TakenCostCode starts with the same code, so a refusal of the clerk's
  // first change has a code to go back to.
  LOC_CostCode = POM.InvoiceNumber.str().substr(0, 14);
  TakenCostCode = LOC_CostCode;
  klvap::LoadVendorQueue();
  purchasing::ReadAgents(*AgentRows);
  for (const char* c : {"?POM:DefaultJob", "?LOC:CostCode", "?EnteredVendor", "?POM:PONumber", "?POM:PreparedBy"})
    EasyAutoEntry().Register(w, c, "UpdatePOMasterCommitment");
  if (Request == ChangeRecord || Request == ViewRecord) {
    // A vendor id of 0 means no vendor and shows as a blank entry, not as "0".
    EnteredVendor = POM.VendorID == 0 ? std::string() : std::to_string(POM.VendorID);
    {
      // The job is read only for its name, which is copied to LOC_JobName inside the block while
      // JCH is guarded. A job not found leaves the name blank.
      const klv::abc::BufferGuard keep(JCH);
      JCHEADER.clear();
      JCH.JobID = POM.DefaultJob;
      LOC_JobName = JCHEADER.get(JCHEADER.KeyJobID) == 0 ? JCH.JobName.str() : "";
    }
    // Looks the line up by POM.DefaultJob and LOC_CostCode, so both must be filled before this
    // call.
    ReadBudget();
    // The vendor's name and the locks (the clerk's right to change numbers among them) as
    // on the purchase order form.
    ShowSavedOrder();
  }
  // An order on file without an issue date gets today's date as it is opened; a date already there
  // is kept.
  if (POM.IssueDate == 0) POM.IssueDate = klv::rt::today();
  SetEntryKeys(kCaseFields, kDates, {"?POM:DefaultJob", "?LOC:CostCode", "?EnteredVendor"});
  RefreshLines();
  RefreshChangeOrders();
  RefreshReconciliation();
  BoldTabs();
  if (Request == ChangeRecord) Loaded.take(POMASTER);
  SetTitle("Adding a Subcontract Commitment", "Changing a Subcontract Commitment");
  Ready = true;
  Open();
  return Level::Benign;
}

// Controls are bound by reference to the POM record and the form's own fields. Code elsewhere
// therefore changes the field and calls w.display(), without setting the control itself.
void Form::Build() {
  auto add = [this](ControlKind k, const char* equate, const char* text, klv::ui::Control* parent) -> klv::ui::Control& {
    return w.add(k, equate, text, parent);
  };
  auto* sg = &add(ControlKind::Group, "?SubGroup", "Subcontract Information", nullptr);
  sg->place(4, 2, 300, 92);
  add(ControlKind::Prompt, "?POM:DefaultJob:Prompt", "Job ID", sg).place(10, 16, 48, 10);
  add(ControlKind::Entry, "?POM:DefaultJob", "", sg).bind(ref(POM.DefaultJob)).pict("@s10").place(60, 14, 56, 12);
  add(ControlKind::Button, "?CallLookupJob", "", sg).tip_text("Select a Job").place(118, 14, 14, 12).icon = "Lookup.ico";
  add(ControlKind::String, "?LOC:JobName", "", sg).bind(ref(LOC_JobName)).pict("@s60").place(136, 16, 164, 10);
  add(ControlKind::Prompt, "?LOC:CostCode:Prompt", "Cost Code", sg).place(10, 32, 48, 10);
  add(ControlKind::Entry, "?LOC:CostCode", "", sg).bind(ref(LOC_CostCode)).pict("@s15").place(60, 30, 56, 12);
  add(ControlKind::Button, "?CallLookupCostCode", "", sg).tip_text("Select a Cost Code").place(118, 30, 14, 12).icon =
      "Lookup.ico";
  add(ControlKind::String, "?LOC:CostCodeDescription", "", sg)
      .bind(ref(LOC_CostCodeDescription))
      .pict("@s60")
      .place(136, 32, 164, 10);
  add(ControlKind::Prompt, "?EnteredVendor:Prompt", "Subcontractor", sg).place(10, 48, 48, 10);
  add(ControlKind::Entry, "?EnteredVendor", "", sg).bind(ref(EnteredVendor)).pict("@s10").place(60, 46, 56, 12);
  // The hidden entry holds the numeric id and lies under the lookup button. The clerk types in
  // EnteredVendor, which is text because it takes either an id or the start of a name.
  auto& vid = add(ControlKind::Entry, "?POM:VendorID", "", sg).bind(ref(POM.VendorID)).pict("@n_6b");
  vid.place(118, 46, 30, 12);
  vid.hidden = true;
  add(ControlKind::Button, "?CallLookupVendor", "", sg).tip_text("Select a Vendor").place(118, 46, 14, 12).icon =
      "Lookup.ico";
  add(ControlKind::Combo, "?LocalVendorName", "", sg)
      .bind(ref(LocalVendorName))
      .pict("@s50")
      .list_format("200L(2)*@s50@")
      .rows(klv::ui::queue_source(klvap::VendorQueue))
      .place(136, 46, 164, 12);
  add(ControlKind::Button, "?MoreVendorInfo", "&More Vendor Info", sg).place(136, 64, 76, 14);
  add(ControlKind::Button, "?Envelope", "Envelope / Label", sg).place(216, 64, 76, 14);
  auto* mg = &add(ControlKind::Group, "?MiscGroup", "Miscellaneous", nullptr);
  mg->place(308, 2, 196, 92);
  add(ControlKind::Prompt, "?POM:PONumber:Prompt", "PO Number", mg).place(314, 16, 56, 10);
  add(ControlKind::Entry, "?POM:PONumber", "", mg).bind(ref(POM.PONumber)).pict("@s15").place(372, 14, 80, 12);
  add(ControlKind::Prompt, "?POM:IssueDate:Prompt", "Issue Date", mg).place(314, 32, 56, 10);
  add(ControlKind::Entry, "?POM:IssueDate", "", mg).bind(klv::rt::ref_date(POM.IssueDate)).pict("@d1b").place(372, 30, 56, 12);
  add(ControlKind::Button, "?CalIssueDate", "", mg).tip_text("Select a Date").place(430, 30, 14, 12).icon = "Calendar.ico";
  add(ControlKind::Prompt, "?POM:DeliverAfterDate:Prompt", "Accept Date", mg).place(314, 48, 56, 10);
  add(ControlKind::Entry, "?POM:DeliverAfterDate", "", mg)
      .bind(klv::rt::ref_date(POM.DeliverAfterDate))
      .pict("@d1b")
      .place(372, 46, 56, 12);
  add(ControlKind::Button, "?CalAcceptDate", "", mg).tip_text("Select a Date").place(430, 46, 14, 12).icon = "Calendar.ico";
  add(ControlKind::Prompt, "?POM:PreparedBy:Prompt", "Purch. Agent", mg).place(314, 64, 56, 10);
  add(ControlKind::Combo, "?POM:PreparedBy", "", mg)
      .bind(ref(POM.PreparedBy))
      .pict("@s20")
      .list_format("120L(2)|M@s30@")
      .rows(AgentRows)
      .place(372, 62, 120, 12);
  auto* sheet = &add(ControlKind::Sheet, "?CurrentTab", "", nullptr);
  sheet->place(4, 98, 500, 190);
  auto* lt = &add(ControlKind::Tab, "?Tab:Lines", "Line Item Detail", sheet);
  add(ControlKind::Prompt, "?Browse:2:Prompt", "This Commitment Detail Amounts", lt).place(10, 116, 200, 10);
  add(ControlKind::List, "?Browse:2", "", lt)
      .list_format("95L(2)|M~Description~L(1)@s60@62R(2)|M~Original Amount~L(1)@n-21.2@62R(2)|M~Prev. "
                   "Commitments~L(1)@n-21.2@52R(2)|~This Commitment~L(1)@n-13.2b@")
      .rows(LineRows)
      .place(10, 128, 290, 98);
  add(ControlKind::Button, "?Insert:2", "&Add", lt).place(10, 230, 42, 14);
  add(ControlKind::Button, "?Change:2", "&Change", lt).place(56, 230, 42, 14);
  add(ControlKind::Button, "?Delete:2", "&Delete", lt).place(102, 230, 42, 14);
  // Each row refers to a member of Budget or to a total, not to a value taken now. Budget is
  // changed by assigning a whole record to it, so these references go on showing the current cost
  // code's amounts.
  const struct {
    const char* equate;
    const char* text;
    klv::rt::Ref value;
    int y;
  } panel[] = {{"?JCC:OriginalBudget", "Original Estimate", ref(Budget.OriginalBudget), 116},
               {"?JCC:OriginalContract", "Original Contract", ref(Budget.OriginalContract), 128},
               {"?JCC:CurrentBudget", "Current Contract", ref(Budget.CurrentBudget), 140},
               {"?JCC:CostToDate", "Cost to Date", ref(Budget.CostToDate), 152},
               {"?LOC:TotalPrevious", "- Previously Committed", ref(LOC_TotalPrevious), 164}};
  // The prompt's name is made from the value's: "?JCC:CostToDate" gets the prompt
  // "?JCC:CostToDate:Prompt". Rows are 12 units apart and end at 164, just above the change orders
  // at 176.
  for (const auto& p : panel) {
    add(ControlKind::Prompt, (std::string(p.equate) + ":Prompt").c_str(), p.text, lt).place(306, p.y, 100, 10);
    add(ControlKind::String, p.equate, "", lt).bind(p.value).pict("@n14.2").place(420, p.y, 76, 10);
  }
  add(ControlKind::Prompt, "?ChangeOrders:Prompt", "Change Orders", lt).place(306, 176, 100, 10);
  add(ControlKind::List, "?ChangeOrders", "", lt)
      .list_format("130L(2)@s60@56R(2)|M@n14.2@")
      .rows(ChangeOrderRows)
      .place(306, 188, 190, 52);
  add(ControlKind::Prompt, "?LOC:Remaining:Prompt", "Remaining to Commit", lt).place(306, 246, 100, 10);
  add(ControlKind::String, "?LOC:Remaining", "", lt).bind(ref(LOC_Remaining)).pict("@n14.2").place(420, 246, 76, 10);
  // The totals' row below the line list: its label under the descriptions, each total under
  // the column it adds up (Original Amount, Prev. Commitments, This Commitment), ending
  // where the column's amounts end, following the columns as they are sized or scrolled.
  add(ControlKind::Prompt, "?Totals:Prompt", "Totals", lt).place(10, 264, 290, 10).under("?Browse:2", 1);
  // The ":2" keeps this name apart from the panel's control for the same amount. Both are bound to
  // one field, so the panel and the totals' row cannot show different figures.
  add(ControlKind::String, "?JCC:CurrentBudget:2", "", lt)
      .bind(ref(Budget.CurrentBudget))
      .pict("@n14.2")
      .place(10, 264, 290, 10)
      .under("?Browse:2", 2);
  add(ControlKind::String, "?LOC:TotalPrevious:2", "", lt)
      .bind(ref(LOC_TotalPrevious))
      .pict("@n14.2")
      .place(10, 264, 290, 10)
      .under("?Browse:2", 3);
  add(ControlKind::String, "?POM:POAmount", "", lt)
      .bind(ref(POM.POAmount))
      .pict("@n-14.2")
      .place(10, 264, 290, 10)
      .under("?Browse:2", 4);
  auto* rt = &add(ControlKind::Tab, "?Tab:Reconciliation", "Reconciliation", sheet);
  add(ControlKind::List, "?List", "", rt)
      .list_format("46L(2)|M~Invoice #~L(1)@s30@39R(1)|M~Date~L(1)@d1@60R(1)|M~Amount Reconciled~L(1)@n-15.2@")
      .rows(ReconRows)
      .place(10, 116, 486, 164);
  // Takes the same 5 and 6 that Init gives to RegisterTabs, and is told whether the order is only
  // viewed.
  Tabs.Build(w, *sheet, Request == ViewRecord, 5, 6);
  add(ControlKind::Button, "?PrintPO", "&Print Purchase Order", nullptr).alert(Key::MouseRight).place(4, 292, 96, 14);
  add(ControlKind::Button, "?OK", "&OK", nullptr).hot_key(Key::F10).make_default().place(352, 292, 48, 14);
  add(ControlKind::Button, "?Cancel", "Cancel", nullptr).place(404, 292, 48, 14);
  add(ControlKind::Button, "?Help", "&Help", nullptr).place(456, 292, 48, 14);
  w.place = {0, 0, 508, 310};
  Tabs.Place(w);
}

// ---- priming ----------------------------------------------------------------------------

void Form::PrimeFields() {
  // Runs for the first new commitment and again for each next one of a repeated insert, so
  // whatever the form holds about the commitment before must be reset here, not just the record's
  // fields.
  POM.IssueDate = klv::rt::today();
  POM.Taxable = 1;
  LOC_RecordSaved = 0;
  POM.SubCommitment = 1;
  // This field carries the cost code of a commitment, so it is blanked along with LOC_CostCode and
  // TakenCostCode below.
  POM.InvoiceNumber = "";
  LOC_JobName = "";  // the next commitment of a repeated insert starts with no job
  LOC_CostCode = "";
  TakenCostCode = "";
  // Lines set aside for the previous commitment must not be held against the new one.
  ReplacedLines.clear();
  LinesReplaced = false;
  LOC_CostCodeDescription = "";
  Budget = JCCOST_Record{};
  WindowManager::PrimeFields();
  purchasing::PrimeAgent(*AgentRows);
  std::string error;
  (void)purchasing::TakeNextPONumber(error);
  // A failure to get the next number is shown, but priming goes on and the form still opens.
  if (!error.empty()) klv::ui::message(error);
  NoteNumberGiven();
  // Without a company record SYS is cleared, so the tax rate comes from an empty record and not
  // from whatever the failed read left in the buffer.
  if (!ReadCompany()) SYSTEMS.clear();
  POM.TaxRate = SYS.DefaultTaxRate;
  // Repetitive insert: the next commitment starts with the vendor of the one saved.
  if (!clip(EnteredVendor).empty() && AllDigits(clip(EnteredVendor))) {
    // EnteredVendor is not reset above, so it still holds the id last entered, such as "125", and
    // that becomes the new order's vendor. Blank text or text with other characters than digits is
    // passed over.
    POM.VendorID = static_cast<klv::rt::Long>(std::stol(clip(EnteredVendor)));
    (void)ValidateVendor();
  }
  // Needed here as well as in Init: a repeated insert gets a new POID without passing through Init
  // again, and the tabs would otherwise stay with the order just saved.
  Tabs.SetOrder(static_cast<klv::rt::ULong>(POM.POID));
  // During the first priming the window is not yet open and Init fills the lists itself. For a
  // later commitment of a repeated insert this is what replaces the saved one's rows.
  if (w.is_open()) {
    RefreshLines();
    RefreshChangeOrders();
    RefreshReconciliation();
    BoldTabs();
  }
}



// ---- job --------------------------------------------------------------------------------

Level Form::TakeJob(bool lookup) {
  // In OK's pass over the fields (AcceptAll) the job is neither looked up nor checked again; the
  // method only redisplays. The same holds for a blank job, which is accepted.
  if (!AcceptAll)
    if (const Level l = purchasing::EnterOrderJob(*this, w, lookup); l != Level::Benign) return l;
  if (AcceptAll || clip(POM.DefaultJob).empty()) {
    w.display();
    return Level::Benign;
  }
  purchasing::OrderJob job;
  // The name is cleared on a refusal, so that no earlier job's name stands beside the refused id.
  if (purchasing::CheckOrderJob(w, job) != Level::Benign) {
    LOC_JobName = "";
    w.display();
    return Level::Notify;
  }
  if (job.found) {
    LOC_JobName = job.name;
    JOBFIELD = POM.DefaultJob;
    purchasing::ShowJobNotes();
  }
  // The change orders listed depend on the job, so they are read again once it has been accepted.
  RefreshChangeOrders();
  w.display();
  return Level::Benign;
}

// ---- cost code --------------------------------------------------------------------------

void Form::ReadBudget() {
  // The record is copied to Budget while JCC is guarded. When the job has no such line, Budget
  // becomes an empty record, so the panel shows zeros and not the amounts of the code before.
  const klv::abc::BufferGuard keep(JCC);
  if (rules::ReadBudgetLine(POM.DefaultJob.str(), LOC_CostCode.str(), COSTCODELEN)) {
    Budget = JCC;
    LOC_CostCodeDescription = JCC.Description.str().substr(0, 60);
  } else {
    Budget = JCCOST_Record{};
    LOC_CostCodeDescription = "";
  }
}

// A cost code refused: the entry goes back to the code taken before (blank on a new
// commitment), with its budget line, and is selected.
Level Form::RefuseCostCode() {
  // The code must be put back first, because ReadBudget looks the line up by LOC_CostCode. The
  // lists are refreshed after it, since their figures go with the budget line.
  LOC_CostCode = TakenCostCode;
  ReadBudget();
  RefreshChangeOrders();
  RefreshLines();
  w.display();
  w.select("?LOC:CostCode");
  return Level::Notify;
}

// Lines of the commitment on another cost code than `line`'s: the clerk is asked whether
// they are replaced by the new code's lines (Replaced: the lines removed) or the code goes
// back to theirs (Kept). Lines already invoiced are never replaced.
Form::OtherLines Form::ReplaceLinesOfAnotherCode(const JCCOST_Record& line) {
  // An empty answer means no line stands on another code, which is also the case for a commitment
  // without lines, and the new code can be taken without a question.
  const std::string linesCode = rules::OtherLinesCode(POM.POID, LOC_CostCode.str());
  if (linesCode.empty()) return OtherLines::None;
  bool replace = false;
  // Checked before the question, so the clerk is never offered a replacement that would remove
  // invoiced lines.
  if (rules::LinesInvoiced(POM.POID)) {
    klv::ui::message("The lines of this commitment are on cost code " + linesCode + " and have been invoiced.|" +
                         "Its cost code cannot be changed.",
                     "Change Cost Code", MessageIcon::Exclamation);
  } else {
    // The answer is the number of the button pressed, counted from 1, so 1 is Yes and anything
    // else keeps the lines.
    replace = klv::ui::message("The lines of this commitment are on cost code " + linesCode + ".|" +
                                   "Do you wish to replace them with the lines of cost code " + clip(line.EntryMask) +
                                   "?",
                               "Change Cost Code", MessageIcon::Question, "&Yes|&No") == 1;
  }
  if (!replace) {
    // The caller answers Kept with RefuseCostCode, which restores TakenCostCode. Setting it to the
    // lines' own code makes the entry agree with the lines, even if another code had been taken
    // last.
    TakenCostCode = linesCode;
    return OtherLines::Kept;
  }
  const auto lines = klv::db::rows(PODETAIL, PODETAIL.KeyPOID, POM.POID);
  // Only the first replacement on a changed commitment is set aside. If the clerk goes from code A
  // to B and then to C, ReplacedLines still holds A's lines, and B's do not overwrite them. A new
  // commitment sets none aside.
  if (!LinesReplaced && Request != InsertRecord) {
    ReplacedLines = lines;
    LinesReplaced = true;
  }
  // The lines go with what they book (a commitment on file booked them as they were
  // written), in one transaction, as they are stored then.
  const klv::rt::Long poid = POM.POID;
  // The first line that cannot be deleted ends the loop, and its error text becomes the result of
  // the transaction. An empty string means that every line was deleted.
  const std::string e = purchasing::InTransaction(SaveSeconds, [poid]() -> std::string {
    for (const auto& l : klv::db::rows(PODETAIL, PODETAIL.KeyPOID, poid))
      if (std::string x = purchasing::DeleteOrderLine(l.DetailID); !x.empty()) return x;
    return {};
  });
  // A failed removal is treated like the answer No: the error is shown and the entry goes back to
  // the lines' code, so no new lines are generated beside the old ones.
  if (!e.empty()) {
    klv::ui::message(e);
    TakenCostCode = linesCode;
    return OtherLines::Kept;
  }
  return OtherLines::Replaced;
}

// Works in stages: complete the code, find it on the job or have it chosen, read its budget line,
// settle lines on another code, then take it and fill in vendor and lines. Every refusal comes
// before TakenCostCode is set, so RefuseCostCode can still restore the earlier code.
Level Form::TakeCostCode(bool lookup) {
  const long L = COSTCODELEN;
  // The type letter, also in OK's pass over the fields.
  LOC_CostCode = rules::CompleteCostCode(LOC_CostCode.str(), L);
  JOBFIELD = POM.DefaultJob;
  // Skipped in OK's pass, so OK never opens the list. A blank code without the lookup button also
  // passes by and is handled further down.
  if (!AcceptAll && (lookup || !clip(LOC_CostCode).empty())) {
    const klv::abc::BufferGuard keep(JCC);
    const bool typed = !clip(LOC_CostCode).empty();
    const bool onJob = typed && rules::ReadBudgetLine(POM.DefaultJob.str(), LOC_CostCode.str(), L);
    // A code the job does not have is never taken: the clerk is told so, and the list opens
    // on the nearest of the job's codes, which is taken only when chosen.
    if (typed && !onJob && !clip(POM.DefaultJob).empty())
      klv::ui::message("Cost code " + clip(LOC_CostCode) + " is not a cost code of job " + clip(POM.DefaultJob) +
                           ".|Choose one of the job's cost codes from the list.",
                       "Invalid Cost Code", MessageIcon::Exclamation);
    // Opens for the lookup button even when the typed code is valid, and for a code not found.
    // With no job entered the code counts as not found, so the list opens without the message
    // above.
    if (lookup || !onJob) {
      JCCOST.clear();
      JCC.JobID = POM.DefaultJob;
      JCC.EntryMask = LOC_CostCode.str();
      // Every budget line of the job, the cost codes only (no invoice form's marker).
      const klv::abc::BufferGuard keepFilter(REPORTFILTER);
      REPORTFILTER = "UpdatePOMasterCommitment";
      // The list is asked to select through GLOBALREQUEST and leaves the chosen line in JCC. Any
      // response but RequestCompleted means nothing was chosen and counts as a refusal.
      GLOBALREQUEST = SelectRecord;
      klvjc::BROWSEJCCOST();
      if (GLOBALRESPONSE != RequestCompleted) return RefuseCostCode();
      // Must be copied inside this block, while JCC still holds the chosen line.
      LOC_CostCode = JCC.EntryMask.str();
    }
  }
  w.display();
  if (clip(LOC_CostCode).empty()) {
    // Lines stay on the code they were made for: a commitment with lines keeps a code.
    if (!rules::OtherLinesCode(POM.POID, "").empty()) return RefuseCostCode();
    // A blank code is a valid entry once no lines depend on it. The budget is emptied with it so
    // that the panel does not keep the former code's amounts.
    TakenCostCode = "";
    Budget = JCCOST_Record{};
    LOC_CostCodeDescription = "";
    RefreshChangeOrders();
    RefreshLines();
    return Level::Benign;
  }
  // The line is read again because the code may have come from the list. The copy is used for the
  // rest of the method, after the guard on JCC has ended.
  JCCOST_Record line{};
  {
    const klv::abc::BufferGuard keep(JCC);
    if (rules::ReadBudgetLine(POM.DefaultJob.str(), LOC_CostCode.str(), L)) line = JCC;
    else if (!AcceptAll) klv::ui::message(klv::db::error() + " Reading JCCost");
  }
  // This test does not depend on AcceptAll, so an inactive code is refused in OK's pass too, not
  // only when it is typed or chosen.
  if (line.Inactive) {
    klv::ui::message("Cost Code " + clip(line.EntryMask) + " - " + clip(line.Description) + "|" +
                         "has been marked inactive.",
                     "Cannot Select Inactive Cost Code", MessageIcon::Exclamation);
    return RefuseCostCode();
  }
  const OtherLines other = AcceptAll ? OtherLines::None : ReplaceLinesOfAnotherCode(line);
  if (other == OtherLines::Kept) return RefuseCostCode();
  // From here on the code counts as taken, and a later refusal goes back to this one.
  TakenCostCode = LOC_CostCode;
  Budget = line;
  LOC_CostCodeDescription = line.Description.str().substr(0, 60);
  // The rest acts only on an entry by the clerk. Done again in OK's pass, it would put the cost
  // code's subcontractor over a vendor chosen by hand.
  if (!AcceptAll) {
    {
      const klv::abc::BufferGuard keep(SYS);
      // Warns only when the company asks for it, the line has a contract date and the contract is
      // not marked signed. The code stays taken after the message.
      if (ReadCompany() && SYS.WarnUnsignedContract == 1 && line.ContractDate != 0 && line.ContractSigned == 0)
        klv::ui::message("The signed contract form for this subcontract|has not been received from the subcontractor",
                         "Unsigned Contract Warning", MessageIcon::Asterisk);
    }
    // With no job entered, the job of the chosen budget line becomes the order's job. This comes
    // before the lines are generated, which need it.
    if (clip(POM.DefaultJob).empty()) POM.DefaultJob = line.JobID;
    // The cost code's subcontractor becomes the vendor; a reconciled commitment keeps the
    // vendor its invoices were entered for.
    const bool vendor_fixed = Request == ChangeRecord && POM.Reconciled != 0;
    if (!vendor_fixed) {
      if (line.VendorNo != 0) {
        POM.VendorID = line.VendorNo;
        EnteredVendor = std::to_string(line.VendorNo);
        const klv::abc::BufferGuard keep(APV);
        APVENDOR.clear();
        APV.VendorID = static_cast<klv::rt::ULong>(line.VendorNo);
        LocalVendorName = APVENDOR.get(APVENDOR.KeyVendorID) == 0 ? APV.VendorName.str() : "";
        // Terms are taken over only when the vendor was found and has a name; otherwise APV holds
        // nothing useful and the order keeps the terms it had.
        if (!clip(LocalVendorName).empty()) POM.Terms = APV.DueTerms.str();
        VendorNotes();
      } else {
        // A cost code without a subcontractor clears the vendor of the code before, and the cursor
        // goes to the vendor entry for the clerk to fill in.
        EnteredVendor = "";
        POM.VendorID = 0;
        LocalVendorName = "";
        w.select("?EnteredVendor");
      }
    }
    // A new commitment's lines, and the lines that replace those of another code.
    if ((Request == InsertRecord && LineIDs.empty()) || other == OtherLines::Replaced) {
      // Written with what they book when the commitment is on file (a new one's are booked
      // by its first save), in one transaction.
      const klv::rt::Long poid = POM.POID;
      const std::string job = POM.DefaultJob.str(), code = LOC_CostCode.str();
      if (std::string e = purchasing::InTransaction(SaveSeconds, [&]() -> std::string {
            // The snapshot has to come before the lines are written. BookLinesNow is given this
            // earlier state to compare with, and a snapshot taken afterwards would already include
            // the new lines.
            const purchasing::CommitmentSnapshot before = purchasing::TakeSnapshot(poid);
            if (std::string x = rules::GenerateCommitmentLines(poid, job, code, L); !x.empty()) return x;
            if (!purchasing::OrderOnFile(poid)) return {};
            purchasing::CommitmentSnapshot now;
            return purchasing::BookLinesNow(before, poid, now);
          });
          !e.empty())
        klv::ui::message(e);
    }
  }
  // Comes after the lines are written or replaced, so that the lists and totals show what is now
  // stored.
  RefreshChangeOrders();
  RefreshLines();
  return Level::Benign;
}

// The important notes of the vendor a cost code supplied (remind types 1 and 3).
void Form::VendorNotes() {
  // Reads by POM.VendorID, so the vendor must be set before the call. Each matching note is a
  // message of its own.
  for (const auto& n : klv::db::rows(NOTES, NOTES.KeyVendorID, static_cast<klv::rt::ULong>(POM.VendorID)))
    if (n.RemindType == 1 || n.RemindType == 3)
      klv::ui::message(clip(n.Heading) + "|" + klvap::invoice_form::WrapNote(n.Note.str()), "Important Vendor Note",
                       "~bell.ico", "", 1);
}

// ---- vendor -----------------------------------------------------------------------------

// The typed vendor: digits are an id; other text the start of a name (none matching opens
// the picker; the first match is taken).
Level Form::TakeVendorTyped() {
  // Both ways end in ValidateVendor: an id goes there directly, while a name is first turned into
  // POM.VendorID.
  if (VendorIdTyped()) return ValidateVendor();
  const std::string typed = EnteredVendor.str();
  // Compared in capitals on both sides, so "acm" finds "Acme".
  const std::string start = klv::rt::upper(clip(typed));
  klv::rt::ULong first = 0;
  {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorName = clip(typed);
    // Setting the key goes to the first name at or after the typed text, which need not begin with
    // it. For "acm" the next vendor might be "Baker"; "BAK" is not "ACM", so first stays 0 and the
    // whole list opens.
    if (APVENDOR.set(APVENDOR.KeyVendorName, APVENDOR.KeyVendorName) == 0 && APVENDOR.next() == 0 &&
        klv::rt::upper(APV.VendorName.str().substr(0, start.size())) == start)
      first = APV.VendorID;
  }
  if (first == 0) return VendorFromWholeList();
  POM.VendorID = static_cast<klv::rt::Long>(first);
  return ValidateVendor();
}

// The common end of a typed id, a typed name, a choice from the name list and a vendor carried
// over by PrimeFields. It works from POM.VendorID, which the caller must have set, and does
// nothing in OK's pass.
Level Form::ValidateVendor() {
  if (AcceptAll) return Level::Benign;
  if (purchasing::LookUpOrderVendor(w) != Level::Benign) return Level::Notify;
  // Rewritten from the id, so a name typed by the clerk is replaced by the number of the vendor it
  // led to.
  EnteredVendor = POM.VendorID == 0 ? std::string() : std::to_string(POM.VendorID);
  if (POM.VendorID == 0) {
    LocalVendorName = "";
    w.display();
    return Level::Benign;
  }
  // An inactive vendor that is not kept is removed from the id, the entry and the name together,
  // so none of the three still shows it.
  if (!purchasing::KeepInactiveVendor()) {
    POM.VendorID = 0;
    EnteredVendor = "";
    LocalVendorName = "";
    w.display();
    w.select("?EnteredVendor");
    return Level::Notify;
  }
  LocalVendorName = APV.VendorName;
  POM.Terms = APV.DueTerms.str();
  w.display();
  return Level::Benign;
}

// ---- events -----------------------------------------------------------------------------

void Form::BoldTabs() {
  // 700 is bold and 400 normal weight, so the clerk sees without opening a tab whether it holds
  // anything.
  w.control("?Tab:Attachments").font_weight = Tabs.HasAttachments() ? 700 : 400;
  w.control("?Tab:Notes").font_weight = Tabs.HasNotes() ? 700 : 400;
}

// The order of the tests matters: those above the test for viewing also run for a viewed
// commitment, while the lookups and entry checks below it do not.
Level Form::TakeAccepted() {
  const std::string f(w.field());
  const bool view = Request == ViewRecord;
  // An empty result means the button is not one of those TakeOrderButton handles, and the tests
  // below go on.
  if (const auto l = TakeOrderButton(f)) return *l;
  if (f == "?MoreVendorInfo" || f == "?Envelope") {
    if (POM.VendorID == 0) return Level::Benign;
    // For vendor 125 the filter reads "APVendor  125", the id starting at the eleventh character;
    // the two spaces are part of the text.
    REPORTFILTER = "APVendor  " + std::to_string(POM.VendorID);
    klvmisc::BROWSEENVELOPE();
    return Level::Benign;
  }
  if (f == "?Insert:2") return AddLine();
  // Accepting a row in the list does the same as the Change button. In a viewed commitment both
  // open the line for viewing only.
  if (f == "?Change:2" || f == "?Browse:2") return ChangeLine(view ? ViewRecord : ChangeRecord);
  if (f == "?Delete:2") return ChangeLine(DeleteRecord);
  if (TakeCalendarButton(w, f, kDates, EntryDate, [this] { Update(); })) return Level::Benign;
  if (view) return BrowseWindow::TakeAccepted();
  if (f == "?CallLookupJob") return TakeJob(true);
  if (f == "?CallLookupCostCode") {
    // Brings the typed text into LOC_CostCode first, since this path returns before the base class
    // handles the event; the list then opens at what the clerk has typed.
    Update();
    return TakeCostCode(true);
  }
  if (f == "?CallLookupVendor") return TakeVendorLookup();
  // The base class goes first, and anything but Benign from it ends the event before the checks of
  // the single entries run.
  if (const Level l = BrowseWindow::TakeAccepted(); l != Level::Benign) return l;
  // The test on the start of the name covers every "?POM:" entry, including one added later; the
  // two entries with other names are listed singly.
  if (f.rfind("?POM:", 0) == 0 || f == "?EnteredVendor" || f == "?LOC:CostCode") EasyAutoEntry().TakeAccepted(w, f);
  if (f == "?POM:PONumber" && !AcceptAll) NoteNumberGiven();
  if (f == "?POM:DefaultJob") return TakeJob(false);
  if (f == "?LOC:CostCode") return TakeCostCode(false);
  if (f == "?EnteredVendor") return AcceptAll ? Level::Benign : TakeVendorTyped();
  if (f == "?LocalVendorName") {
    // Goes on to the vendor check only if the name list yielded a vendor; otherwise the order
    // keeps the one it has.
    if (!AcceptAll && purchasing::VendorFromNameList(w)) return ValidateVendor();
  }
  return Level::Benign;
}

Level Form::TakeNewSelection() {
  // The agent is handled as the selection moves, before the base class sees the event, and not
  // when the entry is accepted.
  if (w.field() == "?POM:PreparedBy") purchasing::TakeAgentChoice(w, *AgentRows);
  return WindowManager::TakeNewSelection();
}

Level Form::TakeFieldEvent() { return TakeEntryKeys(kCaseFields, kDates, kLookups, EntryDate, false); }

// ---- after the save ---------------------------------------------------------------------

void Form::TakeCompleted() {
  // Once saved, the commitment stands on its new lines, so the ones set aside are dropped before
  // the base class finishes, and a later change starts with nothing held.
  ReplacedLines.clear();
  LinesReplaced = false;
  OrderForm::TakeCompleted();
}

}  // namespace klvap::commitment_form

namespace klvap {

void UpdatePOMasterCommitment() { RunForResponse<commitment_form::Form>(); }

}  // namespace klvap
