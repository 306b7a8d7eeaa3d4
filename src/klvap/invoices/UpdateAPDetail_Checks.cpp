// The distribution line form: the checks of what is typed (job, cost code, account,
// equipment, serial quantity, important notes), those of OK and what a saved line
// leaves for the next.
#include "klvap/invoices/InvoiceSaveRules.hpp"
#include "klvap/invoices/UpdateAPDetail_Form.hpp"

namespace klvap::line_form {

// ---- the rules' messages ---------------------------------------------------------------
void LineForm::ImportantNotes(const std::string& owner, const std::string& entity, const char* flag, const char* title) {
  // Shows the notes marked with `flag` for a job or for another record. A blank `owner` means the
  // job on the line; otherwise `owner` and `entity` together name the record. Clearing the buffer
  // first leaves the rest of the key blank, so the set starts at the first note of that owner.
  NOTES.clear();
  if (owner.empty()) {
    NOTE.JobID = clip(APDB.JobID.str());
    if (NOTES.set(NOTES.KeyJobID, NOTES.KeyJobID) != 0) return;
  } else {
    NOTE.FileName = owner;
    NOTE.EntityID = entity;
    if (NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID) != 0) return;
  }
  // The texts are gathered first and shown after the loop, so no box is open while the loop still
  // depends on its position in NOTES.
  std::vector<std::string> shown;
  while (NOTES.next() == 0) {
    if (owner.empty()) {
      // Notes come in key order, so the first one of another job ends the reading. A note that
      // merely lacks the flag is skipped, since later ones may have it.
      if (clip(NOTE.JobID.str()) != clip(APDB.JobID.str())) break;
    } else if (clip(NOTE.FileName.str()) != owner || clip(NOTE.EntityID.str()) != clip(entity)) {
      break;
    }
    // RemindFlags is a set of letters: flag "B" finds a note marked "AB" but not one marked "A".
    if (NOTE.RemindFlags.str().find(flag) == std::string::npos) continue;
    shown.push_back(rules::NoteMessage(NOTE.Heading.str(), NOTE.Note.str()));
  }
  for (const auto& text : shown) {
    if (std::string(flag) == "B") Beep(klv::ui::Sound::Asterisk);
    klv::ui::message(text, title, "~bell.ico", "&OK");
  }
}

// Closed and inactive job (Job accepted). False: the job was refused.
bool LineForm::JobChecks() {
  // A blank job, or one not on file, passes here without a word; SaveChecks refuses it at OK. The
  // read leaves the job in JCH for the two tests below.
  const std::string job = clip(APDB.JobID.str());
  if (job.empty() || !ReadJob(job)) return true;
  // A closed job is refused outright with no question, and this test comes first, so a job both
  // closed and inactive does not get the question. The field and its description are emptied
  // together.
  if (JCH.Closed == 1) {
    Beep();
    klv::ui::message("Job " + job + " is closed to new transactions, please select a different " + "Job ID.",
                     "Job is Closed", MessageIcon::Exclamation);
    APDB.JobID = "";
    DISTRIBUTION1 = "";
    w.display();
    w.select("?APDB:JobID");
    return false;
  }
  if (JCH.Active == 0) {
    // An inactive job may be used if the clerk confirms it. Declining empties the field and
    // withdraws any consent given before.
    if (!invoices::ConfirmInactiveJob("Job " + job + " has been marked 'Inactive', are you sure " +
                                      "you want to assign this line item to this job")) {
      APDB.JobID = "";
      DISTRIBUTION1 = "";
      MOD::InactiveJobOK = 0;
      w.display();
      w.select("?APDB:JobID");
      return false;
    }
    // Records the consent so that SaveChecks does not put the same question again at OK.
    MOD::InactiveJobOK = 1;
  }
  return true;
}

// The inactive cost code check (every pass). False: the code was refused.
bool LineForm::InactiveCostCode() {
  // The order of the tests matters: JCC.Inactive means something only after ReadBudget has found
  // the code on this job. A blank or unbudgeted code passes here and is caught by SaveChecks.
  if (clip(APDB.CostCode.str()).empty() || !ReadBudget(APDB.JobID.str(), APDB.CostCode.str()) || JCC.Inactive == 0)
    return true;
  klv::ui::message("Cost Code " + clip(JCC.EntryMask.str()) + " - " + clip(JCC.Description.str()) + "|" +
                       "has been marked inactive.",
                   "Cannot Select Inactive Cost Code", MessageIcon::Exclamation);
  APDB.CostCode = "";
  DISTRIBUTION2 = "";
  w.display();
  w.select("?APDB:CostCode");
  return false;
}

void LineForm::VendorPreference() {
  // This is a reminder and refuses nothing. It needs a vendor on the invoice and a cost code
  // budgeted on the job, whose record ReadBudget leaves in JCC.
  if (APIB.VendorID == 0 || clip(APDB.CostCode.str()).empty() ||
      !ReadBudget(APDB.JobID.str(), APDB.CostCode.str()))
    return;
  // Zero means the cost code has no vendor of its own, and there is nothing to remind of when it
  // is the invoice's vendor.
  if (JCC.VendorNo == 0 || static_cast<klv::rt::ULong>(JCC.VendorNo) == APIB.VendorID) return;
  // The name is read through the alias, which has its own buffer, so the invoice's vendor in APV
  // stays in place. A vendor not on file gives an empty name, shown as "()".
  APVENDORALIAS.clear();
  APVA.VendorID = static_cast<klv::rt::ULong>(JCC.VendorNo);
  const std::string name = APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 ? clip(APVA.VendorName.str()) : "";
  klv::ui::message("Cost Code " + clip(JCC.EntryMask.str()) + " on this job has been associated with|vendor " +
                       std::to_string(JCC.VendorNo) + " (" + name + ").",
                   "Vendor Preference Reminder", MessageIcon::Information);
}

void LineForm::UnsignedContract() {
  if (clip(APDB.CostCode.str()).empty() || !ReadBudget(APDB.JobID.str(), APDB.CostCode.str())) return;
  // The warning needs all four: a cost type of "S", the company's switch, a contract date and no
  // signed contract. A code without a contract date gives no warning.
  if (clip(JCC.CostType.str()) == "S" && Company.WarnUnsignedContract != 0 && JCC.ContractDate != 0 &&
      JCC.ContractSigned == 0)
    klv::ui::message("The signed contract form for this subcontract|has not been received from the subcontractor",
                     "Unsigned Contract Warning", MessageIcon::Information);
}

// Control accounts and the current earnings account (G/L Account accepted).
void LineForm::AccountWarnings() {
  // The two tests differ in effect. A control account gets a warning and stays in the field, while
  // the current earnings account is emptied and must be typed again. An account that is both
  // brings up both messages.
  const auto control = rules::ControlAccountOf(APDB.ControlAccount.str(), Company);
  if (!control.name.empty()) {
    Beep();
    klv::ui::message(rules::ControlAccountMessage(control), "Control Account Entered", MessageIcon::Exclamation);
  }
  const std::string earnings = clip(Company.CurrentEarningsAccount.str());
  if (!earnings.empty() && clip(APDB.ControlAccount.str()) == earnings) {
    Beep();
    klv::ui::message("You have entered the account number which is |currently set up as the Current Earnings "
                     "account.  |This account CANNOT be posted to directly.",
                     "Current Earnings Account Entered", MessageIcon::Exclamation);
    APDB.ControlAccount = "";
    w.select("?APDB:ControlAccount");
  }
}

// The inactive equipment question. False: declined.
bool LineForm::InactiveEquipment(bool fromButton) {
  // True means the line may keep the equipment: it is active, confirmed, blank or not on file. The
  // last two are left to SaveChecks. `fromButton` changes the wording of the question and nothing
  // else.
  const std::string id = clip(APDB.EquipmentID.str());
  if (id.empty() || !ReadEquipment(id) || EQH.Active != 0) return true;
  Beep();
  const std::string text =
      fromButton ? "Equipment " + id + " has been marked 'Inactive', are you sure you want to " +
                       "assign this line item to this piece of equipment"
                 : "Equipment " + id + " has been marked 'Inactive', are you sure|" +
                       "you want to assign this line item to this piece of equipment";
  if (klv::ui::message(text, "Assign to Inactive Equipment?", MessageIcon::Question, "&Yes|&No", 1) == 1) return true;
  APDB.EquipmentID = "";
  DISTRIBUTION1 = "";
  w.display();
  w.select("?APDB:EquipmentID");
  return false;
}

void LineForm::InvalidSerialQuantity() {
  Beep();
  klv::ui::message("Quantity must be '1' for Serialized Inventory.", "Invalid Quantity", MessageIcon::Exclamation);
}

// ---- OK -------------------------------------------------------------------------------
// The save checks by detail type; false stops the save.
bool LineForm::SaveChecks() {
  // Shows the reason, moves to the field and answers false, so a check can refuse in one return
  // statement.
  auto refuse = [&](const std::string& text, const char* title, const char* equate) {
    klv::ui::message(text, title, MessageIcon::Information);
    w.select(equate);
    return false;
  };
  // A blank field gets no message; the clerk is just put back in it. It takes a reference so that
  // one test serves every field.
  auto required = [&](const klv::rt::Ref& r, const char* equate) {
    if (!clip(r.get().as_text()).empty()) return true;
    w.select(equate);
    return false;
  };
  const std::string type = clip(APDB.DetailType.str());
  // Each type checks its id first and then what depends on it: the cost category is looked up on
  // this piece of equipment, so the equipment must be known to exist. The first failure ends the
  // checks.
  if (type == "Equipment") {
    if (!required(ref(APDB.EquipmentID), "?APDB:EquipmentID")) return false;
    const std::string id = clip(APDB.EquipmentID.str());
    if (!ReadEquipment(id))
      return refuse("Equipment " + id + " is not a valid Equipment ID.", "Invalid Equipment ID", "?APDB:EquipmentID");
    if (!required(ref(APDB.CostCategory), "?APDB:CostCategory")) return false;
    if (!ReadEquipmentCostByRecord(id, APDB.CostCategory.str()))
      return refuse("Cost Category " + clip(APDB.CostCategory.str()) + " is not set up|on Equipment " + id + ".",
                    "Invalid Cost Category", "?APDB:CostCategory");
  } else if (type == "Inventory") {
    if (!required(ref(APDB.ItemID), "?APDB:ItemID")) return false;
    if (!ReadItem(APDB.ItemID.str()))
      return refuse("Item " + clip(APDB.ItemID.str()) + " is not a valid Item ID.", "Invalid Item ID", "?APDB:ItemID");
    if (!required(ref(APDB.LocationID), "?APDB:LocationID")) return false;
    if (!required(ref(APDB.BinID), "?APDB:BinID")) return false;
    // A serial number stands for one piece, so the quantity may be 1 or -1. With a serial id on
    // the line, a quantity of 3 brings the message, is set to 1, and the clerk is returned to the
    // field without a save.
    if (APDB.SerialID != 0 && !(APDB.Quantity == 1) && !(APDB.Quantity == -1)) {
      InvalidSerialQuantity();
      APDB.Quantity = 1;
      w.display();
      w.select("?APDB:QUANTITY");
      return false;
    }
  } else if (type == "Job") {
    if (!required(ref(APDB.JobID), "?APDB:JobID")) return false;
    const std::string job = clip(APDB.JobID.str());
    if (!ReadJob(job)) return refuse("Job " + job + " is not a valid job.", "Invalid Job ID", "?APDB:JobID");
    // Asked only when JobChecks has not already recorded a consent. Declining stops the save but
    // leaves the job in its field.
    if (JCH.Active == 0 && MOD::InactiveJobOK == 0 &&
        !invoices::ConfirmInactiveJob("Job " + job + " has been marked Inactive. Are you sure|" +
                                      "you want to charge the line item to this job?"))
      return false;
    if (!required(ref(APDB.CostCode), "?APDB:CostCode")) return false;
    const std::string code = clip(APDB.CostCode.str());
    if (!ReadBudget(job, code))
      return refuse("Cost Code " + code + " is not budgeted|" + "on Job " + job + ".", "Invalid Cost Code",
                    "?APDB:CostCode");
    // The budget question comes after the cost code is known to be on the job, and only when the
    // batch asks for it.
    if (APB.WARNOVERBUDGET != 0 && !OverBudgetConfirmed()) return false;
  } else if (type == "G/L Account") {
    if (!required(ref(APDB.ControlAccount), "?APDB:ControlAccount")) return false;
    if (!ReadAccount(APDB.ControlAccount.str()))
      return refuse("Account " + clip(APDB.ControlAccount.str()) + " is not a valid |" +
                        "General Ledger account number.",
                    "Invalid Account", "?APDB:ControlAccount");
  }
  // A serialized item needs a number, typed or picked. The record for it is prepared last, when no
  // check is left that could refuse the line.
  if (type == "Inventory" && ReadItem(APDB.ItemID.str()) && INM.Serialized) {
    if (clip(SerialNumber.str()).empty()) {
      Beep();
      klv::ui::message("You must supply a serial number for serialized inventory", "No Serial Number",
                       MessageIcon::Exclamation);
      w.select(w.control("?SerialNumber").hidden ? "?SERIALNUMBER:2" : "?SerialNumber");
      return false;
    }
    SerialRecordWithSave();
  }
  return true;
}

bool LineForm::OverBudgetConfirmed() {
  std::string question;
  const std::string job = clip(APDB.JobID.str()), code = clip(APDB.CostCode.str());
  // A line on a change order is measured against that change order's own budget and cost; any
  // other line against the cost code's current budget on the job. If the record cannot be read
  // there is nothing to compare with, and the line passes.
  if (APDB.ChangeOrderID != 0) {
    if (!ReadChangeOrderLine(APDB.ChangeOrderID)) return true;
    question = rules::OverBudgetQuestion(APDB.Amount, JCCOD.BudgetRevisionAmt, JCCOD.CostToDate, job, code,
                                         APDB.ChangeOrder.str(), true);
  } else {
    if (!ReadBudget(job, code)) return true;
    question = rules::OverBudgetQuestion(APDB.Amount, JCC.CurrentBudget, JCC.CostToDate, job, code, {}, false);
  }
  // An empty question means there is nothing to confirm.
  if (question.empty()) return true;
  return klv::ui::message(question, "Confirm Over-Budget", MessageIcon::Question, "&Yes|&No", 1) == 1;
}

// The serial number record: a number not on file gets a new INSERIAL row, written
// with the line (a cancelled line leaves none).
void LineForm::SerialRecordWithSave() {
  const std::string number = clip(SerialNumber.str());
  INSERIAL.clear();
  INS.SerialNo = number;
  // A number already on file needs no new row; the line just takes its id.
  if (INSERIAL.get(INSERIAL.KeySerialNo) == 0) {
    APDB.SerialID = static_cast<klv::rt::ULong>(INS.SerialID);
    return;
  }
  // The new row is left to a save step so that leaving the form without saving adds nothing to
  // INSERIAL. The number is captured by value, because the step runs later and clears the buffer.
  AddSaveStep([this, number] {
    auto& serials = klv::abc::access(INSERIAL);
    INSERIAL.clear();
    // Priming assigns the new row its id, and the number is filled in after that. A failure is
    // noted in SerialFailure and told by TakeCompleted, not here in the middle of the save.
    if (serials.TryPrimeAutoInc() != Level::Benign) {
      SerialFailure = "Error AutoIncrementing INSerial";
    } else {
      INS.SerialNo = number;
      if (serials.TryInsert() != Level::Benign) SerialFailure = "Error Inserting INSerial";
    }
    APDB.SerialID = static_cast<klv::rt::ULong>(INS.SerialID);
    return std::string();
  });
}

// The values of a line whose checks passed.
void LineForm::ValuesOnSuccess() {
  MOD::LineSaved = 1;
  // Joins the two boxes into the one code that Init split. GST alone gives 2. This must come
  // before the comparison below, which would otherwise see the old code.
  if (GstPst) APDB.Taxable = LOC_GST && LOC_PST ? 1 : LOC_GST ? 2 : LOC_PST ? 3 : 0;
  // Either change is enough: a line opened with code 1 and saved with 2 raises the flag even if
  // its total stayed the same.
  if (APDB.Taxable != TaxableAtOpen || !(APDB.TotalAmount == TotalAtOpen)) MOD::TaxPending = 1;
  APDB.UseTax = rules::UseTaxOf(APDB.CoPayeeName.str(), APDB.Amount);
  // Gathers the id and name the line will be listed under. The records are read again, as the
  // shared buffers may have moved since the checks; a name that cannot be read stays blank.
  rules::DistributionParts p;
  const std::string type = clip(APDB.DetailType.str());
  if (type == "Job") {
    p.id = APDB.JobID.str();
    if (ReadJob(p.id)) p.name = JCH.JobName.str();
    p.code = APDB.CostCode.str();
    if (ReadBudget(p.id, p.code)) p.codeName = JCC.Description.str();
  } else if (type == "G/L Account") {
    p.id = APDB.ControlAccount.str();
    if (ReadAccount(p.id)) p.name = GLM.Description.str();
  } else if (type == "Equipment") {
    p.id = APDB.EquipmentID.str();
    if (ReadEquipment(p.id)) p.name = EQH.Description.str();
    p.code = APDB.CostCategory.str();
    if (ReadCategory(p.code)) p.codeName = EQD.Description.str();
  } else if (type == "Inventory") {
    p.id = APDB.ItemID.str();
    if (ReadItem(p.id)) {
      p.name = INM.Description.str();
      // The serial number is passed on for serialized items only, so a number left in the variable
      // from another item does not reach the text.
      if (INM.Serialized) p.serial = SerialNumber.str();
    }
  }
  APDB.AccountDisplay = rules::DistributionText(type, p);
}

}  // namespace klvap::line_form
