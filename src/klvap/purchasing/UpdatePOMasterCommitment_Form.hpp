#pragma once
// The subcontract commitment form's window manager, shared by its source files: the
// window, its opening, priming and header entries (UpdatePOMasterCommitment.cpp), and the
// lines, the budget panel, OK and the lines put back on closing
// (UpdatePOMasterCommitment_Lines.cpp). What it shares with the purchase order form is
// purchasing::OrderForm's.
#include <memory>
#include <string>
#include <vector>

#include "klvap/purchasing/OrderForm.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace klvap::commitment_form {

using klv::ui::Level;

class Form : public purchasing::OrderForm {
 public:

  klv::rt::Text<60> LOC_JobName{};
  klv::rt::Text<14> LOC_CostCode{};
  klv::rt::Text<60> LOC_CostCodeDescription{};
  klv::rt::Decimal<15, 2> LOC_TotalPrevious{};
  klv::rt::Decimal<15, 2> LOC_Remaining{};
  // The cost code last taken (its lines made, its subcontractor set): a code refused or not
  // kept goes back to it.
  klv::rt::Text<14> TakenCostCode{};
  // A changed commitment's lines as they were before a new cost code replaced them, put
  // back when the form closes without a save.
  std::vector<klvdata::PODETAIL_Record> ReplacedLines;
  bool LinesReplaced = false;
  // The budget line of the commitment's job and cost code, as the budget panel shows it.
  klvdata::JCCOST_Record Budget{};
  std::shared_ptr<klv::ui::RowsSource> ChangeOrderRows = std::make_shared<klv::ui::RowsSource>();

  // ---- UpdatePOMasterCommitment.cpp
  Level Init() override;
  void PrimeFields() override;
  void TakeCompleted() override;
  Level TakeAccepted() override;
  Level TakeNewSelection() override;
  Level TakeFieldEvent() override;
  void Build();
  Level TakeJob(bool lookup);
  Level TakeCostCode(bool lookup);
  Level RefuseCostCode();
  enum class OtherLines { None, Replaced, Kept };
  OtherLines ReplaceLinesOfAnotherCode(const klvdata::JCCOST_Record& line);
  Level TakeVendorTyped();
  Level ValidateVendor() override;
  void VendorNotes();
  void ReadBudget();
  void BoldTabs() override;

  // ---- UpdatePOMasterCommitment_Lines.cpp
  void RefreshLines();
  void RefreshChangeOrders();
  void RefreshReconciliation();
  Level AddLine();
  Level ChangeLine(int request);
  Level TakeOK() override;
  void PutBackUnsaved(bool unsaved_new) override;
};

}  // namespace klvap::commitment_form
