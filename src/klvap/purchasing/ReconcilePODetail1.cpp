// The line receiving form: its window, the distribution shown in words, the location and
// bin lookups, the serial controls that follow the line's received total, and OK's checks
// and writes.
#include "klvap/purchasing/ReconcilePODetail1.hpp"

#include <memory>
#include <string>

#include "klvap/purchasing/POCommitments.hpp"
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
};

const ReconcileLineForm::Options kOptions{
    "ReconcilePODetail1", kLayout, 380, 186, 188,
    "html/PO_Reconcile_Purchase_Orders.htm#po_reconciling_a_purchase_order", "?POD:QTYTHISPACKSLIP", true, false,
    true, false};

class Form : public ReconcileLineForm {
 public:
  Form() : ReconcileLineForm(kOptions) {}

  klv::rt::Byte SerializedItem = 0;

  void Build() override {
    auto* r = &BuildGeneral(false, "Quantities");
    Add(ControlKind::Prompt, "?POD:QTYORDERED:PROMPT", "Original Order Quantity", r);
    Add(ControlKind::String, "?POD:QTYORDERED", "", r).bind(ref(POD.QtyOrdered)).pict("@n-15.2");
    Add(ControlKind::Prompt, "?POD:QTYINVOICED:PROMPT", "Quantity Invoiced", r);
    Add(ControlKind::String, "?POD:QTYINVOICED", "", r).bind(ref(POD.QtyInvoiced)).pict("@n-15.2");
    Add(ControlKind::Prompt, "?POD:QTYRCVDNOTINVOICED:PROMPT", "Received Prior Pack Slips", r);
    Add(ControlKind::String, "?POD:QTYRCVDNOTINVOICED", "", r).bind(ref(POD.QtyRcvdNotInvoiced)).pict("@n-15.2");
    Add(ControlKind::Prompt, "?POD:QTYTHISPACKSLIP:PROMPT", "Received This Pack Slip", r);
    Add(ControlKind::Entry, "?POD:QTYTHISPACKSLIP", "", r).bind(ref(POD.QtyThisPackSlip)).pict("@n-15.2");
    AddSerialEntry(*r, "Serial Number");

    BuildButtons();
  }

  // ---- reads ----------------------------------------------------------------------------
  static long SerialRows() {
    return static_cast<long>(klv::db::rows(PODETSER, PODETSER.KeyDetailID, klv::rt::Long(POD.DetailID)).size());
  }

  // The distribution's records, each by its key: words only where the record is found.
  bool ReadAccount() override {
    GLMASTER.clear();
    GLM.Account = POD.Account;
    return GLMASTER.get(GLMASTER.KeyAccount) == 0;
  }

  bool ReadJob(std::string& code) override {
    JCHEADER.clear();
    JCH.JobID = POD.JobID;
    if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCH.JobName = "";
    JCCOST.clear();
    JCC.JobID = POD.JobID;
    JCC.EntryMask = POD.CostCode;
    if (JCCOST.set(JCCOST.KeyJobCodeType, JCCOST.KeyJobCodeType) != 0 || JCCOST.next() != 0 ||
        clip(JCC.JobID) != clip(POD.JobID) || clip(JCC.EntryMask) != clip(POD.CostCode))
      return false;
    code = clip(JCC.Description);
    return true;
  }

  bool ReadEquipment() override {
    EQHEADER.clear();
    EQH.EquipmentID = POD.EquipmentID;
    if (EQHEADER.get(EQHEADER.KeyEquipmentID) != 0) EQH.Description = "";
    EQCODE.clear();
    EQD.CategoryID = POD.CostCategory;
    return EQCODE.get(EQCODE.KeyCategoryID) == 0;
  }

  // The item's location and bin stand for those the line lacks.
  void TakeItem() override {
    if (clip(POD.LocationID).empty()) POD.LocationID = INM.DefaultLocationID;
    if (clip(POD.BinID).empty()) POD.BinID = INM.DefaultBinID;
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
    const bool serialized = SerializedItem != 0;
    const std::string single = clip(LOC_SerialNo);
    AddSaveStep([this, serialized, single] {
      // An order deleted at another station since the slip opened takes nothing in.
      if (std::string e = receiving::OrderStillOnFile(POD.POID); !e.empty()) return e;
      // The line as stored now: what another station received, billed or changed on it since
      // this form read it was booked by that station; this save books nothing (SaveRecord).
      PODETAIL_Record stored{};
      Stored = purchasing::CompareStoredLine(Loaded, &stored);
      if (Stored != purchasing::StoredLine::AsLoaded) return std::string();
      const Dec change = (Dec(POD.QtyThisPackSlip) - Dec(stored.QtyThisPackSlip)).round(2);
      return receiving::ReceiveLine(POD, change, serialized, single);
    });
    return true;
  }

  // The line changed or deleted at another station since this form read it: nothing of this
  // form's is written (a change is refused and told, an OK with nothing changed just closes).
  Level SaveRecord() override {
    if (Request == ChangeRecord && Stored == purchasing::StoredLine::Changed) return SaveChangedElsewhere();
    return ReconcileLineForm::SaveRecord();  // a line deleted meanwhile: told by the write
  }
  purchasing::StoredLine Stored = purchasing::StoredLine::AsLoaded;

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
