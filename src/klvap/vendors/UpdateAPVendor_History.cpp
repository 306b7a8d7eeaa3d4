// The vendor form's invoice and purchase order history: the vendor's posted invoices by
// pay status, the invoice search, and the vendor's purchase orders.
#include <algorithm>
#include <string>

#include "klvap/shared/WindowNames.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/totals.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/picture.hpp"
#include "platform/ui/dialogs.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"

namespace klvap::vendor_form {

using namespace klvap::window_names;
using klv::rt::upper;
using klv::rt::Value;

namespace {

klv::rt::Dec open_amount() {
  return (API1.ApprovedAmount - API1.Payments - API1.DiscountTaken - API1.RetentionBillingsApplied);
}

// The status shown: an open invoice with payments or retention pending reads as ready.
std::string shown_status() {
  const std::string flag = clip(API1.PayStatusFlag);
  if (flag == "O" || flag == "U")
    return !API1.PendingPayments.is_zero() || !API1.RetentionToBePosted.is_zero() ? "R" : "O";
  return flag;
}

// Paid date and check number as shown: several payments show their count.
std::pair<std::string, std::string> paid_columns() {
  std::string date = API1.PaidDate == 0 ? std::string() : klv::rt::format(Value(API1.PaidDate), "d1");
  std::string check = clip(API1.CheckNo);
  if (!check.empty()) {
    klv::abc::access(APINVPMT).UseFile();
    // One byte, as the history has always counted.
    const auto count =
        static_cast<unsigned char>(klv::db::rows(APINVPMT, APINVPMT.KeyInvoiceID, API1.InvoiceID).size());
    if (count > 1) {
      check = std::to_string(count) + " Payments";
      date = "Multiple";
    }
  }
  return {date, check};
}

constexpr const char* SearchTypes = "Invoice #|Description|Invoice Date|Amount|Paid Date|Check #|Amount Paid|Amount Remaining";
constexpr const char* POSearchTypes = "PO Number|Issue Date|Job ID|Original Amount|Reconciled Amount|Remaining Amount";

klv::rt::Dec less_retention_billed() {
  return API1.ApprovedAmount - (API1.RetentionBillingsApplied - API1.RetentionPayments);
}
klv::rt::Dec invoice_payments() { return API1.Payments + API1.RetentionPayments; }

// The invoice list's row values (from 0): the two icon columns, the shown columns, then
// values kept for the search over the loaded rows.
enum InvoiceValue {
  HoldIconValue, AttachIconValue, InvoiceNoValue, DescriptionShownValue, InvoiceDateValue, TypeValue,
  StatusValue, PaidDateShownValue, CheckNoShownValue, AmountValue, AmountPaidValue, RemainingValue,
  InvoiceIDValue, ApprovedAmountValue, PaymentsValue, PaidDateValue, DescriptionValue
};
// The purchase order list's row values.
enum POValue { POIconValue, PONumberValue, IssueDateValue, JobValue, POAmountValue, ReconciledValue, POLeftValue };

// The text cut to the length of `typed` equals it, without regard to case; `typed` is
// clipped and upper case.
bool begins_with(const Value& value, const std::string& typed) {
  return upper(value.as_text()).substr(0, typed.size()) == typed;
}

klv::rt::Dec absolute(klv::rt::Dec d) { return d.sign() < 0 ? -d : d; }

bool is_date_type(const std::string& t) { return t == "Invoice Date" || t == "Paid Date"; }
bool is_amount_type(const std::string& t) { return t == "Amount" || t == "Amount Paid" || t == "Amount Remaining"; }

}  // namespace

void Form::SetupHistory() {
  auto& w = w_;
  auto* tab6 = &w.control("?TAB:6");
  auto& inner = w.add(ControlKind::Sheet, "?INVOICESHEET", "", tab6);
  const char* inner_tabs[] = {"All Invoices", "Open and Ready to Pay Invoices", "Fully Paid Invoices", "Payments"};
  for (int i = 0; i < 4; ++i) w.add(ControlKind::Tab, "?INVTAB:" + std::to_string(i + 1), inner_tabs[i], &inner);

  w.add(ControlKind::Prompt, "?PROMPT:INVOICEJOBLIMIT", "Job:", tab6);
  w.add(ControlKind::Entry, "?INVOICEJOBLIMIT", "", tab6).bind(klv::rt::ref(InvoiceJobLimit)).pict("@s10");
  w.add(ControlKind::Button, "?CALLLOOKUP:2", "...", tab6);
  w.add(ControlKind::Check, "?LOC:HIDEVOIDS", "Hide Voids", tab6).bind(klv::rt::ref(LOC_HideVoids));
  // Two icon columns in front: hold or void, attachment. The columns after "Ref" are not
  // shown; they keep what the search over the loaded rows compares.
  w.add(ControlKind::List, "?BROWSE:2", "", tab6)
      .list_format("10L(2)|*J@n3b@10L(2)|*J@n3b@"
                   "80L(2)|M*~Invoice #~@s30@120L(2)|M*~Description~@s30@40R(2)|M*~Invoice Date~C(0)@d1b@"
                   "10C|M*~Flags *~@s1@10C|M*@s1@40L(2)|M*~Paid Date~@s10@48L(2)|M*~Check #~@s10@"
                   "56R(2)|M*~Amount~C(0)@n-15.2@56R(2)|M*~Amt. Paid~C(0)@n-15.2@56R(2)|M*~Amt. Remaining~C(0)@n-15.2@"
                   "28R(2)|M*~Ref~C(0)@n6@"
                   "0R@n-15.2@0R@n-15.2@0R@d1b@0L@s50@")
      .icons = {"~attach.ico", "~checkoff.ico", "~redlist.ico", "~void.ico", "~voider.ico"};
  w.add(ControlKind::Image, "?VOIDICON", "", tab6).icon = "~void.ico";
  w.add(ControlKind::String, "?VOIDLEGEND", "Invoice has been Voided", tab6);
  w.add(ControlKind::String, "?INVOICELEGEND", "", tab6).text =
      GENERIC != 0 ? "* Flags Legend:  Invoice Type ('T'rade)     Pay Status ('O'pen  'R'eady to Pay  'P'aid)"
                   : "* Flags Legend:  Invoice Type ('T'rade  'S'ubcontract  'R'etention Payment)     "
                     "Pay Status ('O'pen  'R'eady to Pay  'P'aid)";
  AddInvoiceButtons(tab6);
  // Totals and counts under the list, computed only while "Totals:" is ticked; each amount
  // stands under its column (Amount, Amt. Paid, Amt. Remaining: the list's columns 10 to
  // 12), labelled by the box under the column before them (Check #).
  w.add(ControlKind::Check, "?CALCTOTALS", "Totals:", tab6).bind(klv::rt::ref(CalcTotals)).under("?BROWSE:2", 9);
  w.add(ControlKind::String, "?InvoiceTotal", "", tab6)
      .bind(klv::rt::ref(InvoiceTotal))
      .pict("@n-15.2")
      .under("?BROWSE:2", 10);
  w.add(ControlKind::String, "?PaidTotal", "", tab6).bind(klv::rt::ref(PaidTotal)).pict("@n-15.2").under("?BROWSE:2", 11);
  w.add(ControlKind::String, "?RemainingTotal", "", tab6)
      .bind(klv::rt::ref(RemainingTotal))
      .pict("@n-15.2")
      .under("?BROWSE:2", 12);
  w.add(ControlKind::String, "?LOC:TotalInvoices", "", tab6).bind(klv::rt::ref(LOC_TotalInvoices)).pict("@n9");
  w.add(ControlKind::String, "?LOC:TotalOpenInvoices", "", tab6).bind(klv::rt::ref(LOC_TotalOpenInvoices)).pict("@n9");
  w.add(ControlKind::String, "?LOC:TotalPaidInvoices", "", tab6).bind(klv::rt::ref(LOC_TotalPaidInvoices)).pict("@n9");
  w.add(ControlKind::Prompt, "?TOTALRECORDSPROMPT", "Total Records:", tab6).hidden = true;
  w.add(ControlKind::String, "?LOC:RecordCountDisplayInvoice", "", tab6).bind(klv::rt::ref(LOC_RecordCountDisplayInvoice));
  LOC_RecordCountDisplayInvoice = "Tick \"Totals\" checkbox for record count";
  w.add(ControlKind::Prompt, "?PROMPT:SEARCHTYPE", "Search By:", tab6);
  w.add(ControlKind::DropList, "?SEARCHTYPE", "", tab6).bind(klv::rt::ref(SearchType)).choices(SearchTypes);
  w.add(ControlKind::Entry, "?SEARCHTEXT", "", tab6).bind(klv::rt::ref(SearchText)).pict("@s20");
  auto& search_date = w.add(ControlKind::Spin, "?SEARCHDATE", "", tab6).bind(klv::rt::ref(SearchDate)).pict("@d1b");
  w.add(ControlKind::Button, "?POPCALENDAR:SEARCHDATE", "...", tab6).icon = "calendar.ico";
  w.add(ControlKind::Entry, "?SEARCHAMOUNT", "", tab6).bind(klv::rt::ref(SearchAmount)).pict("@n-15.2");
  w.add(ControlKind::Button, "?SEARCH", "Search", tab6);
  SearchType = "Invoice #";
  for (int k : klvmisc::DateKeys()) search_date.alert(k);
  search_date.alert(klv::ui::Key::F2);

  // The filters read the job limit and the hide-voids box at their current values.
  auto& names = klv::rt::Bindings::current();
  names.bind("InvoiceJobLimit", InvoiceJobLimit);
  names.bind("LOC:HideVoids", LOC_HideVoids);
  const char* jobs_and_voids = "(InvoiceJobLimit='' OR API1:JobID=InvoiceJobLimit) AND (LOC:HideVoids=0 OR API1:Voided=0)";
  Invoices.AddSortOrder(APINVALIAS.KeyVendorID);
  Invoices.AppendOrder("-API1:InvoiceDate,API1:InvoiceID");
  // Each list follows the vendor id, which a new vendor may change while the form is open
  // and which the buffer may hold from an earlier vendor before the form primes it.
  Invoices.AddRange("API1:VendorID", klv::rt::ref(APV.VendorID));
  Invoices.AddResetField(klv::rt::ref(APV.VendorID));
  Invoices.SetFilter(std::string("((API1:PayStatusFlag='O' OR API1:PayStatusFlag='R') AND ") + jobs_and_voids + ")");
  Invoices.AddResetField(klv::rt::ref(InvoiceJobLimit));
  Invoices.AddResetField(klv::rt::ref(LOC_HideVoids));
  Invoices.AddResetField(klv::rt::ref(CalcTotals));
  Invoices.AddSortOrder(APINVALIAS.KeyVendorID);
  Invoices.AppendOrder("-API1:InvoiceDate,API1:InvoiceID");
  Invoices.AddRange("API1:VendorID", klv::rt::ref(APV.VendorID));
  Invoices.AddResetField(klv::rt::ref(APV.VendorID));
  Invoices.SetFilter(std::string("(API1:PayStatusFlag='P' AND ") + jobs_and_voids + ")");
  Invoices.AddResetField(klv::rt::ref(InvoiceJobLimit));
  Invoices.AddResetField(klv::rt::ref(LOC_HideVoids));
  Invoices.AddResetField(klv::rt::ref(CalcTotals));
  Invoices.AddSortOrder(APINVALIAS.KeyVendorInvoiceID);
  Invoices.AppendOrder("-API1:InvoiceDate,API1:InvoiceID");
  Invoices.AddRange("API1:VendorID", klv::rt::ref(APV.VendorID));
  Invoices.AddResetField(klv::rt::ref(APV.VendorID));
  Invoices.SetFilter(std::string("(") + jobs_and_voids + ")");
  Invoices.AddResetField(klv::rt::ref(InvoiceJobLimit));
  Invoices.AddResetField(klv::rt::ref(LOC_HideVoids));
  Invoices.AddResetField(klv::rt::ref(CalcTotals));
  Invoices.AddField([] { return Value(0); });  // the icons come with the row (SetQueueRecord)
  Invoices.AddField([] { return Value(0); });
  Invoices.AddField("API1:InvoiceNo");
  Invoices.AddField([] { return Value(API1.Description.str().substr(0, 30)); });
  Invoices.AddField("API1:InvoiceDate");
  Invoices.AddField("API1:Type");
  Invoices.AddField([] { return Value(shown_status()); });
  Invoices.AddField([] { return Value(paid_columns().first); });
  Invoices.AddField([] { return Value(paid_columns().second); });
  Invoices.AddField([] { return Value(less_retention_billed()); });
  Invoices.AddField([] { return Value(invoice_payments()); });
  Invoices.AddField([] { return Value(open_amount()); });
  Invoices.AddField("API1:InvoiceID");
  Invoices.AddField("API1:ApprovedAmount");
  Invoices.AddField("API1:Payments");
  Invoices.AddField("API1:PaidDate");
  Invoices.AddField("API1:Description");
  // Computed columns that stand for one field sort by that field; the amounts by the
  // values shown.
  Invoices.SetColumnOrder(DescriptionShownValue + 1, "UPPER(API1:Description)");
  Invoices.SetColumnOrder(PaidDateShownValue + 1, "API1:PaidDate");
  Invoices.SetColumnOrder(CheckNoShownValue + 1, "UPPER(API1:CheckNo)");
  Invoices.SetColumnOrder(AmountValue + 1, [] { return Value(less_retention_billed()); });
  Invoices.SetColumnOrder(AmountPaidValue + 1, [] { return Value(invoice_payments()); });
  Invoices.SetColumnOrder(RemainingValue + 1, [] { return Value(open_amount()); });
  Invoices.GreenBarColour = GLO::ListBoxGreenBar;
  // A busy vendor's history is read a window at a time; the totals come from the data
  // layer's grouped totals (InvoiceList::TakeViewEnd).
  Invoices.PageThroughView = true;
  AddBrowse(Invoices);

  // Payments and the distribution of the highlighted one.
  auto& pay_list = w.add(ControlKind::List, "?PAYMENTLIST", "", tab6);
  pay_list.list_format("60L(2)|M*~Check Number~@s20@40R(2)|M*~Paid Date~C(0)@d1b@56R(2)|M*~Amount Paid~C(0)@n-15.2b@"
                       "56R(2)|M*~Retention Paid~C(0)@n-15.2b@");
  PaymentList.Attach(pay_list);
  PaymentList.SetSortColumns(&PaymentRow::CheckNo, &PaymentRow::PaidDate, &PaymentRow::Amount, &PaymentRow::Retention);
  PaymentList.SetOwnOrder(klv::rt::by(&PaymentRow::CheckNo));
  PaymentList.SetRowKey(&PaymentRow::GLTransID);
  PaymentList.SetRowColours([](const PaymentRow&, long n) {
    klv::abc::CellColours c;
    if (n % 2 == 0) c.normal_bg = GLO::ListBoxGreenBar;
    return c;
  });
  PaymentList.AfterSort = [this] {
    ShowPaymentCount();
    TakePayment();
  };
  w.add(ControlKind::String, "?PAYMENTCOUNT", "", tab6).bind(klv::rt::ref(LOC_RecordCountDisplayPayments));
  w.add(ControlKind::String, "?DISTRIBUTIONCOUNT", "", tab6).bind(klv::rt::ref(LOC_RecordCountDisplayDistribution));
  w.add(ControlKind::List, "?PAYMENTDISTRIBUTIONLIST", "", tab6)
      .list_format("80L(2)|M*~Inv. Number~@s30@40R(2)|M*~Inv. Date~C(0)@d1b@120L(2)|M*~Description~@s50@"
                   "40L(2)|M*~Job ID~@s10@56R(2)|M*~Amount~C(0)@n-15.2b@56R(2)|M*~Retention~C(0)@n-15.2b@"
                   "56R(2)|M*~Amount~C(0)@n-15.2b@56R(2)|M*~Retention~C(0)@n-15.2b@56R(2)|M*~Amount~C(0)@n-15.2b@"
                   "56R(2)|M*~Retention~C(0)@n-15.2b@");
  names.bind("LPQ:GLTransID", LPQ_GLTransID);
  Distribution.AddSortOrder(APINVPMT.KeyVendorID);
  Distribution.AppendOrder("API:InvoiceNo");
  Distribution.AddRange("APIP:VendorID", klv::rt::ref(APV.VendorID));
  Distribution.AddResetField(klv::rt::ref(APV.VendorID));
  Distribution.SetFilter("(APIP:GLTID=LPQ:GLTransID)");
  Distribution.AddResetField(klv::rt::ref(LPQ_GLTransID));
  Distribution.AddJoin(APINV, APINV.KeyInvoiceID, {"APIP:InvoiceID"});
  for (const char* f : {"API:InvoiceNo", "API:InvoiceDate", "API:Description", "API:JobID", "API:ApprovedAmount",
                        "API:Retention", "APIP:AmountPaid", "APIP:RetentionPaid", "API:Payments",
                        "API:RetentionPayments"})
    Distribution.AddField(f);
  Distribution.Request = ViewRecord;
  Distribution.GreenBarColour = GLO::ListBoxGreenBar;
  Distribution.RecordCounts = true;
  Distribution.RecordCountDisplay = klv::rt::ref(LOC_RecordCountDisplayDistribution);
  Distribution.RecordCountPicture = "@n13";
  AddBrowse(Distribution);

  // Purchase orders.
  auto* tab7 = &w.control("?TAB:7");
  w.add(ControlKind::List, "?POLIST", "", tab7)
      .list_format("10L(2)|*J@n3b@60L(2)|M*~PO Number~@s15@40R(2)|M*~Issue Date~C(0)@d1b@40L(2)|M*~Job ID~@s10@"
                   "56R(2)|M*~Original Amount~C(0)@n-15.2@56R(2)|M*~Reconciled Amount~C(0)@n-15.2@"
                   "56R(2)|M*~Remaining Amount~C(0)@n-15.2@")
      .icons = {"~attach.ico", "~checkoff.ico"};
  w.add(ControlKind::String, "?LOC:RecordCountDisplayPO", "", tab7).bind(klv::rt::ref(LOC_RecordCountDisplayPO)).hidden =
      GLO::RecordCounts == 0;
  PurchaseOrders.AddSortOrder(POMASTER.KeyVendorID);
  PurchaseOrders.AppendOrder("-POM:IssueDate");
  PurchaseOrders.AddRange("POM:VendorID", klv::rt::ref(APV.VendorID));
  PurchaseOrders.AddResetField(klv::rt::ref(APV.VendorID));
  PurchaseOrders.AddField([] { return Value(0); });  // the icon comes with the row
  for (const char* f : {"POM:PONumber", "POM:IssueDate", "POM:DefaultJob", "POM:POAmount", "POM:AmountReconciled"})
    PurchaseOrders.AddField(f);
  PurchaseOrders.AddField([] { return Value((POM.POAmount - POM.AmountReconciled)); });
  PurchaseOrders.SetColumnOrder(POLeftValue + 1, [] { return Value((POM.POAmount - POM.AmountReconciled)); });
  PurchaseOrders.GreenBarColour = GLO::ListBoxGreenBar;
  PurchaseOrders.RecordCounts = true;
  PurchaseOrders.RecordCountDisplay = klv::rt::ref(LOC_RecordCountDisplayPO);
  PurchaseOrders.RecordCountPicture = "@n13";
  // The search over the listed purchase orders.
  w.add(ControlKind::Prompt, "?PROMPT:LOC:POSEARCHTYPE", "Search By:", tab7);
  w.add(ControlKind::DropList, "?LOC:POSEARCHTYPE", "", tab7).bind(klv::rt::ref(LOC_POSearchType)).choices(POSearchTypes);
  w.add(ControlKind::Entry, "?LOC:POSEARCHSTRING", "", tab7).bind(klv::rt::ref(LOC_POSearchString)).pict("@s20");
  auto& po_date = w.add(ControlKind::Entry, "?LOC:POSEARCHDATE", "", tab7).bind(klv::rt::ref(LOC_POSearchDate)).pict("@d1b");
  w.add(ControlKind::Button, "?POPCALENDAR:POSEARCHDATE", "...", tab7).icon = "calendar.ico";
  w.add(ControlKind::Entry, "?LOC:POSEARCHAMOUNT", "", tab7).bind(klv::rt::ref(LOC_POSearchAmount)).pict("@n-15.2");
  w.add(ControlKind::Button, "?POSEARCHBUTTON", "Search", tab7);
  for (int k : klvmisc::DateKeys()) po_date.alert(k);
  po_date.alert(klv::ui::Key::F2);
  LOC_POSearchType = "PO Number";
  ShowPOSearchControls();
  AddPurchaseOrderButtons(tab7);
  AddBrowse(PurchaseOrders);
  PurchaseOrders.Request = ViewRecord;
  Invoices.Request = ViewRecord;
  Invoices.SetSort(3);
}

// Every payment of the vendor, grouped by its payment transaction, newest first: each
// transaction's sums, check number and date in one grouped query rather than a pass over
// the payments. A transaction whose payments differ in check number or date shows those
// of its first payment, as recorded. Transactions of the same date keep the order in
// which their first payments were recorded.
void Form::LoadPayments() {
  Payments.free();
  if (APV.VendorID != 0) {
    const klv::abc::BufferGuard keep(APIP);
    klv::abc::access(APINVPMT).UseFile();
    const Value vendor(static_cast<klv::rt::Long>(APV.VendorID));
    klv::db::Totals sums(APINVPMT);
    sums.by("GLTID").by("CheckNo").by("PaidDate").where("VendorID", vendor);
    sums.sum("AmountPaid").sum("RetentionPaid").min("RecordID");
    struct Group {
      PaymentRow row;
      klv::rt::Long first = 0;  // the lowest record id of its payments
      bool mixed = false;       // payments of several check numbers or dates
    };
    std::vector<Group> groups;
    if (sums.open() == 0) {
      while (sums.next() == 0) {
        if (!groups.empty() && groups.back().row.GLTransID == APIP.GLTID) {
          Group& g = groups.back();  // the same transaction: groups come in GLTID order
          g.row.Amount = g.row.Amount + APIP.AmountPaid;
          g.row.Retention = g.row.Retention + APIP.RetentionPaid;
          g.first = std::min(g.first, APIP.RecordID);
          g.mixed = true;
          continue;
        }
        Group g;
        g.row.GLTransID = APIP.GLTID;
        g.row.CheckNo = APIP.CheckNo;
        g.row.PaidDate = APIP.PaidDate;
        g.row.Amount = APIP.AmountPaid;
        g.row.Retention = APIP.RetentionPaid;
        g.first = APIP.RecordID;
        groups.push_back(g);
      }
    }
    for (Group& g : groups) {
      if (!g.mixed) continue;
      klv::db::Totals first(APINVPMT);
      first.where("VendorID", vendor).where("GLTID", Value(g.row.GLTransID)).first("CheckNo").first("PaidDate");
      if (first.open() == 0 && first.next() == 0) {
        g.row.CheckNo = APIP.CheckNo;
        g.row.PaidDate = APIP.PaidDate;
      }
    }
    std::sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) { return x.first < y.first; });
    for (const Group& g : groups) {
      Payments.buf = g.row;
      Payments.add();
    }
  }
  Payments.sort(klv::rt::by_desc(&PaymentRow::PaidDate));
  PaymentsLoaded = true;
  ShowPaymentCount();
}

// The payment list counts its rows.
void Form::ShowPaymentCount() {
  LOC_RecordCountDisplayPayments = klv::abc::RecordCountText(Payments.records());
}

// The highlighted payment's invoices.
void Form::TakePayment() {
  const long row = window->control("?PAYMENTLIST").selected;
  LPQ_GLTransID = row >= 1 && row <= Payments.records() ? Payments.at(row).GLTransID : 0;
  Distribution.ResetSort(true);
}

// The results follow the invoice list's sorted column by its meaning; the icon and flag
// columns have no result value. Texts compare without regard to case, as the list sorts
// them.
void Form::OrderSearchResults() {
  const int column = Invoices.SortColumn();
  const bool down = Invoices.SortDescending();
  auto order = [&](auto key) {
    std::stable_sort(SearchResults.begin(), SearchResults.end(), [&](const SearchHit& a, const SearchHit& b) {
      return down ? key(b) < key(a) : key(a) < key(b);
    });
  };
  switch (column - 1) {
    case InvoiceNoValue: order([](const SearchHit& h) { return upper(clip(h.InvoiceNo)); }); break;
    case DescriptionShownValue: order([](const SearchHit& h) { return upper(clip(h.Description)); }); break;
    case InvoiceDateValue: order([](const SearchHit& h) { return h.InvoiceDate; }); break;
    case PaidDateShownValue: order([](const SearchHit& h) { return h.PaidDate; }); break;
    case CheckNoShownValue: order([](const SearchHit& h) { return upper(clip(h.CheckNo)); }); break;
    case AmountValue: order([](const SearchHit& h) { return h.Amount; }); break;
    case AmountPaidValue: order([](const SearchHit& h) { return h.AmountPaid; }); break;
    case RemainingValue: order([](const SearchHit& h) { return h.AmountRemaining; }); break;
    case InvoiceIDValue: order([](const SearchHit& h) { return h.InvoiceID; }); break;
    default: break;
  }
}

// The sub-tab chooses the order: open and ready 1, fully paid 2, all invoices and the
// payments 3.
void Form::ChooseInvoiceOrder() {
  auto& w = *window;
  const long t = w.control("?INVOICESHEET").selected;
  Invoices.SetSort(t == 2 ? 1 : t == 3 ? 2 : 3);
  // The payments sub-tab shows the payments in place of the invoice list and its search.
  const bool payments = t == 4;
  for (const char* c : {"?BROWSE:2", "?PROMPT:SEARCHTYPE", "?SEARCHTYPE", "?SEARCH", "?INVOICELEGEND", "?VOIDICON",
                        "?VOIDLEGEND", "?LOC:HIDEVOIDS",
                        "?PROMPT:INVOICEJOBLIMIT", "?INVOICEJOBLIMIT", "?CALLLOOKUP:2", "?CALCTOTALS", "?InvoiceTotal",
                        "?PaidTotal", "?RemainingTotal", "?LOC:TotalInvoices", "?LOC:TotalOpenInvoices",
                        "?LOC:TotalPaidInvoices", "?TOTALRECORDSPROMPT", "?LOC:RecordCountDisplayInvoice"}) {
    const std::string e = c;
    const bool job = e == "?PROMPT:INVOICEJOBLIMIT" || e == "?INVOICEJOBLIMIT" || e == "?CALLLOOKUP:2";
    w.control(c).hidden =
        payments || (GENERIC != 0 && job) || (e == "?TOTALRECORDSPROMPT" && CalcTotals == 0);
  }
  if (payments) {
    for (const char* c : {"?SEARCHTEXT", "?SEARCHDATE", "?POPCALENDAR:SEARCHDATE", "?SEARCHAMOUNT"})
      w.control(c).hidden = true;
  } else {
    ShowSearchControls();
  }
  for (const char* c : {"?PAYMENTLIST", "?PAYMENTDISTRIBUTIONLIST"}) w.control(c).hidden = !payments;
  // The counts under the lists show while the company keeps record counts.
  for (const char* c : {"?PAYMENTCOUNT", "?DISTRIBUTIONCOUNT"}) w.control(c).hidden = !payments || GLO::RecordCounts == 0;
  if (payments && !PaymentsLoaded) {
    // Read when the clerk first turns to them, not with every opening of the form.
    LoadPayments();
    w.control("?SENDTO:PAYMENTLIST").disabled = Payments.records() == 0;
  }
  ShowHistoryButtons(payments);
  if (payments && Payments.records() > 0) {
    w.control("?PAYMENTLIST").selected = 1;
    TakePayment();
  }
}

// The value control of the chosen type; another text leaves them as they are.
void Form::ShowSearchControls() {
  const std::string t = clip(SearchType);
  const bool date = is_date_type(t);
  const bool amount = is_amount_type(t);
  if (!date && !amount && t != "Invoice #" && t != "Description" && t != "Check #") return;
  auto& w = w_;
  w.control("?SEARCHTEXT").hidden = date || amount;
  w.control("?SEARCHDATE").hidden = !date;
  w.control("?POPCALENDAR:SEARCHDATE").hidden = !date;
  w.control("?SEARCHAMOUNT").hidden = !amount;
}

void Form::ShowPOSearchControls() {
  const std::string t = clip(LOC_POSearchType);
  const bool text = t == "PO Number" || t == "Job ID";
  const bool date = t == "Issue Date";
  const bool amount = t == "Original Amount" || t == "Reconciled Amount" || t == "Remaining Amount";
  if (!text && !date && !amount) return;
  auto& w = w_;
  w.control("?LOC:POSEARCHSTRING").hidden = !text;
  w.control("?LOC:POSEARCHDATE").hidden = !date;
  w.control("?POPCALENDAR:POSEARCHDATE").hidden = !date;
  w.control("?LOC:POSEARCHAMOUNT").hidden = !amount;
}

// The file search: the vendor's invoices meeting the search value, compared here as
// values (the text the user typed never becomes part of an expression); each press
// shows the next one found.
Level Form::SearchInvoiceFile() {
  auto& w = *window;
  const std::string type = clip(SearchType);
  const std::string text = upper(clip(SearchText));
  if (SearchResults.empty()) {
    const long inner = w.control("?INVOICESHEET").selected;
    const std::string job = upper(clip(InvoiceJobLimit));
    const klv::abc::BufferGuard keep(API1);
    klv::abc::access(APINVALIAS).UseFile();
    APINVALIAS.clear();
    API1.VendorID = static_cast<klv::rt::Long>(APV.VendorID);
    auto& key = type == "Invoice #" ? APINVALIAS.KeyVendorInvoiceNo : APINVALIAS.KeyVendorID;
    if (APINVALIAS.set(key, key) == 0) {
      while (APINVALIAS.next() == 0 && static_cast<unsigned long>(API1.VendorID) == APV.VendorID) {
        bool match = false;
        if (type == "Invoice #") match = upper(clip(API1.InvoiceNo)) == text;
        else if (type == "Description") match = upper(clip(API1.Description)).find(text) != std::string::npos;
        else if (type == "Invoice Date") match = API1.InvoiceDate == SearchDate;
        else if (type == "Amount") match = API1.ApprovedAmount == SearchAmount;
        else if (type == "Paid Date") match = API1.PaidDate == SearchDate;
        else if (type == "Check #") match = upper(clip(API1.CheckNo)) == text;
        else if (type == "Amount Paid") match = API1.Payments == SearchAmount;
        else if (type == "Amount Remaining") match = klv::rt::Decimal<15, 2>(open_amount()) == SearchAmount;
        if (match && inner == 2) match = API1.PayStatusFlag == "O" || API1.PayStatusFlag == "R";
        if (match && inner == 3) match = API1.PayStatusFlag == "P";
        if (match && !job.empty()) match = upper(clip(API1.JobID)) == job;
        if (match) {
          SearchHit hit;
          hit.InvoiceID = static_cast<klv::rt::ULong>(API1.InvoiceID);
          hit.InvoiceNo = API1.InvoiceNo.str().substr(0, 20);
          hit.Description = API1.Description.str().substr(0, 40);
          hit.InvoiceDate = API1.InvoiceDate;
          hit.Amount = API1.ApprovedAmount;
          hit.PaidDate = API1.PaidDate;
          hit.CheckNo = API1.CheckNo.str();
          hit.AmountPaid = API1.Payments;
          hit.AmountRemaining = API1.ApprovedAmount - API1.Payments;
          SearchResults.push_back(hit);
        }
      }
    }
    if (!SearchResults.empty()) OrderSearchResults();
    NextResult = 0;
  }
  if (SearchResults.empty()) {
    klv::ui::message("No invoices found within selected search criteria.", "Search Unsuccessful",
                     klv::ui::MessageIcon::Information);
  } else {
    if (NextResult >= SearchResults.size()) NextResult = 0;
    const std::string ref = std::to_string(static_cast<unsigned long>(SearchResults[NextResult].InvoiceID));
    auto& list = w.control("?BROWSE:2");
    auto find = [&]() -> long {
      for (long r = 1; r <= list.row_count(); ++r) {
        const std::string cell = clip(list.cell(r, InvoiceIDValue + 1));
        const auto at = cell.find_first_not_of(' ');
        if (at != std::string::npos && cell.substr(at) == ref) return r;
      }
      return 0;
    };
    long row = find();
    if (row == 0) {
      {
        const klv::abc::BufferGuard keep(API1);
        API1.InvoiceID = static_cast<klv::rt::Long>(SearchResults[NextResult].InvoiceID);
        if (APINVALIAS.get(APINVALIAS.KeyInvoiceID) == 0) Invoices.ResetFromBuffer();
      }
      row = find();
    }
    if (row != 0) Invoices.SelectRow(row);
    ++NextResult;
  }
  w.select(is_date_type(type) ? "?SEARCHDATE" : is_amount_type(type) ? "?SEARCHAMOUNT" : "?SEARCHTEXT");
  return Level::Benign;
}

// The rows of the invoice list in memory, from the row after the highlighted one round to
// the highlighted one; invoice and check numbers match by their beginning.
Level Form::SearchLoadedInvoices() {
  auto& w = *window;
  const std::string type = clip(SearchType);
  const std::string text = upper(clip(SearchText));
  const klv::rt::Dec amount = absolute(SearchAmount);
  auto matches = [&](const klv::abc::BrowseRow& r) {
    auto v = [&](int i) { return static_cast<std::size_t>(i) < r.values.size() ? r.values[static_cast<std::size_t>(i)] : Value(); };
    if (type == "Invoice #") return !text.empty() && begins_with(v(InvoiceNoValue), text);
    if (type == "Description")
      return !text.empty() && upper(clip(v(DescriptionValue).as_text())).find(text) != std::string::npos;
    if (type == "Invoice Date") return SearchDate != 0 && v(InvoiceDateValue).as_int() == SearchDate;
    if (type == "Paid Date") return SearchDate != 0 && v(PaidDateValue).as_int() == SearchDate;
    if (type == "Check #") return !text.empty() && begins_with(v(CheckNoShownValue), text);
    if (amount.is_zero()) return false;
    if (type == "Amount") return amount == v(ApprovedAmountValue).as_dec();
    if (type == "Amount Paid") return amount == v(PaymentsValue).as_dec();
    if (type == "Amount Remaining") return amount == v(RemainingValue).as_dec();
    return false;
  };
  const long rows = Invoices.Records();
  const long start = Invoices.Selected();
  long found = 0;
  for (long i = 1; i <= rows && found == 0; ++i) {
    const long r = (start + i - 1) % rows + 1;
    if (const klv::abc::BrowseRow* row = Invoices.Row(r); row && matches(*row)) found = r;
  }
  if (found != 0) {
    Invoices.SelectRow(found);
  } else {
    klv::ui::message("No invoices found within selected search criteria.", "Search Unsuccessful",
                     klv::ui::MessageIcon::Information);
  }
  w.select(is_date_type(type) ? "?SEARCHDATE" : is_amount_type(type) ? "?SEARCHAMOUNT" : "?SEARCHTEXT");
  return Level::Benign;
}

// The purchase orders listed, held in memory from the first search on, from the row after
// the highlighted one round to the highlighted one. An empty text matches the next row.
Level Form::SearchPurchaseOrders() {
  auto& w = *window;
  PurchaseOrders.SetFileLoaded();
  const std::string type = clip(LOC_POSearchType);
  const std::string text = upper(clip(LOC_POSearchString));
  const klv::rt::Dec amount = absolute(LOC_POSearchAmount);
  auto matches = [&](const klv::abc::BrowseRow& r) {
    auto v = [&](int i) { return static_cast<std::size_t>(i) < r.values.size() ? r.values[static_cast<std::size_t>(i)] : Value(); };
    if (type == "PO Number") return begins_with(v(PONumberValue), text);
    if (type == "Job ID") return begins_with(v(JobValue), text);
    if (type == "Issue Date") return v(IssueDateValue).as_int() == LOC_POSearchDate;
    if (type == "Original Amount") return absolute(v(POAmountValue).as_dec()) == amount;
    if (type == "Reconciled Amount") return absolute(v(ReconciledValue).as_dec()) == amount;
    if (type == "Remaining Amount") return absolute(v(POLeftValue).as_dec()) == amount;
    return false;
  };
  const long rows = PurchaseOrders.Records();
  const long start = PurchaseOrders.Selected();
  long found = 0;
  for (long i = 1; i <= rows && found == 0; ++i) {
    const long r = (start + i - 1) % rows + 1;
    if (const klv::abc::BrowseRow* row = PurchaseOrders.Row(r); row && matches(*row)) found = r;
  }
  if (found != 0) {
    PurchaseOrders.SelectRow(found);
  } else {
    klv::ui::message("No purchase orders found within selected search criteria.", "Search Unsuccessful",
                     klv::ui::MessageIcon::Information);
  }
  const bool text_type = type == "PO Number" || type == "Job ID";
  w.select(text_type ? "?LOC:POSEARCHSTRING" : type == "Issue Date" ? "?LOC:POSEARCHDATE" : "?LOC:POSEARCHAMOUNT");
  return Level::Benign;
}

// The date picker of a search date. A date picked other than the one searched drops the
// invoice search's results, so that "Search" looks for the new date.
void Form::TakeSearchCalendar(const std::string& button) {
  auto& w = *window;
  const bool invoices = button == "?POPCALENDAR:SEARCHDATE";
  klv::rt::Long& date = invoices ? SearchDate : LOC_POSearchDate;
  Update();
  klv::rt::Date picked = date;
  if (klv::ui::calendar(picked, "Select a Date")) {
    if (invoices && static_cast<klv::rt::Long>(picked) != date) SearchResults.clear();
    date = picked;
    w.display(invoices ? "?SEARCHDATE" : "?LOC:POSEARCHDATE");
  }
  ForcedReset = 1;
  Reset(true);
}

}  // namespace klvap::vendor_form

namespace klvap::vendor_form {

InvoiceList::InvoiceList(Form& form) : klv::abc::BrowseClass(form, "?BROWSE:2", klvdata::APINVALIAS), form_(form) {}

// A reset or a change of order reads the view again; the totals are shown afterwards.
bool InvoiceList::SetSort(int order, bool force) {
  const bool changed = klv::abc::BrowseClass::SetSort(order, force);
  form_.ShowTotals();
  return changed;
}

bool InvoiceList::ResetSort(bool force) {
  const bool changed = klv::abc::BrowseClass::ResetSort(force);
  form_.ShowTotals();
  return changed;
}

// While the box is ticked, each reset totals the rows the list's order and filter give,
// over the whole list (not only the rows read), once the list has been read: a read that
// fails leaves the previous totals. Without the box nothing is read into them or changed.
void InvoiceList::ResetFromView() { totalling_ = form_.CalcTotals == 1; }

void InvoiceList::TakeViewEnd(bool ok) {
  if (!totalling_) return;
  totalling_ = false;
  if (!ok) return;
  Totals t;
  if (!WholeListTotals(t)) return;
  form_.InvoiceTotal = t.invoices;
  form_.PaidTotal = t.paid;
  form_.RemainingTotal = t.remaining;
  form_.LOC_TotalInvoices = t.count;
  form_.LOC_TotalOpenInvoices = t.open;
  form_.LOC_TotalPaidInvoices = t.paid_count;
  form_.LOC_RecordCountDisplayInvoice = klv::abc::RecordCountText(t.count);
}

// The totals of the vendor's invoices within the list's filter (the job limit, the hidden
// voids and the order's pay statuses), grouped by pay status in one query. The amounts
// add up as the list shows them per row: the invoice amount less retention billed net of
// retention paid, payments and retention paid, and the open amount.
bool InvoiceList::WholeListTotals(Totals& out) {
  const klv::abc::BufferGuard keep(API1);
  klv::db::Totals sums(APINVALIAS);
  sums.by("PayStatusFlag").where("VendorID", Value(static_cast<klv::rt::Long>(APV.VendorID)));
  const std::string job = clip(form_.InvoiceJobLimit);
  if (!job.empty()) sums.where("JobID", Value(job));
  if (form_.LOC_HideVoids != 0) sums.where("Voided", Value(0));
  for (const char* f : {"ApprovedAmount", "RetentionBillingsApplied", "RetentionPayments", "Payments", "DiscountTaken"})
    sums.sum(f);
  if (sums.open() != 0) return false;
  const int order = CurrentOrder();
  int rc;
  while ((rc = sums.next()) == 0) {
    const bool paid = API1.PayStatusFlag == "P";
    const bool listed = order == 1 ? (API1.PayStatusFlag == "O" || API1.PayStatusFlag == "R") : order == 2 ? paid : true;
    if (!listed) continue;
    const auto n = static_cast<klv::rt::Long>(sums.count());
    out.invoices = out.invoices + less_retention_billed();
    out.paid = out.paid + invoice_payments();
    out.remaining = out.remaining + open_amount();
    out.count = out.count + n;
    if (paid)
      out.paid_count = out.paid_count + n;
    else
      out.open = out.open + n;
  }
  return rc == 33;
}

void Form::ShowTotals() {
  if (!window) return;
  for (const char* c : {"?InvoiceTotal", "?PaidTotal", "?RemainingTotal", "?LOC:TotalInvoices", "?LOC:TotalOpenInvoices",
                        "?LOC:TotalPaidInvoices", "?LOC:RecordCountDisplayInvoice"})
    window->display(c);
}


// Ticking shows "Total Records:"; unticking clears the totals and counts. The list totals
// itself on the reset that follows.
void Form::TakeCalcTotals() {
  auto& w = *window;
  if (CalcTotals == 0) {
    InvoiceTotal = klv::rt::Decimal<15, 2>();
    PaidTotal = klv::rt::Decimal<15, 2>();
    RemainingTotal = klv::rt::Decimal<15, 2>();
    LOC_TotalInvoices = 0;
    LOC_TotalOpenInvoices = 0;
    LOC_TotalPaidInvoices = 0;
    w.control("?TOTALRECORDSPROMPT").hidden = true;
  } else {
    w.control("?TOTALRECORDSPROMPT").hidden = false;
  }
  Reset(false);
}

// The history lists' own controls before the window manager's handling: the search types
// and the totals box (also in the accept-all pass), the searches (outside it).
Level Form::TakeHistoryListAccepted(const std::string& f) {
  auto& w = *window;
  if (f == "?SEARCHTYPE") {
    ShowSearchControls();
  } else if (f == "?LOC:POSEARCHTYPE") {
    ShowPOSearchControls();
  } else if (f == "?CALCTOTALS") {
    if (CalcTotals == 0) LOC_RecordCountDisplayInvoice = "Tick \"Totals\" checkbox for record count";
  }
  if (AcceptAll) return Level::Benign;
  if (f == "?SEARCHTEXT" || f == "?SEARCHDATE" || f == "?SEARCHAMOUNT") {
    // A new value: a new file search, or the rows in memory once the list holds them all.
    if (!Invoices.FileLoaded) {
      SearchResults.clear();
      return SearchInvoiceFile();
    }
    return SearchLoadedInvoices();
  }
  if (f == "?POPCALENDAR:SEARCHDATE") {
    // The next result before the calendar opens; without a date there is nothing to find.
    if (SearchDate != 0) return SearchInvoiceFile();
  } else if (f == "?POSEARCHBUTTON") {
    const std::string t = clip(LOC_POSearchType);
    if (t == "PO Number" || t == "Job ID") w.post(klv::ui::Event::Accepted, "?LOC:POSEARCHSTRING");
    else if (t == "Issue Date") w.post(klv::ui::Event::Accepted, "?LOC:POSEARCHDATE");
    else if (t == "Original Amount" || t == "Reconciled Amount" || t == "Remaining Amount")
      w.post(klv::ui::Event::Accepted, "?LOC:POSEARCHAMOUNT");
  } else if (f == "?LOC:POSEARCHSTRING" || f == "?LOC:POSEARCHDATE" || f == "?LOC:POSEARCHAMOUNT") {
    return SearchPurchaseOrders();
  } else if (f == "?POPCALENDAR:POSEARCHDATE") {
    if (LOC_POSearchDate != 0) return SearchPurchaseOrders();
  }
  return Level::Benign;
}

// After the window manager's handling: the totals box, "Search" and the date pickers.
Level Form::TakeHistoryListAcceptedAfter(const std::string& f) {
  if (f == "?CALCTOTALS") {
    TakeCalcTotals();
  } else if (AcceptAll) {
    return Level::Benign;
  } else if (f == "?SEARCH") {
    // The next result of the search; nothing while the value of the chosen type is missing.
    Update();
    const std::string t = clip(SearchType);
    const bool given = is_date_type(t) ? SearchDate != 0 : is_amount_type(t) ? !SearchAmount.is_zero() : !clip(SearchText).empty();
    if (!given) return Level::Notify;
    return SearchInvoiceFile();
  } else if (f == "?POPCALENDAR:SEARCHDATE" || f == "?POPCALENDAR:POSEARCHDATE") {
    TakeSearchCalendar(f);
  }
  return Level::Benign;
}

}  // namespace klvap::vendor_form

namespace klvap::vendor_form {

// Hold (an open invoice on hold), else void (voided by a later invoice) or voider (the
// invoice that voids an earlier one); then the attachment mark.
void InvoiceList::SetQueueRecord(klv::abc::BrowseRow& row) {
  klv::abc::BrowseClass::SetQueueRecord(row);
  if (row.icons.size() <= static_cast<std::size_t>(AttachIconValue)) return;
  const auto id = static_cast<unsigned long>(API1.InvoiceID);
  const unsigned long voided = API1.Voided;
  klv::rt::Long icon = 0;
  if (API1.HoldPayment == 1 && API1.PayStatusFlag == "O") icon = 3;
  else if (voided != 0 && voided > id) icon = 4;
  else if (voided != 0 && voided < id) icon = 5;
  row.icons[HoldIconValue] = icon;
  row.icons[AttachIconValue] = API1.Attachments == 1 ? 1 : 2;
}

// The search dates: a spin step drops the invoice search's results (the next "Search"
// looks for the new date), the date keys change the date the same way, and F2 presses the
// calendar button beside the date.
Level InvoiceList::TakeEvent() {
  klv::ui::Window* w = Manager().window;
  if (w && (w->event() == klv::ui::Event::NewSelection || w->event() == klv::ui::Event::AlertKey)) {
    const std::string f = upper(std::string(w->field()));
    const bool invoice_date = f == "?SEARCHDATE";
    if (invoice_date || f == "?LOC:POSEARCHDATE") {
      if (w->event() == klv::ui::Event::NewSelection) {
        if (invoice_date) form_.SearchResults.clear();
        return Level::Benign;
      }
      const int key = w->keycode();
      if (key == klv::ui::Key::F2) {
        w->post(klv::ui::Event::Accepted, invoice_date ? "?POPCALENDAR:SEARCHDATE" : "?POPCALENDAR:POSEARCHDATE");
        return Level::Notify;
      }
      if (klvmisc::IsDateKey(key)) {
        klv::rt::Long& date = invoice_date ? form_.SearchDate : form_.LOC_POSearchDate;
        w->update(f);
        const klv::rt::Long before = date;
        date = klvmisc::EDITDATE(date, key);
        if (invoice_date && date != before) form_.SearchResults.clear();
        w->display(f);
        return Level::Notify;
      }
    }
  }
  return klv::abc::BrowseClass::TakeEvent();
}

PurchaseOrderList::PurchaseOrderList(Form& form) : klv::abc::BrowseClass(form, "?POLIST", klvdata::POMASTER) {}

void PurchaseOrderList::SetQueueRecord(klv::abc::BrowseRow& row) {
  klv::abc::BrowseClass::SetQueueRecord(row);
  if (!row.icons.empty()) row.icons[POIconValue] = POM.Attachments == 1 ? 1 : 2;
}

}  // namespace klvap::vendor_form
