// The retention payment invoice form's field actions: the subcontract (job, cost code,
// change order), the header's pay type and dates, the backcharge and discount entries,
// the buttons of the tabs. The OK button is in UpdateAPRetInvoice_Save.cpp.
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/invoices/CalcDiscountExpires.hpp"
#include "klvap/invoices/DistributionLineRules.hpp"
#include "klvap/invoices/DuplicateInvoiceNumber.hpp"
#include "klvap/invoices/InstantCheck.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/MissingInvoiceNumber.hpp"
#include "klvap/invoices/ViewVendorInfo.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/subcontracts/EntryWizard.hpp"
#include "klvap/subcontracts/SubFormCommon.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice_Form.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "siblings/klvjc/change_orders.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/VIEWSUBCONTRACT.hpp"

namespace klvap::retention_form {

using namespace klvap::window_names;

namespace {

// The job cost line of a job and cost code into JCC; false when there is none.
bool ReadCostLine(const std::string& job, const std::string& code) {
  // The clear leaves the rest of the key at its lowest, so set places the read before the first
  // type of this job and code. set only finds a position and next reads whatever follows it, hence
  // the comparison at the end. On false, JCC may hold another line or nothing and must not be
  // used.
  JCCOST.clear();
  JCC.JobID = job;
  JCC.EntryMask = code;
  return JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
         clip(JCC.JobID) == job && clip(JCC.EntryMask) == code;
}

// An empty id answers false without a read, but JCH has been cleared by then. Callers that still
// need its contents must save them first.
bool ReadJob(const std::string& job) {
  JCHEADER.clear();
  JCH.JobID = job;
  return !job.empty() && JCHEADER.get(JCHEADER.KeyJobID) == 0;
}

}  // namespace

// The caller loads the key fields of the lookup's own record first (JCH, JCC or GLM) and on true
// copies the choice back from that same buffer. On false the invoice's field is left to the
// caller.
bool Form::Lookup(int number) {
  const int response = Run(number, SelectRecord);
  return response == RequestCompleted;
}

// Works from the vendor terms now in APV, so the subcontractor must have been read into that
// buffer before the call.
klv::rt::Long Form::DueDateFor(klv::rt::Long invoiceDate) const {
  return invoices::TermsDate(clip(APV.DueType), APV.DueDays, APV.DueCutoff, invoiceDate);
}

// The important notes (flagged 'A' for this library) of the job, the subcontractor or the
// cost line, one message each.
void Form::ShowImportantNotes(NoteOwner owner, const std::string& id, const char* title) {
  // The flagged notes are gathered first and shown afterwards, so no message box is open while
  // NOTES is being read.
  std::vector<NOTES_Record> flagged;
  if (!id.empty()) {
    // For a vendor, id must be a number in text form, since stoul throws on anything else.
    // TakeCostCode passes std::to_string of a VendorID that is not 0.
    const auto notes = owner == NoteOwner::Job ? klv::db::rows(NOTES, NOTES.KeyJobID, id)
                       : owner == NoteOwner::Vendor
                           ? klv::db::rows(NOTES, NOTES.KeyVendorID, static_cast<klv::rt::ULong>(std::stoul(id)))
                           : klv::db::rows(NOTES, NOTES.KeyEntityID, "JCCost", id);
    for (const auto& n : notes)
      if (n.RemindFlags.str().find('A') != std::string::npos) flagged.push_back(n);
  }
  for (const auto& n : flagged)
    klv::ui::message(invoices::line::NoteMessage(clip(n.Heading), clip(n.Note)), title, "~bell.ico", "", 1);
}

// Notify keeps the clerk on the job, and Benign lets TakeAccepted go on. When the whole form is
// accepted (AcceptAll) the search, the questions and the notes are skipped: only the trimmed id is
// stored and the job, cost and vendor names are read again.
Level Form::TakeJob() {
  auto& w = w_;
  // The typed text searched by id and name, then filled with "0" to the job id's length.
  if (!AcceptAll && !clip(APIB.JobID).empty()) {
    if (subcontracts::SearchJobByName(w, "?APIB:JOBID", APIB.JobID) != Level::Benign) return Level::Notify;
    APIB.JobID = subcontracts::PadJobID(APIB.JobID.view(), JOBIDLEN);
  }
  std::string job = clip(APIB.JobID);
  APIB.JobID = job;
  if (!AcceptAll) {
    if (!job.empty() && ReadJob(job)) {
      // A closed job is refused outright, while an inactive one may be taken after a question. The
      // closed test comes first, so a job that is both never reaches the question.
      if (JCH.Closed == 1) {
        Beep();
        klv::ui::message("Job " + job + " is closed to new transactions, please select a different Job ID.",
                         "Job is Closed", MessageIcon::Exclamation);
        APIB.JobID = "";
        w.display("?APIB:JOBID");
        w.select("?APIB:JOBID");
        return Level::Notify;
      }
      if (JCH.Active == 0) {
        if (!invoices::ConfirmInactiveJob("Job " + job +
                                          " has been marked 'Inactive', are you sure|you want to assign this "
                                          "invoice to this job")) {
          // A refusal takes back the id together with any consent given earlier, so the flag does
          // not outlive the job it was given for.
          APIB.JobID = "";
          InactiveJobConfirmed = false;
          w.display("?APIB:JOBID");
          w.select("?APIB:JOBID");
          return Level::Notify;
        }
        InactiveJobConfirmed = true;
      }
      ShowImportantNotes(NoteOwner::Job, job, "Important Job Note");
    } else if (!job.empty() || w.control("?APIB:JOBID").required) {
      // Reached when the id names no job, or is empty in an entry that requires one. An empty id
      // in an entry that does not require it passes without a lookup.
      JCH.JobID = job;
      if (!Lookup(1)) {
        w.select("?APIB:JOBID");
        return Level::Notify;
      }
      APIB.JobID = JCH.JobID;
    }
    // Remembered only after the checks above, so a job that was refused is not kept as the last
    // one used.
    invoices::MOD::LastJobID = APIB.JobID;
  }
  ReadJobCostVendor();
  w.display();
  return Level::Benign;
}

// One unposted retention payment invoice per subcontract: the cost code is cleared for
// another.
Level Form::RefuseSecondRetentionInvoice() {
  Beep();
  klv::ui::message("A Retention Payment Invoice for this job and cost code has been entered but not yet posted.  In "
                   "order to enter another retention payment invoice for this contract, you must first either post "
                   "or delete the existing invoice.",
                   "Invoice Already Exists!", MessageIcon::Exclamation);
  APIB.CostCode = "";
  w_.display("?APIB:COSTCODE");
  w_.select("?APIB:COSTCODE");
  return Level::Notify;
}

// The main road of the form: the subcontract chosen builds its position and its lines.
Level Form::TakeCostCode() {
  auto& w = w_;
  std::string code = clip(APIB.CostCode);
  // A code is completed only when it is not empty, is no longer than COSTCODELEN and does not
  // already name a line of the job. An exact code is therefore never altered, and a longer one
  // goes on as typed to the lookup in step 4.
  if (!code.empty() && COSTCODELEN > 0 && static_cast<long>(code.size()) <= COSTCODELEN &&
      !ReadCostLine(clip(APIB.JobID), code))
    code = invoices::line::CompleteCostCode(code, COSTCODELEN, "", "S");
  APIB.CostCode = code;
  const std::string job = clip(APIB.JobID);
  // 1. an inactive line
  if (ReadCostLine(job, code) && JCC.Inactive) {
    klv::ui::message("Cost Code " + clip(JCC.EntryMask) + " - " + clip(JCC.Description) + "|has been marked inactive.",
                     "Cannot Select Inactive Cost Code", MessageIcon::Hand);
    APIB.CostCode = "";
    w.display("?APIB:COSTCODE");
    w.select("?APIB:COSTCODE");
    return Level::Notify;
  }
  // The steps that follow belong to a single entry of the cost code. Without this return,
  // accepting the whole form would put the vendor's defaults back and build the release lines
  // again.
  if (AcceptAll) return Level::Benign;
  // 2. the change-order line the picker left
  APIB.CODID = TEST != 0 ? static_cast<klv::rt::Long>(TEST) : 0;
  TEST = 0;
  APIB.ChangeOrder = "";
  ShowRetentionChangeOrder();
  // 3. one unposted retention payment invoice per subcontract
  if (!code.empty() && AnotherRetentionInvoice()) return RefuseSecondRetentionInvoice();
  // 4. a line that exists
  if (!ReadCostLine(job, code)) {
    // JOBFIELD and REPORTFILTER are globals through which the cost code lookup learns the job and
    // the calling form, so they are set before it runs.
    JCC.JobID = job;
    JOBFIELD = job;
    REPORTFILTER = "UpdateAPSubInv";
    if (!Lookup(2)) {
      w.select("?APIB:COSTCODE");
      return Level::Notify;
    }
    APIB.CostCode = JCC.EntryMask;
    // The lookup may also return a change-order line in TEST. It is taken over and reset in the
    // same way as in step 2.
    if (TEST != 0) {
      APIB.CODID = static_cast<klv::rt::Long>(TEST);
      TEST = 0;
      ShowRetentionChangeOrder();
    }
    code = clip(APIB.CostCode);
    // The lookup may have brought a different cost code from the one tested in step 3, so the
    // search for an unposted invoice is made again.
    if (AnotherRetentionInvoice()) return RefuseSecondRetentionInvoice();
  }
  // 5. the subcontractor of the line
  if (ReadCostLine(job, code) && JCC.VendorNo != 0) {
    APIB.VendorID = static_cast<klv::rt::ULong>(JCC.VendorNo);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
      DiscountRate = APV.DiscountRate.to_double();
      // The remit-to starts at 0 and is set only when the vendor's default is a nonzero number,
      // that ARSHIPTO record exists and it belongs to this vendor. A default pointing at another
      // vendor's address therefore leaves 0. The guard gives ARS back its former contents.
      APIB.RemitToID = 0;
      if (const auto remit = klv::rt::Dec::parse(clip(APV.DefaultRemitTo)); remit && !remit->is_zero()) {
        const klv::abc::BufferGuard keep(ARS);
        ARSHIPTO.clear();
        ARS.RecordID = static_cast<klv::rt::ULong>(remit->to_int64());
        if (ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0 && ARS.VendorID == APV.VendorID) APIB.RemitToID = ARS.RecordID;
      }
      APIB.HoldPayment = APV.HoldPayment;
      APIB.APAccount = APV.APAccount;
      APIB.SPAccount = APV.SPAccount;
      // Only an empty due date is filled here, so one already entered survives the choice of cost
      // code. TakeInvoiceDate, in contrast, replaces it.
      if (APIB.DueDate == 0) APIB.DueDate = DueDateFor(APIB.InvoiceDate);
      const int pay = APV.DefaultPayType;
      const klv::rt::Byte before = APIB.Prepaid;
      // A hand check is the only paid type of this form: a card (3) leaves it open.
      if (pay == 2) APIB.Prepaid = 1;
      else if (pay == 0 || pay == 1 || pay == 3) APIB.Prepaid = 0;
      // Setting the field in code does not run its handler, so the event is posted when the value
      // changed. TakePaidBox then fills or clears the checking account, paid date and check
      // number. With Prepaid at 0 and a default pay type of 2, for example, it becomes 1 and the
      // payment fields are filled.
      if (APIB.Prepaid != before) w.post(klv::ui::Event::Accepted, "?APIB:PREPAID");
    }
  } else {
    klv::ui::message("A Subcontractor has not yet been assigned to this cost code.  This can only be done through Job "
                     "Setup or Subcontract Invoice Entry.",
                     "No Subcontractor Assigned", MessageIcon::Exclamation);
  }
  // 6. the position, what is held, the lines, the notes
  CalcRetentionBillingPosition();
  CalcRetainedToDate();
  // The lines are built after CODID and the vendor are settled, because the release list belongs
  // to the change-order line chosen.
  BuildRetentionLines();
  ReadJobCostVendor();
  if (APIB.VendorID != 0) ShowImportantNotes(NoteOwner::Vendor, std::to_string(APIB.VendorID), "Important Vendor Note");
  ShowImportantNotes(NoteOwner::CostLine, job + code, "Important Cost Code Note");
  w.display();
  return Level::Benign;
}

void Form::TakeChangeOrder() {
  const std::string number = clip(APIB.ChangeOrder);
  const std::string code = clip(APIB.CostCode);
  if (number.empty()) {
    ChangeOrderDescription = "";
    TakeChangeOrderLine(0, code);
    return;
  }
  for (const auto& line : klvjc::CountedChangeOrderLines(clip(APIB.JobID), code)) {
    if (line.number != number) continue;
    TakeChangeOrderLine(line.codid, code);
    return;
  }
  TakeChangeOrderLookup();
}

void Form::TakeChangeOrderLookup() {
  auto& w = w_;
  if (clip(APIB.JobID).empty()) {
    klv::ui::message("Please select a job before entering a change order.", "No Job Selected", MessageIcon::Information);
    return;
  }
  // The globals work in both directions. Going in, TEST holds the present line and JOBFIELD the
  // job. Coming back, a nonzero TEST is the line chosen, JOBFIELD its number and the first 14
  // characters of REPORTFILTER its cost code.
  TEST = APIB.CODID;
  JOBFIELD = APIB.JobID;
  klvjc::LOOKUPCHANGEORDER();
  if (TEST != 0) {
    const klv::rt::Long codid = static_cast<klv::rt::Long>(TEST);
    // Emptied before the line is taken, so that no later cost code picks it up.
    // TakeChangeOrderLine sets it again itself when the cost code changes.
    TEST = 0;
    APIB.ChangeOrder = JOBFIELD;
    TakeChangeOrderLine(codid, clip(REPORTFILTER.str().substr(0, 14)));
    w.display();
    w.select("?APIB:CHANGEORDER");
  }
}

// The release list is the chosen change-order line's (0: the contract's own billings). A
// line of the cost code shown lists its invoices again; a line of another cost code takes
// that code as a cost code chosen with the line. The same line again changes nothing, so
// amounts reconciled by hand stay.
void Form::TakeChangeOrderLine(klv::rt::Long codid, const std::string& code) {
  // Going through TakeCostCode gives the new code the same checks as a typed one: inactive line,
  // second unposted invoice, subcontractor. TEST carries the line across, since that method sets
  // CODID from it.
  if (code != clip(APIB.CostCode)) {
    APIB.CostCode = code;
    TEST = codid;
    TakeCostCode();
    return;
  }
  // Compared before CODID is overwritten on the next line; afterwards the two would always be
  // equal and the lines would never be rebuilt.
  const bool same = codid == APIB.CODID;
  APIB.CODID = codid;
  ReadCostLine(clip(APIB.JobID), code);
  ShowRetentionChangeOrder();
  if (!same && !code.empty()) BuildRetentionLines();
}

void Form::TakePaidBox() {
  auto& w = w_;
  if (APIB.Prepaid != 0) {
    // A prepaid invoice carries no hold reason. Its account comes from the first SYSTEMS record,
    // and stays blank if there is none because the buffer was cleared. Switching back to unpaid
    // empties all three payment fields, so no check number remains on an open invoice.
    APIB.HoldReason = "";
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0) SYSTEMS.next();
    APIB.CheckingAccount = SYS.DefaultCheckingAccount;
    APIB.PaidDate = APIB.InvoiceDate;
  } else {
    APIB.CheckingAccount = "";
    APIB.PaidDate = 0;
    APIB.CheckNo = "";
  }
  ShowPayTypeControls();
  w.display();
}

void Form::TakeInvoiceDate() {
  invoices::MOD::LastInvoiceDate = APIB.InvoiceDate;
  // The due date is worked out again even if one was typed, since it depends on the invoice date.
  // If the vendor cannot be read it stays as it was. The guard keeps the APV contents that other
  // steps of the form use.
  if (APIB.VendorID != 0) {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) APIB.DueDate = DueDateFor(APIB.InvoiceDate);
  }
  if (APIB.Prepaid != 0) APIB.PaidDate = APIB.InvoiceDate;
  w_.display();
}

// The backcharge target as the invoice stores it: the account, or the job (to JOBIDLEN)
// followed by the cost code.
static void StoreBackcharge(Form& f) {
  const std::string type = clip(APIB.BackChargeAccountType);
  if (type == "G/L Account") {
    APIB.BackChargeAccount = f.BackChargeAccount.str();
  } else if (type == "Job") {
    std::string job = f.BackChargeJob.str();
    // The job is filled with blanks, or cut, to a fixed width so that the cost code starts at a
    // known place. With JOBIDLEN 8, job "1234" and code "02100" are stored as "1234", four blanks
    // and "02100". A JOBIDLEN of 0 falls back to 10, the size of BackChargeJob.
    job.resize(static_cast<std::size_t>(JOBIDLEN > 0 ? JOBIDLEN : 10), ' ');
    APIB.BackChargeAccount = job + clip(f.BackChargeCostCode);
  } else {
    APIB.BackChargeAccount = "";
  }
}

// The "Duplicate Invoice Warning" of a posted (`found.posted`) or else an unposted invoice of
// the subcontractor with the invoice's number; answers the button (1 Yes, 2 No, 3 View). Yes
// clears the number and selects it; No moves on, to the job after a posted one and to the
// pay type after an unposted one; View shows the posted invoice.
int Form::WarnDuplicateNumber(const invoices::DuplicateSince& found) {
  auto& w = w_;
  const std::string number = clip(APIB.InvoiceNo);
  const std::string vendor = std::to_string(APIB.VendorID);
  Beep();
  int a = 0;
  if (found.posted) {
    a = klv::ui::message(
        "Invoice Number " + number + " from Vendor " + vendor + "|" + "has already been entered.  The invoice was dated " +
            klv::rt::format(klv::rt::Value(found.posted->InvoiceDate), "@d01") + ".|" +
            "|Would you like to change the invoice number?",
        "Duplicate Invoice Warning", MessageIcon::Exclamation, "&Yes|&No|&View");
    if (a == 3) {
      // The viewer is handed the invoice through the API buffer and the globals set below. The
      // guard restores API afterwards, and BADTYPE is emptied again so that the next procedure
      // does not read it.
      const klv::abc::BufferGuard keep(API);
      API = *found.posted;
      DECIMALVARIABLE = found.posted->InvoiceID;
      BADTYPE = "*";
      GLOBALREQUEST = ChangeRecord;
      klvmisc::OVVIEWAPINV();
      BADTYPE = "";
    }
  } else {
    a = klv::ui::message("Invoice Number " + number + " from Vendor " + vendor +
                             " has already been entered in an existing unposted batch.||Re-enter the invoice number?",
                         "Duplicate Invoice Warning", MessageIcon::Exclamation, "&Yes|&No");
  }
  if (a == 1) {
    APIB.InvoiceNo = "";
    w.display("?APIB:INVOICENO");
    w.select("?APIB:INVOICENO");
  } else {
    // View also ends here: it returns 3, and since TakeInvoiceNumber compares with 1 only, the
    // number is kept as after No.
    w.select(found.posted ? "?APIB:JOBID" : "?APIB:PREPAID");
  }
  return a;
}

// The invoice number used before by the subcontractor: on a posted invoice, then on
// another unposted one (read through the second buffer, nothing of this invoice written).
// What this look sees, the save looks for again: one written at another station meanwhile
// is asked about there.
Level Form::TakeInvoiceNumber() {
  const std::string number = clip(APIB.InvoiceNo);
  if (number.empty() || RetInvoiceSaved) return Level::Benign;
  {
    // The inner block ends the guard before any warning is shown. A WarnDuplicateInvoice other
    // than 1 turns off both searches and leaves NumberLook as it was.
    const klv::abc::BufferGuard keep(SYS);
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0) SYSTEMS.next();
    if (SYS.WarnDuplicateInvoice != 1) return Level::Benign;
  }
  // Taken before any warning box opens. An invoice written elsewhere while the clerk is still
  // answering is thus not part of this look, and the save can recognise it as new.
  NumberLook = invoices::LookForDuplicates(APIB.VendorID, APIB.InvoiceNo.view(), APIB.InvoiceID);
  // At most one warning is given per entry: once a posted invoice is found, the unposted ones are
  // not searched, whatever the answer.
  if (const auto posted = invoices::PostedInvoiceNumbered(APIB.VendorID, number))
    return WarnDuplicateNumber({.posted = posted, .unposted = std::nullopt}) == 1 ? Level::Notify : Level::Benign;
  if (const auto unposted = invoices::UnpostedInvoiceNumbered(APIB.VendorID, number, APIB.InvoiceID))
    return WarnDuplicateNumber({.posted = std::nullopt, .unposted = unposted}) == 1 ? Level::Notify : Level::Benign;
  return Level::Benign;
}

// A check number a posted prepaid payment used already.
Level Form::TakeCheckNumber() {
  if (AcceptAll || invoices::KeepsPostedCheckNumber(w_, "  ")) return Level::Benign;
  return Level::Notify;
}

// Runs before the base class handles the field. Notify ends the event in TakeAccepted, as the
// buttons do once their work is done; Benign lets the base class and then TakeAcceptedSecond
// follow.
Level Form::TakeAcceptedFirst(const std::string& f) {
  auto& w = w_;
  if (f == "?OK") return TakeOK();
  if (f == "?HELP") {
    w.press_key(klv::ui::Key::F1);
    return Level::Notify;
  }
  if (f == "?APIB:JOBID") return TakeJob();
  if (f == "?BACK" || f == "?NEXT") {
    WizardStep += f == "?BACK" ? -1 : 1;
    ShowWizardStep();
    return Level::Notify;
  }
  if (f == "?APIB:COSTCODE") {
    // Only the lookup's globals are prepared here. The code itself is taken in TakeAcceptedSecond,
    // after the base class has accepted the entry.
    JOBFIELD = APIB.JobID;
    REPORTFILTER = "UpdateAPSubInv";
    return Level::Benign;
  }
  if (f == "?CALLLOOKUP") {
    JCH.JobID = APIB.JobID;
    if (Lookup(1)) {
      APIB.JobID = JCH.JobID;
      w.display("?APIB:JOBID");
      // The chosen job is posted as if it had been typed, so TakeJob applies its closed and
      // inactive checks to it. The cost code button does the same for TakeCostCode.
      w.post(klv::ui::Event::Accepted, "?APIB:JOBID");
    }
    return Level::Notify;
  }
  if (f == "?CALLLOOKUP:2") {
    JOBFIELD = APIB.JobID;
    REPORTFILTER = "UpdateAPSubInv";
    JCC.JobID = APIB.JobID;
    JCC.EntryMask = APIB.CostCode;
    if (Lookup(2)) {
      APIB.CostCode = JCC.EntryMask;
      w.display("?APIB:COSTCODE");
      w.post(klv::ui::Event::Accepted, "?APIB:COSTCODE");
    }
    return Level::Notify;
  }
  if (f == "?APIB:CHANGEORDER") {
    TakeChangeOrder();
    w.display();
    return Level::Benign;
  }
  if (f == "?CALLLOOKUP:CO") {
    TakeChangeOrderLookup();
    return Level::Notify;
  }
  if (f == "?VENDORINFO") {
    const klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) ViewVendorInfo();
    return Level::Notify;
  }
  if (f == "?REMITTO") {
    REPORTFILTER = "APVendor  " + std::to_string(APIB.VendorID);
    klvmisc::BROWSEENVELOPE();
    return Level::Notify;
  }
  if (f == "?ENVELOPE") return Level::Notify;
  if (f == "?POPCALENDAR" || f == "?POPCALENDAR:2" || f == "?POPCALENDAR:3") {
    // Brings what is typed in the window into the fields before the date is read. The calendar
    // works on a copy, so leaving it without a choice changes nothing.
    Update();
    klv::rt::Long& d = f == "?POPCALENDAR" ? APIB.InvoiceDate : f == "?POPCALENDAR:2" ? APIB.DueDate : APIB.PaidDate;
    klv::rt::Date pick = d;
    if (klv::ui::calendar(pick, "Select a Date")) d = pick;
    w.display();
    // Only the invoice date has dates that depend on it, so only its button posts the entry on to
    // TakeInvoiceDate.
    if (f == "?POPCALENDAR") w.post(klv::ui::Event::Accepted, "?APIB:INVOICEDATE");
    return Level::Notify;
  }
  if (f == "?CALLLOOKUP:CHECKNO") {
    if (instant_check::AssignNextCheckNumber()) {
      w.display("?APIB:CHECKNO");
      w.select("?APIB:CHECKNO");
    }
    return Level::Notify;
  }
  if (f == "?APIB:INVOICENO") return TakeInvoiceNumber();
  if (f == "?APIB:CHECKNO") return TakeCheckNumber();
  if (f == "?APIB:INVOICEDATE") {
    // Skipped when the whole form is accepted; otherwise each save would replace a due date
    // entered by hand.
    if (!AcceptAll) TakeInvoiceDate();
    return Level::Benign;
  }
  if (f == "?APIB:CHECKINGACCOUNT") {
    APIB.CheckingAccount = klvmisc::EDITACCOUNTNUM(clip(APIB.CheckingAccount));
    w.display("?APIB:CHECKINGACCOUNT");
    return Level::Benign;
  }
  if (f == "?CALLLOOKUP:3") {
    GLM.Account = APIB.CheckingAccount;
    REPORTFILTER = "Checking Accounts";
    if (Lookup(3)) APIB.CheckingAccount = GLM.Account;
    // Emptied after use so that the checking account filter does not reach a later lookup that
    // reads the same global.
    REPORTFILTER = "";
    w.display("?APIB:CHECKINGACCOUNT");
    return Level::Notify;
  }
  if (f == "?APIB:HOLDPAYMENT") {
    w.control("?APIB:HOLDREASON").hidden = APIB.HoldPayment == 0 || APIB.Prepaid != 0;
    return Level::Benign;
  }
  if (f == "?THISINVOICEAMOUNT") {
    if (!AcceptAll) TakeThisInvoiceAmount();
    return Level::Benign;
  }
  if (f == "?VIEWSUBCONTRACT") {
    if (clip(APIB.JobID).empty() || clip(APIB.CostCode).empty()) {
      klv::ui::message("Please select a Job and Cost Code first.", "No Contract Selected", MessageIcon::Information);
    } else {
      JOBFIELD = APIB.JobID;
      CODETYPEGROUPFIELD = APIB.CostCode;
      klvmisc::VIEWSUBCONTRACT();
    }
    return Level::Notify;
  }
  if (f == "?APPORTIONPERCENT") {
    if (!AcceptAll) ApportionRetentionByPercent();
    return Level::Notify;
  }
  if (f == "?APPORTIONOLDEST") {
    if (!AcceptAll) ApportionRetentionOldestFirst();
    return Level::Notify;
  }
  // The backcharge account, job and cost code shown are fields of the form, not of APIB. The
  // handlers from here to the cost code call StoreBackcharge after changing one; without it the
  // invoice would keep the former target.
  if (f == "?APIB:BACKCHARGEACCOUNTTYPE") {
    ShowBackchargeControls();
    StoreBackcharge(*this);
    return Level::Benign;
  }
  if (f == "?BACKCHARGEACCOUNT") {
    BackChargeAccount = klvmisc::EDITACCOUNTNUM(clip(BackChargeAccount));
    StoreBackcharge(*this);
    w.display("?BACKCHARGEACCOUNT");
    return Level::Benign;
  }
  if (f == "?CALLLOOKUP:4") {
    GLM.Account = BackChargeAccount;
    if (Lookup(4)) BackChargeAccount = GLM.Account;
    StoreBackcharge(*this);
    w.display("?BACKCHARGEACCOUNT");
    return Level::Notify;
  }
  // This block has no return on success: the filled id goes on to the next block, which checks
  // that the job exists and is active.
  if (f == "?BACKCHARGEJOB" && !AcceptAll && !clip(BackChargeJob).empty()) {
    // Searched by id and name as the invoice's job is.
    if (subcontracts::SearchJobByName(w, f, BackChargeJob) != Level::Benign) return Level::Notify;
    BackChargeJob = subcontracts::PadJobID(BackChargeJob.view(), JOBIDLEN);
  }
  if (f == "?BACKCHARGEJOB" || f == "?CALLLOOKUP:5") {
    if (f == "?CALLLOOKUP:5" || (!clip(BackChargeJob).empty() && !ReadJob(clip(BackChargeJob)) && !AcceptAll)) {
      JCH.JobID = BackChargeJob;
      if (Lookup(5)) BackChargeJob = JCH.JobID;
    }
    if (!AcceptAll && ReadJob(clip(BackChargeJob)) && JCH.Active == 0) {
      Beep();
      if (klv::ui::message("Job " + clip(BackChargeJob) + " has been marked 'Inactive', are you sure you want to "
                           "assign this backcharge to this job",
                           "Assign to Inactive Job?", MessageIcon::Question, "&Yes|&No") != 1) {
        BackChargeJob = "";
        // Stored again at once, so that the refused job does not stay in APIB.BackChargeAccount.
        StoreBackcharge(*this);
        w.display("?BACKCHARGEJOB");
        w.select("?BACKCHARGEJOB");
        return Level::Notify;
      }
    }
    StoreBackcharge(*this);
    w.display("?BACKCHARGEJOB");
    return f == "?CALLLOOKUP:5" ? Level::Notify : Level::Benign;
  }
  if (f == "?BACKCHARGECOSTCODE" || f == "?CALLLOOKUP:6") {
    if (f == "?CALLLOOKUP:6") {
      JOBFIELD = BackChargeJob;
      REPORTFILTER = "";
      JCC.JobID = BackChargeJob;
      if (Lookup(6)) BackChargeCostCode = JCC.EntryMask;
    }
    StoreBackcharge(*this);
    w.display("?BACKCHARGECOSTCODE");
    return f == "?CALLLOOKUP:6" ? Level::Notify : Level::Benign;
  }
  if (f == "?APIB:BACKCHARGED" || f == "?APIB:WCSURCHARGEAMOUNT") {
    if (!AcceptAll) {
      RecalcRetInvoiceTotals();
      ShowTabWeights();
    }
    return Level::Benign;
  }
  if (f == "?DISCOUNTRATE") {
    if (!AcceptAll) {
      // The rate is a percentage of the discountable part. With a rate of 2, 1,000.00 approved and
      // 100.00 not discountable, the discount is 0.02 * 900.00 = 18.00. The product is made in
      // floating point and rounded to cents.
      APIB.Discount = klv::rt::Dec::from_double(DiscountRate / 100 *
                                                (APIB.ApprovedAmount - APIB.NonDiscountable).to_double()).round(2);
      ShowTabWeights();
      w.display();
    }
    return Level::Benign;
  }
  if (f == "?APIB:DISCOUNT") {
    // A discount typed directly stands as entered; DiscountRate is not worked back from it.
    ShowTabWeights();
    return Level::Benign;
  }
  return Level::Benign;
}

void Form::TakeAcceptedSecond(const std::string& f) {
  if (f == "?ENTRYWIZARD") {
    if (!AcceptAll) SetUpEntryWizard();
  } else if (f == "?APIB:COSTCODE") {
    (void)TakeCostCode();
  } else if (f == "?APIB:PREPAID") {
    if (!AcceptAll) TakePaidBox();
    Reset(false);
  } else if (f == "?APIB:CHECKINGACCOUNT" && !AcceptAll && !clip(APIB.CheckingAccount).empty()) {
    // An account missing from the ledger opens the lookup. The choice is copied to APIB inside
    // this block, before the guard puts the earlier GLM back.
    const klv::abc::BufferGuard keep(GLM);
    GLMASTER.clear();
    GLM.Account = APIB.CheckingAccount;
    if (GLMASTER.get(GLMASTER.KeyAccount) != 0 && Lookup(3)) APIB.CheckingAccount = GLM.Account;
    w_.display("?APIB:CHECKINGACCOUNT");
  }
}

Level Form::TakeAccepted() {
  // The name is copied because the handlers may select another entry, after which field() would no
  // longer name the one accepted.
  const std::string f(w_.field());
  klvap::EasyAutoEntry().TakeAccepted(w_, f);
  if (const Level l = TakeAcceptedFirst(f); l != Level::Benign) return l;
  if (const Level l = BrowseWindow::TakeAccepted(); l != Level::Benign) return l;
  TakeAcceptedSecond(f);
  return Level::Benign;
}

Level Form::TakeSelected() {
  const std::string f(w_.field());
  if (f == "?APIB:COSTCODE") {
    JOBFIELD = APIB.JobID;
    // An empty invoice or paid date becomes today when entered, and an empty checking account
    // becomes the system default. The backcharge cost code sends the clerk to its job first, since
    // codes are looked up within a job.
    REPORTFILTER = "UpdateAPSubInv";
  } else if ((f == "?APIB:INVOICEDATE" && APIB.InvoiceDate == 0) || (f == "?APIB:PAIDDATE" && APIB.PaidDate == 0)) {
    (f == "?APIB:INVOICEDATE" ? APIB.InvoiceDate : APIB.PaidDate) = klv::rt::today();
    w_.display(f);
  } else if (f == "?APIB:CHECKINGACCOUNT" && clip(APIB.CheckingAccount).empty()) {
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0) SYSTEMS.next();
    APIB.CheckingAccount = SYS.DefaultCheckingAccount;
    w_.display(f);
  } else if (f == "?BACKCHARGECOSTCODE" && clip(BackChargeJob).empty()) {
    w_.select("?BACKCHARGEJOB");
  }
  return BrowseWindow::TakeSelected();
}

Level Form::TakeEvent() {
  if (attachments::TakeAttachmentEvent(*this)) return Level::Notify;
  if (LineEdit) {
    // Noted before the editor handles the event, because that event may close it. The totals are
    // worked out again only at the change from active to closed, when the edited line is complete.
    const bool editing = LineEdit->Active();
    if (const Level l = LineEdit->TakeEvent(); l != Level::Benign) return l;
    if (editing && !LineEdit->Active()) RecalcRetInvoiceTotals();
  }
  auto& w = w_;
  if (w.event() == klv::ui::Event::AlertKey && !w.field().empty()) {
    const std::string f(w.field());
    const int k = w.keycode();
    if (k == klv::ui::Key::CtrlMouseLeft)
      for (const auto& [equate, field] : kCaseFields)
        if (f == equate) {
          klvmisc::TextCaseMenu(w, equate, field);
          return Level::Notify;
        }
    if (k == klv::ui::Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
    // F2 is left out so that it reaches the table below, which opens the calendar. The typed text
    // is brought into the field first, so the date key works on what the clerk sees.
    if ((f == "?APIB:INVOICEDATE" || f == "?APIB:DUEDATE" || f == "?APIB:PAIDDATE" || f == "?APIB:DISCOUNTEXPIRES") &&
        k != klv::ui::Key::F2 && klvmisc::IsDateKey(k)) {
      w.update(f);
      klv::rt::Long& d = f == "?APIB:INVOICEDATE" ? APIB.InvoiceDate
                         : f == "?APIB:DUEDATE"   ? APIB.DueDate
                         : f == "?APIB:PAIDDATE"  ? APIB.PaidDate
                                                  : APIB.DiscountExpires;
      d = klvmisc::EDITDATE(d, k);
      w.display(f);
      return Level::Notify;
    }
  }
  if (w.event() == klv::ui::Event::AlertKey && w.keycode() == klv::ui::Key::F2) {
    const std::string f(w.field());
    // F2 presses the lookup or calendar button belonging to the entry, so key and button share one
    // path and its checks. An entry not listed, such as the discount expiry date, leaves F2 to the
    // base class.
    const char* button = f == "?APIB:JOBID"            ? "?CALLLOOKUP"
                         : f == "?APIB:COSTCODE"        ? "?CALLLOOKUP:2"
                         : f == "?APIB:CHANGEORDER"     ? "?CALLLOOKUP:CO"
                         : f == "?APIB:CHECKINGACCOUNT" ? "?CALLLOOKUP:3"
                         : f == "?BACKCHARGEACCOUNT"    ? "?CALLLOOKUP:4"
                         : f == "?BACKCHARGEJOB"        ? "?CALLLOOKUP:5"
                         : f == "?BACKCHARGECOSTCODE"   ? "?CALLLOOKUP:6"
                         : f == "?APIB:INVOICEDATE"     ? "?POPCALENDAR"
                         : f == "?APIB:DUEDATE"         ? "?POPCALENDAR:2"
                         : f == "?APIB:PAIDDATE"        ? "?POPCALENDAR:3"
                                                        : nullptr;
    if (button) {
      w.post(klv::ui::Event::Accepted, button);
      return Level::Notify;
    }
  }
  return BrowseWindow::TakeEvent();
}

}  // namespace klvap::retention_form
