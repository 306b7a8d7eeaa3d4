// The subcontract review form: one subcontract cost row shown read-only with its job, cost
// code and subcontractor, the contract and pending change orders, retention, billings by
// payment state and the list of posted invoices that touch it. OK writes nothing back.
#include <string>

#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/frame/UpdateForm.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/subcontracts/SubReview.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCCOD.hpp"
#include "klvdata/files/JCCODE.hpp"
#include "klvdata/files/JCCOH.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/error_class.hpp"
#include "platform/abc/queue_list.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/VIEWSUBCONTRACT.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::rt::ref;
using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;
using subcontracts::ReviewInvoice;
namespace Key = klv::ui::Key;

// Init runs the whole set-up: it lays out the controls, has the cost row read, fills the figures
// and the list from it, then opens the window. After that TakeEvent and TakeAccepted deal with
// what the list, the Help button and the subcontract button need, and leave the rest to the base.
// Controls are bound to the members and record buffers by reference, so those must keep their
// place for as long as the window shows them.
class SubReviewForm : public UpdateForm {
 public:
  // The base is constructed before w, which is a member, so its constructor may keep a reference
  // to w but must not use the window yet.
  SubReviewForm() : UpdateForm(w) {}
  klv::ui::Window w;
  DialogKeys Keys{*this};
  KeyboardNavigator Navigator;
  subcontracts::ReviewFigures F;
  klv::rt::Queue<ReviewInvoice> InvoiceQueue;
  // Built on InvoiceQueue, so it has to stay declared after the queue: members are initialised in
  // the order they are declared.
  klv::abc::QueueList<ReviewInvoice> InvoiceList{InvoiceQueue};
  klv::rt::Text<20> RecordCountDisplay{};

  Level Init() override {
    errors().SetProcedureName("UpdateAPSubRev");
    if (auto l = BeginInit("UpdateAPSubRev"); l != Level::Benign) return l;
    // Insert and delete are refused with their own message before a file is opened or a control
    // made. A view and a change request both go on and get the same read-only display.
    if (Request == InsertRecord || Request == DeleteRecord) {
      errors().Throw(Request == InsertRecord ? klv::abc::Msg::InsertNotAllowed : klv::abc::Msg::DeleteNotAllowed);
      return Level::Notify;
    }
    InsertAllowed = false;
    DeleteAllowed = false;
    OpenRelated(JCCOST);
    OpenFile(JCHEADER);
    OpenFile(JCCODE);
    OpenFile(APVENDOR);
    OpenFile(APINV);
    OpenFile(APDETAIL);
    OpenFile(APDETPMT);
    OpenFile(JCCOD_FILE);
    OpenFile(JCCOH_FILE);
    w.title = Caption("Subcontract Review", "Subcontract Review");
    w.help = "UpdateAPSubRev";
    // The layout can come before the row is read because it stores references and not values. What
    // PrimeUpdate, LookUp and the figures put there later is what the opened window shows.
    Layout();
    window = &w;
    UpdateFile(JCCOST, "?Cancel", GLO::ConfirmCancel != 0);
    if (PrimeUpdate() != Level::Benign) return Level::Notify;
    // The row is read; nothing of it is written back: OK completes the review without a
    // save (and without waiting for the files), so a change another station made to the
    // row meanwhile stays, and nothing the form's calls left in the buffer is written.
    Primary = nullptr;
    // Needs the row PrimeUpdate has just read, since both lookups take their keys from JCC.
    LookUp();
    {
      // The block ends the wait cursor's life as soon as the figures are worked out, before the
      // list is filled and the window opens.
      klv::ui::WaitCursor wait;
      F = subcontracts::ReviewFiguresOf();
    }
    // The list shows the queue's rows and not the vector, so each invoice is copied into the
    // queue's buffer and added from there. With no invoices the loop adds nothing and the count
    // text is made for 0.
    for (std::size_t i = 0; i < F.Invoices.size(); ++i) {
      InvoiceQueue.clear();
      InvoiceQueue.buf = F.Invoices[i];
      InvoiceQueue.add();
    }
    RecordCountDisplay = subcontracts::ReviewCountText(F.Invoices.size());
    Keys.AlertF10();
    Open();
    Navigator.ExcludeControl(w.control("?OK").number());
    Navigator.SetAlerts(0);
    return Level::Benign;
  }

  // The job's name and the cost code's description beside their ids.
  void LookUp() {
    // A get that fails clears the buffer, so the name beside the id shows blank and not something
    // left from an earlier read. The id stays visible even then, because its control is bound to
    // JCC and not to JCH. The cost code below works the same way.
    JCHEADER.clear();
    JCH.JobID = JCC.JobID.str();
    if (JCHEADER.get(JCHEADER.KeyJobID) != 0) JCHEADER.clear();
    JCCODE.clear();
    JCD.CostCode = JCC.CostCode.str();
    if (JCCODE.get(JCCODE.KeyCostCode) != 0) JCCODE.clear();
  }

  void Layout() {
    auto& sheet = w.add(ControlKind::Sheet, "?CurrentTab").place(4, 4, 452, 236);
    auto& general = w.add(ControlKind::Tab, "?Tab:General", "General Information", &sheet);
    auto& detail = w.add(ControlKind::Tab, "?Tab:Detail", "Invoice Detail", &sheet);

    auto label = [&](klv::ui::Control& in, const std::string& equate, const char* text, int x, int y, int width) {
      w.add(ControlKind::Prompt, equate + ":Prompt", text, &in).place(x, y, width, 10);
    };
    auto value = [&](klv::ui::Control& in, const std::string& equate, klv::rt::Ref r, const char* pict, int x, int y,
                     int width) { w.add(ControlKind::String, equate, "", &in).bind(r).pict(pict).place(x, y, width, 10); };
    // The picture called plus has no minus sign in it, while minus and amount do. A figure that
    // can fall below zero, such as change orders, needs one of those two.
    const char* plus = "@n14.2";
    const char* minus = "@n-15.2";
    const char* amount = "@n-14.2";

    auto& who = w.add(ControlKind::Group, "?JobGroup", "Job and Subcontractor", &general).place(10, 22, 440, 50);
    label(who, "?JCC:JobID", "Job ID:", 16, 34, 56);
    value(who, "?JCC:JobID", ref(JCC.JobID), "@s10", 76, 34, 50);
    value(who, "?JCH:JobName", ref(JCH.JobName), "@s30", 130, 34, 150);
    label(who, "?JCC:EntryMask", "Cost Code:", 16, 46, 56);
    value(who, "?JCC:EntryMask", ref(JCC.EntryMask), "@s9", 76, 46, 50);
    value(who, "?JCD:Description", ref(JCD.Description), "@s30", 130, 46, 150);
    label(who, "?JCC:VendorNo", "Subcontractor:", 16, 58, 56);
    value(who, "?JCC:VendorNo", ref(JCC.VendorNo), "@s10", 76, 58, 50);
    value(who, "?VendorName", ref(F.VendorName), "@s35", 130, 58, 170);
    w.add(ControlKind::Button, "?ViewSubcontract", "View Subcontract Information", &who)
        .tip_text("View the subcontract at a glance")
        .place(320, 40, 120, 14);

    // A column of figures beside their labels, a row every 12 units from the group's first.
    struct Figure {
      const char* equate;
      const char* text;
      klv::rt::Ref r;
      const char* pict;
    };
    // The first row is at 88, so the contract's four rows stand at 88, 100, 112 and 124, and the
    // last ends at 134, inside a group that ends at 138. A fifth row would run from 136 to 146,
    // past the group and into the billing summary, which starts at 142.
    auto figures = [&](klv::ui::Control& in, std::initializer_list<Figure> rows, int label_x, int label_width,
                       int value_x) {
      int y = 88;
      for (const Figure& f : rows) {
        label(in, f.equate, f.text, label_x, y, label_width);
        value(in, f.equate, f.r, f.pict, value_x, y, 64);
        y += 12;
      }
    };
    auto& contract = w.add(ControlKind::Group, "?ContractGroup", "Contract", &general).place(10, 76, 146, 62);
    figures(contract,
            {{"?JCC:OriginalContract", "Original Contract:", ref(JCC.OriginalContract), plus},
             {"?JCC:ChangeOrders", "Change Orders:", ref(JCC.ChangeOrders), minus},
             {"?JCC:CurrentBudget", "Current Contract:", ref(JCC.CurrentBudget), plus},
             {"?PendingChangeOrders", "Pending COs:", ref(F.PendingChangeOrders), minus}},
            16, 66, 86);
    auto& retention = w.add(ControlKind::Group, "?RetentionGroup", "Retention", &general).place(160, 76, 140, 62);
    figures(retention,
            {{"?WithheldRet", "Withheld:", ref(F.WithheldRet), amount},
             {"?BilledRet", "Billed:", ref(F.BilledRet), amount},
             {"?RemainingRet", "Remaining:", ref(F.RemainingRet), amount}},
            166, 60, 230);

    auto& totals = w.add(ControlKind::Group, "?TotalsGroup", "Totals", &general).place(304, 76, 146, 62);
    label(totals, "?GrossBilled", "Gross Amount Billed:", 310, 88, 72);
    value(totals, "?GrossBilled", ref(F.GrossBilled), amount, 310, 98, 134);
    label(totals, "?GrossRemaining", "Remaining to be Billed:", 310, 112, 80);
    value(totals, "?GrossRemaining", ref(F.GrossRemaining), amount, 310, 122, 134);

    auto& billing = w.add(ControlKind::Group, "?BillingGroup", "Billing Summary", &general).place(10, 142, 440, 92);
    const char* heads[] = {"Not Paid", "Scheduled", "Paid", "Total"};
    // The heads stand at 110, 194, 278 and 362. The cells below use the same 110 + c * 84, so a
    // change of column spacing has to be made in both places.
    for (int c = 0; c < 4; ++c)
      w.add(ControlKind::Prompt, "?BillingHead" + std::to_string(c + 1), heads[c], &billing)
          .place(110 + c * 84, 154, 76, 10);
    struct Row {
      const char* name;
      const char* label;
      klv::rt::Ref cells[4];
      const char* pict;
    };
    // A Ref left empty marks a cell without a figure, and the loop below makes no control for it.
    // The backcharges row uses it for Scheduled and Paid, and shows one figure under both Not Paid
    // and Total.
    const klv::rt::Ref none;
    const Row rows[] = {
        {"GT", "Gross Billings", {ref(F.GTUnpaid), ref(F.GTScheduled), ref(F.GTPaid), ref(F.GTTotal)}, amount},
        {"Retention", "Retention",
         {ref(F.UnpaidRetention), ref(F.ScheduledRetention), ref(F.PaidRetention), ref(F.TotalRetention)}, minus},
        {"Backcharges", "Backcharges", {ref(F.Backcharges), none, none, ref(F.Backcharges)}, minus},
        {"Net", "Net Billings", {ref(F.UnpaidNet), ref(F.ScheduledNet), ref(F.PaidNet), ref(F.TotalNet)}, amount},
        {"Ret", "Ret. Billings", {ref(F.UnpaidRet), ref(F.ScheduledRet), ref(F.PaidRet), ref(F.TotalRet)}, amount},
    };
    int y = 166;
    // Rows fall at 166, 178 and 190, then the separator at 202 pushes the last two to 204 and 216.
    // The separator hangs on the name "Backcharges", so renaming that row would lose the line and
    // its 2 units of space. The names also form the equates and must stay distinct.
    for (const Row& r : rows) {
      const std::string name = r.name;
      label(billing, "?Billing" + name, r.label, 16, y, 80);
      for (int c = 0; c < 4; ++c)
        if (r.cells[c]) value(billing, "?Billing" + name + std::to_string(c + 1), r.cells[c], r.pict, 110 + c * 84, y, 76);
      y += 12;
      if (name == "Backcharges") {
        w.add(ControlKind::Line, "?BillingSeparator", "", &billing).place(110, y, 328, 0);
        y += 2;
      }
    }

    auto& count = w.add(ControlKind::String, "?LOC:RecordCountDisplay", "", &detail)
                      .bind(ref(RecordCountDisplay))
                      .pict("@s20")
                      .place(10, 24, 100, 10);
    // The count text is set in Init whatever this option says; the option decides just whether it
    // is seen.
    count.hidden = GLO::RecordCounts == 0;
    // The column widths add up to 536 units against the list's 440, so the columns do not all fit
    // side by side. The format names no field of ReviewInvoice, so check a moved or added column
    // against that type.
    auto& list = w.add(ControlKind::List, "?InvoiceList", "", &detail)
                     .list_format("52R(2)|M*~Record #~L(1)@n_13@"
                                  "64L(2)|M*~Invoice #~@s20@"
                                  "44L(2)|M*~Date~L(1)@d01b@"
                                  "48R(2)|M*~Quantity~L(1)@n-21.2b@"
                                  "56R(2)|M*~Gross Amount~L(1)@n-21.2@"
                                  "52R(2)|M*~Retention~L(1)@n-21.2@"
                                  "52R(2)|M*~Backcharge~L(1)@n-21.2@"
                                  "56R(2)|M*~Net Amount~L(1)@n-21.2@"
                                  "56R(2)|M*~Payments~L(1)@n-21.2@"
                                  "56R(2)|M*~Ret Reconciled~L(1)@n-21.2@")
                     .tip_text("The posted invoices of this subcontract")
                     .place(10, 36, 440, 198);
    InvoiceList.Attach(list);
    // The colour depends on the row number alone: odd rows get the bar colour, even rows keep the
    // default.
    InvoiceList.SetRowColours([](const ReviewInvoice&, long n) {
      klv::abc::CellColours c;
      if (n % 2 == 1) c.normal_bg = GLO::ListBoxGreenBar;
      return c;
    });

    // Init refers to "?OK" and "?Cancel" by these names, so a rename here must be carried there.
    w.add(ControlKind::Button, "?OK", "&OK").make_default().tip_text("Close the review").place(302, 244, 48, 14);
    w.add(ControlKind::Button, "?Cancel", "&Cancel").tip_text("Cancel the review").place(354, 244, 48, 14);
    w.add(ControlKind::Button, "?Help", "&Help").hot_key(Key::F1).place(406, 244, 48, 14);
    w.place.width = 460;
    w.place.height = 264;
  }

  Level TakeEvent() override {
    // The navigator is asked first, and Keys gets the event just when the navigator did not take
    // it. An event either one takes goes no further, to the list or to the base.
    if (Navigator.TakeEvent() || Keys.TakeEvent()) return Level::Notify;
    if (const Level l = InvoiceList.TakeEvent(w); l != Level::Benign) return l;
    // Entering the list with no row chosen picks the first one. An empty list keeps 0, as there is
    // no row 1 to point at.
    if (w.event() == Event::Selected && w.field() == "?InvoiceList") {
      auto& list = w.control("?InvoiceList");
      if (list.selected == 0 && InvoiceQueue.records() > 0) list.selected = 1;
    }
    return WindowManager::TakeEvent();
  }

  Level TakeAccepted() override {
    if (Keys.TakeAccepted()) return Level::Notify;
    const std::string f(w.field());
    if (f == "?Help") {
      w.press_key(Key::F1);
      return Level::Notify;
    }
    if (f == "?ViewSubcontract") {
      // The view takes no arguments: the job and the cost line are handed over in these two
      // globals, so both must be set right before the call.
      JOBFIELD = JCC.JobID.str();
      CODETYPEGROUPFIELD = JCC.EntryMask.str();
      klvmisc::VIEWSUBCONTRACT();
      return Level::Notify;
    }
    return WindowManager::TakeAccepted();
  }
};

}  // namespace

// Nothing is passed in or returned, so the caller's request and the cost row it means must be in
// shared state before the call.
void UpdateAPSubRev() { RunForm<SubReviewForm>(); }

}  // namespace klvap
