// "View Posted Invoice": a read-only window over one posted invoice with its distribution
// lines and payments.
#include "siblings/klvmisc/OVVIEWAPINV.hpp"

#include <memory>
#include <string>
#include <vector>

#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/viewer_window.hpp"

namespace klvmisc {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::ref;
using klv::rt::Value;
using klv::ui::ControlKind;
using klv::ui::Level;

// The window shows the posted invoice held in the APINV buffer, and Init does nearly all the work.
// It settles which invoice is meant, reads the vendor's name, the distribution lines and the
// payments, and then lays out controls bound to that buffer. The two readers fill row sources that
// the lists share, each restoring the buffer of the file it walks. OVVIEWAPINV guards the invoice
// buffer around the run and reports the window as cancelled.
std::string pay_status_text(const std::string& flag) {
  if (flag == "P") return "Paid";
  if (flag == "R") return "Ready to Pay";
  if (flag == "O" || flag == "U") return "Open";
  return flag;
}

struct ViewInvoiceWindow : ViewerWindow {
  ViewInvoiceWindow() : ViewerWindow("View Posted Invoice") { w.help = "html/Viewers.htm#view_posted_invoice"; }
  klv::rt::Text<20> PayStatus;
  // Held by shared pointer because the list control is given the same source that ReadLines fills.
  std::shared_ptr<klv::ui::RowsSource> lines = std::make_shared<klv::ui::RowsSource>();
  std::shared_ptr<klv::ui::RowsSource> payments = std::make_shared<klv::ui::RowsSource>();

  Level Init() override {
    // Taken before the globals are zeroed below, or the caller's request would be lost.
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "OVVIEWAPINV";
    auto& invoices = klv::abc::access(APINV);
    invoices.UseFile();
    // A buffer that already holds an invoice wins; the number is used only when the id is 0. With
    // id 0 and DECIMALVARIABLE at 1205, invoice 1205 is fetched by its key.
    if (API.InvoiceID == 0 && !DECIMALVARIABLE.is_zero()) {
      APINV.clear();
      API.InvoiceID = static_cast<klv::rt::Long>(Value(DECIMALVARIABLE).as_int());
      invoices.TryFetch(APINV.KeyInvoiceID);
    }
    // From here on everything depends on the invoice in the buffer, so this and the readers must
    // follow the fetch above.
    ReadVendorName(static_cast<unsigned long>(API.VendorID));
    // The wording needs a member of its own, because the control is bound to a variable that must
    // last as long as the window.
    PayStatus = pay_status_text(clip(API.PayStatusFlag));
    ReadLines();
    ReadPayments();

    // The fields are bound to the buffer itself rather than to copies, so the invoice must stay in
    // place while the window is open.
    field("Vendor:", "?API:VendorID", ref(API.VendorID), "@n_8");
    // The vendor's name stands under its number, in the column of values.
    w.add(ControlKind::Prompt, "?VendorName:Prompt", "");
    w.add(ControlKind::String, "?VendorName").bind(ref(VendorName)).pict("@s50");
    field("Invoice #:", "?API:InvoiceNo", ref(API.InvoiceNo), "@s30");
    field("Invoice Date:", "?API:InvoiceDate", ref(API.InvoiceDate), "@d2b");
    field("Due Date:", "?API:DueDate", ref(API.DueDate), "@d2b");
    field("Paid Date:", "?API:PaidDate", ref(API.PaidDate), "@d2b");
    field("Description:", "?API:Description", ref(API.Description), "@s50");
    field("Job:", "?API:JobID", ref(API.JobID), "@s10");
    field("Cost Code:", "?API:CostCode", ref(API.CostCode), "@s14");
    field("PO #:", "?API:PurchaseOrderID", ref(API.PurchaseOrderID), "@s15");
    field("Amount:", "?API:ApprovedAmount", ref(API.ApprovedAmount), "@n-15.2");
    field("Discount Taken:", "?API:DiscountTaken", ref(API.DiscountTaken), "@n-15.2");
    field("Retention:", "?API:Retention", ref(API.Retention), "@n-15.2");
    field("Retention Billed:", "?API:RetentionBillingsApplied", ref(API.RetentionBillingsApplied), "@n-15.2");
    field("Retention Paid:", "?API:RetentionPayments", ref(API.RetentionPayments), "@n-15.2");
    field("Retention to Post:", "?API:RetentionToBePosted", ref(API.RetentionToBePosted), "@n-15.2");
    field("Payments:", "?API:Payments", ref(API.Payments), "@n-15.2");
    field("Pending Payments:", "?API:PendingPayments", ref(API.PendingPayments), "@n-15.2");
    field("Check #:", "?API:CheckNo", ref(API.CheckNo), "@s15");
    field("Pay Status:", "?PayStatus", ref(PayStatus), "@s20");
    auto& hold = w.add(ControlKind::Check, "?API:HoldPayment", "Payment on Hold").bind(ref(API.HoldPayment));
    // A check box could otherwise be toggled, and it is bound straight to the invoice's field.
    hold.read_only = true;
    field("Hold Reason:", "?API:HoldReason", ref(API.HoldReason), "@s30");

    // The columns are matched by position: their order here must follow the values ReadLines
    // pushes for a row.
    list("Distribution", "?DETAILLIST",
         "44L(2)|M~Job~@s10@56L(2)|M~Cost Code~@s14@80L(2)|M~Account~@s100@120L(2)|M~Description~@s50@"
         "56R(2)|M~Amount~C(0)@n-15.2@",
         lines);
    // Six columns in the order ReadPayments pushes them, the last being the "Yes" or "No" made
    // from the posted flag.
    list("Payments", "?PAYMENTLIST",
         "60L(2)|M~Check #~@s15@40R(2)|M~Paid Date~C(0)@d1b@56R(2)|M~Amount Paid~C(0)@n-15.2@"
         "56R(2)|M~Retention Paid~C(0)@n-15.2b@56R(2)|M~Discount~C(0)@n-15.2b@30C|M~Posted~@s3@",
         payments);
    Finish();
    return Level::Benign;
  }


  void ReadLines() {
    // Puts back whatever distribution line the caller had in the buffer once the reading is over.
    const klv::abc::BufferGuard keep(APD);
    klv::abc::access(APDETAIL).UseFile();
    // Cleared so that nothing left from an earlier record takes part in the positioning; only the
    // invoice id is then set.
    APDETAIL.clear();
    APD.InvoiceID = API.InvoiceID;
    if (API.InvoiceID != 0 && APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0) {
      // The key keeps an invoice's lines together, so the first line with another id ends the
      // walk, as does the end of the file or a failed read.
      while (APDETAIL.next() == 0 && APD.InvoiceID == API.InvoiceID)
        lines->rows.push_back({Value(APD.JobID), Value(APD.CostCode), Value(APD.AccountDisplay),
                               Value(APD.Description), Value(APD.Amount)});
    }
  }

  void ReadPayments() {
    const klv::abc::BufferGuard keep(APIP);
    klv::abc::access(APINVPMT).UseFile();
    APINVPMT.clear();
    APIP.InvoiceID = API.InvoiceID;
    // Without an invoice id the list stays empty, rather than gathering payments filed under 0.
    if (API.InvoiceID != 0 && APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) == 0) {
      while (APINVPMT.next() == 0 && APIP.InvoiceID == API.InvoiceID)
        payments->rows.push_back({Value(APIP.CheckNo), Value(APIP.PaidDate), Value(APIP.AmountPaid),
                                  Value(APIP.RetentionPaid), Value(APIP.DiscountTaken),
                                  Value(APIP.Posted != 0 ? "Yes" : "No")});
    }
  }
};

}  // namespace

void OVVIEWAPINV() {
  ViewInvoiceWindow view;
  // The invoice as handed over stays in the buffer for the caller.
  const klv::abc::BufferGuard keep(API);
  // Init may load another invoice into the buffer by way of DECIMALVARIABLE; the guard above
  // undoes that too.
  view.Run();
  // Set after the run so that the caller sees a cancelled request, whatever way the window was
  // closed.
  GLOBALRESPONSE = RequestCancelled;
}

}  // namespace klvmisc
