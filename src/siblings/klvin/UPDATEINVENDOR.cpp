// The vendor catalogue row form: one INVENDOR row of the item in INMASTER, its vendor typed
// or picked and checked, its priority, catalogue number, unit and cost.
#include "siblings/klvin/UPDATEINVENDOR.hpp"

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/INMASTER.hpp"
#include "klvdata/files/INVENDOR.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/row_form.hpp"
#include "siblings/ledger_picker.hpp"

namespace klvin {

namespace {

using namespace klvdata;
using klv::ui::ControlKind;
using klv::ui::Level;

class CatalogForm : public klvmisc::RowForm {
 public:
  CatalogForm()
      : RowForm("Vendor Catalog Item", INVENDOR,
                {{"?INV:VendorID", "Vendor", klv::rt::ref(INV.VendorID), "@n_8", ControlKind::Entry, true},
                 {"?INV:Priority", "Priority", klv::rt::ref(INV.Priority), "@n3"},
                 {"?INV:CatalogID", "Catalog #", klv::rt::ref(INV.CatalogID), "@s20"},
                 {"?INV:UnitName", "Unit", klv::rt::ref(INV.UnitName), "@s8"},
                 {"?INV:Price", "Price", klv::rt::ref(INV.Price), "@n-15.4"},
                 {"?INV:UnitPrice", "Unit Price", klv::rt::ref(INV.UnitPrice), "@n-15.4"},
                 {"?INV:MinimumOrder", "Minimum Order", klv::rt::ref(INV.MinimumOrder), "@n-15.4"}},
                {}, [] {
                  INV.ItemID = INM.ItemID;
                  INV.UnitName = INM.UnitName;
                }) {
    w.add(ControlKind::Prompt, "?Item:Prompt", "Item");
    w.add(ControlKind::String, "?Item").bind(klv::rt::ref(INV.ItemID)).pict("@s25");
    w.add(ControlKind::Button, "?LookupVendor", "...");
  }

  Level TakeAccepted() override {
    if (w.field() == "?LookupVendor") {
      const auto savedVendor = APV;
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(INV.VendorID);
      GLOBALREQUEST = SelectRecord;
      siblings::RunLedgerPicker({"Select a Vendor", &APVENDOR, &APVENDOR.KeyVendorID, "APV:VendorID",
                                 {{"Vendor", "APV:VendorID", "@n_8", 40, true},
                                  {"Vendor Name", "APV:VendorName", "@s50", 200}}});
      if (GLOBALRESPONSE == RequestCompleted) INV.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
      APV = savedVendor;
      Reset(true);
      return Level::Benign;
    }
    return RowForm::TakeAccepted();
  }

 protected:
  Level SaveRecord() override {
    if (Request == InsertRecord || Request == ChangeRecord) {
      const auto row = INV;
      const auto savedVendor = APV;
      APVENDOR.clear();
      APV.VendorID = static_cast<klv::rt::ULong>(row.VendorID);
      const bool vendorFound = row.VendorID > 0 && APVENDOR.get(APVENDOR.KeyVendorID) == 0;
      APV = savedVendor;
      if (!vendorFound) {
        klv::ui::message("Please select a vendor.", "No Vendor Selected", klv::ui::MessageIcon::Exclamation);
        w.select("?INV:VendorID");
        return Level::Notify;
      }
      // The look-up moves the file off the row being changed: it is read back after.
      const auto at = INVENDOR.position();
      INVENDOR.clear();
      INV.ItemID = row.ItemID;
      INV.VendorID = row.VendorID;
      const bool taken = INVENDOR.get(INVENDOR.KeyItemVendor) == 0 && INV.RecordID != row.RecordID;
      if (Request == ChangeRecord) INVENDOR.get(at);
      INV = row;
      if (taken) {
        klv::ui::message("This vendor is already in the item's catalog.", "Duplicate Vendor",
                         klv::ui::MessageIcon::Exclamation);
        w.select("?INV:VendorID");
        return Level::Notify;
      }
    }
    return RowForm::SaveRecord();
  }
};

}  // namespace

void UPDATEINVENDOR() {
  CatalogForm form;
  klvmisc::RunRowForm(form);
}

}  // namespace klvin
