// The distribution line form: lookups on entry (job, cost code), the job search and the
// lookup buttons.
#include "klvap/invoices/UpdateAPDetail_Form.hpp"

namespace klvap::line_form {

// The first lambda tells whether the typed job can be read, and the second copies the job from the
// JCH buffer onto the line. LookupOnEntry gets both, together with the job browse, so the job and
// cost code entries share one routine and differ in these parts alone.
bool LineForm::JobOnEntry() {
  return LookupOnEntry(
      "?APDB:JobID", ref(APDB.JobID), LookupJob, [&] { return ReadJob(APDB.JobID.str()); },
      [&] { APDB.JobID = JCH.JobID; });
}

bool LineForm::CostCodeOnEntry() {
  return LookupOnEntry(
      "?APDB:CostCode", ref(APDB.CostCode), LookupCostCode,
      [&] {
        // The cost code is read together with the job, so the job must be on the line first. When
        // that read fails, the typed code goes into JCC.EntryMask, the same field the second
        // lambda copies back from.
        if (ReadBudgetByRecord(APDB.JobID.str(), APDB.CostCode.str())) return true;
        JCC.EntryMask = APDB.CostCode;
        return false;
      },
      [&] { APDB.CostCode = JCC.EntryMask; });
}

// The job search of a typed job text (step 1 to 5 of the Job field).
bool LineForm::JobSearch() {
  // A blank job counts as success: nothing is searched and no zeros are filled in, so the field
  // stays blank.
  if (clip(APDB.JobID.str()).empty()) return true;
  if (!line_reads::SearchJob(w, "?APDB:JobID", APDB.JobID)) return false;
  // Zeros are filled in after the search has succeeded; a failed search returns before this and
  // leaves the field as SearchJob left it.
  APDB.JobID = rules::FillWithZeros(APDB.JobID.str(), JOBIDLEN);
  w.display("?APDB:JobID");
  return true;
}

void LineForm::ItemLookupButton() {
  INVENDOR.clear();
  INV.VendorID = static_cast<klv::rt::Long>(APIB.VendorID);
  bool catalogue = false;
  // The read takes the first record from this vendor's place in the key onward, which may belong
  // to a later vendor. The comparison of vendor numbers settles it: if vendor 120 has no items and
  // the read lands on 125, catalogue stays false.
  if (APIB.VendorID != 0 && INVENDOR.set(INVENDOR.KeyVendorID, INVENDOR.KeyVendorID) == 0 && INVENDOR.next() == 0)
    catalogue = static_cast<klv::rt::ULong>(INV.VendorID) == APIB.VendorID;
  // The answers follow the button order: 1 all items, 2 vendor only, 3 cancel. Starting at 1 opens
  // the full item list without a question when the vendor has no items of its own.
  int choice = 1;
  if (catalogue)
    choice = klv::ui::message("Select from all items or just items supplied by |Vendor (" +
                                  std::to_string(APV.VendorID) + ") " + clip(APV.VendorName.str()) + "?",
                              "Limit by Vendor?", MessageIcon::Question, "&All Items|&Vendor Only|&Cancel", 1);
  if (choice == 3) return;
  if (choice == 1) {
    INMASTER.clear();
    INM.ItemID = APDB.ItemID;
    if (Run(LookupItem, SelectRecord) != RequestCompleted) return;
    APDB.ItemID = INM.ItemID;
  } else {
    // The vendor limit travels in this global, as "Vendor 120" for vendor 120. It is emptied
    // before the answer is tested, so a cancelled lookup does not leave it set.
    REPORTFILTER = "Vendor " + std::to_string(APIB.VendorID);
    INVENDOR.clear();
    INV.ItemID = APDB.ItemID;
    const int answer = Run(LookupVendorItem, SelectRecord);
    REPORTFILTER = "";
    if (answer != RequestCompleted) return;
    // The vendor list selects an INV record, but the line takes its item from INM, so the item
    // itself must be read first.
    if (!ReadItem(INV.ItemID.str())) return;
    APDB.ItemID = INM.ItemID;
  }
  w.display();
  w.post(Event::Accepted, "?APDB:ItemID");
}

Level LineForm::TakeLookupButton(const std::string& f) {
  // Typed text must reach APDB before the branches below copy its fields into the lookup buffers.
  w.update();
  if (f == "?CALLLOOKUP:2") {  // job
    JCHEADER.clear();
    JCH.JobID = APDB.JobID;
    JOBFIELD = APDB.JobID;
    REPORTFILTER = "UpdateAPDetail";
    if (Run(LookupJob, SelectRecord) == RequestCompleted) {
      APDB.JobID = JCH.JobID;
      w.display();
      w.post(Event::Accepted, "?APDB:JobID");
    }
  } else if (f == "?CALLLOOKUP:4") {  // cost code
    if (clip(APDB.JobID.str()).empty()) return Level::Benign;
    JCCOST.clear();
    JCC.EntryMask = APDB.CostCode;
    JOBFIELD = APDB.JobID;
    // The batch's labor-code filter holds in the lookup the clerk opens too.
    REPORTFILTER = APB.FILTERCOSTCODES == 1 ? "UpdateAPDetailFiltered" : "UpdateAPDetail";
    // TEST brings a change order number back from the lookup; zeroing it first keeps a number left
    // from earlier use off the line.
    TEST = 0;
    if (Run(LookupCostCode, SelectRecord) != RequestCompleted) return Level::Benign;
    APDB.CostCode = JCC.EntryMask;
    Reset(false);
    // A false answer ends here, before the change order, vendor preference and cost code fills
    // run.
    if (!InactiveCostCode()) return Level::Benign;
    APDB.ChangeOrderID = static_cast<klv::rt::ULong>(TEST);
    APDB.ChangeOrder = "";
    ChangeOrderFill();
    VendorPreference();
    CostCodeFill();
    w.display();
    w.select("?APDB:QUANTITY");
    UnsignedContract();
    ImportantNotes("JCCost", clip(APDB.JobID.str()) + clip(APDB.CostCode.str()), "A", "Important Cost Code Note");
  } else if (f == "?CALLLOOKUP:CHANGEORDER") {
    if (clip(APDB.JobID.str()).empty()) {
      klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                       MessageIcon::Information);
      return Level::Benign;
    }
    // Three globals carry the result: TEST the change order number, JOBFIELD its text and
    // REPORTFILTER the cost code. Whether to take them is decided by TEST not being 0, not by the
    // answer of Run.
    TEST = static_cast<klv::rt::Long>(APDB.ChangeOrderID);
    JOBFIELD = APDB.JobID;
    Run(LookupChangeOrder, SelectRecord);
    if (TEST != 0) {
      APDB.ChangeOrderID = static_cast<klv::rt::ULong>(TEST);
      APDB.ChangeOrder = JOBFIELD;
      APDB.CostCode = REPORTFILTER;
      VendorPreference();
      CostCodeFill();
      ChangeOrderFill();
      w.display();
      w.select("?APDB:ChangeOrder");
    }
  } else if (f == "?CALLLOOKUP") {  // account
    GLMASTER.clear();
    GLM.Account = APDB.ControlAccount;
    if (Run(LookupAccount, SelectRecord) == RequestCompleted) {
      APDB.ControlAccount = GLM.Account;
      w.display();
      w.post(Event::Accepted, "?APDB:ControlAccount");
    }
  } else if (f == "?CALLLOOKUP:3") {  // equipment
    EQHEADER.clear();
    EQH.EquipmentID = APDB.EquipmentID;
    if (Run(LookupEquipment, SelectRecord) == RequestCompleted) {
      APDB.EquipmentID = EQH.EquipmentID;
      EQUIPFIELD = APDB.EquipmentID;
      Reset(false);
      if (!InactiveEquipment(true)) return Level::Benign;
      FillEquipmentName();
      w.display();
      w.select("?APDB:CostCategory");
    }
  } else if (f == "?CALLLOOKUP:5") {  // cost category
    EQCOST.clear();
    EQC.CostCategory = APDB.CostCategory;
    EQUIPFIELD = APDB.EquipmentID;
    if (Run(LookupCategory, SelectRecord) == RequestCompleted) {
      APDB.CostCategory = EQC.CostCategory;
      Reset(false);
      CategoryFill();
      w.display();
      w.select(w.control("?APDB:METER").hidden ? "?APDB:QUANTITY" : "?APDB:METER");
    }
  } else if (f == "?CALLLOOKUP:8") {
    ItemLookupButton();
  } else if (f == "?CALLLOOKUP:6") {  // location
    INLOC.clear();
    INL.LocationID = APDB.LocationID;
    if (Run(LookupLocation, SelectRecord) == RequestCompleted) {
      APDB.LocationID = INL.LocationID;
      w.display();
      w.post(Event::Accepted, "?APDB:LocationID");
    }
  } else if (f == "?CALLLOOKUP:7") {  // area
    INBIN.clear();
    INBN.BinID = APDB.BinID;
    JOBFIELD = APDB.LocationID;
    if (Run(LookupArea, SelectRecord) == RequestCompleted) {
      APDB.BinID = INBN.BinID;
      w.display();
      w.post(Event::Accepted, "?APDB:BinID");
    }
  } else if (f == "?CALLLOOKUP:USETAXCODE") {
    ARTCODE.clear();
    // The tax code is kept in CoPayeeName, and its first ten characters start the lookup.
    ART.TaxCode = APDB.CoPayeeName.str().substr(0, 10);
    if (Run(LookupTaxCode, SelectRecord) == RequestCompleted) APDB.CoPayeeName = ART.TaxCode;
    FillTaxCodeName();
    w.display();
  }
  // Branches that did not return early end here, cancelled lookups among them.
  Reset(false);
  ShowDescriptions();
  return Level::Benign;
}

}  // namespace klvap::line_form
