#pragma once
// The distribution line form (UpdateAPDetail), shared by the form's source files:
//   UpdateAPDetail.cpp          window, layout, opening, priming, closing; the record reads
//   UpdateAPDetail_Fill.cpp     names and descriptions, units, serial numbers, fills
//   UpdateAPDetail_Checks.cpp   the checks of typed values and of OK, what a saved line leaves
//   UpdateAPDetail_Lookups.cpp  lookups on entry, the job search, the lookup buttons
//   UpdateAPDetail_Events.cpp   keys, selected and accepted controls
// Only those files include it.
#include <algorithm>
#include <string>

#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/invoices/DistributionLineRules.hpp"
#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPDetail.hpp"
#include "klvap/shared/FormControls.hpp"
#include "klvap/shared/LineReaders.hpp"
#include "klvap/shared/WindowNames.hpp"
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

namespace klvap::line_form {

using namespace window_names;
namespace MOD = invoices::MOD;
namespace rules = invoices::line;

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

// ---- shared by the form's files (UpdateAPDetail.cpp) -------------------------------------
// The serial numbers in stock of the item on the line: one list for every opening of
// the form, refilled each time it is built.
extern klv::rt::Queue<SerialRow> SerialList;
using form_controls::Beep;
// ---- record reads ---------------------------------------------------------------------
// Those the purchase order line form reads too (klvap/shared/LineReaders.hpp); this form
// reads the equipment's cost row by its record id and looks a blank item id up as any other.
using line_reads::ReadAccount;
using line_reads::ReadBin;
using line_reads::ReadBudget;
using line_reads::ReadBudgetByRecord;
using line_reads::ReadCategory;
using line_reads::ReadEquipment;
using line_reads::ReadEquipmentCostByRecord;
using line_reads::ReadItem;
using line_reads::ReadJob;
using line_reads::ReadLocation;
bool ReadTaxCode(std::string_view code);
bool ReadChangeOrderLine(klv::rt::ULong id);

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
  // The invoice the line belongs to as the form found it at opening: whether it was on
  // file (a new invoice is not until its own save), its batch and number.
  bool InvoiceOnFileAtOpen = false;
  std::string InvoiceBatchNo, InvoiceNo;
  std::string SerialFailure;  // shown once the line is saved
  void Build();
  void Show(const char* equate, bool on);
  void ShowLayout();
  const char* FirstField() const;

  // ---- descriptions and fills ----------------------------------------------------------
  void FillJobName() { DISTRIBUTION1 = !clip(APDB.JobID.str()).empty() && ReadJob(APDB.JobID.str()) ? JCH.JobName.str().substr(0, 30) : ""; }
  void CostCodeFill();
  void FillAccountName();
  void FillEquipmentName();
  void CategoryFill();
  void FillLocationName();
  void FillAreaName();
  void FillTaxCodeName();
  void ChangeOrderFill();
  void BuildUnits();
  void BuildSerials();
  void ShowSerialControls(bool serialized);
  bool ItemCheck(bool fill);
  void FillDescriptions(bool opening);
  void ImportantNotes(const std::string& owner, const std::string& entity, const char* flag, const char* title);
  bool JobChecks();
  bool InactiveCostCode();
  void VendorPreference();
  void UnsignedContract();
  void AccountWarnings();
  bool InactiveEquipment(bool fromButton);
  bool ItemSerialized() { return !clip(APDB.ItemID.str()).empty() && ReadItem(APDB.ItemID.str()) && INM.Serialized; }
  void InvalidSerialQuantity();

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
  bool JobOnEntry();
  bool CostCodeOnEntry();
  bool JobSearch();
  void ItemLookupButton();
  Level TakeLookupButton(const std::string& f);
  bool SaveChecks();
  bool OverBudgetConfirmed();
  void SerialRecordWithSave();
  void ValuesOnSuccess();
  Level Init() override;
  void PrimeFields() override;
  Level Kill() override;
  void ShowDescriptions();
  void Reset(bool force = false) override;
  void TakeCompleted() override;
  Level SaveRecord() override;
  Level TakeEvent() override;
  void Press(const char* button) { w.post(Event::Accepted, button); }
  static bool TypeListKey(int k);
  static bool CostCodeKey(int k);
  Level TakeKey(const std::string& f, int k);
  Level TakeFieldEvent() override;
  Level TakeSelected() override;
  Level TakeAccepted() override;
  Level TakeAcceptedAfter(const std::string& f);
  void ChangeOrderAccepted();
};

}  // namespace klvap::line_form
