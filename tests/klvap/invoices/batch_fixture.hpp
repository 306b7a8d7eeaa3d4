#pragma once
// A company of its own for every batch test (klv_test::CompanyTest), with the signed-in
// administrator ADM and the clerk CLK, and helpers that add batches, invoices and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/linked.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/files/USERLOG.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "support/company_fixture.hpp"

namespace batch_test {

using namespace klvdata;
using klv::rt::clip;
using klv::ui::ScriptDriver;
using klv::ui::Window;

// A cell without its surrounding blanks.
inline std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : clip(s.substr(a));
}

class BatchTest : public klv_test::CompanyTest {
  static constexpr const char* kInvoiceForms[] = {"UpdateAPSubInvoice", "UpdateAPSubInvoiceCommitment",
                                                  "UpdateAPRetInvoice"};
  std::vector<std::pair<const char*, klvap::LinkedProcedure>> saved_links_;

 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    for (const char* n : kInvoiceForms) saved_links_.emplace_back(n, klvap::Linked(n));
    add_user("ADM", "Alex", "Morgan", true);
    add_user("CLK", "Casey", "Lee", false);
    sign_in_row("ADM");
    TAGQUE.free();
    klvap::invoices::MOD::InUseBatchID = 0;
    klvap::invoices::MOD::InvoiceType = "";
    GLO::AudibleBeeps = 0;
    GLO::RecordCounts = 0;
    GLO::LogUserActivity = 0;
    GENERIC = 0;
    POSTTYPE = 0;
    add_vendor(1, "Able Concrete");
    add_vendor(2, "Baker Steel");
  }
  // The invoice forms a test may link or unlink get back the windows linked before it (the
  // library's own forms), so that tests run after it in the same process find them.
  void TearDown() override {
    for (const auto& [name, procedure] : saved_links_) klvap::Link(name, procedure);
    saved_links_.clear();
    TAGQUE.free();
    CompanyTest::TearDown();
  }

  static void add_user(const char* id, const char* first, const char* last, bool admin) {
    USERFILE.clear();
    USR.UserID = id;
    USR.FirstName = first;
    USR.LastName = last;
    USR.MayPostAP = admin ? 1 : 0;
    USR.AccessFlags = admin ? "11111111111111111111" : "10000000000000000000";
    ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
  }
  static void sign_in_row(const char* id, const char* activity = "") {
    NETUSER.clear();
    NET.UserID = id;
    NET.CompanyID = COMPANYID;
    NET.Activity = activity;
    ASSERT_EQ(NETUSER.add(), 0) << NETUSER.error();
  }
  static void add_vendor(klv::rt::ULong id, const char* name) {
    APVENDOR.clear();
    APV.VendorID = id;
    APV.VendorName = name;
    APV.Active = 1;
    ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  }
  // A batch; its SortID is its number unless given.
  static void add_batch(unsigned id, const char* description, const char* owner = "ADM", int secure = 0,
                        klv::rt::ULong sort = 0) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(id);
    APB.Description = description;
    APB.UserID = owner;
    APB.SECURE = static_cast<klv::rt::Byte>(secure);
    APB.SortID = sort ? sort : id;
    APB.DEFAULTINVOICETYPE = "T";
    ASSERT_EQ(APBATCH.add(), 0) << APBATCH.error();
  }
  static APINVB_Record& invoice(klv::rt::ULong id, unsigned batch, klv::rt::ULong vendor = 1,
                                const char* amount = "100.00", const char* type = "T") {
    APINVB.clear();
    APIB.InvoiceID = id;
    APIB.BatchNo = std::to_string(batch);
    APIB.VendorID = vendor;
    APIB.Type = type;
    APIB.InvoiceNo = "INV-" + std::to_string(id);
    APIB.InvoiceDate = klv::rt::date(3, 10, 2025);
    APIB.PayStatusFlag = "O";
    APIB.ApprovedAmount = std::string_view(amount);
    return APIB;
  }
  static void add_invoice(klv::rt::ULong id, unsigned batch, klv::rt::ULong vendor = 1, const char* amount = "100.00",
                          const char* type = "T") {
    invoice(id, batch, vendor, amount, type);
    ASSERT_EQ(APINVB.add(), 0) << APINVB.error();
  }
  static void add_line(klv::rt::ULong detail, klv::rt::ULong invoice_id, const char* amount = "100.00") {
    APDETB.clear();
    APDB.DetailID = detail;
    APDB.InvoiceID = invoice_id;
    APDB.Amount = std::string_view(amount);
    APDB.TotalAmount = std::string_view(amount);
    ASSERT_EQ(APDETB.add(), 0) << APDETB.error();
  }
  // The invoice loses its id (as a failed write can leave it).
  static void lose_id(klv::rt::ULong id) {
    ASSERT_TRUE(invoice_on_file(id));
    APIB.InvoiceID = 0;
    ASSERT_EQ(APINVB.put(), 0) << APINVB.error();
  }
  static void TagBatchIdForTest(unsigned id) { ToggleTag(TAGQUE, static_cast<klv::rt::Long>(id)); }
  static void pick(ScriptDriver& s, long row) { s.click("?BROWSEAPBATCH", klv::ui::Key::MouseLeft, row, 2); }
  static bool read_batch(unsigned id) {
    APBATCH.clear();
    APB.BatchID = static_cast<klv::rt::UShort>(id);
    return APBATCH.get(APBATCH.KeyBatchID) == 0;
  }
  static bool invoice_on_file(klv::rt::ULong id) {
    APINVB.clear();
    APIB.InvoiceID = id;
    return APINVB.get(APINVB.KeyInvoiceID) == 0;
  }
  template <class F>
  static long count(F& file) {
    return static_cast<long>(file.records());
  }
  // The batch ids of the batch list, top to bottom.
  static std::vector<std::string> batch_column(Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?BROWSEAPBATCH");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(trim(list.cell(r, 2)));
    return out;
  }
  static std::vector<std::string> userlog() {
    std::vector<std::string> out;
    USERLOG.clear();
    USERLOG.set();
    while (USERLOG.next() == 0) out.push_back(clip(USL.Text));
    return out;
  }
};

}  // namespace batch_test
