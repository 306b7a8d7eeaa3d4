// "View Purchase Order": a read-only window over the purchase order in the buffer and its
// lines; the buffer is left as it was.
#include "siblings/klvmisc/OVVIEWPO.hpp"

#include <memory>
#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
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
using klv::rt::ref;
using klv::rt::Value;
using klv::ui::ControlKind;
using klv::ui::Level;

// The order in the POMASTER buffer is shown as it stands, without being fetched again. Init works
// out the open amount, has ReadLines gather the order's lines into a row source, and then builds
// fields bound to the buffer and a list over that source. OVVIEWPO holds a guard on the buffer for
// the whole run and always answers with a cancelled request.
struct ViewPOWindow : ViewerWindow {
  ViewPOWindow() : ViewerWindow("View Purchase Order") { w.help = "html/Viewers.htm#view_purchase_order"; }
  klv::rt::Decimal<15, 2> Remaining;
  std::shared_ptr<klv::ui::RowsSource> lines = std::make_shared<klv::ui::RowsSource>();

  Level Init() override {
    // Kept before GLOBALREQUEST is cleared below, which stops a later procedure from taking up the
    // same request.
    Request = GLOBALREQUEST;
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 0;
    ProcedureName = "OVVIEWPO";
    ReadVendorName(static_cast<unsigned long>(POM.VendorID));
    // Computed once, as the window opens: an order of 1000.00 with 250.00 reconciled shows 750.00.
    // An order reconciled beyond its amount shows a negative figure, which the picture allows for.
    Remaining = POM.POAmount - POM.AmountReconciled;
    ReadLines();

    field("PO #:", "?POM:PONumber", ref(POM.PONumber), "@s15");
    field("Vendor:", "?POM:VendorID", ref(POM.VendorID), "@n_8");
    // The vendor's name stands under its number, in the column of values.
    w.add(ControlKind::Prompt, "?VendorName:Prompt", "");
    w.add(ControlKind::String, "?VendorName").bind(ref(VendorName)).pict("@s50");
    field("Issue Date:", "?POM:IssueDate", ref(POM.IssueDate), "@d2b");
    field("Delivery Date:", "?POM:DeliveryDate", ref(POM.DeliveryDate), "@d2b");
    field("Job:", "?POM:DefaultJob", ref(POM.DefaultJob), "@s10");
    field("Prepared By:", "?POM:PreparedBy", ref(POM.PreparedBy), "@s20");
    field("Ship To:", "?POM:ShipToName", ref(POM.ShipToName), "@s50");
    field("Ship Via:", "?POM:ShipVia", ref(POM.ShipVia), "@s20");
    field("Terms:", "?POM:Terms", ref(POM.Terms), "@s20");
    field("Before Tax:", "?POM:PreTaxAmount", ref(POM.PreTaxAmount), "@n-15.2");
    field("Tax:", "?POM:TaxAmount", ref(POM.TaxAmount), "@n-15.2");
    field("Freight:", "?POM:FreightAmount", ref(POM.FreightAmount), "@n-15.2");
    field("Original Amount:", "?POM:POAmount", ref(POM.POAmount), "@n-15.2");
    field("Reconciled Amount:", "?POM:AmountReconciled", ref(POM.AmountReconciled), "@n-15.2");
    field("Remaining Amount:", "?Remaining", ref(Remaining), "@n-15.2");

    // Nine columns, matched by position with the values ReadLines pushes; a column added here
    // needs its value at the same place there.
    list("Lines", "?DETAILLIST",
         "80L(2)|M~Item~@s25@120L(2)|M~Description~@s60@48R(2)|M~Ordered~C(0)@n-12.4@"
         "48R(2)|M~Invoiced~C(0)@n-12.4@30L(2)|M~Unit~@s8@44L(2)|M~Job~@s10@56L(2)|M~Cost Code~@s14@"
         "50L(2)|M~Account~@s12@56R(2)|M~Amount~C(0)@n-15.2@",
         lines);
    Finish();
    return Level::Benign;
  }


  void ReadLines() {
    // The line buffer is borrowed for the walk and given back as the caller left it.
    const klv::abc::BufferGuard keep(POD);
    klv::abc::access(PODETAIL).UseFile();
    PODETAIL.clear();
    POD.POID = POM.POID;
    // An order without an id has no lines to look for, so the list stays empty.
    if (POM.POID != 0 && PODETAIL.set(PODETAIL.KeyPOID, PODETAIL.KeyPOID) == 0) {
      // Lines of one order stand together in this key, so the walk stops at the first line of
      // another order or when no further record can be read.
      while (PODETAIL.next() == 0 && POD.POID == POM.POID)
        lines->rows.push_back({Value(POD.ItemID), Value(POD.Description), Value(POD.QtyOrdered),
                               Value(POD.QtyInvoiced), Value(POD.UnitName), Value(POD.JobID), Value(POD.CostCode),
                               Value(POD.Account), Value(POD.TotalAmount)});
    }
  }
};

}  // namespace

void OVVIEWPO() {
  ViewPOWindow view;
  // Restores the order when the function returns, also if the run ends by an exception.
  const klv::abc::BufferGuard keep(POM);
  view.Run();
  GLOBALRESPONSE = RequestCancelled;
}

}  // namespace klvmisc
