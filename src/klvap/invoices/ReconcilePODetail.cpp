// One purchase order line reconciled with the trade invoice being entered: the form's
// window with the quantity, unit cost, amount and tax billed, the location and bin, its
// record reads, and the checks of OK.
#include "klvap/invoices/ReconcilePODetail.hpp"

#include <string>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/shared/ReconcileLineForm.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/StockMoves.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/EQCODE.hpp"
#include "klvdata/files/EQHEADER.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/INBIN.hpp"
#include "klvdata/files/INCNVRT.hpp"
#include "klvdata/files/INLOC.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INSERIAL.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/PODETSER.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POREC.hpp"
#include "platform/abc/access.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;
namespace MOD = invoices::MOD;
using klv::rt::Dec;

void Beep() {
  if (GLO::AudibleBeeps) klv::ui::beep(klv::ui::Sound::Exclamation);
}

std::string Plain(const Dec& d) { return d.to_string(); }

constexpr ReconcileLineForm::Spot kLayout[] = {
    {"?GENERALGROUP", 4, 2, 412, 98},
    {"?POD:ITEMID:PROMPT", 10, 16, 56, 10},
    {"?POD:ITEMID", 68, 16, 200, 10},
    {"?POD:UNITNAME:PROMPT", 290, 16, 50, 10},
    {"?POD:UNITNAME", 342, 16, 68, 10},
    {"?POD:DESCRIPTION:PROMPT", 10, 30, 56, 10},
    {"?POD:DESCRIPTION", 68, 30, 342, 10},
    {"?POD:LOCATIONID:PROMPT", 10, 48, 56, 10},
    {"?POD:LOCATIONID", 68, 46, 64, 12},
    {"?CALLLOOKUP", 134, 45, 14, 14},
    {"?LOCDESCRIPTION", 152, 48, 258, 10},
    {"?POD:BINID:PROMPT", 10, 66, 56, 10},
    {"?POD:BINID", 68, 64, 64, 12},
    {"?CALLLOOKUP:2", 134, 63, 14, 14},
    {"?BINDESCRIPTION", 152, 66, 258, 10},
    {"?DISTRIBUTION:PROMPT", 10, 48, 56, 10},
    {"?DISTRIBUTION1", 68, 48, 342, 10},
    {"?DISTRIBUTION2", 68, 62, 342, 10},
    {"?RECGROUP", 4, 104, 412, 124},
    {"?HEAD1", 80, 116, 76, 10},
    {"?HEAD2", 160, 116, 76, 10},
    {"?HEAD3", 240, 116, 90, 10},
    {"?HEAD4", 334, 116, 76, 10},
    {"?QTY:PROMPT", 10, 130, 66, 10},
    {"?POD:QTYORDERED", 80, 130, 76, 10},
    {"?TEMPQTYINVOICED", 160, 130, 76, 10},
    {"?POD:QTYRCVDNOTINVOICED", 240, 130, 90, 10},
    {"?POD:QTYTHISINVOICE", 334, 128, 76, 12},
    {"?COST:PROMPT", 10, 146, 66, 10},
    {"?POD:UNITPRICE", 80, 146, 76, 10},
    {"?POD:PRICETHISINVOICE", 334, 144, 76, 12},
    {"?TOTAL:PROMPT", 10, 162, 66, 10},
    {"?POD:TOTALAMOUNT", 80, 162, 76, 10},
    {"?POD:PRETAXTHISINVOICE", 334, 160, 76, 12},
    {"?POD:TAXABLE", 10, 178, 60, 10},
    {"?LOC:GST", 10, 178, 40, 10},
    {"?LOC:PST", 54, 178, 40, 10},
    {"?POD:APPLYSHIPPING", 100, 178, 90, 10},
    {"?LOC:CONVERSIONTEXT", 10, 192, 224, 14},
    {"?TAX:PROMPT", 240, 178, 90, 10},
    {"?POD:TAXTHISINVOICE", 334, 178, 76, 10},
    {"?SHIP:PROMPT", 240, 192, 90, 10},
    {"?POD:FREIGHTTHISINVOICE", 334, 192, 76, 10},
    {"?TOTALAMT:PROMPT", 240, 206, 90, 10},
    {"?POD:TOTALTHISINVOICE", 334, 206, 76, 10},
    {"?LOC:SERIALNO:PROMPT", 10, 210, 50, 10},
    {"?LOC:SERIALNO", 62, 208, 160, 12},
};

const ReconcileLineForm::Options kOptions{
    "ReconcilePODetail", kLayout, 420, 232, 234, "html/AP_POReconciliation.htm#reconcile_po_detail",
    "?POD:QTYTHISINVOICE", false, true, false, true};

class Form : public ReconcileLineForm {
 public:
  Form() : ReconcileLineForm(kOptions) {}

  klv::rt::Decimal<11, 2> TEMPQTYINVOICED;
  klv::rt::Byte LOC_GST = 0, LOC_PST = 0;
  klv::rt::Text<100> LOC_CONVERSIONTEXT;
  klv::rt::Decimal<11, 2> LOC_InventoryQty;
  klv::rt::Byte LOC_Serialized = 0;
  klv::rt::ULong InvoiceID = 0;
  double TaxRate = 0;
  bool Canada = false;

  // ---- the window ---------------------------------------------------------------------
  void Build() override {
    auto* r = &BuildGeneral(true, "Reconciliation Information");
    Add(ControlKind::Prompt, "?HEAD1", "Original Order", r);
    Add(ControlKind::Prompt, "?HEAD2", "Invoiced to Date", r);
    Add(ControlKind::Prompt, "?HEAD3", "Received by Packing Slip", r);
    Add(ControlKind::Prompt, "?HEAD4", "This Invoice", r);
    Add(ControlKind::Prompt, "?QTY:PROMPT", "Quantity:", r);
    Add(ControlKind::String, "?POD:QTYORDERED", "", r).bind(ref(POD.QtyOrdered)).pict("@n-14.2");
    Add(ControlKind::String, "?TEMPQTYINVOICED", "", r).bind(ref(TEMPQTYINVOICED)).pict("@n-14.2");
    Add(ControlKind::String, "?POD:QTYRCVDNOTINVOICED", "", r).bind(ref(POD.QtyRcvdNotInvoiced)).pict("@n-14.2");
    Add(ControlKind::Entry, "?POD:QTYTHISINVOICE", "", r).bind(ref(POD.QtyThisInvoice)).pict("@n-14.2b");
    Add(ControlKind::Prompt, "?COST:PROMPT", "Unit Cost:", r);
    Add(ControlKind::String, "?POD:UNITPRICE", "", r).bind(ref(POD.UnitPrice)).pict("@n-14.5");
    Add(ControlKind::Entry, "?POD:PRICETHISINVOICE", "", r).bind(ref(POD.PriceThisInvoice)).pict("@n-14.5b");
    Add(ControlKind::Prompt, "?TOTAL:PROMPT", "Total:", r);
    Add(ControlKind::String, "?POD:TOTALAMOUNT", "", r).bind(ref(POD.TotalAmount)).pict("@n-15.2");
    Add(ControlKind::Entry, "?POD:PRETAXTHISINVOICE", "", r).bind(ref(POD.PreTaxThisInvoice)).pict("@n-15.2b");
    Add(ControlKind::Check, "?POD:TAXABLE", "Taxable", r).bind(ref(POD.Taxable));
    Add(ControlKind::Check, "?LOC:GST", "GST", r).bind(ref(LOC_GST)).hidden = true;
    Add(ControlKind::Check, "?LOC:PST", "PST", r).bind(ref(LOC_PST)).hidden = true;
    Add(ControlKind::Check, "?POD:APPLYSHIPPING", "Subject to Shipping", r).bind(ref(POD.ApplyShipping));
    Add(ControlKind::String, "?LOC:CONVERSIONTEXT", "", r).bind(ref(LOC_CONVERSIONTEXT));
    Add(ControlKind::Prompt, "?TAX:PROMPT", "Tax Amount:", r);
    Add(ControlKind::String, "?POD:TAXTHISINVOICE", "", r).bind(ref(POD.TaxThisInvoice)).pict("@n-15.2");
    Add(ControlKind::Prompt, "?SHIP:PROMPT", "Shipping Amount:", r);
    Add(ControlKind::String, "?POD:FREIGHTTHISINVOICE", "", r).bind(ref(POD.FreightThisInvoice)).pict("@n-15.2");
    Add(ControlKind::Prompt, "?TOTALAMT:PROMPT", "Total Amount:", r);
    Add(ControlKind::String, "?POD:TOTALTHISINVOICE", "", r).bind(ref(POD.TotalThisInvoice)).pict("@n-15.2");
    AddSerialEntry(*r, "Serial No.");

    BuildButtons();
  }

  // ---- record reads ---------------------------------------------------------------------
  static bool ItemSerialized() { return ReadItem() && INM.Serialized; }

  long SerialRows() const {
    const klv::abc::BufferGuard keep(PODS);
    long n = 0;
    PODETSER.clear();
    PODS.DetailID = POD.DetailID;
    if (PODETSER.set(PODETSER.KeyDetailID, PODETSER.KeyDetailID) == 0)
      while (PODETSER.next() == 0 && PODS.DetailID == POD.DetailID) ++n;
    return n;
  }

  // ---- opening --------------------------------------------------------------------------
  // The distribution's records, each the first at or after the line's value (words with
  // blank descriptions where none is); only a real file error is told.
  static void ReadAtOrAfter(klv::db::File& file, klv::db::Key& key, const char* what) {
    int rc = file.set(key, key);
    if (rc == 0) rc = file.next();
    if (rc == 0) return;
    if (rc != klv::db::RecordNotAvailable && rc != klv::db::RecordNotFound) klv::ui::message(klv::db::error() + what);
    file.clear();
  }

  bool ReadAccount() override {
    GLMASTER.clear();
    GLM.Account = POD.Account;
    ReadAtOrAfter(GLMASTER, GLMASTER.KeyAccount, " Getting GLMaster for Description");
    return true;
  }

  bool ReadJob(std::string& code) override {
    JCHEADER.clear();
    JCH.JobID = POD.JobID;
    ReadAtOrAfter(JCHEADER, JCHEADER.KeyJobID, " Getting JCHeader for Description");
    JCCODE.clear();
    JCD.CostCode = POD.CostCode.str().substr(0, static_cast<std::size_t>(COSTCODELEN > 0 ? COSTCODELEN : 14));
    ReadAtOrAfter(JCCODE, JCCODE.KeyCostCode, " Getting JCCode for Description");
    code = clip(JCD.Description);
    return true;
  }

  bool ReadEquipment() override {
    EQHEADER.clear();
    EQH.EquipmentID = POD.EquipmentID;
    ReadAtOrAfter(EQHEADER, EQHEADER.KeyEquipmentID, " Getting EQHeader for Description");
    EQCODE.clear();
    EQD.CategoryID = POD.CostCategory;
    ReadAtOrAfter(EQCODE, EQCODE.KeyCategoryID, " Getting EQCode for Description");
    return true;
  }

  // The item's location and bin stand for a line without them (the bin only with the location).
  void TakeItem() override {
    if (INM.Serialized) LOC_Serialized = 1;
    if (!clip(INM.DefaultLocationID).empty() && clip(POD.LocationID).empty()) {
      POD.LocationID = INM.DefaultLocationID;
      if (!clip(INM.DefaultBinID).empty() && clip(POD.BinID).empty()) POD.BinID = INM.DefaultBinID;
    }
  }

  void InvoicedToDate() {
    const klv::abc::BufferGuard keepPOR(POR);
    const klv::abc::BufferGuard keepAlias(APIB1);
    TEMPQTYINVOICED = POD.QtyInvoiced;
    POREC.clear();
    POR.DetailID = static_cast<klv::rt::ULong>(POD.DetailID);
    if (POREC.set(POREC.KeyDetailID, POREC.KeyDetailID) == 0)
      while (POREC.next() == 0 && POR.DetailID == static_cast<klv::rt::ULong>(POD.DetailID)) {
        if (POR.InvoiceID == InvoiceID) continue;
        APIBALIAS.clear();
        APIB1.InvoiceID = POR.InvoiceID;
        if (APIBALIAS.get(APIBALIAS.KeyInvoiceID) == 0) TEMPQTYINVOICED = Dec(TEMPQTYINVOICED) + Dec(POR.QtyReconciled);
      }
  }

  Dec TaxOf(const Dec& pre) const { return (pre * Dec::from_double(TaxRate) / 100).round(2); }

  void InventoryQuantity() {
    const Dec qty = POD.QtyThisInvoice;
    const double factor = stock::ConversionFactor(POD.ItemID.str(), POD.UnitName.str());
    LOC_InventoryQty = factor == 1.0 ? qty : (qty * Dec::from_double(factor)).round(2);
    LOC_CONVERSIONTEXT = Dec(LOC_InventoryQty) != qty
                             ? "Due to a conversion factor for this vendor, a quantity of " + Plain(LOC_InventoryQty) +
                                   " will be added to inventory."
                             : std::string();
  }

  void SerialMode() {
    const bool several = Dec(LOC_InventoryQty) > 1;
    POD.SerialID = 0;
    if (!several && SerialRows() > 0) {
      const klv::abc::BufferGuard keep(PODS);
      std::vector<PODETSER_Record> rows;
      PODETSER.clear();
      PODS.DetailID = POD.DetailID;
      if (PODETSER.set(PODETSER.KeyDetailID, PODETSER.KeyDetailID) == 0)
        while (PODETSER.next() == 0 && PODS.DetailID == POD.DetailID) rows.push_back(PODS);
      if (Dec(LOC_InventoryQty) == 1 && !rows.empty()) {
        POD.SerialID = rows.front().SerialID;
        INSERIAL.clear();
        INS.SerialID = rows.front().SerialID;
        if (rows.front().SerialID != 0 && INSERIAL.get(INSERIAL.KeySerialID) == 0) LOC_SerialNo = INS.SerialNo;
        else LOC_SerialNo = rows.front().SerialNo;
      }
      for (const auto& row : rows) {
        PODETSER.clear();
        PODS.RecordID = row.RecordID;
        if (PODETSER.get(PODETSER.KeyRecordID) != 0 || PODETSER.remove() != 0)
          klv::ui::message(klv::db::error() + " Deleting PODetSer");
      }
      Serials.ResetQueue(true);
    }
    Show("?SERIALGROUP", several);
    Show("?LOC:SERIALNO", !several);
    Show("?LOC:SERIALNO:PROMPT", !several);
  }

  void Recalculate() {
    POD.PreTaxThisInvoice = (Dec(POD.QtyThisInvoice) * Dec::from_double(POD.PriceThisInvoice)).round(2);
    if (POD.Taxable != 0) POD.TaxThisInvoice = TaxOf(POD.PreTaxThisInvoice);
    POD.TotalThisInvoice = Dec(POD.PreTaxThisInvoice) + Dec(POD.TaxThisInvoice);
  }

  // ---- the window manager ---------------------------------------------------------------
  void TakeCaller() override {
    InvoiceID = APIB.InvoiceID;
    TaxRate = POM.TaxRate;
    Canada = clip(COUNTRY) == "Canada";
  }

  Level Init() override {
    if (const Level l = OpenLine({&GLMASTER, &JCHEADER, &JCCODE, &EQHEADER, &EQCODE, &INMASTER, &INCNVRT, &INLOC,
                                  &INBIN, &INSERIAL, &PODETSER, &POREC, &APIBALIAS});
        l != Level::Benign)
      return l;

    LOC_Serialized = 0;
    LOC_InventoryQty = 0;
    if (POD.SerialID != 0) {
      // The unit the line holds already shows its number.
      INSERIAL.clear();
      INS.SerialID = POD.SerialID;
      if (INSERIAL.get(INSERIAL.KeySerialID) == 0) LOC_SerialNo = INS.SerialNo;
    }
    if (Request == ChangeRecord) {
      BuildDistribution();
    } else {
      Place.ShowFor(Inventory());
    }
    if (Canada) {
      Show("?POD:TAXABLE", false);
      Show("?LOC:GST", true);
      Show("?LOC:PST", true);
      LOC_GST = POD.Taxable == 1 || POD.Taxable == 2 ? 1 : 0;
      LOC_PST = POD.Taxable == 1 || POD.Taxable == 3 ? 1 : 0;
    }
    InvoicedToDate();
    if (POD.QtyThisInvoice == 0) {
      POD.QtyThisInvoice = Dec(POD.QtyOrdered) - Dec(TEMPQTYINVOICED);
      POD.PreTaxThisInvoice = (Dec(POD.QtyThisInvoice) * Dec::from_double(POD.PriceThisInvoice)).round(2);
      if (POD.Taxable != 0)
        POD.TaxThisInvoice = MOD::RemainingPOTax != 0 ? Dec(MOD::RemainingPOTax) : TaxOf(POD.PreTaxThisInvoice);
      POD.TotalThisInvoice = Dec(POD.PreTaxThisInvoice) + Dec(POD.TaxThisInvoice);
    }
    InventoryQuantity();
    if (POD.QtyThisInvoice != 0 && Inventory() && ItemSerialized()) {
      LOC_Serialized = 1;
      InventoryQuantity();
      SerialMode();
    }
    // No serial numbers can arrive on the line: the window ends below the amounts.
    ShowLine(Inventory() && ItemSerialized());
    return Level::Benign;
  }

  void SeeEvent() override {
    if (w.field() == "?OK" && w.field_control()) MOD::FocusTaxPending = 1;
  }

  // The checks of OK: false keeps the form open.
  bool TakeOK() override {
    if (Inventory() && (clip(POD.LocationID).empty() || clip(POD.BinID).empty())) {
      w.select("?POD:LOCATIONID");
      return false;
    }
    const Dec qty = POD.QtyThisInvoice, received = POD.QtyRcvdNotInvoiced;
    auto ask = [&](const std::string& text, const char* title, const char* back, bool beep = true) {
      if (beep) Beep();
      if (klv::ui::message(text, title, MessageIcon::Question, "&Yes|&No", 1) == 1) return true;
      w.select(back);
      return false;
    };
    bool overAnswered = false;
    if (received > 0 && qty > received) {
      if (!ask("The invoiced quantity (" + Plain(qty) + ") is more than|" +
                   "the number of units received on packing slips |" + "(" + Plain(received) +
                   ").  This may indicate an overvbilling." + "||Are you sure you wish to continue?",
               "Possible Overbilling!", "?POD:QTYTHISINVOICE"))
        return false;
      overAnswered = true;
    }
    if (!overAnswered && received > 0 && received > qty) {
      if (!ask("The number of units received on packing slips |(" + Plain(received) +
                   ") is more than the invoiced quantity |" + "(" + Plain(qty) +
                   ").  This may indicate that you have |" + "not been fully billed." +
                   "||Are you sure you wish to continue?",
               "Possible Underbilling!", "?POD:QTYTHISINVOICE"))
        return false;
    }
    if (qty > Dec(POD.QtyOrdered) - Dec(POD.QtyInvoiced)) {
      if (!ask("The invoiced quantity (" + Plain(qty) + ") is more than the number of |" +
                   "unreconciled units on this line item.  This may indicate |" + "an overbilling." +
                   "||Are you sure you wish to continue?",
               "Possible Overbilling!", "?POD:QTYTHISINVOICE"))
        return false;
    }
    const Dec pre = POD.PreTaxThisInvoice;
    if (pre > 0 && qty == 0) {
      if (pre > Dec(POD.TotalAmount) &&
          !ask("The invoiced amount is greater than the purchase |order amount. This may indicate an "
               "overvbilling.||Are you sure you wish to continue?",
               "Possible Overbilling!", "?POD:PRETAXTHISINVOICE"))
        return false;
    } else if (POD.PriceThisInvoice > POD.UnitPrice) {
      if (!ask("The invoiced price per unit is greater than the |order price. This may indicate an "
               "overvbilling.||Are you sure you wish to continue?",
               "Possible Overbilling!", "?POD:PRICETHISINVOICE"))
        return false;
    } else if (POD.PriceThisInvoice < POD.UnitPrice) {
      if (!ask("The invoiced price per unit is less than|the order price. Is this correct?", "Unit Price Mismatch",
               "?POD:PRICETHISINVOICE", false))
        return false;
    }
    if (Canada) POD.Taxable = LOC_GST && LOC_PST ? 1 : LOC_GST ? 2 : LOC_PST ? 3 : 0;
    MOD::TaxPending = 1;
    MOD::ShippingPending = 1;
    if (LOC_Serialized == 1) {
      const Dec units = LOC_InventoryQty;
      if (units > 1) {
        const long rows = SerialRows();
        if (Dec(rows) > units) {
          Beep();
          klv::ui::message("You must supply only one serial number for each |of the " + Plain(units) +
                               " units received.",
                           "Too Many Serial Numbers", MessageIcon::Exclamation);
          return false;
        }
        if (Dec(rows) < units) {
          Beep();
          klv::ui::message("You must supply one serial number for each |of the " + Plain(units) + " units received.",
                           "Not Enough Serial Numbers", MessageIcon::Exclamation);
          return false;
        }
      } else if (units == 1) {
        if (clip(LOC_SerialNo).empty()) {
          Beep();
          klv::ui::message("You must supply a serial number for serialized inventory.", "No Serial Number",
                           MessageIcon::Exclamation);
          w.select("?LOC:SERIALNO");
          return false;
        }
        INSERIAL.clear();
        INS.SerialNo = clip(LOC_SerialNo);
        if (INSERIAL.get(INSERIAL.KeySerialNo) == 0) {
          POD.SerialID = INS.SerialID;
        } else if (Request == ChangeRecord) {
          // A new unit, written with the line: a failed insert leaves the line without one.
          POD.SerialID = 0;
          const std::string number = clip(LOC_SerialNo);
          AddSaveStep([this, number] {
            klv::rt::Long unit = 0;
            if (std::string e = stock::SerialUnitFor(number, unit); !e.empty()) SerialFailure = e;
            else POD.SerialID = unit;
            return std::string();
          });
        }
      } else {
        POD.SerialID = 0;
      }
    }
    return true;
  }
  std::string SerialFailure;

  void TakeCompleted() override {
    if (!SerialFailure.empty()) {
      klv::ui::message(SerialFailure);
      SerialFailure.clear();
    }
  }

  void TakeEntry(const std::string& f) override {
    if (f == "?POD:QTYTHISINVOICE") {
      w.update(f);
      Recalculate();
      if (Inventory() && ItemSerialized()) {
        LOC_Serialized = 1;
        InventoryQuantity();
        SerialMode();
      }
      w.display();
    } else if (f == "?POD:PRICETHISINVOICE") {
      w.update(f);
      Recalculate();
      w.display();
    } else if (f == "?POD:PRETAXTHISINVOICE") {
      w.update(f);
      if (POD.QtyThisInvoice != 0)
        POD.PriceThisInvoice = (Dec(POD.PreTaxThisInvoice) / Dec(POD.QtyThisInvoice)).to_double();
      POD.TotalThisInvoice = Dec(POD.PreTaxThisInvoice) + Dec(POD.TaxThisInvoice);
      w.display();
    }
  }
};

}  // namespace

void ReconcilePODetail() { RunForm<Form>(); }

}  // namespace klvap
