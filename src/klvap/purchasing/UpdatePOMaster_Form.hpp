#pragma once
// The purchase order form's window manager, shared by its source files: the window and
// its set-up (UpdatePOMaster.cpp), the header's entries (vendor, ship-to, jobs, number,
// totals), and the lines tab with the save, the line delete and the cancel
// (UpdatePOMaster_Lines.cpp).
#include <memory>
#include <string>
#include <vector>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/purchasing/POAttachmentsNotes.hpp"
#include "klvap/purchasing/POCommitments.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/browse_drop.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace klvap::po_form {

using klv::ui::Level;

class Form : public klv::abc::BrowseWindow {
 public:
  klv::ui::Window w;
  KeyboardNavigator nav;

  // ---- the form's own data
  klv::rt::Text<10> EnteredVendor{};
  klv::rt::Text<50> LocalVendorName{};
  klv::rt::Text<40> CityStateZipString{};
  klv::rt::Decimal<13, 2> LOC_TaxableAmount{};
  klv::rt::Decimal<15, 2> LOC_GSTBase{};
  klv::rt::Decimal<15, 2> LOC_PSTBase{};
  klv::rt::Decimal<7, 4> LOC_PSTRate{};
  klv::rt::Byte LOC_GST = 0, LOC_PST = 0;
  klv::rt::Text<20> LOC_RecordCountDisplay{};
  klv::rt::Text<20> LOC_NoteSource{};
  klv::rt::ULong LOC_AssignedPONumber = 0;
  klv::rt::Byte LOC_RecordSaved = 0;
  std::string GSTCaption;
  bool DropVendorNames = false;   // several vendors matched a typed name
  bool PrintAfterSave = false;    // "&Print Purchase Order": print once the save succeeded
  bool GSTMode = false;
  bool Ready = false;             // the form opened on its order (Cancel has something to close)

  // What the form booked of the order's lines, and what a save in progress books.
  purchasing::CommitmentSnapshot Snapshot, Booking;
  // The lines listed: their ids in list order (the list's rows are built beside).
  std::vector<klv::rt::Long> LineIDs;
  std::shared_ptr<klv::ui::RowsSource> LineRows = std::make_shared<klv::ui::RowsSource>();
  std::shared_ptr<klv::ui::RowsSource> ReconRows = std::make_shared<klv::ui::RowsSource>();
  std::shared_ptr<klv::ui::RowsSource> AgentRows = std::make_shared<klv::ui::RowsSource>();
  std::unique_ptr<klv::abc::FileDropComboClass> Agents;  // the purchasing agents' combo
  // The Attachments and Notes tabs (update procedures 7 and 8).
  purchasing::OrderTabs Tabs{*this};

  // ---- UpdatePOMaster.cpp
  Level Init() override;
  Level Kill() override;
  void PrimeFields() override;
  void TakeCompleted() override;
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
  void BoldTabs();
  Level TakeVendorTyped();
  Level ValidateVendor();
  void PriceQuestion();
  void RememberVendorName();
  Level TakeShipToField(const std::string& f);
  Level TakeDefaultJob(bool lookup);
  Level TakeShipJob();
  Level TakePONumber();
  void TakeTaxable();
  void MoreVendorInfo();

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
  Level TakeOK();       // the questions and the save's steps, before the framework's OK
  void CloseUnsaved();  // Cancel: a new order's rows go, a changed order's lines are booked
  long SelectedLine() const;
};

}  // namespace klvap::po_form
