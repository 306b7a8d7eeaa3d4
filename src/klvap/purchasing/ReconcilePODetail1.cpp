// The line receiving form: its window, the distribution shown in words, the location and
// bin lookups, the serial controls that follow the line's received total, and OK's checks
// and writes.
#include "klvap/purchasing/ReconcilePODetail1.hpp"

#include <memory>
#include <string>

#include "klvap/purchasing/Receiving.hpp"
#include "klvap/shared/ReconcileLineForm.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INITEM.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INPURCH.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/key_range.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
namespace receiving = purchasing::receiving;
using klv::rt::Dec;

constexpr ReconcileLineForm::Spot kLayout[] = {
    {"?GENERALGROUP", 4, 2, 372, 84},
    {"?POD:ITEMID:PROMPT", 10, 14, 56, 10},
    {"?POD:ITEMID", 68, 14, 200, 10},
    {"?POD:DESCRIPTION:PROMPT", 10, 28, 56, 10},
    {"?POD:DESCRIPTION", 68, 28, 302, 10},
    {"?POD:LOCATIONID:PROMPT", 10, 46, 56, 10},
    {"?POD:LOCATIONID", 68, 44, 64, 12},
    {"?CALLLOOKUP", 134, 43, 14, 14},
    {"?LOCDESCRIPTION", 152, 46, 218, 10},
    {"?POD:BINID:PROMPT", 10, 64, 56, 10},
    {"?POD:BINID", 68, 62, 64, 12},
    {"?CALLLOOKUP:2", 134, 61, 14, 14},
    {"?BINDESCRIPTION", 152, 64, 218, 10},
    {"?DISTRIBUTION:PROMPT", 10, 46, 56, 10},
    {"?DISTRIBUTION1", 68, 46, 302, 10},
    {"?DISTRIBUTION2", 68, 60, 302, 10},
    {"?RECGROUP", 4, 90, 372, 92},
    {"?POD:QTYORDERED:PROMPT", 10, 104, 120, 10},
    {"?POD:QTYORDERED", 134, 104, 70, 10},
    {"?POD:QTYINVOICED:PROMPT", 10, 118, 120, 10},
    {"?POD:QTYINVOICED", 134, 118, 70, 10},
    {"?POD:QTYRCVDNOTINVOICED:PROMPT", 10, 132, 120, 10},
    {"?POD:QTYRCVDNOTINVOICED", 134, 132, 70, 10},
    {"?POD:QTYTHISPACKSLIP:PROMPT", 10, 148, 120, 10},
    {"?POD:QTYTHISPACKSLIP", 134, 146, 70, 12},
    {"?LOC:SERIALNO:PROMPT", 10, 164, 56, 10},
    {"?LOC:SERIALNO", 68, 162, 160, 12},
    {"?SERIALGROUP", 4, 186, 372, 82},
    {"?LIST", 10, 198, 290, 64},
    {"?INSERT", 306, 198, 64, 14},
    {"?CHANGE", 306, 214, 64, 14},
    {"?DELETE", 306, 230, 64, 14},
    {"?OK", 232, 274, 46, 14},
    {"?CANCEL", 280, 274, 46, 14},
    {"?HELP", 328, 274, 46, 14},
};

const ReconcileLineForm::Options kOptions{
    "ReconcilePODetail1", kLayout, 380, 292, 188, 206,
    "html/PO_Reconcile_Purchase_Orders.htm#po_reconciling_a_purchase_order", "?POD:QTYTHISPACKSLIP", true, false,
    true, false};

class Form : public ReconcileLineForm {
 public:
  Form() : ReconcileLineForm(kOptions) {}

  klv::rt::Byte SerializedItem = 0;
  klv::rt::Decimal<11, 2> StartQtyThisPackSlip;

  void Build() override {
    auto add = [&](ControlKind k, const char* equate, const char* text = "",
                   klv::ui::Control* in = nullptr) -> klv::ui::Control& { return w.add(k, equate, text, in); };
    BuildGeneral(false);

    auto* r = &add(ControlKind::Group, "?RECGROUP", "Quantities");
    add(ControlKind::Prompt, "?POD:QTYORDERED:PROMPT", "Original Order Quantity", r);
    add(ControlKind::String, "?POD:QTYORDERED", "", r).bind(ref(POD.QtyOrdered)).pict("@n-15.2");
    add(ControlKind::Prompt, "?POD:QTYINVOICED:PROMPT", "Quantity Invoiced", r);
    add(ControlKind::String, "?POD:QTYINVOICED", "", r).bind(ref(POD.QtyInvoiced)).pict("@n-15.2");
    add(ControlKind::Prompt, "?POD:QTYRCVDNOTINVOICED:PROMPT", "Received Prior Pack Slips", r);
    add(ControlKind::String, "?POD:QTYRCVDNOTINVOICED", "", r).bind(ref(POD.QtyRcvdNotInvoiced)).pict("@n-15.2");
    add(ControlKind::Prompt, "?POD:QTYTHISPACKSLIP:PROMPT", "Received This Pack Slip", r);
    add(ControlKind::Entry, "?POD:QTYTHISPACKSLIP", "", r).bind(ref(POD.QtyThisPackSlip)).pict("@n-15.2");
    add(ControlKind::Prompt, "?LOC:SERIALNO:PROMPT", "Serial Number", r).hidden = true;
    add(ControlKind::Entry, "?LOC:SERIALNO", "", r).bind(ref(LOC_SerialNo)).pict("@s40").set_case(klv::ui::TextCase::Upper)
        .hidden = true;

    BuildButtons();
  }

  // ---- reads ----------------------------------------------------------------------------
  static long SerialRows() {
    return static_cast<long>(klv::db::rows(PODETSER, PODETSER.KeyDetailID, klv::rt::Long(POD.DetailID)).size());
  }

  void BuildDistribution() {
    const std::string type = clip(POD.DetailType);
    Place.Distribution1 = "";
    Place.Distribution2 = "";
    if (type == "G/L Account") {
      GLMASTER.clear();
      GLM.Account = POD.Account;
      if (GLMASTER.get(GLMASTER.KeyAccount) == 0)
        Place.Distribution1 = "Account " + clip(POD.Account) + " (" + clip(GLM.Description) + ")";
    } else if (type == "Job") {
      JCHEADER.clear();
      JCH.JobID = POD.JobID;
      if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCH.JobName = "";
      JCCOST.clear();
      JCC.JobID = POD.JobID;
      JCC.EntryMask = POD.CostCode;
      if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) == 0 && JCCOST.next() == 0 &&
          clip(JCC.JobID) == clip(POD.JobID) && clip(JCC.EntryMask) == clip(POD.CostCode)) {
        Place.Distribution1 = "Job " + clip(POD.JobID) + " (" + clip(JCH.JobName) + ")";
        Place.Distribution2 = "Cost Code " + clip(POD.CostCode) + " (" + clip(JCC.Description) + ")";
      }
    } else if (type == "Equipment") {
      EQHEADER.clear();
      EQH.EquipmentID = POD.EquipmentID;
      if (EQHEADER.get(EQHEADER.KeyEquipmentID) != 0) EQH.Description = "";
      EQCODE.clear();
      EQD.CategoryID = POD.CostCategory;
      if (EQCODE.get(EQCODE.KeyCategoryID) == 0) {
        Place.Distribution1 = "Equipment " + clip(POD.EquipmentID) + " (" + clip(EQH.Description) + ")";
        Place.Distribution2 = "Cost Category " + clip(POD.CostCategory) + " (" + clip(EQD.Description) + ")";
      }
    } else if (type == "Inventory") {
      if (ReadItem()) {
        if (clip(POD.LocationID).empty()) POD.LocationID = INM.DefaultLocationID;
        if (clip(POD.BinID).empty()) POD.BinID = INM.DefaultBinID;
      }
      Place.FillLocationDescription();
      Place.FillBinDescription();
    }
    Place.ShowFor(type == "Inventory");
  }

  // The serial controls follow the units the line holds in all: a list for more than one,
  // the single entry for one (the OK checks count the same way).
  void ShowSerialControls() {
    if (!SerializedItem) return;
    const Dec total = Dec(POD.QtyRcvdNotInvoiced) + Dec(POD.QtyThisPackSlip);
    Show("?SERIALGROUP", total > 1);
    Show("?LOC:SERIALNO:PROMPT", total == 1);
    Show("?LOC:SERIALNO", total == 1);
  }

  // "Received This Pack Slip" changed on a serialized item.
  void TakeQuantity() {
    const Dec now = POD.QtyThisPackSlip;
    if (now > 1) {
      POD.SerialID = 0;
    } else if (now == 1) {
      POD.SerialID = 0;
      klv::rt::Long link = 0;
      if (std::string e = receiving::KeepEarlierSerials(POD, link); !e.empty()) klv::ui::message(e);
      POD.SerialID = link;
      if (link != 0) {
        INSERIAL.clear();
        INS.SerialID = link;
        if (INSERIAL.get(INSERIAL.KeySerialID) == 0) LOC_SerialNo = INS.SerialNo;
      }
      Serials.ResetQueue(true);
    }
    ShowSerialControls();
  }

  // ---- the window manager ---------------------------------------------------------------
  Level Init() override {
    if (const Level l = OpenLine({&GLMASTER, &JCHEADER, &JCCOST, &EQHEADER, &EQCODE, &INMASTER, &INCNVRT, &INLOC,
                                  &INBIN, &INITEM, &INPURCH, &INSERIAL, &PODETSER});
        l != Level::Benign)
      return l;

    SerializedItem = ReadItem() && INM.Serialized ? 1 : 0;
    BuildDistribution();
    if (SerializedItem && POD.SerialID != 0) {
      INSERIAL.clear();
      INS.SerialID = POD.SerialID;
      if (INSERIAL.get(INSERIAL.KeySerialID) == 0) LOC_SerialNo = INS.SerialNo;
    }
    ShowSerialControls();
    StartQtyThisPackSlip = POD.QtyThisPackSlip;
    // No serial numbers: the window ends below the quantities.
    ShowLine(SerializedItem != 0);
    return Level::Benign;
  }

  // The checks of OK, then the writes that go with the line's save.
  bool TakeOK() override {
    receiving::Refusal refusal;
    if (!receiving::CheckReceipt(POD, SerializedItem != 0, SerialRows(), LOC_SerialNo.str(), refusal)) {
      if (refusal.title != "PO Over Reconciled" && GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
      klv::ui::message(refusal.text, refusal.title, MessageIcon::Exclamation);
      if (!refusal.focus.empty()) w.select(refusal.focus);
      return false;
    }
    const Dec change = (Dec(POD.QtyThisPackSlip) - Dec(StartQtyThisPackSlip)).round(2);
    const bool serialized = SerializedItem != 0;
    const std::string single = clip(LOC_SerialNo);
    AddSaveStep([change, serialized, single] { return receiving::ReceiveLine(POD, change, serialized, single); });
    return true;
  }

  void TakeEntry(const std::string& f) override {
    if (f == "?POD:QTYTHISPACKSLIP") {
      w.update(f);
      if (SerializedItem) TakeQuantity();
      w.display();
    }
  }
};

}  // namespace

void ReconcilePODetail1() { RunForResponse<Form>(); }

}  // namespace klvap
