#pragma once
// The purchase order line form (UpdatePODetail), shared by its source files:
//   UpdatePODetail.cpp               window, opening, defaults, amounts, text lines, keys, OK
//   UpdatePODetail_Distribution.cpp  detail type, job, cost code, change order, account,
//                                    equipment: entries, lookups and descriptions
//   UpdatePODetail_Item.cpp          item, units, vendor catalogue, priority vendors, the
//                                    minimum order, the price memory, the stocking quantity
// Only those files include it.
#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/PODetailRules.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/LineReaders.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/window.hpp"

namespace klvap::purchasing::po_line {

using klv::ui::Level;

// The lookups of the form's numbered hook.
enum Lookup {
  LookupJob = 1,
  LookupAccount = 2,
  LookupEquipment = 3,
  LookupCostCode = 4,
  LookupCategory = 5,
  LookupCatalogue = 6,
};

// The item's units: the stocking unit first, then its conversions.
struct UnitRow {
  Text<8> QUnitName;
  Text<20> QConversion;
  KLV_QUEUE_FIELDS(&UnitRow::QUnitName, &UnitRow::QConversion)
};

// One catalogue row of the line's item, by priority.
struct VendorRow {
  Long Priority = 0;
  Long VendorID = 0;
  Text<50> VendorName;
  Text<30> ItemPriceString;
  klv::rt::Decimal<15, 4> MinimumOrder;
  Long RecordID = 0;  // INV:RecordID
  KLV_QUEUE_FIELDS(&VendorRow::Priority, &VendorRow::VendorID, &VendorRow::VendorName, &VendorRow::ItemPriceString,
                   &VendorRow::MinimumOrder, &VendorRow::RecordID)
};

// Record reads by key; true when found (the buffer then holds it). Those the invoice line
// form reads too are shared (klvap/shared/LineReaders.hpp); this form reads the equipment's
// cost row by equipment and category, and a blank item id names no item.
using line_reads::ReadAccount;
using line_reads::ReadBudget;
using line_reads::ReadCategory;
using line_reads::ReadEquipment;
using line_reads::ReadEquipmentCost;
using line_reads::ReadJob;
inline bool ReadItem(std::string_view item) { return line_reads::ReadItem(item, line_reads::BlankItem::Refused); }
bool ReadCatalogue(std::string_view item, Long vendor);  // INV:KeyItemVendor
bool ReadVendorAlias(Long vendor);
void Beep(klv::ui::Sound s = klv::ui::Sound::Exclamation);

class LineForm : public klv::abc::WindowManager {
 public:
  klv::ui::Window w;
  KeyboardNavigator Navigator;
  klvdata::SYSTEMS_Record Company{};
  bool Canada = false;
  Byte LOC_GST = 0, LOC_PST = 0;
  Byte UnusedTaxable = 0;
  Text<40> Distribution1, Distribution2, ChangeOrderDescription;
  double LOC_SavedUnitPrice = 0;
  klv::rt::Decimal<15, 4> LOC_SavedQuantity;
  Byte LOC_OKPressed = 0;
  Text<32> LOC_JobSearch;
  klv::rt::Queue<UnitRow> Units;
  Text<10> PurchaseUnit;
  klv::rt::Decimal<15, 4> LOC_MinimumOrder;
  Long LOC_VendorPriority = 0;
  Byte LOC_CatalogRowFound = 0;
  klv::rt::Queue<VendorRow> Vendors;
  Text<25> VendorsOfItem;  // the item the priority vendor list was read for
  Long CallerPOID = 0;         // the order's id the caller primed the new line with
  bool ChangeOrdersShown = false;  // a new line shows them once "Job" is chosen again

  // ---- UpdatePODetail.cpp
  void Build();
  void Show(const std::string& equate, bool on);
  void ShowDetailType();
  void ApplyTextLine();
  bool AmountRule();
  bool SaveChecks();
  bool BudgetTest();
  void BudgetSetUp();
  Level Init() override;
  void PrimeFields() override;
  Level Kill() override;
  Level TakeEvent() override;
  Level TakeFieldEvent() override;
  Level TakeSelected() override;
  Level TakeAccepted() override;
  Level TakeWindowEvent() override;
  void TakeCompleted() override;
  // The line written with its own change booked, in the save's transaction.
  Level SaveRecord() override;
  void Press(const char* button) { w.post(klv::ui::Event::Accepted, button); }
  Level TakeKey(const std::string& f, int k);

  // ---- UpdatePODetail_Distribution.cpp
  void FillDescriptions();
  void ChangeOrderDetails();
  void DetailTypeChosen();
  bool JobSearch();
  Level JobAccepted();
  Level CostCodeAccepted();
  bool InactiveCostCode();
  void SubcontractorCheck(bool fromButton);
  void ChangeOrderAccepted();
  void ImportantJobNotes();
  Level AccountAccepted();
  Level EquipmentAccepted();
  Level CategoryAccepted();
  Level TakeLookupButton(const std::string& f);

  // ---- UpdatePODetail_Item.cpp
  void FindItem();
  void ApplyItem();
  void DefaultCostCode();
  void ImportantItemNotes();
  void FillUnits();
  // The vendor catalogue's row in INV taken into the line: its id, unit, price and minimum
  // order, and the row's minimum and priority shown.
  void TakeCatalogueRow();
  void ShowUnitList(bool on);
  void UnitChosen();
  void UnitTyped();
  bool MinimumOrderCheck();
  void ReadVendors();
  void TakePriorityVendor();
  void EditCatalogueRow(int request);
  bool InventoryChecks();
  void InventoryQuantity();
  void PriceMemory();
  void CatalogueRowAtOpen();
};

}  // namespace klvap::purchasing::po_line
