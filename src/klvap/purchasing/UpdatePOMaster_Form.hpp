#pragma once
// The purchase order form's window manager, shared by its source files: the window and
// its set-up (UpdatePOMaster.cpp), the header's entries (vendor, jobs, number, totals),
// the ship-to (UpdatePOMaster_ShipTo.cpp), and the lines tab with the save and the line
// delete (UpdatePOMaster_Lines.cpp). What it shares with the commitment form is
// purchasing::OrderForm's.
#include <memory>
#include <string>
#include <vector>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/OrderForm.hpp"
#include "platform/abc/browse_drop.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace klvap::po_form {

using klv::ui::Level;

// The company record read into SYS.
bool ReadCompany();

class Form : public purchasing::OrderForm {
 public:
  KeyboardNavigator nav;

  // ---- the form's own data
  klv::rt::Text<40> CityStateZipString{};
  klv::rt::Decimal<13, 2> LOC_TaxableAmount{};
  klv::rt::Decimal<15, 2> LOC_GSTBase{};
  klv::rt::Decimal<15, 2> LOC_PSTBase{};
  klv::rt::Decimal<7, 4> LOC_PSTRate{};
  klv::rt::Byte LOC_GST = 0, LOC_PST = 0;
  klv::rt::Text<20> LOC_RecordCountDisplay{};
  klv::rt::Text<20> LOC_NoteSource{};
  klv::rt::ULong LOC_AssignedPONumber = 0;
  std::string GSTCaption;
  bool DropVendorNames = false;   // several vendors matched a typed name
  bool GSTMode = false;
  std::unique_ptr<klv::abc::FileDropComboClass> Agents;  // the purchasing agents' combo

  // ---- UpdatePOMaster.cpp
  Level Init() override;
  void PrimeFields() override;
  Level TakeEvent() override;
  Level TakeAccepted() override;
  Level TakeSelected() override;
  Level TakeFieldEvent() override;
  void Build();
  void Place();
  void ShowShipToControls();
  void CityLine();
  void ClearShipTo();
  void CopyShipTo();
  void ImportantNotes();
  void Totals();
  void BoldTabs() override;
  Level TakeVendorTyped();
  Level ValidateVendor() override;
  void VendorPicked() override { Totals(); }
  void PriceQuestion();
  void RememberVendorName();
  Level TakeShipToField(const std::string& f);
  Level TakeAlternate();
  Level TakeShipToType();
  Level TakeDefaultJob(bool lookup);
  Level TakeShipJob();
  Level TakePONumber();
  void TakeTaxable();
  void MoreVendorInfo();

  // ---- UpdatePOMaster_ShipTo.cpp: ShowShipToControls, CityLine, ClearShipTo, CopyShipTo,
  // TakeShipToField, TakeShipJob, TakeAlternate, TakeShipToType

  // ---- UpdatePOMaster_Lines.cpp
  void RefreshLines();
  void RefreshReconciliation();
  void RefreshAttachmentsAndNotes();
  Level AddLine();
  Level ChangeLine();
  Level DeleteLine();
  Level MoveLine(const std::string& how);
  Level ImportLines();
  void SendLines();      // the line list to the suite's "Send List Contents To..." window
  Level TakeOK() override;  // the questions and the save's steps, before the framework's OK
};

}  // namespace klvap::po_form
