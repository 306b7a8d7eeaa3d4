// The purchase order line form: where a line's cost goes. The detail type and what it
// shows and clears; the job (search, "0" fill, closed and inactive jobs, important notes);
// the cost code (type letter, budget line by its id, inactive codes, the change-order
// link, the subcontractor of the code); the change order; the account; the equipment and
// its cost category; their lookup buttons and descriptions.
#include <vector>

#include "klvap/invoices/DistributionLineRules.hpp"
#include "klvap/purchasing/UpdatePODetail_Form.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/file.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"
#include "siblings/klvmisc/BROWSETEXT.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"

namespace klvap::purchasing::po_line {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::Event;
using klv::ui::MessageIcon;

namespace {
// The fields these texts go into (Distribution1, Distribution2 and ChangeOrderDescription) hold 40
// characters, so longer names are cut here; a shorter text comes back whole.
std::string cut40(const std::string& s) { return s.substr(0, std::min<std::size_t>(s.size(), 40)); }
}  // namespace

// ---- descriptions ------------------------------------------------------------------------
void LineForm::FillDescriptions() {
  // The detail type decides which POD fields are read and what the two shared description lines
  // mean: job and cost code, account alone, or equipment and category.
  const std::string type = clip(POD.DetailType.str());
  if (type == "Job") {
    // The order of the tests matters: a blank id skips the read, and JCH is used once ReadJob has
    // reported that it holds the job.
    Distribution1 = !clip(POD.JobID.str()).empty() && ReadJob(POD.JobID.str()) ? cut40(JCH.JobName.str()) : "";
    Distribution2 = !clip(POD.CostCode.str()).empty() && ReadBudget(POD.JobID.str(), POD.CostCode.str())
                        ? cut40(JCC.Description.str())
                        : "";
    // Runs after the two descriptions because it may replace the cost code with the change order
    // line's own and then fill Distribution2 again.
    if (POD.CODID != 0) ChangeOrderDetails();
  } else if (type == "G/L Account") {
    if (ReadAccount(POD.Account.str())) Distribution1 = cut40(GLM.Description.str());
  } else if (type == "Equipment") {
    if (ReadEquipment(POD.EquipmentID.str())) Distribution1 = cut40(EQH.Description.str());
    // The description comes from the category's own record (EQD), while CategoryAccepted checks
    // the entry against the equipment's cost row (EQC).
    if (ReadCategory(POD.CostCategory.str())) Distribution2 = cut40(EQD.Description.str());
  }
}

// The change order line of POD:CODID and its header: the description, a blank change
// order number, and the cost code the line belongs to.
void LineForm::ChangeOrderDetails() {
  // Blanked first, so that each early return below leaves no description of an earlier change
  // order on the form.
  ChangeOrderDescription = "";
  JCCOD_FILE.clear();
  JCCOD.CODID = POD.CODID;
  // A zero link means the line stands for no change order. With that, or with a line that cannot
  // be read, the order line's number and cost code stay as they are.
  if (POD.CODID == 0 || JCCOD_FILE.get(JCCOD_FILE.KeyCODID) != 0) return;
  const std::string code = clip(JCCOD.CostCode.str());
  JCCOH_FILE.clear();
  JCCOH.COID = JCCOD.COID;
  if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0) return;
  ChangeOrderDescription = cut40(JCCOH.Description.str());
  // A number already present is kept. A caller that wants it taken from the header blanks
  // POD.ChangeOrder first, as CostCodeAccepted does for a link waiting in TEST.
  if (clip(POD.ChangeOrder.str()).empty()) POD.ChangeOrder = JCCOH.ChangeOrderNo;
  if (clip(POD.CostCode.str()) != code) {
    // The cost code of the change order line; its reactions run again, keeping the link.
    POD.CostCode = code;
    // A refused code has already been blanked by InactiveCostCode, so there is no budget line left
    // to check or describe.
    if (!InactiveCostCode()) return;
    if (!AcceptAll) {
      SubcontractorCheck(false);
      Distribution2 = ReadBudget(POD.JobID.str(), POD.CostCode.str()) ? cut40(JCC.Description.str()) : "";
    }
  }
}

// ---- detail type ---------------------------------------------------------------------------
void LineForm::DetailTypeChosen() {
  const std::string type = clip(POD.DetailType.str());
  // Each of these helpers works only when its own key field is filled, because the description
  // lines are shared between the types. Choosing "Job" again on a job line finds account and
  // equipment blank, so the job's name in Distribution1 survives.
  auto clearAccount = [&] {
    if (clip(POD.Account.str()).empty()) return;
    POD.Account = "";
    Distribution1 = "";
  };
  auto clearEquipment = [&] {
    if (clip(POD.EquipmentID.str()).empty()) return;
    POD.EquipmentID = "";
    POD.CostCategory = "";
    Distribution1 = "";
    Distribution2 = "";
  };
  // The cost code, the change order number and its CODID depend on the job, so they go with it; a
  // CODID left behind would tie the line to another job's change order.
  auto clearJob = [&] {
    if (clip(POD.JobID.str()).empty()) return;
    POD.JobID = "";
    POD.CostCode = "";
    POD.ChangeOrder = "";
    POD.CODID = 0;
    Distribution1 = "";
    Distribution2 = "";
    ChangeOrderDescription = "";
  };
  if (type == "Job") {
    clearAccount();
    clearEquipment();
  } else if (type == "G/L Account") {
    clearEquipment();
    clearJob();
  } else if (type == "Equipment") {
    clearAccount();
    clearJob();
  } else if (type == "Inventory") {
    // Inventory uses neither description line. They are blanked outright here because the helpers
    // leave them alone when their key fields are already empty.
    Distribution1 = "";
    Distribution2 = "";
    clearAccount();
    clearEquipment();
    clearJob();
  }
  // Set before ShowDetailType, so that the flag is already on when the controls for the type are
  // shown.
  ChangeOrdersShown = true;
  ShowDetailType();
}

// ---- job ------------------------------------------------------------------------------------
// Step 1: a typed text that is no job id is looked for among the ids and the names.
bool LineForm::JobSearch() {
  // The text is kept as typed before the search is handed POD.JobID. A false result makes
  // JobAccepted stop before it fills or reads the job.
  LOC_JobSearch = clip(POD.JobID.str());
  return line_reads::SearchJob(w, "?POD:JobID", POD.JobID);
}

Level LineForm::JobAccepted() {
  // The final pass over all fields repeats none of the searches, lookups, questions and notes
  // below; they belong to the entry of the job itself.
  if (AcceptAll) return Level::Benign;
  if (!JobSearch()) return Level::Notify;
  // The zero fill follows the search, which has to see the text as typed: part of a job name must
  // not be treated as an id first.
  POD.JobID = invoices::line::FillWithZeros(POD.JobID.str(), JOBIDLEN);
  w.display("?POD:JobID");
  const std::string job = clip(POD.JobID.str());
  if (job.empty()) {
    Distribution1 = "";
    return Level::Benign;
  }
  if (!ReadJob(job)) {
    JCHEADER.clear();
    // The unmatched id is placed in the JCH buffer before the lookup, and the chosen job is taken
    // from the same field afterwards.
    JCH.JobID = POD.JobID;
    if (Run(LookupJob, SelectRecord) != RequestCompleted) {
      w.select("?POD:JobID");
      return Level::Notify;
    }
    POD.JobID = JCH.JobID;
  }
  // Read again because the job may now be the one chosen in the lookup; Closed, Active and JobName
  // below must belong to the id in POD.
  if (!ReadJob(POD.JobID.str())) return Level::Benign;
  const std::string id = clip(POD.JobID.str());
  // A closed job is refused outright, an inactive one may be confirmed. A job that is both gets
  // just the closed message, since that test comes first.
  bool refused = JCH.Closed == 1;
  if (refused) {
    Beep();
    klv::ui::message("Job " + id + " is closed to new transactions, please select a different Job ID.", "Job is Closed",
                     MessageIcon::Exclamation);
  } else if (JCH.Active == 0) {
    Beep();
    // Buttons count from 1, so 1 is Yes, and any other answer refuses the job.
    refused = klv::ui::message("Job " + id +
                                   " has been marked 'Inactive', are you sure you want to assign this invoice to this job",
                               "Assign to Inactive Job?", MessageIcon::Question, "&Yes|&No", 1) != 1;
  }
  if (refused) {
    POD.JobID = "";
    Distribution1 = "";
    w.display();
    w.select("?POD:JobID");
    return Level::Notify;
  }
  Distribution1 = cut40(JCH.JobName.str());
  // JOBFIELD tells the lookups which job they are for, so it is set once the job has been
  // accepted.
  JOBFIELD = POD.JobID;
  DefaultCostCode();
  ImportantJobNotes();
  return Level::Benign;
}

void LineForm::ImportantJobNotes() {
  // The notes are gathered first and shown after the loop, so no message waits for the user in the
  // middle of the keyed read.
  std::vector<std::string> shown;
  NOTES.clear();
  NOTE.JobID = clip(POD.JobID.str());
  if (NOTES.set(NOTES.KeyJobID, NOTES.KeyJobID) == 0)
    while (NOTES.next() == 0 && clip(NOTE.JobID.str()) == clip(POD.JobID.str()))
      if (NOTE.RemindFlags.str().find('D') != std::string::npos)
        shown.push_back(invoices::line::NoteMessage(NOTE.Heading.str(), NOTE.Note.str()));
  for (const auto& text : shown) klv::ui::message(text, "Important Job Note", "~bell.ico", "&OK");
}

// ---- cost code ------------------------------------------------------------------------------
bool LineForm::InactiveCostCode() {
  // True means the code may stay: it is blank, has no budget line, or is active. JCC.Inactive is
  // tested last because it has a meaning only after ReadBudget has found the record.
  if (clip(POD.CostCode.str()).empty() || !ReadBudget(POD.JobID.str(), POD.CostCode.str()) || JCC.Inactive == 0)
    return true;
  klv::ui::message("Cost Code " + clip(POD.CostCode.str()) + " - " + clip(JCC.Description.str()) +
                       "|has been marked inactive.",
                   "Cannot Select Inactive Cost Code", MessageIcon::Exclamation);
  POD.CostCode = "";
  w.display("?POD:CostCode");
  w.select("?POD:CostCode");
  return false;
}

// The cost code's subcontractor: a reminder of another vendor, or the offer to assign the
// order's vendor to a subcontract code without one (worded as the entry or the lookup
// button asks it).
void LineForm::SubcontractorCheck(bool fromButton) {
  if (!ReadBudget(POD.JobID.str(), POD.CostCode.str())) return;
  const std::string mask = clip(JCC.EntryMask.str());
  // With the order for vendor 120, a code assigned to 305 gives the reminder, one assigned to 120
  // gives nothing, and a type "S" code with vendor 0 leads to the offer below. The reminder
  // changes no data.
  if (JCC.VendorNo != 0 && JCC.VendorNo != POM.VendorID) {
    const std::string name = ReadVendorAlias(JCC.VendorNo) ? clip(APVA.VendorName.str()) : "";
    klv::ui::message("Cost Code " + mask + " on this job has been associated with|vendor " +
                         std::to_string(JCC.VendorNo) + " (" + name + ").",
                     "Vendor Preference Reminder", MessageIcon::Information);
  } else if (clip(JCC.CostType.str()) == "S" && JCC.VendorNo == 0) {
    const std::string name = ReadVendorAlias(POM.VendorID) ? clip(APVA.VendorName.str()) : "";
    const std::string vendor = "Vendor " + std::to_string(POM.VendorID) + " (" + name + ")?";
    const std::string text =
        fromButton ? "A subcontractor has not yet been assigned to Cost |Code " + mask +
                         " on this job. Would you like to assign|" + vendor
                   : "A subcontractor has not yet been assigned to Cost Code|" + mask +
                         " on this job. Would you like to assign|" + vendor;
    if (klv::ui::message(text, "Assign Subcontractor to Cost Code?", MessageIcon::Question, "&Yes|&No", 1) != 1)
      return;
    // This updates the job's budget record at once, not with the order line. The put writes
    // whatever JCC holds, so nothing between ReadBudget above and this point may read another
    // budget line.
    JCC.VendorNo = POM.VendorID;
    if (JCCOST.put() != 0) klv::ui::message(klv::db::error() + " Saving JCCost");
  }
}

Level LineForm::CostCodeAccepted() {
  JOBFIELD = POD.JobID;
  POD.CostCode = line::CompleteCostCode(POD.CostCode.str(), COSTCODELEN);
  w.display("?POD:CostCode");
  if (!AcceptAll && !clip(POD.CostCode.str()).empty()) {
    JCCOST.clear();
    // The budget line is looked up by an id built from job and cost code together; when none
    // exists, the user must choose a code from the list or stay in the field.
    JCC.RecordID = line::BudgetRecordID(POD.JobID.str(), POD.CostCode.str(), COSTCODELEN);
    if (JCCOST.get(JCCOST.KeyRecordID) != 0) {
      JCCOST.clear();
      JCC.EntryMask = POD.CostCode;
      REPORTFILTER = "UpdatePODetail";  // the job's cost codes
      if (Run(LookupCostCode, SelectRecord) != RequestCompleted) {
        w.select("?POD:CostCode");
        return Level::Notify;
      }
      POD.CostCode = JCC.EntryMask;
    }
  }
  // Tested before the link is touched, so a refused code leaves the change order as it was.
  if (!InactiveCostCode()) return Level::Notify;
  // The change-order link follows the cost code: a change-order line chosen in a lookup
  // (waiting in TEST) is taken; otherwise a typed cost code drops the link, while the
  // final pass keeps the change order typed or chosen as it stands.
  if (TEST != 0) {
    POD.CODID = TEST;
    // Zeroed as it is taken, so that the same choice is not applied again at the next cost code
    // entry.
    TEST = 0;
    // Blanked so that ChangeOrderDetails fills in the number from the header of the newly linked
    // line.
    POD.ChangeOrder = "";
    ChangeOrderDetails();
  } else if (!AcceptAll) {
    POD.CODID = 0;
    POD.ChangeOrder = "";
    // With CODID at 0 this call does no more than blank the change order description.
    ChangeOrderDetails();
  }
  if (!AcceptAll) {
    SubcontractorCheck(false);
    Distribution2 = ReadBudget(POD.JobID.str(), POD.CostCode.str()) ? cut40(JCC.Description.str()) : "";
  }
  return Level::Benign;
}

// ---- change order ---------------------------------------------------------------------------
void LineForm::ChangeOrderAccepted() {
  const std::string number = clip(POD.ChangeOrder.str());
  // Emptying the number is how the user removes the link, so the id and the description go too.
  if (number.empty()) {
    POD.CODID = 0;
    ChangeOrderDescription = "";
    return;
  }
  if (clip(POD.JobID.str()).empty()) {
    klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                     MessageIcon::Information);
    return;
  }
  if (clip(POD.CostCode.str()).empty()) {
    // A number alone does not settle which change order line is meant, because the match below
    // needs a cost code; the lookup button is pressed for the user instead.
    Press("?LOOKUP:CHANGEORDER");
    return;
  }
  const std::string job = clip(POD.JobID.str()), code = clip(POD.CostCode.str());
  // Several headers of a job may carry the same number, so all their ids are collected before
  // their lines are searched for the cost code.
  std::vector<Long> orders;
  JCCOH_FILE.clear();
  JCCOH.JobID = job;
  if (JCCOH_FILE.set(JCCOH_FILE.KeyJobID, JCCOH_FILE.KeyJobID) == 0)
    while (JCCOH_FILE.next() == 0 && clip(JCCOH.JobID.str()) == job)
      if (clip(JCCOH.ChangeOrderNo.str()) == number) orders.push_back(JCCOH.COID);
  Long found = 0;
  for (Long order : orders) {
    JCCOD_FILE.clear();
    JCCOD.COID = order;
    if (JCCOD_FILE.set(JCCOD_FILE.KeyCOID, JCCOD_FILE.KeyCOID) != 0) continue;
    while (JCCOD_FILE.next() == 0 && JCCOD.COID == order)
      if (clip(JCCOD.CostCode.str()) == code) found = JCCOD.CODID;
  }
  if (found == 0) {
    klv::ui::message("No change orders were found for cost code " + code + ".", "Not Found", MessageIcon::Information);
    POD.ChangeOrder = "";
    POD.CODID = 0;
    ChangeOrderDescription = "";
    return;
  }
  POD.CODID = found;
  // The found line has the same cost code as the order line, so this call adds the description
  // without running the cost code reactions.
  ChangeOrderDetails();
}

// ---- account and equipment -------------------------------------------------------------------
Level LineForm::AccountAccepted() {
  // The account is edited before the AcceptAll test, so the final pass stores it in the edited
  // form as well.
  POD.Account = klvmisc::EDITACCOUNTNUM(POD.Account.str());
  w.display("?POD:Account");
  if (AcceptAll) return Level::Benign;
  if (!clip(POD.Account.str()).empty() && !ReadAccount(POD.Account.str())) {
    GLMASTER.clear();
    GLM.Account = POD.Account;
    if (Run(LookupAccount, SelectRecord) != RequestCompleted) {
      w.select("?POD:Account");
      return Level::Notify;
    }
    POD.Account = GLM.Account;
  }
  FillDescriptions();
  return Level::Benign;
}

Level LineForm::EquipmentAccepted() {
  // Set even in the final pass, so that EQUIPFIELD follows the equipment on the line.
  EQUIPFIELD = POD.EquipmentID;
  if (AcceptAll) return Level::Benign;
  if (!clip(POD.EquipmentID.str()).empty() && !ReadEquipment(POD.EquipmentID.str())) {
    EQHEADER.clear();
    EQH.EquipmentID = POD.EquipmentID;
    if (Run(LookupEquipment, SelectRecord) != RequestCompleted) {
      w.select("?POD:EquipmentID");
      return Level::Notify;
    }
    POD.EquipmentID = EQH.EquipmentID;
  }
  FillDescriptions();
  return Level::Benign;
}

Level LineForm::CategoryAccepted() {
  EQUIPFIELD = POD.EquipmentID;
  if (AcceptAll) return Level::Benign;
  // The category must exist for this equipment, not just in general, so the pair is read; a blank
  // category is let through.
  if (!clip(POD.CostCategory.str()).empty() && !ReadEquipmentCost(POD.EquipmentID.str(), POD.CostCategory.str())) {
    EQCOST.clear();
    EQC.CostCategory = POD.CostCategory;
    if (Run(LookupCategory, SelectRecord) != RequestCompleted) {
      w.select("?POD:CostCategory");
      return Level::Notify;
    }
    POD.CostCategory = EQC.CostCategory;
  }
  FillDescriptions();
  return Level::Benign;
}

// ---- lookup buttons ---------------------------------------------------------------------------
Level LineForm::TakeLookupButton(const std::string& f) {
  if (Request == ViewRecord) return Level::Notify;  // a view looks nothing up
  // Brings text typed but not yet accepted into POD, so that the lookups below start from what the
  // user sees.
  w.update();
  if (f == "?LOOKUP:ITEM") {
    FindItem();
  } else if (f == "?LOOKUP:JOB") {
    JCHEADER.clear();
    JCH.JobID = POD.JobID;
    if (Run(LookupJob, SelectRecord) == RequestCompleted) {
      POD.JobID = JCH.JobID;
      w.display();
      // The choice is posted as an entry, so JobAccepted applies the closed and inactive checks,
      // the default cost code and the notes in one place.
      w.post(Event::Accepted, "?POD:JobID");
    }
  } else if (f == "?LOOKUP:COSTCODE") {
    JOBFIELD = POD.JobID;
    JCCOST.clear();
    JCC.EntryMask = POD.CostCode;
    // The job's cost codes (change orders are chosen in their own list).
    REPORTFILTER = "UpdatePODetail";
    if (Run(LookupCostCode, SelectRecord) == RequestCompleted) {
      POD.CostCode = JCC.EntryMask;
      // The cost code is not posted as an entry, so its checks are made here, with the button's
      // wording of the subcontractor question. The change order link is left as it stands.
      if (InactiveCostCode()) {
        SubcontractorCheck(true);
        Distribution2 = ReadBudget(POD.JobID.str(), POD.CostCode.str()) ? cut40(JCC.Description.str()) : "";
      }
    }
  } else if (f == "?LOOKUP:CHANGEORDER") {
    if (clip(POD.JobID.str()).empty()) {
      klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                       MessageIcon::Information);
    } else {
      // TEST carries the present link into the lookup and the chosen one out; zero on return
      // leaves the line unchanged.
      TEST = POD.CODID;
      JOBFIELD = POD.JobID;
      klvjc::LOOKUPCHANGEORDER();
      if (TEST != 0) {
        POD.CODID = TEST;
        POD.ChangeOrder = JOBFIELD;
        // The lookup answers through three globals: TEST holds the line's id, JOBFIELD now holds
        // the change order number instead of the job, and REPORTFILTER holds the cost code, cut to
        // 14 characters.
        const std::string filter = REPORTFILTER.str();
        POD.CostCode = filter.substr(0, std::min<std::size_t>(filter.size(), 14));
        Distribution2 = ReadBudget(POD.JobID.str(), POD.CostCode.str()) ? cut40(JCC.Description.str()) : "";
        ChangeOrderDetails();
        w.display();
        w.select("?POD:ChangeOrder");
      }
    }
  } else if (f == "?LOOKUP:ACCOUNT") {
    GLMASTER.clear();
    GLM.Account = POD.Account;
    if (Run(LookupAccount, SelectRecord) == RequestCompleted) {
      POD.Account = GLM.Account;
      FillDescriptions();
    }
  } else if (f == "?LOOKUP:EQUIPMENT") {
    EQHEADER.clear();
    EQH.EquipmentID = POD.EquipmentID;
    if (Run(LookupEquipment, SelectRecord) == RequestCompleted) {
      POD.EquipmentID = EQH.EquipmentID;
      FillDescriptions();
    }
  } else if (f == "?LOOKUP:CATEGORY") {
    EQUIPFIELD = POD.EquipmentID;
    EQCOST.clear();
    EQC.CostCategory = POD.CostCategory;
    if (Run(LookupCategory, SelectRecord) == RequestCompleted) {
      POD.CostCategory = EQC.CostCategory;
      FillDescriptions();
    }
  } else if (f == "?LOOKUP:TEXT") {
    if (Request != ViewRecord) {
      REPORTFILTER = "PODetail";
      // This browse is called directly instead of through Run, so the request is set and the
      // response read by hand; the response is then zeroed so that the browse's answer does not
      // linger in the global.
      GLOBALREQUEST = SelectRecord;
      klvmisc::BROWSETEXT();
      if (GLOBALRESPONSE == RequestCompleted) POD.Text = NOTE.Note;
      GLOBALRESPONSE = 0;
    }
  }
  w.display();
  return Level::Notify;
}

}  // namespace klvap::purchasing::po_line
