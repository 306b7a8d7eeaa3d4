// The distribution line form: the names and descriptions shown beside its entries, the
// units and serial numbers of an inventory item, and the cost code and change order fills.
#include "klvap/invoices/UpdateAPDetail_Form.hpp"

#include "platform/abc/buffer_guard.hpp"

namespace klvap::line_form {

// The cost code fill: description, unit and unit cost of the budget row.
void LineForm::CostCodeFill() {
  if (!clip(APDB.CostCode.str()).empty() && ReadBudget(APDB.JobID.str(), APDB.CostCode.str())) {
    DISTRIBUTION2 = JCC.Description.str().substr(0, 30);
    APDB.UnitName = JCC.UnitName;
    APDB.UnitCost = JCC.ContractUnitPrice;
  } else {
    DISTRIBUTION2 = "";
    APDB.UnitName = "";
    APDB.UnitCost = 0;
  }
}

void LineForm::FillAccountName() {
  DISTRIBUTION1 = !clip(APDB.ControlAccount.str()).empty() && ReadAccount(APDB.ControlAccount.str())
                      ? GLM.Description.str().substr(0, 30)
                      : "";
}

void LineForm::FillEquipmentName() {
  DISTRIBUTION1 = !clip(APDB.EquipmentID.str()).empty() && ReadEquipment(APDB.EquipmentID.str())
                      ? EQH.Description.str()
                      : "";
}

// The category fill: its description, the unit of the equipment's cost row and the
// meter reading for metered categories.
void LineForm::CategoryFill() {
  DISTRIBUTION2 = !clip(APDB.CostCategory.str()).empty() && ReadCategory(APDB.CostCategory.str())
                      ? EQD.Description.str()
                      : "";
  if (ReadEquipmentCostByRecord(APDB.EquipmentID.str(), APDB.CostCategory.str())) {
    APDB.UnitName = EQC.UnitName;
    const std::string meter = clip(EQC.MeterCode.str());
    Show("?APDB:METER", meter == "M" || meter == "B");
  } else {
    APDB.UnitName = "";
    Show("?APDB:METER", false);
  }
}

void LineForm::FillLocationName() {
  DISTRIBUTION2 = ReadLocation(APDB.LocationID.str()) ? INL.Description.str().substr(0, 30) : "";
}

void LineForm::FillAreaName() {
  DISTRIBUTION3 = ReadBin(APDB.LocationID.str(), APDB.BinID.str()) ? INBN.Description.str().substr(0, 40) : "";
}

void LineForm::FillTaxCodeName() {
  if (clip(APDB.CoPayeeName.str()).empty())
    LOC_TAXCODEDESC = "";
  else
    LOC_TAXCODEDESC = ReadTaxCode(APDB.CoPayeeName.str()) ? ART.Description.str() : "Tax Code Not Found in Dictionary";
}

// The change order fill.
void LineForm::ChangeOrderFill() {
  DISTRIBUTION4 = "";
  if (!ReadChangeOrderLine(APDB.ChangeOrderID)) return;
  const JCCOD_Record line = JCCOD;
  JCCOH_FILE.clear();
  JCCOH.COID = line.COID;
  if (JCCOH_FILE.get(JCCOH_FILE.KeyCOID) != 0) return;
  DISTRIBUTION4 = JCCOH.Description.str().substr(0, 30);
  if (clip(APDB.ChangeOrder.str()).empty()) APDB.ChangeOrder = JCCOH.ChangeOrderNo;
  if (clip(line.CostCode.str()) != clip(APDB.CostCode.str())) {
    APDB.CostCode = line.CostCode;
    w.display();
    w.post(Event::Accepted, "?APDB:CostCode");
  }
}

void LineForm::BuildUnits() {
  Units.free();
  if (!ReadItem(APDB.ItemID.str())) return;
  // The item read stays in the buffer whatever the unit reads do.
  const klv::abc::BufferGuard keep(INM);
  const INMASTER_Record& item = keep.Kept();
  Units.clear();
  Units.buf.QUNITNAME = item.StockUnit;
  Units.add();
  INCNVRT.clear();
  INC.ItemID = item.ItemID;
  if (INCNVRT.set(INCNVRT.KeyItemUnit, INCNVRT.KeyItemUnit) == 0) {
    while (INCNVRT.next() == 0 && clip(INC.ItemID.str()) == clip(item.ItemID.str())) {
      Units.buf.QUNITNAME = INC.UnitName;
      Units.buf.QCONVERSION = "(" + klv::rt::format_number(static_cast<double>(INC.Factor)) + ")";
      Units.add();
    }
  }
}

void LineForm::BuildSerials() {
  SerialList.free();
  const std::string item = clip(APDB.ItemID.str());
  INPURCH.clear();
  INPU.ItemID = item;
  if (INPURCH.set(INPURCH.KeyItemID, INPURCH.KeyItemID) != 0) return;
  std::vector<std::pair<std::string, klv::rt::ULong>> rows;
  while (INPURCH.next() == 0 && clip(INPU.ItemID.str()) == item) {
    // A purchase row whose unit is still in stock: it carries a serial id and none of
    // it has been used.
    if (INPU.SerialID == 0) continue;
    const auto purchase = static_cast<klv::rt::ULong>(INPU.RecordID);
    const INPURCH_Record row = INPU;
    INSERIAL.clear();
    INS.SerialID = row.SerialID;
    if (INSERIAL.get(INSERIAL.KeySerialID) != 0) continue;
    const std::string number = clip(INS.SerialNo.str());
    if (std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == number; }))
      rows.emplace_back(number, purchase);
  }
  std::sort(rows.begin(), rows.end());
  for (const auto& [number, purchase] : rows) {
    SerialList.buf.QSERIALNO = number;
    SerialList.buf.QPURCHASEID = purchase;
    SerialList.add();
  }
}

// Quantity 1 shows the serial number entry, -1 the list of serial numbers in stock.
void LineForm::ShowSerialControls(bool serialized) {
  if (!serialized) {
    Show("?SerialNumber", false);
    Show("?SERIALNUMBER:2", false);
    return;
  }
  const bool returning = APDB.Quantity == -1;
  if (returning) BuildSerials();
  Show("?SerialNumber", !returning);
  w.control("?SerialNumber:Prompt").hidden = false;
  w.control("?SERIALNUMBER:2").hidden = !returning;
}

// The item check and, with `fill`, the defaults the item brings.
bool LineForm::ItemCheck(bool fill) {
  if (!ReadItem(APDB.ItemID.str())) return false;
  const INMASTER_Record item = INM;
  DISTRIBUTION1 = item.Description.str().substr(0, 30);
  if (item.Serialized) {
    BuildSerials();
    if (fill && !(APDB.Quantity == 1) && !(APDB.Quantity == -1)) APDB.Quantity = 1;
    ShowSerialControls(true);
  } else {
    ShowSerialControls(false);
    if (fill) {
      SerialNumber = "";
      APDB.SerialID = 0;
    }
  }
  if (!fill) return true;
  if (!clip(item.DefaultLocationID.str()).empty()) {
    APDB.LocationID = item.DefaultLocationID;
    FillLocationName();
    if (!clip(item.DefaultBinID.str()).empty()) {
      APDB.BinID = item.DefaultBinID;
      FillAreaName();
    }
  }
  ImportantNotes("INMaster", item.ItemID.str().substr(0, 20), "B", "Important Item Note");
  BuildUnits();
  APDB.Description = item.Description;
  APDB.UnitName = item.StockUnit;
  LOCALUNITNAME = item.StockUnit;
  APDB.UnitCost = item.UnitCost;
  INVENDOR.clear();
  INV.ItemID = item.ItemID;
  INV.VendorID = static_cast<klv::rt::Long>(APIB.VendorID);
  if (APIB.VendorID != 0 && INVENDOR.get(INVENDOR.KeyItemVendor) == 0) {
    if (!clip(INV.UnitName.str()).empty()) {
      APDB.UnitName = INV.UnitName;
      LOCALUNITNAME = INV.UnitName;
    }
    APDB.UnitCost = INV.UnitPrice;
  }
  APDB.Amount = APDB.Quantity * APDB.UnitCost;
  rules::RecomputeTotal(APDB, GstPst);
  return true;
}

// Fills the descriptions from the line's values (the opening and a change of type).
void LineForm::FillDescriptions(bool opening) {
  const std::string type = clip(APDB.DetailType.str());
  if (type == "Job") {
    FillJobName();
    if (!clip(APDB.CostCode.str()).empty()) {
      if (opening) {
        DISTRIBUTION2 = ReadBudget(APDB.JobID.str(), APDB.CostCode.str()) ? JCC.Description.str().substr(0, 30) : "";
      } else {
        CostCodeFill();
      }
    } else {
      DISTRIBUTION2 = "";
    }
    if (APDB.ChangeOrderID != 0) ChangeOrderFill();
  } else if (type == "G/L Account") {
    FillAccountName();
    DISTRIBUTION2 = "";
  } else if (type == "Equipment") {
    FillEquipmentName();
    if (opening) {
      const auto unit = APDB.UnitName;
      CategoryFill();
      APDB.UnitName = unit;  // the line keeps the unit it was saved with
    } else {
      CategoryFill();
    }
  } else if (type == "Inventory") {
    LOCALUNITNAME = APDB.UnitName;
    BuildUnits();
    SerialNumber = "";
    if (ReadItem(APDB.ItemID.str()) && INM.Serialized) {
      INSERIAL.clear();
      INS.SerialID = static_cast<klv::rt::Long>(APDB.SerialID);
      if (APDB.SerialID != 0 && INSERIAL.get(INSERIAL.KeySerialID) == 0) SerialNumber = INS.SerialNo;
    }
    ItemCheck(false);
    FillLocationName();
    FillAreaName();
  }
}

}  // namespace klvap::line_form
