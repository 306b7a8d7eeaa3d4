// Every window the procedures open has a help page: its topic (and each control's) names
// a page of the program's help folder, and the place in it when the topic has one. Its
// icon-only buttons show the tips the window gives them.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "qt_helpers.hpp"
#include "window_procedures.hpp"

#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/voids/CheckVoidModule.hpp"
#include "klvap/checks/voids/UpdateAPVoid.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/reports/PrintVendorListFM.hpp"
#include "platform/report/designer_runtime.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/BrowseAPVendorAlias.hpp"
#include "klvap/reports/GSTPST.hpp"
#include "klvap/reports/ProofFormats.hpp"
#include "klvap/reports/TaxReport.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/payments/UpdateAPInvPmt.hpp"
#include "klvap/payments/UpdateAPPaySelect.hpp"
#include "klvap/payments/GetHandcheckInfo.hpp"
#include "klvap/payments/PaymentDialogs.hpp"
#include "klvap/payments/UpdateAPPaymentLimits.hpp"
#include "klvap/vendors/HoldPayment.hpp"
#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "lien_windows.hpp"
#include "check_print_windows.hpp"
#include "klvap/subcontracts/UpdateAPRetInvoice.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoice.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvap/subcontracts/UpdateAPSubInvoiceCommitment.hpp"
#include "klvap/subcontracts/UpdatePODetailAPInvoice.hpp"
#include "po_windows.hpp"
#include "klvap/checks/voids/BrowseAPInvoiceVoid.hpp"
#include "klvap/checks/voids/GetBatchNumber2.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvap/vendors/UpdatePRDDepVendor.hpp"
#include "klvap/vendors/UpdateRemitTo.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/ui/help.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings/klvmisc/OVVIEWAPINV.hpp"
#include "siblings/klvmisc/OVVIEWPO.hpp"

namespace klv::qt::test {
namespace {

namespace fs = std::filesystem;

// The help folder the program ships (help/ of the source tree).
fs::path help_folder() {
  const char* data = std::getenv("KLV_TEST_DATA");
  return data ? fs::path(data).parent_path().parent_path() / "help" : fs::path("help");
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "" when the topic's page (and its place) is there; else what is missing.
std::string missing(const std::string& topic) {
  const ui::HelpFile file = ui::help_file(help_folder().string(), topic);
  if (!fs::is_regular_file(file.path)) return "no page " + file.path;
  if (!file.anchor.empty() && read_file(file.path).find("id=\"" + file.anchor + "\"") == std::string::npos)
    return "no place #" + file.anchor + " in " + file.path;
  return {};
}

// The help topics of the first window the procedure opens: the window's and its controls'.
// Its icon-only buttons are counted in `tipped` when they show the tip the window gives.
std::set<std::string> topics_of(const WindowProcedure& p, bool& shown, int& tipped) {
  std::set<std::string> topics;
  const Opening o = open_window_procedure(p, true, [&](WindowView& view) {
    const ui::Window& w = view.window();
    topics.insert(w.help);
    for (const auto& c : w.controls()) {
      if (c->kind() != ui::ControlKind::Button || !c->caption().empty() || c->icon.empty() || c->tip.empty())
        continue;
      auto* b = view.findChild<QWidget*>(QString::fromStdString(c->equate()));
      EXPECT_EQ(b ? b->toolTip().toStdString() : "no button", c->tip) << p.name << " " << c->equate();
      ++tipped;
    }
    for (const auto& c : w.controls())
      if (c->help.find_first_not_of(' ') != std::string::npos) topics.insert(c->help);
  });
  shown = o.shown;
  return topics;
}

TEST(HelpPages, EveryWindowTheProceduresOpenHasItsHelpPage) {
  DemoDesk desk(3, 6);
  ASSERT_TRUE(desk.signed_in());

  const WindowProcedure procedures[] = {
      {"BrowseAPVendor", 0, [] { klvap::BrowseAPVendor(); }},
      {"BrowseAPVendorAlias", klvdata::SelectRecord, [] { klvap::BrowseAPVendorAlias(); }},
      {"SearchAPVendor", 0, [] { klvap::SearchAPVendor(); }},
      {"DeactivateVendors", 0, [] { klvap::DeactivateVendors(); }},
      {"BrowseAPProofLimits", 0, [] { klvap::BrowseAPProofLimits(); }},
      {"UpdateAPProofLimits", klvdata::InsertRecord, [] { klvap::UpdateAPProofLimits(); }},
      {"BrowseGSTPSTLimits", 0, [] { klvap::BrowseGSTPSTLimits(); }},
      {"BrowseAPTaxReportLimits", 0, [] { klvap::BrowseAPTaxReportLimits(); }},
      {"UpdateAPTaxReportLimits", klvdata::InsertRecord, [] { klvap::UpdateAPTaxReportLimits(); }},
      {"UpdateGSTPSTLimits", klvdata::InsertRecord, [] { klvap::UpdateGSTPSTLimits(); }},
      {"UpdateAPPaymentLimits", 0, [] { klvap::UpdateAPPaymentLimits(); }},
      {"APPaySelect", 0, [] { klvap::APPaySelect(); }},
      {"UpdateAPPaySelect", klvdata::ChangeRecord,
       [] {
         // The first open posted invoice, as the payment selection hands it over.
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         while (klvdata::APINV.next() == 0 && klv::rt::clip(klvdata::API.PayStatusFlag) != "O") {
         }
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPPaySelect();
       }},
      {"UpdateAPInvPmt", klvdata::InsertRecord,
       [] {
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         while (klvdata::APINV.next() == 0 && klv::rt::clip(klvdata::API.PayStatusFlag) != "O") {
         }
         klvdata::GLOBALREQUEST = klvdata::InsertRecord;
         klvap::UpdateAPInvPmt();
       }},
      {"GetCoPayee", 0, [] { klvap::GetCoPayee(); }},
      {"GetHandcheckInfo", 0, [] { klvap::GetHandcheckInfo(); }},
      {"PlacePaymentHold", 0, [] { klvap::PlacePaymentHold(); }},
      {"VendorPreNotification", 0, [] { klvap::VendorPreNotification(); }},
      {"ViewPaymentIconLegend", 0, [] { klvap::ViewPaymentIconLegend(10, 20, 600); }},
      {"UpdateAPVendor", klvdata::ChangeRecord, [] { klvap::UpdateAPVendor(); }},
      {"UpdateAPSubInvoice", klvdata::ChangeRecord,
       [] {
         // A subcontract invoice of the demo's unposted batches, as the batch browse hands it over.
         klvdata::APINVB.clear();
         klvdata::APINVB.set(klvdata::APINVB.KeyBatchNo);
         while (klvdata::APINVB.next() == 0 && klv::rt::clip(klvdata::APIB.Type) != "S") {
         }
         klvdata::APBATCH.clear();
         klvdata::APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(klvdata::APIB.BatchNo.clipped()));
         klvdata::APBATCH.get(klvdata::APBATCH.KeyBatchID);
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPSubInvoice();
       }},
      {"UpdateAPSubInvoiceCommitment", klvdata::ChangeRecord,
       [] {
         // The demo's subcontract invoice billing a commitment, as the batch browse hands it over.
         klvdata::APINVB.clear();
         klvdata::APINVB.set(klvdata::APINVB.KeyBatchNo);
         while (klvdata::APINVB.next() == 0 && (klv::rt::clip(klvdata::APIB.Type) != "S" || klvdata::APIB.POID == 0)) {
         }
         klvdata::APBATCH.clear();
         klvdata::APB.BatchID = static_cast<klv::rt::UShort>(std::stoi(klvdata::APIB.BatchNo.clipped()));
         klvdata::APBATCH.get(klvdata::APBATCH.KeyBatchID);
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPSubInvoiceCommitment();
       }},
      {"UpdatePODetailAPInvoice", klvdata::ChangeRecord,
       [] {
         // A line of the first subcontract commitment, as the commitment invoice form hands it over.
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         while (klvdata::POMASTER.next() == 0 && klvdata::POM.SubCommitment != 1) {
         }
         klvdata::PODETAIL.clear();
         klvdata::POD.POID = klvdata::POM.POID;
         klvdata::PODETAIL.set(klvdata::PODETAIL.KeyPOID, klvdata::PODETAIL.KeyPOID);
         klvdata::PODETAIL.next();
         klvdata::POD.TotalThisInvoice = klvdata::POD.TotalAmount;
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdatePODetailAPInvoice();
       }},
      {"UpdateAPInv", klvdata::ChangeRecord,
       [] {
         // A trade invoice of the demo's first batch, as the batch browse hands it over.
         klvdata::APBATCH.clear();
         klvdata::APBATCH.set(klvdata::APBATCH.KeyBatchID);
         if (klvdata::APBATCH.next() != 0) return;
         klvdata::APINVB.clear();
         klvdata::APIB.BatchNo = std::to_string(klvdata::APB.BatchID);
         klvdata::APINVB.set(klvdata::APINVB.KeyBatchNo, klvdata::APINVB.KeyBatchNo);
         while (klvdata::APINVB.next() == 0 && klv::rt::clip(klvdata::APIB.Type) != "T") {
         }
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvap::UpdateAPInv();
       }},
      {"UpdateAPRetInvoice", klvdata::InsertRecord,
       [] {
         klvdata::APBATCH.clear();
         klvdata::APBATCH.set(klvdata::APBATCH.KeyBatchID);
         if (klvdata::APBATCH.next() != 0) return;
         klvdata::GLOBALREQUEST = klvdata::InsertRecord;
         klvap::UpdateAPRetInvoice();
       }},
      {"UpdatePRDDepVendor", klvdata::InsertRecord, [] { klvap::UpdatePRDDepVendor(); }},
      {"UpdateRemitTo", klvdata::InsertRecord, [] { klvap::UpdateRemitTo(); }},
      {"HoldPayment", klvdata::InsertRecord, [] { klvap::HoldPayment(); }},
      {"OVVIEWAPINV", 0,
       [] {
         klvdata::APINV.clear();
         klvdata::APINV.set(klvdata::APINV.KeyInvoiceID);
         if (klvdata::APINV.next() != 0) return;
         klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
         klvdata::BADTYPE = "*";
         klvmisc::OVVIEWAPINV();
       }},
      {"OVVIEWPO", 0,
       [] {
         klvdata::POMASTER.clear();
         klvdata::POMASTER.set(klvdata::POMASTER.KeyPOID);
         if (klvdata::POMASTER.next() != 0) return;
         klvmisc::OVVIEWPO();
       }},      {"ReconcilePODetail", klvdata::ChangeRecord, [] { po_windows::reconcile_po_detail(); }},
      {"UpdatePODetailText", klvdata::ChangeRecord, [] { po_windows::update_po_detail_text(); }},
      {"EditSerialNo", 0, [] { klvap::EditSerialNo(); }},
      {"ReportDesigner", 0,
       [] {
         klv::report::FRB::REPORTEDITACTION = 1;
         klv::report::FRB::REPORTSEARCHPATH = "";
         klv::report::FRB::REPORTFILENAME = "";
         klvap::PrintVendorListFM();
       }},
      {"BrowsePOMaster", klvdata::SelectRecord, [] { po_windows::browse_po_master(); }},
      {"LimitLienWaivers", 0, [] { lien_windows::limit_lien_waivers(); }},
      {"UpdateAPLien", klvdata::ChangeRecord, [] { lien_windows::update_ap_lien(); }},
      {"UpdateLienDateAmount", klvdata::ChangeRecord, [] { lien_windows::update_lien_date_amount(); }},
      {"BrowseAPInvoiceVoid", 0, [] { klvap::BrowseAPInvoiceVoid(); }},
      {"GetBatchNumber2", 0, [] { klvap::checks::GetBatchNumber2(); }},
      {"BrowseAPVoid", 0, [] { klvap::BrowseAPVoid(); }},
      {"UpdateAPVoid", klvdata::InsertRecord, [] { klvap::UpdateAPVoid(); }},
      {"GetBatchNumber", 0, [] { klvap::checkvoids::GetBatchNumber(); }},
      {"CheckOptions", 0, [] { klvap::CheckOptions(); }},
      {"SwapPaperWindow", 0, [] { check_print_windows::swap_paper(); }},
      {"EFTPaperWindow", 0, [] { check_print_windows::eft_paper(); }},
      {"APCheckReprintWindow", 0, [] { check_print_windows::reprint(); }},
      {"POEmailSelect", 0, [] { po_windows::po_email_select(); }},
      {"LimitPrintPOs", 0, [] { klvap::LimitPrintPOs(); }},
  };
  // The windows every printout and list shares: the preview and the list's send-to window.
  report::PageFiles pages([&](report::Long n) { return desk.file(QString("page%1").arg(n)); });
  report::Page page;
  page.number = 1;
  pages.take(std::move(page));
  ui::Window host("Host");
  auto& list = host.add(ui::ControlKind::List, "?List").list_format("40L(2)|M~Name~@s20@");
  const WindowProcedure shared[] = {
      {"Preview", 0,
       [&] {
         report::PreviewOptions o;
         report::preview(pages.files(), o);
       }},
      {"SENDTO_WINDOW", 0,
       [&] {
         klvdata_lib::SendToParameters p;
         p.List = &list;
         p.Rows = [] { return klvdata_lib::SendToRows{{"Name"}, {"Acme"}}; };
         klvdata_lib::SENDTO_WINDOW(p);
       }},
  };

  int tipped = 0;  // icon-only buttons with a tip seen
  auto check = [&](const WindowProcedure& p) {
    bool shown = false;
    const auto topics = topics_of(p, shown, tipped);
    EXPECT_TRUE(shown) << p.name;
    for (const std::string& topic : topics) {
      EXPECT_FALSE(topic.empty()) << p.name << ": the window has no help topic";
      if (!topic.empty()) {
        EXPECT_EQ(missing(topic), "") << p.name << " topic " << topic;
      }
    }
  };
  for (const auto& p : procedures) check(p);
  for (const auto& p : shared) check(p);
  EXPECT_GT(tipped, 0) << "no icon-only button with a tip was looked at";
}

}  // namespace
}  // namespace klv::qt::test
