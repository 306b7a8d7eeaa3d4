// The distribution line form "Invoice Line Item Detail": the record reads the line needs
// (job, budget, account, equipment, item, location, bin, tax code, change order), the units
// and serial numbers of an item, and the line form's controls per detail type with their
// fills, checks and save.
#include "klvap/invoices/UpdateAPDetail.hpp"

#include <algorithm>
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/invoices/DistributionLineRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARTCODE.hpp"
#include "klvdata/files/ARTITEM.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQCOST.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/PRSTATE.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/list_source.hpp"
#include "siblings/klveq/BROWSEEQCOST.hpp"
#include "siblings/klveq/BROWSEEQHEADER.hpp"
#include "siblings/klvgl/BROWSEGLMASTER.hpp"
#include "siblings/klvin/BROWSEINBIN.hpp"
#include "siblings/klvin/BROWSEINLOC.hpp"
#include "siblings/klvin/BROWSEINMASTER.hpp"
#include "siblings/klvin/BROWSEINVENDOR.hpp"
#include "siblings/klvjc/BROWSEJCCOST.hpp"
#include "siblings/klvjc/BROWSEJCHEADER.hpp"
#include "siblings/klvjc/FILLJOBSEARCHQ.hpp"
#include "siblings/klvjc/LOOKUPCHANGEORDER.hpp"
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"
#include "siblings/klvm2/BROWSETAXCODES.hpp"
#include "siblings/klvmisc/EDITACCOUNTNUM.hpp"
#include "siblings/klvmisc/GETCASE.hpp"

namespace klvap {

namespace {

using namespace klvdata;
namespace MOD = invoices::MOD;
namespace rules = invoices::line;
using klv::rt::clip;
using klv::rt::ref;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
using klv::ui::MessageIcon;
namespace Key = klv::ui::Key;

// The lookups the form opens through Run(number, request).
enum Lookup {
  LookupAccount = 1,
  LookupEquipment = 2,
  LookupJob = 3,
  LookupCostCode = 4,
  LookupCategory = 5,
  LookupLocation = 6,
  LookupArea = 7,
  LookupTaxCode = 8,
  LookupItem = 9,
  LookupVendorItem = 10,
  LookupChangeOrder = 11,
};

struct UnitRow {
  klv::rt::Text<8> QUNITNAME;
  klv::rt::Text<30> QCONVERSION;
  KLV_QUEUE_FIELDS(&UnitRow::QUNITNAME, &UnitRow::QCONVERSION)
};
struct SerialRow {
  klv::rt::Text<40> QSERIALNO;
  klv::rt::ULong QPURCHASEID = 0;
  KLV_QUEUE_FIELDS(&SerialRow::QSERIALNO, &SerialRow::QPURCHASEID)
};
// The serial numbers in stock of the item on the line: one list for every opening of
// the form, refilled each time it is built.
klv::rt::Queue<SerialRow> SerialList;

void Beep(klv::ui::Sound s = klv::ui::Sound::Exclamation) {
  if (GLO::AudibleBeeps) klv::ui::beep(s);
}

std::string pad(std::string_view s, std::size_t n) {
  std::string t(s);
  t.resize(std::max(n, t.size()), ' ');
  return t;
}

// ---- record reads ---------------------------------------------------------------------
bool ReadJob(std::string_view job) {
  JCHEADER.clear();
  JCH.JobID = clip(job);
  return JCHEADER.get(JCHEADER.KeyJobID) == 0;
}
// The budget row of a job and entry mask (JCC:KeyJobCodeType).
bool ReadBudget(std::string_view job, std::string_view mask) {
  JCCOST.clear();
  JCC.JobID = clip(job);
  JCC.EntryMask = clip(mask);
  if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0) return false;
  return clip(JCC.JobID.str()) == clip(job) && clip(JCC.EntryMask.str()) == clip(mask);
}
// The budget row by its record id: job, the cost code part and the type part.
bool ReadBudgetByRecord(std::string_view job, std::string_view mask) {
  const std::string m = clip(mask);
  const auto len = static_cast<std::size_t>(std::max<long>(COSTCODELEN, 1));
  const std::string code = m.substr(0, std::min(len, m.size()));
  const std::string type = m.size() > len ? m.substr(len, 4) : std::string();
  JCCOST.clear();
  JCC.RecordID = pad(clip(job), 10).substr(0, 10) + pad(code, 10).substr(0, 10) + type;
  return JCCOST.get(JCCOST.KeyRecordID) == 0;
}
bool ReadAccount(std::string_view account) {
  GLMASTER.clear();
  GLM.Account = clip(account);
  return GLMASTER.get(GLMASTER.KeyAccount) == 0;
}
bool ReadEquipment(std::string_view id) {
  EQHEADER.clear();
  EQH.EquipmentID = clip(id);
  return EQHEADER.get(EQHEADER.KeyEquipmentID) == 0;
}
bool ReadCategory(std::string_view id) {
  EQCODE.clear();
  EQD.CategoryID = clip(id);
  return EQCODE.get(EQCODE.KeyCategoryID) == 0;
}
bool ReadEquipmentCost(std::string_view equipment, std::string_view category) {
  EQCOST.clear();
  EQC.RecordID = pad(clip(equipment), 10).substr(0, 10) + clip(category);
  return EQCOST.get(EQCOST.KeyRecordID) == 0;
}
bool ReadItem(std::string_view item) {
  INMASTER.clear();
  INM.ItemID = clip(item);
  return INMASTER.get(INMASTER.KeyItemID) == 0;
}
bool ReadLocation(std::string_view id) {
  INLOC.clear();
  INL.LocationID = clip(id);
  return INLOC.get(INLOC.KeyLocationID) == 0;
}
bool ReadBin(std::string_view location, std::string_view bin) {
  INBIN.clear();
  INBN.LocationID = clip(location);
  INBN.BinID = clip(bin);
  return INBIN.get(INBIN.KeyLocBin) == 0;
}
bool ReadTaxCode(std::string_view code) {
  ARTCODE.clear();
  ART.TaxCode = clip(code.substr(0, std::min<std::size_t>(code.size(), 10)));
  return ARTCODE.get(ARTCODE.KeyTaxCode) == 0;
}
bool ReadChangeOrderLine(klv::rt::ULong id) {
  JCCOD_FILE.clear();
  JCCOD.CODID = static_cast<klv::rt::Long>(id);
  return id != 0 && JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0;
}

class LineForm : public klv::abc::WindowManager {
 public:
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  SYSTEMS_Record Company{};
  bool GstPst = false;

  klv::rt::Text<30> DISTRIBUTION1, DISTRIBUTION2, DISTRIBUTION4;
  klv::rt::Text<40> DISTRIBUTION3;
  klv::rt::Text<40> SerialNumber;
  klv::rt::Text<8> LOCALUNITNAME;
  klv::rt::Byte LOC_GST = 0, LOC_PST = 0;
  klv::rt::Byte UnusedTaxable = 0;
  klv::rt::Text<50> LOC_TAXCODEDESC;
  klv::rt::Queue<UnitRow> Units;
  klv::rt::Byte TaxableAtOpen = 0;
  klv::rt::Decimal<15, 2> TotalAtOpen;
  bool TypeVisited = false;
  bool CostCodeEnter = false;
  klv::rt::ULong CallerInvoiceID = 0;
  std::string SerialFailure;  // shown once the line is saved

  // ---- building ----------------------------------------------------------------------
  void Build() {
    w.help = "UpdateAPDetail";
    auto prompt = [&](const char* equate, const char* text) -> klv::ui::Control& {
      return w.add(ControlKind::Prompt, std::string(equate) + ":Prompt", text);
    };
    auto entry = [&](const char* equate, klv::rt::Ref r, const char* picture) -> klv::ui::Control& {
      return w.add(ControlKind::Entry, equate).bind(r).pict(picture);
    };
    auto button = [&](const char* equate, const char* tip) {
      auto& b = w.add(ControlKind::Button, equate, "...");
      b.tip = tip;
    };
    prompt("?APDB:DETAILTYPE", "Detail Type");
    w.add(ControlKind::DropList, "?APDB:DETAILTYPE")
        .bind(ref(APDB.DetailType))
        .choices(GENERIC ? "G/L Account|Inventory|Equipment" : "Job|G/L Account|Equipment|Inventory");
    // The first field of each type (one of them shows), then the descriptions under the
    // fields they describe.
    auto description = [&](const char* equate, klv::rt::Ref r, const char* picture) {
      prompt(equate, "");
      w.add(ControlKind::String, equate).bind(r).pict(picture);
    };
    prompt("?APDB:JobID", "Job");
    entry("?APDB:JobID", ref(APDB.JobID), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:2", "Select a job");
    prompt("?APDB:ControlAccount", "G/L Account");
    entry("?APDB:ControlAccount", ref(APDB.ControlAccount), "@s12");
    button("?CALLLOOKUP", "Select an account");
    prompt("?APDB:EquipmentID", "Equipment ID");
    entry("?APDB:EquipmentID", ref(APDB.EquipmentID), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:3", "Select equipment");
    prompt("?APDB:ItemID", "Item ID");
    entry("?APDB:ItemID", ref(APDB.ItemID), "@s25").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:8", "Select an item");
    description("?DISTRIBUTION1", ref(DISTRIBUTION1), "@s30");
    prompt("?APDB:CostCode", "Cost Code");
    entry("?APDB:CostCode", ref(APDB.CostCode), "@s14").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:4", "Select a cost code");
    prompt("?APDB:CostCategory", "Cost Category");
    entry("?APDB:CostCategory", ref(APDB.CostCategory), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:5", "Select a cost category");
    prompt("?APDB:LocationID", "Location");
    entry("?APDB:LocationID", ref(APDB.LocationID), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:6", "Select a location");
    description("?DISTRIBUTION2", ref(DISTRIBUTION2), "@s30");
    prompt("?APDB:ChangeOrder", "Change Order");
    entry("?APDB:ChangeOrder", ref(APDB.ChangeOrder), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:CHANGEORDER", "Select a change order");
    description("?DISTRIBUTION4", ref(DISTRIBUTION4), "@s30");
    prompt("?APDB:BinID", "Area");
    entry("?APDB:BinID", ref(APDB.BinID), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:7", "Select an area");
    description("?DISTRIBUTION3", ref(DISTRIBUTION3), "@s40");
    prompt("?APDB:METER", "Meter Reading");
    entry("?APDB:METER", ref(APDB.Meter), "@n-12");
    prompt("?SerialNumber", "Serial Number");
    entry("?SerialNumber", ref(SerialNumber), "@s40");
    w.add(ControlKind::DropList, "?SERIALNUMBER:2")
        .bind(ref(SerialNumber))
        .list_format("160L(2)|M~Serial Number~@s40@")
        .rows(klv::ui::queue_source(SerialList));
    prompt("?APDB:QUANTITY", "Quantity");
    entry("?APDB:QUANTITY", ref(APDB.Quantity), "@n-15.3");
    prompt("?APDB:UnitName", "Unit Name");
    entry("?APDB:UnitName", ref(APDB.UnitName), "@s8");
    w.add(ControlKind::DropList, "?LOCALUNITNAME")
        .bind(ref(LOCALUNITNAME))
        .list_format("40L(2)|M~Unit~@s8@60L(2)~Conversion~@s30@")
        .rows(klv::ui::queue_source(Units));
    prompt("?APDB:UNITCOST", "Unit Cost");
    entry("?APDB:UNITCOST", ref(APDB.UnitCost), "@n-15.5");
    prompt("?APDB:AMOUNT", "Amount");
    entry("?APDB:AMOUNT", ref(APDB.Amount), "@n-15.2");
    w.add(ControlKind::Check, "?APDB:TAXABLE", "Subject to Sales Tax").bind(ref(APDB.Taxable));
    w.add(ControlKind::Check, "?LOC:GST", "Subject to GST").bind(ref(LOC_GST)).hidden = true;
    w.add(ControlKind::Check, "?LOC:PST", "Subject to PST").bind(ref(LOC_PST)).hidden = true;
    prompt("?APDB:TAXAMOUNT", "Sales Tax");
    w.add(ControlKind::String, "?APDB:TAXAMOUNT").bind(ref(APDB.TaxAmount)).pict("@n-15.2");
    prompt("?APDB:PSTAMOUNT", "PST").hidden = true;
    w.add(ControlKind::String, "?APDB:PSTAMOUNT").bind(ref(APDB.PSTAmount)).pict("@n-15.2").hidden = true;
    prompt("?APDB:FREIGHTAMOUNT", "Shipping ");
    w.add(ControlKind::String, "?APDB:FREIGHTAMOUNT").bind(ref(APDB.FreightAmount)).pict("@n-15.2");
    prompt("?APDB:TOTALAMOUNT", "Total Amount");
    w.add(ControlKind::String, "?APDB:TOTALAMOUNT").bind(ref(APDB.TotalAmount)).pict("@n-15.2");
    w.add(ControlKind::Check, "?APDB:APPLYSHIPPING", "Subject to Shipping").bind(ref(APDB.APPLYSHIPPING));
    prompt("?APDB:CoPayeeName", "Use Tax Code");
    entry("?APDB:CoPayeeName", ref(APDB.CoPayeeName), "@s10").set_case(klv::ui::TextCase::Upper);
    button("?CALLLOOKUP:USETAXCODE", "Select a tax code");
    description("?LOC:TAXCODEDESC", ref(LOC_TAXCODEDESC), "@s50");
    prompt("?APDB:Description:2", "Description");
    entry("?APDB:Description:2", ref(APDB.Description), "@s100");
    w.add(ControlKind::Button, "?OK", "&OK").make_default();
    w.add(ControlKind::Button, "?CANCEL", "&Cancel");
    w.add(ControlKind::Button, "?HELP", "&Help");
    w.alias_key(Key::F10, Key::F10);
  }

  // The controls of each detail type, each entry with its prompt and lookup button.
  void Show(const char* equate, bool on) {
    if (auto* c = w.find(equate)) c->hidden = !on;
    if (auto* p = w.find(std::string(equate) + ":Prompt")) p->hidden = !on;
  }
  void ShowLayout() {
    const std::string type = clip(APDB.DetailType.str());
    const bool job = type == "Job", gl = type == "G/L Account", eq = type == "Equipment", inv = type == "Inventory";
    for (const char* c : {"?APDB:JobID", "?CALLLOOKUP:2", "?APDB:CostCode", "?CALLLOOKUP:4"}) Show(c, job);
    const bool changeOrders = job && Company.UseChangeOrders != 0;
    for (const char* c : {"?APDB:ChangeOrder", "?CALLLOOKUP:CHANGEORDER"}) Show(c, changeOrders);
    for (const char* c : {"?APDB:ControlAccount", "?CALLLOOKUP"}) Show(c, gl);
    for (const char* c : {"?APDB:EquipmentID", "?CALLLOOKUP:3", "?APDB:CostCategory", "?CALLLOOKUP:5"}) Show(c, eq);
    if (!eq) Show("?APDB:METER", false);
    for (const char* c : {"?APDB:ItemID", "?CALLLOOKUP:8", "?APDB:LocationID", "?CALLLOOKUP:6", "?APDB:BinID",
                          "?CALLLOOKUP:7", "?LOCALUNITNAME"})
      Show(c, inv);
    if (!inv) {
      Show("?SerialNumber", false);
      Show("?SERIALNUMBER:2", false);
    }
    Show("?APDB:UnitName", job || eq);
    ShowDescriptions();
  }
  const char* FirstField() const {
    const std::string type = clip(APDB.DetailType.str());
    if (type == "Job") return "?APDB:JobID";
    if (type == "Equipment") return "?APDB:EquipmentID";
    if (type == "Inventory") return "?APDB:ItemID";
    return "?APDB:ControlAccount";
  }

  // ---- descriptions and fills ----------------------------------------------------------
  void FillJobName() { DISTRIBUTION1 = !clip(APDB.JobID.str()).empty() && ReadJob(APDB.JobID.str()) ? JCH.JobName.str().substr(0, 30) : ""; }
  // The cost code fill: description, unit and unit cost of the budget row.
  void CostCodeFill() {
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
  void FillAccountName() {
    DISTRIBUTION1 = !clip(APDB.ControlAccount.str()).empty() && ReadAccount(APDB.ControlAccount.str())
                        ? GLM.Description.str().substr(0, 30)
                        : "";
  }
  void FillEquipmentName() {
    DISTRIBUTION1 = !clip(APDB.EquipmentID.str()).empty() && ReadEquipment(APDB.EquipmentID.str())
                        ? EQH.Description.str()
                        : "";
  }
  // The category fill: its description, the unit of the equipment's cost row and the
  // meter reading for metered categories.
  void CategoryFill() {
    DISTRIBUTION2 = !clip(APDB.CostCategory.str()).empty() && ReadCategory(APDB.CostCategory.str())
                        ? EQD.Description.str()
                        : "";
    if (ReadEquipmentCost(APDB.EquipmentID.str(), APDB.CostCategory.str())) {
      APDB.UnitName = EQC.UnitName;
      const std::string meter = clip(EQC.MeterCode.str());
      Show("?APDB:METER", meter == "M" || meter == "B");
    } else {
      APDB.UnitName = "";
      Show("?APDB:METER", false);
    }
  }
  void FillLocationName() {
    DISTRIBUTION2 = ReadLocation(APDB.LocationID.str()) ? INL.Description.str().substr(0, 30) : "";
  }
  void FillAreaName() {
    DISTRIBUTION3 = ReadBin(APDB.LocationID.str(), APDB.BinID.str()) ? INBN.Description.str().substr(0, 40) : "";
  }
  void FillTaxCodeName() {
    if (clip(APDB.CoPayeeName.str()).empty())
      LOC_TAXCODEDESC = "";
    else
      LOC_TAXCODEDESC = ReadTaxCode(APDB.CoPayeeName.str()) ? ART.Description.str() : "Tax Code Not Found in Dictionary";
  }
  // The change order fill.
  void ChangeOrderFill() {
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

  void BuildUnits() {
    Units.free();
    if (!ReadItem(APDB.ItemID.str())) return;
    const INMASTER_Record item = INM;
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
    INM = item;
  }
  void BuildSerials() {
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
  void ShowSerialControls(bool serialized) {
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
  bool ItemCheck(bool fill) {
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
  void FillDescriptions(bool opening) {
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

  // ---- the rules' messages ---------------------------------------------------------------
  void ImportantNotes(const std::string& owner, const std::string& entity, const char* flag, const char* title) {
    NOTES.clear();
    if (owner.empty()) {
      NOTE.JobID = clip(APDB.JobID.str());
      if (NOTES.set(NOTES.KeyJobID, NOTES.KeyJobID) != 0) return;
    } else {
      NOTE.FileName = owner;
      NOTE.EntityID = entity;
      if (NOTES.set(NOTES.KeyEntityID, NOTES.KeyEntityID) != 0) return;
    }
    std::vector<std::string> shown;
    while (NOTES.next() == 0) {
      if (owner.empty()) {
        if (clip(NOTE.JobID.str()) != clip(APDB.JobID.str())) break;
      } else if (clip(NOTE.FileName.str()) != owner || clip(NOTE.EntityID.str()) != clip(entity)) {
        break;
      }
      if (NOTE.RemindFlags.str().find(flag) == std::string::npos) continue;
      shown.push_back(rules::NoteMessage(NOTE.Heading.str(), NOTE.Note.str()));
    }
    for (const auto& text : shown) {
      if (std::string(flag) == "B") Beep(klv::ui::Sound::Asterisk);
      klv::ui::message(text, title, "~bell.ico", "&OK");
    }
  }

  // Closed and inactive job (Job accepted). False: the job was refused.
  bool JobChecks() {
    const std::string job = clip(APDB.JobID.str());
    if (job.empty() || !ReadJob(job)) return true;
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
      Beep();
      if (klv::ui::message("Job " + job + " has been marked 'Inactive', are you sure " +
                               "you want to assign this line item to this job",
                           "Confirm Charge to Inactive Job", MessageIcon::Question, "&Yes|&No", 2) != 1) {
        APDB.JobID = "";
        DISTRIBUTION1 = "";
        MOD::InactiveJobOK = 0;
        w.display();
        w.select("?APDB:JobID");
        return false;
      }
      MOD::InactiveJobOK = 1;
    }
    return true;
  }

  // The inactive cost code check (every pass). False: the code was refused.
  bool InactiveCostCode() {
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
  void VendorPreference() {
    if (APIB.VendorID == 0 || clip(APDB.CostCode.str()).empty() ||
        !ReadBudget(APDB.JobID.str(), APDB.CostCode.str()))
      return;
    if (JCC.VendorNo == 0 || static_cast<klv::rt::ULong>(JCC.VendorNo) == APIB.VendorID) return;
    APVENDORALIAS.clear();
    APVA.VendorID = static_cast<klv::rt::ULong>(JCC.VendorNo);
    const std::string name = APVENDORALIAS.get(APVENDORALIAS.KeyVendorID) == 0 ? clip(APVA.VendorName.str()) : "";
    klv::ui::message("Cost Code " + clip(JCC.EntryMask.str()) + " on this job has been associated with|vendor " +
                         std::to_string(JCC.VendorNo) + " (" + name + ").",
                     "Vendor Preference Reminder", MessageIcon::Information);
  }
  void UnsignedContract() {
    if (clip(APDB.CostCode.str()).empty() || !ReadBudget(APDB.JobID.str(), APDB.CostCode.str())) return;
    if (clip(JCC.CostType.str()) == "S" && Company.WarnUnsignedContract != 0 && JCC.ContractDate != 0 &&
        JCC.ContractSigned == 0)
      klv::ui::message("The signed contract form for this subcontract|has not been received from the subcontractor",
                       "Unsigned Contract Warning", MessageIcon::Information);
  }
  // Control accounts and the current earnings account (G/L Account accepted).
  void AccountWarnings() {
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
  bool InactiveEquipment(bool fromButton) {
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
  bool ItemSerialized() { return !clip(APDB.ItemID.str()).empty() && ReadItem(APDB.ItemID.str()) && INM.Serialized; }
  void InvalidSerialQuantity() {
    Beep();
    klv::ui::message("Quantity must be '1' for Serialized Inventory.", "Invalid Quantity", MessageIcon::Exclamation);
  }

  // ---- lookups -------------------------------------------------------------------------
  // Lookup on entry: a value whose record is missing opens the field's lookup. False when
  // the lookup was cancelled (the focus is back in the field).
  template <class Found, class Take>
  bool LookupOnEntry(const char* equate, klv::rt::Ref field, int lookup, Found found, Take take) {
    if (AcceptAll || clip(field.get().as_text()).empty() || found()) return true;
    if (Run(lookup, SelectRecord) != RequestCompleted) {
      w.select(equate);
      return false;
    }
    take();
    Reset(false);
    return true;
  }

  bool JobOnEntry() {
    return LookupOnEntry(
        "?APDB:JobID", ref(APDB.JobID), LookupJob, [&] { return ReadJob(APDB.JobID.str()); },
        [&] { APDB.JobID = JCH.JobID; });
  }
  bool CostCodeOnEntry() {
    return LookupOnEntry(
        "?APDB:CostCode", ref(APDB.CostCode), LookupCostCode,
        [&] {
          if (ReadBudgetByRecord(APDB.JobID.str(), APDB.CostCode.str())) return true;
          JCC.EntryMask = APDB.CostCode;
          return false;
        },
        [&] { APDB.CostCode = JCC.EntryMask; });
  }

  // The job search of a typed job text (step 1 to 5 of the Job field).
  bool JobSearch() {
    const std::string typed = clip(APDB.JobID.str());
    if (typed.empty()) return true;
    if (!ReadJob(typed)) {
      if (JOBSEARCHQ.records() == 0)
        klvjc::FILLJOBSEARCHQ();
      else
        JOBSEARCHQ.sort(klv::rt::by(&JobSearchRow::JOBID));
      RXQUEUE.free();
      auto add_row = [](const JobSearchRow& r) {
        RXQUEUE.clear();
        RXQUEUE.buf.RXLINE = clip(r.JOBID.str()) + " - " + clip(r.JOBNAME.str());
        RXQUEUE.add();
      };
      for (klv::rt::Long i = 1; i <= JOBSEARCHQ.records(); ++i) {
        const JobSearchRow& r = JOBSEARCHQ.at(i);
        if (clip(r.JOBID.str()).rfind(typed, 0) == 0) add_row(r);
      }
      if (RXQUEUE.records() == 0) {
        JOBSEARCHQ.sort(klv::rt::by(&JobSearchRow::JOBNAME));
        const std::string needle = klv::rt::upper(typed);
        for (klv::rt::Long i = 1; i <= JOBSEARCHQ.records(); ++i) {
          const JobSearchRow& r = JOBSEARCHQ.at(i);
          if (klv::rt::upper(clip(r.JOBNAME.str())).find(needle) != std::string::npos) add_row(r);
        }
      }
      if (RXQUEUE.records() > 0) {
        if (RXQUEUE.records() == 1) {
          RXQUEUE.get(1);
        } else {
          const auto& job = w.control("?APDB:JobID");
          const double x = w.place.x + job.x + 5, y = w.place.y + job.y + 30;
          GLO::Increment = x + y / 1000.0;
          klvjc::SELECTJOBBYNAME();
        }
        const std::string row = RXQUEUE.buf.RXLINE.str();
        const std::string id = clip(row.substr(0, std::min<std::size_t>(row.size(), static_cast<std::size_t>(JOBIDLEN))));
        if (id.empty()) {
          w.select("?APDB:JobID");
          return false;
        }
        APDB.JobID = id;
      }
    }
    APDB.JobID = rules::FillWithZeros(APDB.JobID.str(), JOBIDLEN);
    w.display("?APDB:JobID");
    return true;
  }

  void ItemLookupButton() {
    INVENDOR.clear();
    INV.VendorID = static_cast<klv::rt::Long>(APIB.VendorID);
    bool catalogue = false;
    if (APIB.VendorID != 0 && INVENDOR.set(INVENDOR.KeyVendorID, INVENDOR.KeyVendorID) == 0 && INVENDOR.next() == 0)
      catalogue = static_cast<klv::rt::ULong>(INV.VendorID) == APIB.VendorID;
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
      REPORTFILTER = "Vendor " + std::to_string(APIB.VendorID);
      INVENDOR.clear();
      INV.ItemID = APDB.ItemID;
      const int answer = Run(LookupVendorItem, SelectRecord);
      REPORTFILTER = "";
      if (answer != RequestCompleted) return;
      if (!ReadItem(INV.ItemID.str())) return;
      APDB.ItemID = INM.ItemID;
    }
    w.display();
    w.post(Event::Accepted, "?APDB:ItemID");
  }

  Level TakeLookupButton(const std::string& f) {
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
      REPORTFILTER = "UpdateAPDetail";
      TEST = 0;
      if (Run(LookupCostCode, SelectRecord) != RequestCompleted) return Level::Benign;
      APDB.CostCode = JCC.EntryMask;
      Reset(false);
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
      ART.TaxCode = APDB.CoPayeeName.str().substr(0, 10);
      if (Run(LookupTaxCode, SelectRecord) == RequestCompleted) APDB.CoPayeeName = ART.TaxCode;
      FillTaxCodeName();
      w.display();
    }
    Reset(false);
    ShowDescriptions();
    return Level::Benign;
  }

  // ---- OK -------------------------------------------------------------------------------
  // The save checks by detail type; false stops the save.
  bool SaveChecks() {
    auto refuse = [&](const std::string& text, const char* title, const char* equate) {
      klv::ui::message(text, title, MessageIcon::Information);
      w.select(equate);
      return false;
    };
    auto required = [&](const klv::rt::Ref& r, const char* equate) {
      if (!clip(r.get().as_text()).empty()) return true;
      w.select(equate);
      return false;
    };
    const std::string type = clip(APDB.DetailType.str());
    if (type == "Equipment") {
      if (!required(ref(APDB.EquipmentID), "?APDB:EquipmentID")) return false;
      const std::string id = clip(APDB.EquipmentID.str());
      if (!ReadEquipment(id))
        return refuse("Equipment " + id + " is not a valid Equipment ID.", "Invalid Equipment ID", "?APDB:EquipmentID");
      if (!required(ref(APDB.CostCategory), "?APDB:CostCategory")) return false;
      if (!ReadEquipmentCost(id, APDB.CostCategory.str()))
        return refuse("Cost Category " + clip(APDB.CostCategory.str()) + " is not set up|on Equipment " + id + ".",
                      "Invalid Cost Category", "?APDB:CostCategory");
    } else if (type == "Inventory") {
      if (!required(ref(APDB.ItemID), "?APDB:ItemID")) return false;
      if (!ReadItem(APDB.ItemID.str()))
        return refuse("Item " + clip(APDB.ItemID.str()) + " is not a valid Item ID.", "Invalid Item ID", "?APDB:ItemID");
      if (!required(ref(APDB.LocationID), "?APDB:LocationID")) return false;
      if (!required(ref(APDB.BinID), "?APDB:BinID")) return false;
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
      if (JCH.Active == 0 && MOD::InactiveJobOK == 0) {
        Beep();
        if (klv::ui::message("Job " + job + " has been marked Inactive. Are you sure|" +
                                 "you want to charge the line item to this job?",
                             "Confirm Charge to Inactive Job", MessageIcon::Question, "&Yes|&No", 2) != 1)
          return false;
      }
      if (!required(ref(APDB.CostCode), "?APDB:CostCode")) return false;
      const std::string code = clip(APDB.CostCode.str());
      if (!ReadBudget(job, code))
        return refuse("Cost Code " + code + " is not budgeted|" + "on Job " + job + ".", "Invalid Cost Code",
                      "?APDB:CostCode");
      if (APB.WARNOVERBUDGET != 0 && !OverBudgetConfirmed()) return false;
    } else if (type == "G/L Account") {
      if (!required(ref(APDB.ControlAccount), "?APDB:ControlAccount")) return false;
      if (!ReadAccount(APDB.ControlAccount.str()))
        return refuse("Account " + clip(APDB.ControlAccount.str()) + " is not a valid |" +
                          "General Ledger account number.",
                      "Invalid Account", "?APDB:ControlAccount");
    }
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

  bool OverBudgetConfirmed() {
    std::string question;
    const std::string job = clip(APDB.JobID.str()), code = clip(APDB.CostCode.str());
    if (APDB.ChangeOrderID != 0) {
      if (!ReadChangeOrderLine(APDB.ChangeOrderID)) return true;
      question = rules::OverBudgetQuestion(APDB.Amount, JCCOD.BudgetRevisionAmt, JCCOD.CostToDate, job, code,
                                           APDB.ChangeOrder.str(), true);
    } else {
      if (!ReadBudget(job, code)) return true;
      question = rules::OverBudgetQuestion(APDB.Amount, JCC.CurrentBudget, JCC.CostToDate, job, code, {}, false);
    }
    if (question.empty()) return true;
    return klv::ui::message(question, "Confirm Over-Budget", MessageIcon::Question, "&Yes|&No", 1) == 1;
  }

  // The serial number record: a number not on file gets a new INSERIAL row, written
  // with the line (a cancelled line leaves none).
  void SerialRecordWithSave() {
    const std::string number = clip(SerialNumber.str());
    INSERIAL.clear();
    INS.SerialNo = number;
    if (INSERIAL.get(INSERIAL.KeySerialNo) == 0) {
      APDB.SerialID = static_cast<klv::rt::ULong>(INS.SerialID);
      return;
    }
    AddSaveStep([this, number] {
      auto& serials = klv::abc::access(INSERIAL);
      INSERIAL.clear();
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
  void ValuesOnSuccess() {
    MOD::LineSaved = 1;
    if (GstPst) APDB.Taxable = LOC_GST && LOC_PST ? 1 : LOC_GST ? 2 : LOC_PST ? 3 : 0;
    if (APDB.Taxable != TaxableAtOpen || !(APDB.TotalAmount == TotalAtOpen)) MOD::TaxPending = 1;
    APDB.UseTax = rules::UseTaxOf(APDB.CoPayeeName.str(), APDB.Amount);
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
        if (INM.Serialized) p.serial = SerialNumber.str();
      }
    }
    APDB.AccountDisplay = rules::DistributionText(type, p);
  }

  // ---- the window manager ------------------------------------------------------------
  Level Init() override {
    Request = GLOBALREQUEST;
    ProcedureName = "UpdateAPDetail";
    ConfirmDelete = false;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    CallerInvoiceID = APDB.InvoiceID;
    for (klv::db::File* f : LineFormFiles()) OpenFile(*f);
    OpenRelated(APDETB);
    SYSTEMS.clear();
    if (SYSTEMS.set() == 0 && SYSTEMS.next() == 0) Company = SYS;
    GstPst = rules::GstPstMode(Company);

    Build();
    switch (Request) {
      case InsertRecord: w.title = "Adding Invoice Detail"; break;
      case ChangeRecord: w.title = "Changing Invoice Detail"; break;
      case ViewRecord: w.title = "View Record"; break;
      default: w.title = "Invoice Line Item Detail"; break;
    }
    window = &w;
    AddUpdateFile(APDETB);
    CancelControl = "?CANCEL";
    HistoryKey = 704;
    AddHistoryFile(APDETB);
    for (auto [equate, field] : {std::pair{"?APDB:DETAILTYPE", "DetailType"}, {"?APDB:ControlAccount", "ControlAccount"},
                                 {"?APDB:EquipmentID", "EquipmentID"}, {"?APDB:ItemID", "ItemID"},
                                 {"?APDB:JobID", "JobID"}, {"?APDB:CostCode", "CostCode"},
                                 {"?APDB:CostCategory", "CostCategory"}, {"?APDB:LocationID", "LocationID"},
                                 {"?APDB:ChangeOrder", "ChangeOrder"}, {"?APDB:BinID", "BinID"},
                                 {"?APDB:METER", "Meter"}, {"?APDB:QUANTITY", "Quantity"},
                                 {"?APDB:UnitName", "UnitName"}, {"?APDB:UNITCOST", "UnitCost"},
                                 {"?APDB:AMOUNT", "Amount"}, {"?APDB:TAXABLE", "Taxable"},
                                 {"?APDB:TAXAMOUNT", "TaxAmount"}, {"?APDB:FREIGHTAMOUNT", "FreightAmount"},
                                 {"?APDB:TOTALAMOUNT", "TotalAmount"}, {"?APDB:APPLYSHIPPING", "APPLYSHIPPING"},
                                 {"?APDB:CoPayeeName", "CoPayeeName"}, {"?APDB:Description:2", "Description"}})
      AddHistoryField(equate, field);

    auto lookup = [](void (*procedure)()) {
      return [procedure](int request) {
        GLOBALREQUEST = request;
        procedure();
        return static_cast<int>(GLOBALRESPONSE);
      };
    };
    SetProcedure(LookupAccount, lookup(&klvgl::BROWSEGLMASTER));
    SetProcedure(LookupEquipment, lookup(&klveq::BROWSEEQHEADER));
    SetProcedure(LookupJob, lookup(&klvjc::BROWSEJCHEADER));
    SetProcedure(LookupCostCode, lookup(&klvjc::BROWSEJCCOST));
    SetProcedure(LookupCategory, lookup(&klveq::BROWSEEQCOST));
    SetProcedure(LookupLocation, lookup(&klvin::BROWSEINLOC));
    SetProcedure(LookupArea, lookup(&klvin::BROWSEINBIN));
    SetProcedure(LookupTaxCode, lookup(&klvm2::BROWSETAXCODES));
    SetProcedure(LookupItem, lookup(&klvin::BROWSEINMASTER));
    SetProcedure(LookupVendorItem, lookup(&klvin::BROWSEINVENDOR));
    SetProcedure(LookupChangeOrder, lookup(&klvjc::LOOKUPCHANGEORDER));

    if (Request == ViewRecord) {
      SetViewOnly();
    } else {
      OkControl = "?OK";
    }
    ConfirmCancel = GLO::ConfirmCancel != 0;
    if (PrimeUpdate() != Level::Benign) return Level::Notify;

    if (GENERIC && Request == InsertRecord) APDB.DetailType = "G/L Account";
    ShowLayout();
    FillDescriptions(true);
    if (Request == ChangeRecord) TypeVisited = true;
    if (GstPst) {
      // The two boxes stand for the taxable code: the single box no longer writes it.
      w.control("?APDB:TAXABLE").bind(ref(UnusedTaxable)).hidden = true;
      w.control("?LOC:GST").hidden = false;
      w.control("?LOC:PST").hidden = false;
      LOC_GST = APDB.Taxable == 1 || APDB.Taxable == 2 ? 1 : 0;
      LOC_PST = APDB.Taxable == 1 || APDB.Taxable == 3 ? 1 : 0;
      Show("?APDB:PSTAMOUNT", true);
    }
    FillTaxCodeName();
    ShowDescriptions();
    auto& description = w.control("?APDB:Description:2");
    description.set_case(klvmisc::CaseOf(klvmisc::GETCASE("000APDB:Description"), description.text_case));
    MOD::InactiveJobOK = 0;
    TaxableAtOpen = APDB.Taxable;
    TotalAtOpen = APDB.TotalAmount;
    REPORTFILTER = "";
    if (Request == ViewRecord)
      for (const auto& c : w.controls())
        if (c->kind() == ControlKind::Entry) c->read_only = true;

    for (const char* c : {"?APDB:BinID", "?APDB:ChangeOrder", "?APDB:CoPayeeName", "?APDB:ControlAccount",
                          "?APDB:CostCategory", "?APDB:CostCode", "?APDB:Description:2", "?APDB:EquipmentID",
                          "?APDB:ItemID", "?APDB:JobID", "?APDB:LocationID", "?APDB:UnitName", "?SerialNumber"})
      EasyAutoEntry().Register(w, c, "UpdateAPDetail");
    for (const char* c : {"?APDB:ControlAccount", "?APDB:EquipmentID", "?APDB:ItemID", "?APDB:JobID", "?APDB:CostCode",
                          "?APDB:CostCategory", "?APDB:LocationID", "?APDB:ChangeOrder", "?APDB:BinID",
                          "?APDB:CoPayeeName"})
      w.control(c).alert(Key::F2);
    for (int k : {Key::Keypad0 + 5, Key::Keypad0 + 6, Key::Keypad0 + 3, Key::KeypadPoint, Key::Enter})
      w.control("?APDB:DETAILTYPE").alert(k);
    for (int k : {Key::Enter, Key::ctrl(Key::Keypad0 + 1), Key::ctrl(Key::Keypad0 + 2), Key::ctrl(Key::Keypad0 + 3),
                  Key::ctrl(Key::Keypad0 + 6), Key::ctrl(Key::Keypad0 + 9), Key::ctrl(Key::KeypadPoint)})
      w.control("?APDB:CostCode").alert(k);
    w.control("?OK").alert(Key::Enter);
    w.alert(Key::F10);
    w.alert(Key::Esc);
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry || c->kind() == ControlKind::DropList) c->alert(Key::MouseRight);
    rules::RecomputeTotal(APDB, GstPst);
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.ExcludeControl(w.control("?APDB:DETAILTYPE").number());
    Navigator.ExcludeControl(w.control("?APDB:CostCode").number());
    Navigator.SetAlerts(0);
    if (Request == InsertRecord) {
      w.select("?APDB:DETAILTYPE");
    } else if (Request == ChangeRecord) {
      w.select(FirstField());
    }
    return Level::Benign;
  }

  void PrimeFields() override {
    APDB.InvoiceID = CallerInvoiceID != 0 ? CallerInvoiceID : APIB.InvoiceID;
    DISTRIBUTION1 = "";
    DISTRIBUTION2 = "";
    TypeVisited = false;
    MOD::FocusTaxPending = 1;
    APDB.Taxable = APB.TAXABLETRUEBYDEFAULT;
    if (!clip(APIB.JobID.str()).empty()) {
      APDB.DetailType = "Job";
    } else if (!clip(APV.DefaultAccount.str()).empty()) {
      APDB.DetailType = "G/L Account";
      APDB.ControlAccount = APV.DefaultAccount;
    } else {
      APDB.DetailType = APB.DEFAULTDETAILTYPE;
    }
    if (Company.CopyInvoiceDescription != 0) APDB.Description = APIB.Description;
    WindowManager::PrimeFields();
  }

  Level Kill() override {
    EasyAutoEntry().Unregister(w);
    return WindowManager::Kill();
  }

  // A description string shows when it has something to say and its field shows.
  void ShowDescriptions() {
    const std::string type = clip(APDB.DetailType.str());
    const bool changeOrders = type == "Job" && Company.UseChangeOrders != 0;
    const std::pair<const char*, bool> strings[] = {
        {"?DISTRIBUTION1", !clip(DISTRIBUTION1.str()).empty()},
        {"?DISTRIBUTION2", !clip(DISTRIBUTION2.str()).empty() && type != "G/L Account"},
        {"?DISTRIBUTION3", !clip(DISTRIBUTION3.str()).empty() && type == "Inventory"},
        {"?DISTRIBUTION4", !clip(DISTRIBUTION4.str()).empty() && changeOrders},
        {"?LOC:TAXCODEDESC", !clip(LOC_TAXCODEDESC.str()).empty()}};
    for (auto [equate, on] : strings) Show(equate, on);
  }

  void Reset(bool force = false) override {
    if (window && !AcceptAll) ShowDescriptions();
    WindowManager::Reset(force);
    if (!AcceptAll) DECIMALVARIABLE = APDB.TotalAmount;
  }

  void TakeCompleted() override {
    DECIMALVARIABLE = APDB.TotalAmount;
    if (!SerialFailure.empty()) {
      klv::ui::message(SerialFailure);
      SerialFailure.clear();
    }
  }

  Level TakeEvent() override {
    const Event e = w.event();
    if ((e == Event::AlertKey || e == Event::PreAlertKey) && w.field_control()) {
      const std::string f(w.field());
      const int k = w.keycode();
      // Keys the form handles itself before the navigator sees them.
      if (k == Key::F10 || k == Key::Esc || (f == "?OK" && k == Key::Enter) || k == Key::F2 ||
          (f == "?APDB:DETAILTYPE" && TypeListKey(k)) || (f == "?APDB:CostCode" && CostCodeKey(k))) {
        if (e == Event::PreAlertKey) {
          w.cycle();
          return Level::Notify;
        }
        return TakeKey(f, k);
      }
    }
    if (e == Event::PreAlertKey && !w.field_control() && (w.keycode() == Key::F10 || w.keycode() == Key::Esc)) {
      w.cycle();
      return Level::Notify;
    }
    if (e == Event::AlertKey && !w.field_control() && (w.keycode() == Key::F10 || w.keycode() == Key::Esc))
      return TakeKey("", w.keycode());
    if (Navigator.TakeEvent()) return Level::Notify;
    return WindowManager::TakeEvent();
  }

  void Press(const char* button) { w.post(Event::Accepted, button); }
  // The keys the detail type list and the cost code take themselves (the others, the
  // history key among them, go their usual way).
  static bool TypeListKey(int k) {
    return k == Key::Keypad0 + 5 || k == Key::Keypad0 + 6 || k == Key::Keypad0 + 3 || k == Key::KeypadPoint ||
           k == Key::Enter;
  }
  static bool CostCodeKey(int k) {
    return k == Key::Enter || k == Key::ctrl(Key::Keypad0 + 1) || k == Key::ctrl(Key::Keypad0 + 2) ||
           k == Key::ctrl(Key::Keypad0 + 3) || k == Key::ctrl(Key::Keypad0 + 6) || k == Key::ctrl(Key::Keypad0 + 9) ||
           k == Key::ctrl(Key::KeypadPoint);
  }

  Level TakeKey(const std::string& f, int k) {
    if (k == Key::Esc) {
      Press("?CANCEL");
      return Level::Notify;
    }
    if (k == Key::F10 || (f == "?OK" && k == Key::Enter)) {
      if (!w.control("?OK").hidden) Press("?OK");
      return Level::Notify;
    }
    if (k == Key::F2) {
      static const std::pair<const char*, const char*> buttons[] = {
          {"?APDB:ControlAccount", "?CALLLOOKUP"}, {"?APDB:EquipmentID", "?CALLLOOKUP:3"},
          {"?APDB:ItemID", "?CALLLOOKUP:8"},       {"?APDB:JobID", "?CALLLOOKUP:2"},
          {"?APDB:CostCode", "?CALLLOOKUP:4"},     {"?APDB:CostCategory", "?CALLLOOKUP:5"},
          {"?APDB:LocationID", "?CALLLOOKUP:6"},   {"?APDB:ChangeOrder", "?CALLLOOKUP:CHANGEORDER"},
          {"?APDB:BinID", "?CALLLOOKUP:7"},        {"?APDB:CoPayeeName", "?CALLLOOKUP:USETAXCODE"}};
      for (auto [field, button] : buttons)
        if (f == field) {
          if (f == "?APDB:JobID") {
            JOBFIELD = APDB.JobID;
            REPORTFILTER = "UpdateAPDetail";
          }
          Press(button);
        }
      return Level::Notify;
    }
    if (f == "?APDB:DETAILTYPE") {
      const char* type = nullptr;
      if (k == Key::Keypad0 + 5) type = "Job";
      if (k == Key::Keypad0 + 6) type = "G/L Account";
      if (k == Key::Keypad0 + 3) type = "Inventory";
      if (k == Key::KeypadPoint) type = "Equipment";
      if (type) {
        auto& list = w.control("?APDB:DETAILTYPE");
        for (long n = 1; n <= list.choice_count(); ++n)
          if (list.choice_text(n) == type) {
            APDB.DetailType = type;
            w.display("?APDB:DETAILTYPE");
            w.post(Event::Accepted, "?APDB:DETAILTYPE");
          }
      } else if (k == Key::Enter) {
        w.update("?APDB:DETAILTYPE");
        if (clip(APDB.DetailType.str()).empty())
          Press("?CANCEL");
        else
          w.press_key(Key::Tab);
      }
      return Level::Notify;
    }
    if (f == "?APDB:CostCode") {
      if (k == Key::Enter) {
        w.update("?APDB:CostCode");
        std::string code = clip(APDB.CostCode.str());
        if (code.empty()) {
          Press("?CANCEL");
          return Level::Notify;
        }
        if (static_cast<long>(code.size()) == COSTCODELEN) APDB.CostCode = code + "M";
        w.display("?APDB:CostCode");
        CostCodeEnter = true;
        w.post(Event::Accepted, "?APDB:CostCode");
        return Level::Notify;
      }
      static const std::pair<int, char> letters[] = {{Key::ctrl(Key::Keypad0 + 1), 'L'}, {Key::ctrl(Key::Keypad0 + 2), 'M'},
                                                     {Key::ctrl(Key::Keypad0 + 3), 'S'}, {Key::ctrl(Key::Keypad0 + 6), 'G'},
                                                     {Key::ctrl(Key::Keypad0 + 9), 'B'}, {Key::ctrl(Key::KeypadPoint), 'E'}};
      for (auto [key, letter] : letters)
        if (k == key) {
          w.update("?APDB:CostCode");
          APDB.CostCode = clip(APDB.CostCode.str()) + letter;
          w.display("?APDB:CostCode");
        }
      return Level::Notify;
    }
    return Level::Notify;
  }

  Level TakeFieldEvent() override {
    if (w.event() == Event::AlertKey && w.keycode() == Key::MouseRight && EditPopupMenu("") >= 0) return Level::Notify;
    return WindowManager::TakeFieldEvent();
  }

  // Tabbing into a field that depends on an empty one closes the form as cancelled.
  Level TakeSelected() override {
    const Level l = WindowManager::TakeSelected();
    if (l != Level::Benign || AcceptAll) return l;
    const std::string f(w.field());
    if (f == "?OK") MOD::FocusTaxPending = 1;
    if (f == "?APDB:DETAILTYPE") {
      if (Request == InsertRecord && !TypeVisited) {
        TypeVisited = true;
        if (!clip(APIB.JobID.str()).empty() && !GENERIC) {
          APDB.DetailType = "Job";
          APDB.JobID = APIB.JobID;
          FillJobName();
          ShowLayout();
          w.display();
          w.select("?APDB:JobID");
        }
      }
    } else if (f == "?APDB:CostCode") {
      if (clip(APDB.JobID.str()).empty()) {
        Press("?CANCEL");
        return Level::Notify;
      }
      JOBFIELD = APDB.JobID;
      REPORTFILTER = "UpdateAPDetail";
    } else if (f == "?APDB:CostCategory") {
      if (clip(APDB.EquipmentID.str()).empty()) {
        Press("?CANCEL");
        return Level::Notify;
      }
      EQUIPFIELD = APDB.EquipmentID;
    } else if (f == "?APDB:QUANTITY") {
      if (clip(APDB.DetailType.str()) == "G/L Account" && clip(APDB.ControlAccount.str()).empty()) {
        Press("?CANCEL");
        return Level::Notify;
      }
    }
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (!AcceptAll) EasyAutoEntry().TakeAccepted(w, f);
    // ---- before the standard handling
    if (f == "?OK") {
      if (Request == ViewRecord) {
        Response = RequestCancelled;
        w.post(Event::CloseWindow);
        return Level::Notify;
      }
      MOD::FocusTaxPending = 1;
      w.update();
      DropSaveSteps();
      SerialFailure.clear();
      if (!SaveChecks()) {
        DropSaveSteps();
        return Level::Notify;
      }
      ValuesOnSuccess();
      return WindowManager::TakeAccepted();
    }
    if (f == "?CANCEL") {
      MOD::RepeatAdd = 0;
      return WindowManager::TakeAccepted();
    }
    if (f == "?HELP") return WindowManager::TakeAccepted();
    if (f.rfind("?CALLLOOKUP", 0) == 0) return TakeLookupButton(f);
    if (f == "?APDB:JobID" && !AcceptAll) {
      if (!JobSearch()) return Level::Notify;
      JOBFIELD = APDB.JobID;
      REPORTFILTER = "UpdateAPDetail";
    } else if (f == "?APDB:CostCode") {
      JOBFIELD = APDB.JobID;
      REPORTFILTER = APB.FILTERCOSTCODES == 1 ? "UpdateAPDetailFiltered" : "UpdateAPDetail";
      APDB.CostCode = rules::CompleteCostCode(APDB.CostCode.str(), COSTCODELEN, APB.DefaultCostType.str(), APV.Type.str());
      w.display("?APDB:CostCode");
    } else if (f == "?APDB:ControlAccount" && !AcceptAll) {
      APDB.ControlAccount = klvmisc::EDITACCOUNTNUM(APDB.ControlAccount.str());
      w.display("?APDB:ControlAccount");
    } else if (f == "?APDB:EquipmentID" || f == "?APDB:CostCategory") {
      EQUIPFIELD = APDB.EquipmentID;
    } else if (f == "?APDB:LocationID" || f == "?APDB:BinID") {
      JOBFIELD = APDB.LocationID;
    } else if (f == "?APDB:QUANTITY" && !AcceptAll) {
      if (clip(APDB.DetailType.str()) == "Inventory" && ItemSerialized()) {
        if (!(APDB.Quantity == 1) && !(APDB.Quantity == -1)) {
          InvalidSerialQuantity();
          APDB.Quantity = 1;
          w.display();
          w.select("?APDB:QUANTITY");
          return Level::Notify;
        }
        ShowSerialControls(true);
      }
      rules::ExtendAmount(APDB);
    } else if (f == "?APDB:UNITCOST") {
      if (AcceptAll) return Level::Benign;
      rules::ExtendAmount(APDB);
    } else if (f == "?SerialNumber" && !AcceptAll) {
      if (clip(APDB.DetailType.str()) == "Inventory" && !(APDB.Quantity == 1) && !(APDB.Quantity == -1) &&
          APDB.SerialID != 0) {
        InvalidSerialQuantity();
        APDB.SerialID = 0;
        w.select("?SerialNumber");
        return Level::Notify;
      }
    }
    const Level l = WindowManager::TakeAccepted();
    if (l != Level::Benign) return l;
    return TakeAcceptedAfter(f);
  }

  // ---- after the standard handling
  Level TakeAcceptedAfter(const std::string& f) {
    if (f == "?APDB:DETAILTYPE") {
      if (AcceptAll) return Level::Benign;
      ShowLayout();
      Show("?APDB:METER", false);
      const std::string type = clip(APDB.DetailType.str());
      if (type != "Inventory") {
        FillDescriptions(false);
        DISTRIBUTION3 = "";
      }
      w.display();
      w.select(FirstField());
    } else if (f == "?APDB:JobID") {
      if (!JobOnEntry()) return Level::Notify;
      if (!AcceptAll) {
        if (!JobChecks()) return Level::Notify;
        FillJobName();
        if (!clip(APDB.JobID.str()).empty() && ReadJob(APDB.JobID.str())) ImportantNotes({}, {}, "A", "Important Job Note");
      }
    } else if (f == "?APDB:CostCode") {
      if (!CostCodeOnEntry()) return Level::Notify;
      if (!InactiveCostCode()) return Level::Notify;
      if (!AcceptAll) {
        VendorPreference();
        CostCodeFill();
        UnsignedContract();
        if (!clip(APDB.CostCode.str()).empty())
          ImportantNotes("JCCost", clip(APDB.JobID.str()) + clip(APDB.CostCode.str()), "A", "Important Cost Code Note");
        if (CostCodeEnter) {
          CostCodeEnter = false;
          w.display();
          w.press_key(Key::Tab);
        }
      }
    } else if (f == "?APDB:ChangeOrder" && !AcceptAll) {
      ChangeOrderAccepted();
    } else if (f == "?APDB:ControlAccount") {
      if (!LookupOnEntry(
              "?APDB:ControlAccount", ref(APDB.ControlAccount), LookupAccount,
              [&] { return ReadAccount(APDB.ControlAccount.str()); }, [&] { APDB.ControlAccount = GLM.Account; }))
        return Level::Notify;
      if (!AcceptAll) {
        AccountWarnings();
        FillAccountName();
      }
    } else if (f == "?APDB:EquipmentID") {
      if (!LookupOnEntry(
              "?APDB:EquipmentID", ref(APDB.EquipmentID), LookupEquipment,
              [&] { return ReadEquipment(APDB.EquipmentID.str()); }, [&] { APDB.EquipmentID = EQH.EquipmentID; }))
        return Level::Notify;
      if (!AcceptAll) {
        if (!InactiveEquipment(false)) return Level::Notify;
        FillEquipmentName();
      }
    } else if (f == "?APDB:CostCategory") {
      if (!LookupOnEntry(
              "?APDB:CostCategory", ref(APDB.CostCategory), LookupCategory,
              [&] {
                if (ReadEquipmentCost(APDB.EquipmentID.str(), APDB.CostCategory.str())) return true;
                EQC.CostCategory = APDB.CostCategory;
                return false;
              },
              [&] { APDB.CostCategory = EQC.CostCategory; }))
        return Level::Notify;
      if (!AcceptAll) CategoryFill();
    } else if (f == "?APDB:ItemID") {
      if (!AcceptAll && !clip(APDB.ItemID.str()).empty()) ItemCheck(true);
    } else if (f == "?APDB:LocationID") {
      if (!AcceptAll) FillLocationName();
      if (!LookupOnEntry(
              "?APDB:LocationID", ref(APDB.LocationID), LookupLocation,
              [&] { return ReadLocation(APDB.LocationID.str()); },
              [&] {
                APDB.LocationID = INL.LocationID;
                FillLocationName();
              }))
        return Level::Notify;
    } else if (f == "?APDB:BinID") {
      if (!LookupOnEntry(
              "?APDB:BinID", ref(APDB.BinID), LookupArea,
              [&] {
                if (ReadBin(APDB.LocationID.str(), APDB.BinID.str())) return true;
                INBN.LocationID = APDB.LocationID;
                return false;
              },
              [&] { APDB.BinID = INBN.BinID; }))
        return Level::Notify;
      if (!AcceptAll) FillAreaName();
    } else if (f == "?APDB:QUANTITY") {
      if (!AcceptAll && clip(APDB.DetailType.str()) == "Inventory" && !(APDB.Quantity == 1))
        w.select("?APDB:UNITCOST");
      rules::RecomputeTotal(APDB, GstPst);
    } else if (f == "?APDB:UNITCOST") {
      rules::RecomputeTotal(APDB, GstPst);
    } else if (f == "?APDB:AMOUNT") {
      rules::AmountRule(APDB);
      rules::RecomputeTotal(APDB, GstPst);
    } else if (f == "?APDB:CoPayeeName") {
      if (!LookupOnEntry(
              "?APDB:CoPayeeName", ref(APDB.CoPayeeName), LookupTaxCode,
              [&] { return ReadTaxCode(APDB.CoPayeeName.str()); }, [&] { APDB.CoPayeeName = ART.TaxCode; }))
        return Level::Notify;
      FillTaxCodeName();
    } else if (f == "?LOCALUNITNAME") {
      APDB.UnitName = LOCALUNITNAME;
    }
    ShowDescriptions();
    w.display();
    return Level::Benign;
  }

  void ChangeOrderAccepted() {
    const std::string number = clip(APDB.ChangeOrder.str());
    if (number.empty()) {
      APDB.ChangeOrderID = 0;
      DISTRIBUTION4 = "";
      return;
    }
    if (clip(APDB.JobID.str()).empty()) {
      klv::ui::message("Please select a job before entering a change order.", "No Job Selected",
                       MessageIcon::Information);
      return;
    }
    if (clip(APDB.CostCode.str()).empty()) {
      Press("?CALLLOOKUP:CHANGEORDER");
      return;
    }
    const std::string job = clip(APDB.JobID.str()), code = clip(APDB.CostCode.str());
    std::vector<klv::rt::Long> orders;
    JCCOH_FILE.clear();
    JCCOH.JobID = job;
    if (JCCOH_FILE.set(JCCOH_FILE.KeyJobID, JCCOH_FILE.KeyJobID) == 0)
      while (JCCOH_FILE.next() == 0 && clip(JCCOH.JobID.str()) == job)
        if (clip(JCCOH.ChangeOrderNo.str()) == number) orders.push_back(JCCOH.COID);
    for (klv::rt::Long order : orders) {
      JCCOD_FILE.clear();
      JCCOD.COID = order;
      if (JCCOD_FILE.set(JCCOD_FILE.KeyCOID, JCCOD_FILE.KeyCOID) != 0) continue;
      while (JCCOD_FILE.next() == 0 && JCCOD.COID == order) {
        if (clip(JCCOD.CostCode.str()) != code) continue;
        APDB.ChangeOrderID = static_cast<klv::rt::ULong>(JCCOD.CODID);
        ChangeOrderFill();
        return;
      }
    }
    klv::ui::message("No change orders were found for cost code " + code + ".", "Not Found", MessageIcon::Information);
    APDB.ChangeOrder = "";
    APDB.ChangeOrderID = 0;
    DISTRIBUTION4 = "";
  }
};

}  // namespace

const std::vector<klv::db::File*>& LineFormFiles() {
  static const std::vector<klv::db::File*> files{
      &SYSTEMS, &JCHEADER, &JCCOST, &JCCOD_FILE, &JCCOH_FILE, &GLMASTER, &EQHEADER, &EQCODE, &EQCOST,
      &INMASTER, &INSERIAL, &INPURCH, &INCNVRT, &INVENDOR, &INLOC, &INBIN, &ARTCODE, &PRSTATE, &ARTITEM,
      &NOTES, &APVENDORALIAS};
  return files;
}

void UpdateAPDetail() {
  LineForm form;
  GLOBALRESPONSE = form.Run();
}

}  // namespace klvap
