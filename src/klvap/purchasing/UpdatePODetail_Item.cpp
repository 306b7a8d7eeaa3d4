// The purchase order line form: the item of a line. Finding it (optionally among the
// order vendor's catalogue), applying it (description, units, the vendor's catalogue row,
// the default cost code, important notes), the unit list, the vendor's minimum order,
// the item's priority vendors, the price remembered in the catalogue on OK, and the
// quantity in stocking units of an inventory line.
#include <vector>

#include "klvap/invoices/DistributionLineRules.hpp"
#include "klvap/purchasing/UpdatePODetail_Form.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/put_afresh.hpp"
#include "platform/db/file.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvin/BROWSEINMASTER.hpp"
#include "siblings/klvin/BROWSEINVENDOR.hpp"
#include "siblings/klvmisc/EDITCURRENCY.hpp"

namespace klvap::purchasing::po_line {

using namespace klvap::window_names;
using klv::rt::Dec;

// ---- finding an item -----------------------------------------------------------------------
void LineForm::FindItem() {
  // Leaves before a file is read, so a line opened for viewing keeps its item.
  if (Request == ViewRecord) return;
  INVENDOR.clear();
  INV.VendorID = POM.VendorID;
  // The first row reached at or after the vendor's key may belong to another vendor, so its
  // VendorID is compared too. With rows for vendors 11 and 13 only, looking for 12 reaches 13 and
  // counts as no catalogue.
  const bool catalogue = INVENDOR.set(INVENDOR.KeyVendorID, INVENDOR.KeyVendorID) == 0 && INVENDOR.next() == 0 &&
                         INV.VendorID == POM.VendorID;
  // Without a catalogue the question is skipped and this default opens the list of all items.
  int choice = 1;
  if (catalogue) {
    const std::string name = ReadVendorAlias(POM.VendorID) ? clip(APVA.VendorName.str()) : "";
    choice = klv::ui::message("Select from all items or just items supplied by |Vendor (" +
                                  std::to_string(POM.VendorID) + ") " + name + "?",
                              "Limit by Vendor?", MessageIcon::Question, "&All Items|&Vendor Only|&Cancel", 1);
  }
  if (choice == 1) {
    INMASTER.clear();
    // The browse takes its task from GLOBALREQUEST and answers in GLOBALRESPONSE, with the picked
    // row left in the INM buffer. Anything but a completed request leaves the line's item alone.
    GLOBALREQUEST = SelectRecord;
    klvin::BROWSEINMASTER();
    if (GLOBALRESPONSE != RequestCompleted) return;
    POD.ItemID = INM.ItemID;
  } else if (choice == 2) {
    // Hands the browse its vendor limit as text, such as "Vendor 12". It is emptied straight after
    // the call and before the response is tested, so a cancelled pick does not leave it set for
    // the next window either.
    REPORTFILTER = "Vendor " + std::to_string(POM.VendorID);
    INVENDOR.clear();
    GLOBALREQUEST = SelectRecord;
    klvin::BROWSEINVENDOR();
    REPORTFILTER = "";
    // The catalogue browse leaves its pick in INV; the item itself is still to be read into INM. A
    // catalogue row whose item cannot be read is dropped and the line keeps its old item.
    if (GLOBALRESPONSE != RequestCompleted || !ReadItem(INV.ItemID.str())) return;
    POD.ItemID = INM.ItemID;
  } else {
    return;
  }
  w.display();
  // The item is not applied here. The accepted event is posted for the entry, so a picked item
  // goes the way of a typed one.
  w.post(Event::Accepted, "?POD:ItemID");
}

// ---- applying an item ----------------------------------------------------------------------
// The item's units in a list in place of the typed unit; the prompt "Unit Name" stands
// beside either (it went with the entry, and the list stood unnamed).
void LineForm::ShowUnitList(bool on) {
  w.control("?POD:UnitName").hidden = on;
  w.control("?POD:UnitName:Prompt").hidden = false;
  w.control("?PurchaseUnit").hidden = !on;
}

// Rebuilds the unit list from the item in INM: the stock unit first, then one row for each
// conversion of the item. ApplyItem calls this before it shows the list. The INM buffer is put
// back at the end, so a caller can go on using it.
void LineForm::FillUnits() {
  // The line's item, or whatever item the item buffer holds when it is none.
  if (!clip(POD.ItemID.str()).empty()) ReadItem(POD.ItemID.str());
  const INMASTER_Record item = INM;
  Units.free();
  Units.clear();
  // The stock unit needs no conversion, so its QConversion stays blank from the clear above.
  Units.buf.QUnitName = item.StockUnit;
  Units.add();
  INCNVRT.clear();
  INC.ItemID = item.ItemID;
  // Only the item is filled in and the unit name is blank, so the walk starts at the item's first
  // unit. It stops at the first row of another item.
  if (INCNVRT.set(INCNVRT.KeyItemUnit, INCNVRT.KeyItemUnit) == 0)
    while (INCNVRT.next() == 0 && clip(INC.ItemID.str()) == clip(item.ItemID.str())) {
      // Clears the row buffer so that nothing of the unit added before carries over.
      Units.clear();
      Units.buf.QUnitName = INC.UnitName;
      Units.buf.QConversion = "(" + Dec::from_double(INC.Factor).to_string() + ")";
      Units.add();
    }
  INM = item;
}

// Shows the notes of the line's item whose RemindFlags hold the letter A, one message each. The
// texts are gathered first, so the walk through NOTES is over before a message waits for the user.
void LineForm::ImportantItemNotes() {
  std::vector<std::string> shown;
  NOTES.clear();
  NOTE.FileName = "INMaster";
  NOTE.EntityID = clip(POD.ItemID.str());
  if (NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID) == 0)
    while (NOTES.next() == 0 && clip(NOTE.FileName.str()) == "INMaster" &&
           clip(NOTE.EntityID.str()) == clip(POD.ItemID.str()))
      if (NOTE.RemindFlags.str().find('A') != std::string::npos)
        shown.push_back(invoices::line::NoteMessage(NOTE.Heading.str(), NOTE.Note.str()));
  for (const auto& text : shown) {
    Beep(klv::ui::Sound::Asterisk);
    klv::ui::message(text, "Important Item Note", "~bell.ico", "&OK");
  }
}

void LineForm::ApplyItem() {
  // An item that cannot be read goes back to the typed unit and drops the vendor figures. The
  // description, unit and price on the line stay as they are.
  if (!ReadItem(POD.ItemID.str())) {
    ShowUnitList(false);
    LOC_MinimumOrder = 0;
    LOC_VendorPriority = 0;
    PurchaseUnit = "";
    return;
  }
  // A copy, because the steps below read other records and may run through the INM buffer again.
  // The fields taken from the item come from this copy, and INM is set back from it before the
  // cost code step.
  const INMASTER_Record item = INM;
  ImportantItemNotes();
  FillUnits();
  ShowUnitList(true);
  POD.Description = item.Description;
  POD.UnitName = item.StockUnit;
  // The order vendor's catalogue row goes before the item's own figures. Without one the line is
  // ordered in the stock unit at the item's unit cost.
  if (!ReadCatalogue(item.ItemID.str(), POM.VendorID)) {
    LOC_MinimumOrder = 0;
    LOC_VendorPriority = 0;
    PurchaseUnit = item.StockUnit;
    POD.UnitPrice = item.UnitCost.to_double();
  } else {
    LOC_CatalogRowFound = 1;
    TakeCatalogueRow();
  }
  INM = item;
  DefaultCostCode();
  w.select("?POD:QtyOrdered");
  // The item can only take the tax flag off: a taxable item does not tick a line that was left
  // untaxed.
  if (POD.Taxable == 1 && item.Taxable == 0) POD.Taxable = 0;
  // Worked out after the catalogue step, which may have replaced both quantity and price. The
  // product is made in decimals and rounded to cents: 3 at 2.50 gives 7.50.
  POD.PreTaxAmount = (POD.QtyOrdered.dec() * Dec::from_double(POD.UnitPrice)).round(2);
  POD.TotalAmount = POD.PreTaxAmount + POD.TaxAmount;
  LOC_SavedUnitPrice = POD.UnitPrice;
  LOC_SavedQuantity = POD.QtyOrdered;
  w.display();
}

// The item's default cost code on a job line: taken when the job has budgeted it.
void LineForm::DefaultCostCode() {
  if (clip(POD.DetailType.str()) != "Job" || clip(POD.JobID.str()).empty()) return;
  if (!ReadItem(POD.ItemID.str())) return;
  const std::string code = clip(INM.DefaultCostCode.str());
  if (code.empty()) return;
  // A code the job has not budgeted is reported and not taken, so the cost code already on the
  // line stands.
  if (!ReadBudget(POD.JobID.str(), code)) {
    klv::ui::message("The default cost code for Item " + clip(POD.ItemID.str()) + " is " + code +
                         ".|This cost code has not been budgeted on Job " + clip(POD.JobID.str()) + ".",
                     "Cost Code Not Found", MessageIcon::Information);
    return;
  }
  POD.CostCode = code;
  w.display("?POD:CostCode");
  // Setting the field alone would not run the entry's own handling, so the accepted event is
  // posted as if the code had been typed.
  w.post(Event::Accepted, "?POD:CostCode");
}

// ---- units ---------------------------------------------------------------------------------
void LineForm::UnitChosen() {
  POD.UnitName = PurchaseUnit;
  // The unit is taken in any case, but the price only when the vendor's row is in that same unit.
  // With a row priced per Box, choosing Each leaves the price on the line untouched.
  if (!ReadCatalogue(POD.ItemID.str(), POM.VendorID) || clip(INV.UnitName.str()) != clip(POD.UnitName.str())) return;
  POD.UnitPrice = INV.Price.to_double();
  POD.TotalAmount = (Dec::from_double(POD.UnitPrice) * POD.QtyOrdered.dec()).round(2);
  LOC_SavedUnitPrice = POD.UnitPrice;
  LOC_SavedQuantity = POD.QtyOrdered;
}

void LineForm::UnitTyped() {
  // The stock unit, or a line whose item cannot be read, has no separate purchase unit, so the
  // vendor's minimum and priority are dropped along with it.
  if (!ReadItem(POD.ItemID.str()) || clip(POD.UnitName.str()) == clip(INM.StockUnit.str())) {
    LOC_MinimumOrder = 0;
    LOC_VendorPriority = 0;
    PurchaseUnit = "";
    return;
  }
  // Another unit of the line's item (the entry shows on a line that is not an Inventory
  // line): the line is ordered in it. The vendor's catalogue row in that unit gives the
  // price, minimum and priority; without one no catalogue row applies to the unit.
  PurchaseUnit = POD.UnitName;
  if (ReadCatalogue(POD.ItemID.str(), POM.VendorID) && clip(INV.UnitName.str()) == clip(POD.UnitName.str())) {
    LOC_CatalogRowFound = 1;
    POD.VendorCatalogID = INV.CatalogID;
    POD.UnitPrice = INV.Price.to_double();
    POD.TotalAmount = (Dec::from_double(POD.UnitPrice) * POD.QtyOrdered.dec()).round(2);
    LOC_SavedUnitPrice = POD.UnitPrice;
    LOC_SavedQuantity = POD.QtyOrdered;
    LOC_MinimumOrder = INV.MinimumOrder;
    LOC_VendorPriority = INV.Priority;
  } else {
    // No catalogue row in this unit: the minimum goes to zero, so MinimumOrderCheck has nothing to
    // hold a positive quantity against. The price stays as entered.
    LOC_MinimumOrder = 0;
    LOC_VendorPriority = 0;
  }
}

// A quantity under the vendor's minimum: continue with it, or re-enter (false).
bool LineForm::MinimumOrderCheck() {
  // Passes without a question when no catalogue row was found or the quantity reaches the minimum.
  // With a minimum of 10, 10 passes and 9 asks.
  if (LOC_CatalogRowFound != 1 || !(POD.QtyOrdered < LOC_MinimumOrder)) return true;
  const int answer = klv::ui::message("The minimum order quantity from this vendor is " +
                                          LOC_MinimumOrder.dec().to_string() + " " + clip(PurchaseUnit.str()) +
                                          ".  Do you wish to continue with your ordered quantity or re-enter the "
                                          "quantity?",
                                      "Confirm Quantity", MessageIcon::Exclamation, "&Continue|&Re-enter", 1);
  if (answer == 1) return true;
  // Re-entering starts from the vendor's minimum, with the cursor in the quantity. The false
  // result tells the caller that the quantity is not settled.
  POD.QtyOrdered = LOC_MinimumOrder;
  w.display("?POD:QtyOrdered");
  w.select("?POD:QtyOrdered");
  return false;
}

// ---- priority vendors --------------------------------------------------------------------------
void LineForm::ReadVendors() {
  // Rebuilds the list from the catalogue rows of the line's item and leaves it empty for a line
  // without one. The walk runs through the INV buffer, so a caller must not count on the row that
  // was there before.
  Vendors.free();
  const std::string item = clip(POD.ItemID.str());
  if (item.empty()) return;
  INVENDOR.clear();
  INV.ItemID = item;
  if (INVENDOR.set(INVENDOR.KeyItemID, INVENDOR.KeyItemID) == 0)
    while (INVENDOR.next() == 0 && clip(INV.ItemID.str()) == item) {
      Vendors.clear();
      Vendors.buf.Priority = INV.Priority;
      Vendors.buf.VendorID = INV.VendorID;
      Vendors.buf.VendorName = ReadVendorAlias(INV.VendorID) ? clip(APVA.VendorName.str()) : "";
      Vendors.buf.ItemPriceString = line::PriceText(INV.Price.dec(), INV.UnitName.str());
      Vendors.buf.MinimumOrder = INV.MinimumOrder;
      // The record's id goes into the row so that TakePriorityVendor and EditCatalogueRow can read
      // the stored record again instead of relying on the list's copy.
      Vendors.buf.RecordID = INV.RecordID;
      Vendors.add();
    }
  // The rows arrive in the order of the item key, so they are put in priority order here. The
  // first is then selected, which gives the list's actions a row to work on.
  Vendors.sort(klv::rt::by(&VendorRow::Priority));
  if (Vendors.records() > 0) w.control("?PriorityList").selected = 1;
}

void LineForm::TakePriorityVendor() {
  const long row = w.control("?PriorityList").selected;
  // Rows count from 1. Zero means nothing is selected, and a number past the end can be left from
  // a longer list.
  if (row < 1 || row > Vendors.records()) return;
  INVENDOR.clear();
  INV.RecordID = Vendors.at(row).RecordID;
  if (INVENDOR.get(INVENDOR.KeyRecordID) != 0) return;
  // Only a vendor other than the order's own needs confirming; anything but Yes leaves both line
  // and order alone.
  if (INV.VendorID != POM.VendorID &&
      klv::ui::message("Are you sure you wish to assign vendor number " + std::to_string(INV.VendorID) +
                           " to this purchase order?",
                       "Assign New Vendor?", MessageIcon::Question, "&Yes|&No", 1) != 1)
    return;
  // The line form does not change the order itself. The order form's TakeEvent picks up
  // NewVendorID, sets it on the order and zeroes it. NewVendorDetailID lets PriceQuestion there
  // leave this line out when it decides whether to ask about prices.
  MOD::NewVendorID = INV.VendorID;
  MOD::NewVendorDetailID = POD.DetailID;
  TakeCatalogueRow();
  w.display();
  w.select("?POD:QtyOrdered");
}

// Copies the catalogue row in INV onto the line, so the caller must have read the right row first.
// The quantity is replaced by the vendor's minimum, whatever had been entered. Amounts are not
// worked out here.
void LineForm::TakeCatalogueRow() {
  POD.VendorCatalogID = INV.CatalogID;
  POD.UnitName = INV.UnitName;
  POD.UnitPrice = INV.Price.to_double();
  POD.QtyOrdered = INV.MinimumOrder;
  LOC_MinimumOrder = INV.MinimumOrder;
  LOC_VendorPriority = INV.Priority;
  PurchaseUnit = INV.UnitName;
}

void LineForm::EditCatalogueRow(int request) {
  if (Request == ViewRecord) return;
  ReadItem(POD.ItemID.str());
  if (request == InsertRecord) {
    // A new row starts from a blank record; the other requests first read the selected row again
    // by its id and give up if it is gone.
    INVENDOR.clear();
  } else {
    const long row = w.control("?PriorityList").selected;
    if (row < 1 || row > Vendors.records()) return;
    INVENDOR.clear();
    INV.RecordID = Vendors.at(row).RecordID;
    if (INVENDOR.get(INVENDOR.KeyRecordID) != 0) return;
  }
  Run(LookupCatalogue, request);
  // The form may have added, changed or removed a row, so the list is read again whatever the
  // answer was.
  ReadVendors();
  w.display();
}

// ---- OK --------------------------------------------------------------------------------------
bool LineForm::InventoryChecks() {
  // The checks run from blank to unknown to exempt. A blank item only moves the cursor, without a
  // message.
  if (clip(POD.ItemID.str()).empty()) {
    w.select("?POD:ItemID");
    return false;
  }
  if (!ReadItem(POD.ItemID.str())) {
    klv::ui::message("Please select a valid Item ID.", "Invalid Item", MessageIcon::Information);
    w.select("?POD:ItemID");
    return false;
  }
  // The item itself is valid here, so the cursor goes to the detail type: that is what has to
  // change for this item.
  if (INM.NoQuantityTracking != 0) {
    klv::ui::message("This item has been exempted from quantity tracking, |and therefore cannot be applied to "
                     "inventory.",
                     "Exempt Item", MessageIcon::Information);
    w.select("?POD:DetailType");
    return false;
  }
  return true;
}

void LineForm::InventoryQuantity() {
  // A line that orders nothing has nothing on order, whatever was invoiced or the factor.
  if (POD.QtyOrdered.is_zero()) {
    POD.INVQuantity = 0;
    return;
  }
  // What is still to come: 10 ordered and 4 invoiced leave 6. In the stock unit, or when the item
  // cannot be read, this goes in without conversion.
  const Dec open = POD.QtyOrdered - POD.QtyInvoiced;
  if (!ReadItem(POD.ItemID.str()) || clip(POD.UnitName.str()) == clip(INM.StockUnit.str())) {
    POD.INVQuantity = open;
    return;
  }
  INCNVRT.clear();
  INC.ItemID = POD.ItemID;
  // The conversion is found by item and unit together, and its factor then turns both quantities
  // into stocking units.
  INC.UnitName = POD.UnitName;
  if (INCNVRT.get(INCNVRT.KeyItemUnit) == 0)
    POD.INVQuantity = line::StockQuantity(POD.QtyOrdered.dec(), POD.QtyInvoiced.dec(), INC.Factor);
}

// The item's price from this vendor kept in the catalogue when the company asks for it.
void LineForm::PriceMemory() {
  // Keeps the line's price in the vendor's catalogue after asking. A new row is offered when there
  // is none, and a price change when the stored price differs. Nothing is asked when the company
  // switched the question off or the item cannot be read.
  if (Company.POAskSaveItemPrice != 1 || !ReadItem(POD.ItemID.str())) return;
  const std::string item = clip(POD.ItemID.str());
  const bool found = ReadCatalogue(item, POM.VendorID);
  // The line's price is a double, so it is made a decimal before the two are compared.
  if (found && INV.Price == Dec::from_double(POD.UnitPrice)) return;
  // The word Unit stands in for a blank unit in the questions only; the saved row takes the line's
  // unit as it is.
  const std::string unit = clip(POD.UnitName.str()).empty() ? "Unit" : clip(POD.UnitName.str());
  const std::string name = ReadVendorAlias(POM.VendorID) ? clip(APVA.VendorName.str()) : "";
  const std::string price = clip(klvmisc::EDITCURRENCY(klv::rt::Value(POD.UnitPrice), "Amount", ""));
  const std::string vendor = "from Vendor (" + std::to_string(POM.VendorID) + ") " + name + " in the Item Price File?";
  if (!found) {
    const int answer = klv::ui::message("Would you like to save this price for Item " + item + " of " + price + " per " +
                                            unit + "|" + vendor,
                                        "Save Unit Price?", MessageIcon::Question, "&Yes|&No|&Don't Ask", 1);
    if (answer == 1) {
      INVENDOR.clear();
      INV.ItemID = item;
      INV.VendorID = POM.VendorID;
      INV.Priority = 1;
      INV.UnitName = POD.UnitName;
      INV.Price = Dec::from_double(POD.UnitPrice);
      if (INVENDOR.add() != 0) {
        klv::ui::message(klv::db::error() + " Inserting INVendor", "Error", MessageIcon::Exclamation);
        return;
      }
      klv::ui::message("The price has been saved.", "Success", MessageIcon::Information);
    } else if (answer == 3) {
      // The answer is kept twice: in Company, which this method tests on its next run, and in the
      // stored settings below.
      Company.POAskSaveItemPrice = 0;
      // The switch alone, on the settings as stored (a number another station took stays).
      const klv::abc::BufferGuard keep(SYS);
      SYSTEMS.clear();
      if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0 ||
          klv::db::put_afresh(SYSTEMS, [] { SYS.POAskSaveItemPrice = 0; }) != 0)
        klv::ui::message(klv::db::error() + " Saving Systems", "Error", MessageIcon::Exclamation);
    }
    return;
  }
  const std::string stored = clip(klvmisc::EDITCURRENCY(klv::rt::Value(INV.Price.dec()), "Amount", ""));
  if (klv::ui::message("Would you like to change the price for Item " + item + " to " + price + " per " + unit + "|" +
                           vendor + "|The currently stored price is " + stored + " per " + unit + ".",
                       "Save Unit Price?", MessageIcon::Question, "&Yes|&No", 1) != 1)
    return;
  // Only the price changes. The rest of the row, such as its unit and minimum, stays as
  // ReadCatalogue found it.
  INV.Price = Dec::from_double(POD.UnitPrice);
  if (INVENDOR.put() == 0) klv::ui::message("The price change has been saved.", "Success", MessageIcon::Information);
}

void LineForm::CatalogueRowAtOpen() {
  // Raises the flag that MinimumOrderCheck tests first; with no row the flag keeps its value.
  if (ReadCatalogue(POD.ItemID.str(), POM.VendorID)) LOC_CatalogRowFound = 1;
}

}  // namespace klvap::purchasing::po_line
