// One commitment line with what the invoice in hand bills on it, changed or shown in its
// own small form.
#include "klvap/subcontracts/UpdatePODetailAPInvoice.hpp"

#include "klvap/shared/DialogForm.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "platform/abc/error_class.hpp"

namespace klvap {

namespace {

using namespace klvap::window_names;

class PODetailInvoiceForm : public DialogForm {
 public:
  Level Init() override {
    errors().SetProcedureName("UpdatePODetailAPInvoice");
    if (auto l = BeginInit("UpdatePODetailAPInvoice"); l != Level::Benign) return l;
    if (Request == InsertRecord || Request == DeleteRecord) {
      errors().Throw(Request == InsertRecord ? klv::abc::Msg::InsertNotAllowed : klv::abc::Msg::DeleteNotAllowed);
      return Level::Notify;
    }
    RestorePosition = true;
    w.title = Caption("Changing a Commitment Detail", "Changing a Commitment Detail");
    w.help = "html/AP_Invoices.htm#ap_commitment_line_this_invoice";
    const char* amount = "@n-15.2";
    auto row = [&](const char* equate, const char* prompt, klv::rt::Ref r, const char* pict, int y) {
      w.add(ControlKind::Prompt, std::string(equate) + ":PROMPT", prompt).place(6, y + 2, 84, 10);
      auto& c = w.add(ControlKind::Entry, equate, "").bind(r).pict(pict);
      c.read_only = true;
      c.place(94, y, 64, 12);
      return &c;
    };
    w.add(ControlKind::Prompt, "?POD:DESCRIPTION:PROMPT", "Description:").place(6, 6, 84, 10);
    auto& d = w.add(ControlKind::Entry, "?POD:DESCRIPTION", "").bind(ref(POD.Description)).pict("@s200");
    d.read_only = true;
    d.place(94, 4, 186, 12);
    row("?POD:PRETAXAMOUNT", "Original Amount:", ref(POD.PreTaxAmount), amount, 20);
    row("?POD:COMMITTEDPRICE", "Previous Commitments:", ref(POD.CommittedPrice), amount, 36);
    row("?POD:TOTALAMOUNT", "This Commitment:", ref(POD.TotalAmount), amount, 52);
    row("?POD:TOTALTHISINVOICE", "This Invoice:", ref(POD.TotalThisInvoice), amount, 68)->read_only =
        Request == ViewRecord;
    auto& ok = w.add(ControlKind::Button, "?OK", "&OK").make_default();
    ok.tip = "Accept data and close the window";
    ok.place(184, 88, 46, 14);
    auto& cancel = w.add(ControlKind::Button, "?CANCEL", "&Cancel");
    cancel.tip = "Cancel operation";
    cancel.place(234, 88, 46, 14);
    w.place.width = 288;
    w.place.height = 108;
    window = &w;
    CancelControl = "?CANCEL";
    if (Request == ViewRecord) {
      SetViewOnly();
    } else {
      OkControl = "?OK";
      ConfirmCancel = true;
    }
    if (GLO::ConfirmCancel) ConfirmCancel = true;
    for (const auto& c : w.controls())
      if (c->kind() == ControlKind::Entry) c->alert(Key::MouseRight);
    opened_with_ = POD.TotalThisInvoice;
    return OpenOn("?POD:TOTALTHISINVOICE");
  }

  // Cancel, Esc and the close box ask before the amount typed for this invoice is thrown
  // away. The form writes no record of its own (its caller takes the amount on OK), so the
  // question the framework asks when the record it saves has changed never came: the form
  // closed without a word.
  Level TakeAccepted() override {
    if (window && !CancelControl.empty() && window->field() == CancelControl) {
      if (!may_drop_typing()) return Level::Notify;
      dropping_ = true;
    }
    return DialogForm::TakeAccepted();
  }
  Level TakeWindowEvent() override {
    if (window && window->event() == klv::ui::Event::CloseWindow && !dropping_ && Response != RequestCompleted &&
        !may_drop_typing())
      return Level::Notify;
    return DialogForm::TakeWindowEvent();
  }

 private:
  // True when nothing typed would be lost, or the person says to throw it away.
  bool may_drop_typing() {
    if (!ConfirmCancel || !window) return true;
    Update();  // what is typed but not yet left counts too
    if (POD.TotalThisInvoice == opened_with_) return true;
    return errors().Throw(klv::abc::Msg::ConfirmCancel) == Level::Benign;
  }
  klv::rt::Decimal<15, 2> opened_with_{};
  bool dropping_ = false;
};

}  // namespace

void UpdatePODetailAPInvoice() { RunForm<PODetailInvoiceForm>(); }

}  // namespace klvap
