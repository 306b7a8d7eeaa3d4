// The over-budget warning of a purchase order line ("Over Budget!") and its answer.
#include "klvap/purchasing/OverBudgetWarning.hpp"

#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/decimal.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

// Sets out the budget line in JCC, the committed costs and the amount of the line in POD above
// their total, and takes the clerk's answer. Init starts the window, has Build lay out the
// controls, works out the total and only then opens it; TakeAccepted ends it on either button. No
// file is read here, so the caller must have JCC, POD and CurrentCommitted filled and
// OverBudgetAnswer set before the call.
struct OverBudgetWindow : klv::abc::WindowManager {
  klv::ui::Window w{"Over Budget!"};
  klv::rt::Decimal<15, 2> TotalCost;

  void Build() {
    w.add(ControlKind::String, "?Heading", "This Purchase Order Item will push the selected Cost Code Over Budget!")
        .place(8, 6, 300, 10);
    struct Row {
      const char* equate;
      const char* prompt;
      klv::rt::Ref value;
      const char* picture;
    };
    // The values are bound by reference, so the window shows the caller's own record fields and
    // not copies.
    const Row rows[] = {{"?JCC:JobID", "Job:", ref(JCC.JobID), "@s10"},
                        {"?JCC:EntryMask", "Cost Code:", ref(JCC.EntryMask), "@s14"},
                        {"?JCC:CurrentBudget", "Current Budget:", ref(JCC.CurrentBudget), "@n14.2"},
                        {"?JCC:CostToDate", "Cost to Date:", ref(JCC.CostToDate), "@n-14.2"},
                        {"?CurrentCommitted", "Committed Costs:", ref(purchasing::CurrentCommitted), "@n-17.2"},
                        {"?POD:TotalAmount", "This PO:", ref(POD.TotalAmount), "@n-13.2"}};
    int y = 22;
    // Six rows of 12 from y 22 leave y at 94: the rule goes there, the total at 98, the advice at
    // 114 and the buttons at 140, which makes the window 160 high. A row added to the table moves
    // all of these down.
    for (const auto& r : rows) {
      w.add(ControlKind::Prompt, std::string(r.equate) + ":Prompt", r.prompt).place(40, y, 80, 10);
      w.add(ControlKind::String, r.equate).bind(r.value).pict(r.picture).place(124, y, 80, 10);
      y += 12;
    }
    auto& icon = w.add(ControlKind::Image, "?Exclamation");
    icon.icon = "exclamation.ico";
    icon.place(8, 22, 24, 24);
    w.add(ControlKind::Line, "?Rule").place(124, y, 80, 1);
    y += 4;
    w.add(ControlKind::Prompt, "?TotalCost:Prompt", "Total:").place(40, y, 80, 10);
    w.add(ControlKind::String, "?TotalCost").bind(ref(TotalCost)).pict("@n-15.2").place(124, y, 80, 10);
    y += 16;
    w.add(ControlKind::String, "?Advice",
          "Select Cancel to make changes to the line item.  Select Continue to ignore this warning and save the "
          "line item.")
        .place(8, y, 300, 20);
    y += 26;
    w.add(ControlKind::Button, "?Continue", "Continue").place(190, y, 54, 14).make_default();
    w.add(ControlKind::Button, "?Cancel", "Cancel").place(250, y, 54, 14);
    w.place.width = 316;
    w.place.height = y + 20;
    w.alert(Key::F7);
  }

  Level Init() override {
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"OverBudgetWarning", "html/PO_Enter_Purchase_Orders.htm#po_over_budget"});
    Build();
    // The budget itself is not part of the sum: 8,000.00 to date, 900.00 on this line and 1,500.00
    // committed show 10,400.00, to be compared with the Current Budget row.
    TotalCost = JCC.CostToDate + POD.TotalAmount + purchasing::CurrentCommitted;
    Open();
    w.select("?Continue");
    return Level::Benign;
  }

  Level TakeAccepted() override {
    const std::string f(w.field());
    if (f == "?Continue") {
      purchasing::OverBudgetAnswer = 0;
      return EndWindow(*this, RequestCompleted);
    }
    // OverBudgetAnswer is not touched here, so the caller's value stands as the refusal.
    if (f == "?Cancel") return EndWindow(*this, RequestCancelled);
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

void OverBudgetWarning() { RunForResponse<OverBudgetWindow>(); }

}  // namespace klvap
