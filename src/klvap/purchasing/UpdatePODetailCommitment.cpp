// The commitment line form: its window, a new line's job, cost code and lump-sum quantity,
// the change-order line a new line may stand for, the change order's amount shown in place
// of the contract and previously committed figures, and the framework's save (with the
// line's own change booked) and delete.
#include "klvap/purchasing/UpdatePODetailCommitment.hpp"

#include "klvap/purchasing/POCommitments.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvap/shared/WindowSteps.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvap::commitment_line {

using namespace klvap::window_names;
namespace MOD = klvap::purchasing::MOD;

class LineForm : public klv::abc::WindowManager {
 public:
  klv::ui::Window w{"Form PODetail"};
  klv::rt::Decimal<15, 2> LOC_ChangeOrderAmount{};
  klv::rt::Long CallerPOID = 0, CallerSequence = 0;

  Level Init() override {
    Request = GLOBALREQUEST;
    if (const Level l = WindowManager::Init(); l != Level::Benign) return l;
    StartWindow(*this, w, {"UpdatePODetailCommitment", "UpdatePODetailCommitment", "po.ico"});
    CallerPOID = POD.POID;
    CallerSequence = POD.SequenceNo;
    Build();
    OpenRelated(JCCOD_FILE);
    OpenFile(JCCOH_FILE);
    OpenFile(POMASTER);
    OpenRelated(PODETAIL);
    AddUpdateFile(PODETAIL);
    OkControl = "?OK";
    CancelControl = "?Cancel";
    if (Request == ViewRecord) SetViewOnly();
    // Cancel after a change always asks before the change is dropped, whatever the user's
    // own setting (which governs the commitment form itself).
    ConfirmCancel = true;
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    if (Request == ViewRecord) w.control("?POD:TotalAmount").read_only = true;
    // A new line standing for the change-order line the commitment form offered.
    if (Request == InsertRecord && MOD::PendingCODID != 0) {
      JCCOD_FILE.clear();
      JCCOD.CODID = MOD::PendingCODID;
      (void)JCCOD_FILE.get(JCCOD_FILE.KeyCODID);
      JCCOH_FILE.clear();
      JCCOH.COID = JCCOD.COID;
      (void)JCCOH_FILE.get(JCCOH_FILE.KeyCOID);
      POD.CODID = MOD::PendingCODID;
      POD.Description = clip(JCCOH.ChangeOrderNo) + " - " + JCCOH.Description.str();
      LOC_ChangeOrderAmount = JCCOD.BudgetRevisionAmt;
      POD.TotalAmount = LOC_ChangeOrderAmount;
    }
    if (POD.CODID != 0) {
      if (LOC_ChangeOrderAmount.units() == 0) {
        JCCOD_FILE.clear();
        JCCOD.CODID = POD.CODID;
        if (JCCOD_FILE.get(JCCOD_FILE.KeyCODID) == 0) LOC_ChangeOrderAmount = JCCOD.BudgetRevisionAmt;
      }
      for (const char* c : {"?POD:CommittedPrice:Prompt", "?POD:CommittedPrice", "?POD:PreTaxAmount:Prompt",
                            "?POD:PreTaxAmount"})
        w.control(c).hidden = true;
      for (const char* c : {"?LOC:ChangeOrderAmount:Prompt", "?LOC:ChangeOrderAmount"}) w.control(c).hidden = false;
    }
    if (Request == InsertRecord) Loaded.take(PODETAIL);
    w.title = Request == InsertRecord ? "Record Will Be Added"
              : Request == ChangeRecord ? "Record Will Be Changed"
                                        : "View Record";
    Open();
    return Level::Benign;
  }

  void Build() {
    auto prompt = [this](const char* equate, const char* text, int y) {
      w.add(ControlKind::Prompt, equate, text).place(8, y, 80, 10);
    };
    prompt("?POD:Description:Prompt", "Description:", 8);
    w.add(ControlKind::String, "?POD:Description", "").bind(ref(POD.Description)).pict("@s30").place(92, 8, 130, 10);
    prompt("?POD:PreTaxAmount:Prompt", "Contract Amount:", 22);
    // The figures end where the amount to commit ends: they line up on the right.
    w.add(ControlKind::String, "?POD:PreTaxAmount", "").bind(ref(POD.PreTaxAmount)).pict("@n-14.2").place(92, 22, 86, 10);
    prompt("?POD:CommittedPrice:Prompt", "Previously Committed:", 36);
    w.add(ControlKind::String, "?POD:CommittedPrice", "")
        .bind(ref(POD.CommittedPrice))
        .pict("@n-14.2")
        .place(92, 36, 86, 10);
    prompt("?POD:TotalAmount:Prompt", "Amount to Commit", 52);
    w.add(ControlKind::Entry, "?POD:TotalAmount", "").bind(ref(POD.TotalAmount)).pict("@n-21.2").place(92, 50, 86, 12);
    w.add(ControlKind::Button, "?OK", "&OK").tip_text("Accept data and close the window").hot_key(klv::ui::Key::F10)
        .make_default()
        .place(92, 70, 42, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").tip_text("Cancel operation").place(138, 70, 42, 14);
    auto& p = w.add(ControlKind::Prompt, "?LOC:ChangeOrderAmount:Prompt", "Change Order Amount:").place(8, 22, 80, 10);
    p.hidden = true;
    auto& a = w.add(ControlKind::String, "?LOC:ChangeOrderAmount", "")
                  .bind(ref(LOC_ChangeOrderAmount))
                  .pict("@n-14.2")
                  .place(92, 22, 86, 10);
    a.hidden = true;
    w.place = {0, 0, 232, 92};
  }

  // A new line: the commitment's job and cost code, one lump sum billed by amount.
  void PrimeFields() override {
    POD.POID = CallerPOID;
    POD.SequenceNo = CallerSequence;
    POD.DetailType = "Job";
    POD.JobID = POM.DefaultJob;
    POD.CostCode = POM.InvoiceNumber.str().substr(0, 14);
    POD.QtyOrdered = 1;
    POD.UnitName = "LS";
    WindowManager::PrimeFields();
  }

  // The line written with its own change booked, in the save's transaction (a new
  // commitment's lines are booked by its first save).
  Level SaveRecord() override {
    // A line another station changed or deleted since this form read it books nothing here.
    if (Request == ChangeRecord) {
      const auto stored = purchasing::CompareStoredLine(Loaded);
      if (stored == purchasing::StoredLine::Changed) return SaveChangedElsewhere();
      if (stored == purchasing::StoredLine::Gone) return WindowManager::SaveRecord();  // told by the write
    }
    if (Request == InsertRecord || Request == ChangeRecord) {
      if (std::string e = purchasing::BookLineSave(); !e.empty()) {
        ReportAfterSave([e] { klv::ui::message(e); });
        return Level::Notify;
      }
    }
    return WindowManager::SaveRecord();
  }

  Level TakeAccepted() override {
    if (w.field() == "?OK" && Request == ViewRecord) {
      w.post(klv::ui::Event::CloseWindow);
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace klvap::commitment_line

namespace klvap {

void UpdatePODetailCommitment() { RunForResponse<commitment_line::LineForm>(); }

}  // namespace klvap
