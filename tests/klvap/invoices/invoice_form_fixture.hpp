#pragma once
// The trade invoice form's tests: a company of their own with the company settings, a batch
// (in APB, as the batch browse leaves it), vendors, jobs and accounts; helpers that add
// invoices and lines the way the line form would; a station (a process of its own) that
// writes an invoice of a vendor's number while a form is open here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "klvap/invoices/InvoiceModule.hpp"
#include "klvap/invoices/UpdateAPInv.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMB.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/key_range.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/company_fixture.hpp"
#include "support/held_station.hpp"

namespace invtest {

using namespace klvdata;
using klv::rt::clip;

// A script driver that keeps every message box it answers.
struct BoxDriver : klv::ui::ScriptDriver {
  std::vector<klv::ui::MessageBox> boxes;
  int message(const klv::ui::MessageBox& box) override {
    boxes.push_back(box);
    return ScriptDriver::message(box);
  }
};

inline void add_vendor(klv::rt::ULong id, const std::string& name, int active = 1,
                       void (*more)(APVENDOR_Record&) = nullptr) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Active = static_cast<klv::rt::Byte>(active);
  APV.DueTerms = "Net 30";
  APV.DueType = "N";
  APV.DueDays = 30;
  APV.APAccount = "2000";
  if (more) more(APV);
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

inline void add_job(const std::string& id, const std::string& name, int active = 1, int closed = 0) {
  JCHEADER.clear();
  JCH.JobID = id;
  JCH.JobName = name;
  JCH.Active = static_cast<klv::rt::Byte>(active);
  JCH.Closed = static_cast<klv::rt::Byte>(closed);
  ASSERT_EQ(JCHEADER.add(), 0) << JCHEADER.error();
}

inline void add_account(const std::string& account, const std::string& description, const std::string& type = "A") {
  GLMASTER.clear();
  GLM.Account = account;
  GLM.Description = description;
  GLM.AccountType = type;
  ASSERT_EQ(GLMASTER.add(), 0) << GLMASTER.error();
}

struct Line {
  std::string amount;
  int taxable = 0;
  int shipping = 0;
  std::string job = {};
};

// Adds a distribution line to an invoice (as the line form saves one) and answers its id.
inline klv::rt::ULong add_line(klv::rt::ULong invoice, const Line& l) {
  APDETB.clear();
  APDB.InvoiceID = invoice;
  APDB.DetailType = l.job.empty() ? "G/L Account" : "Job";
  APDB.JobID = l.job;
  APDB.ControlAccount = "5100";
  APDB.AccountDisplay = l.job.empty() ? "Account: 5100" : "Job: " + l.job;
  APDB.Amount = std::string_view(l.amount);
  APDB.TotalAmount = std::string_view(l.amount);
  APDB.Taxable = static_cast<klv::rt::Byte>(l.taxable);
  APDB.APPLYSHIPPING = static_cast<klv::rt::Byte>(l.shipping);
  APDB.Description = "Line " + l.amount;
  EXPECT_EQ(APDETB.add(), 0) << APDETB.error();
  return APDB.DetailID;
}

// Adds an unposted trade invoice of the batch and answers its id; APIB holds it.
inline klv::rt::ULong add_invoice(klv::rt::ULong vendor, const std::string& number, const std::vector<Line>& lines) {
  APINVB.clear();
  APIB.BatchNo = "3";
  APIB.Type = "T";
  APIB.VendorID = vendor;
  APIB.InvoiceNo = number;
  APIB.InvoiceDate = klv::rt::date(1, 15, 2025);
  APIB.PayStatusFlag = "O";
  APIB.APAccount = "2000";
  EXPECT_EQ(APINVB.add(), 0) << APINVB.error();
  const auto id = APIB.InvoiceID;
  klv::rt::Dec total(0);
  for (const auto& l : lines) {
    add_line(id, l);
    total += klv::rt::Dec::parse(l.amount).value();
  }
  APINVB.clear();
  APIB.InvoiceID = id;
  EXPECT_EQ(APINVB.get(APINVB.KeyInvoiceID), 0);
  APIB.PreTaxAmount = total;
  APIB.ApprovedAmount = total;
  EXPECT_EQ(APINVB.put(), 0);
  return id;
}

inline std::vector<APDETB_Record> lines_of(klv::rt::ULong invoice) {
  std::vector<APDETB_Record> out;
  APDETB.clear();
  APDB.InvoiceID = invoice;
  if (APDETB.set(APDETB.KeyInvoiceID, APDETB.KeyInvoiceID) == 0)
    while (APDETB.next() == 0 && APDB.InvoiceID == invoice) out.push_back(APDB);
  return out;
}

inline bool read_invoice(klv::rt::ULong id) {
  APINVB.clear();
  APIB.InvoiceID = id;
  return APINVB.get(APINVB.KeyInvoiceID) == 0;
}

// The amount with two decimals ("3.30", "-0.01").
inline std::string money(const klv::rt::Decimal<15, 2>& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.2f", d.to_double());
  return buf;
}

// The form on the batch in APB: the request as the batch browse gives it.
inline int run_form(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPInv();
  return GLOBALRESPONSE;
}

// The unposted invoices of vendor 7 numbered `number` (what StartNumberWriter writes in
// batch 3 among them).
inline int unposted_numbered(const std::string& number) {
  int n = 0;
  for (const auto& b : klv::db::rows(APIBALIAS, APIBALIAS.KeyVendorID, klv::rt::ULong{7}))
    n += clip(b.InvoiceNo) == number;
  return n;
}

// Station `host`, opening the company in `company`: says 'r', and at the test's go writes
// vendor 7's invoice numbered `number` in a transaction of its own, as another clerk's save
// or posting leaves it: posted (APINV, id `posted_id`, dated 12/03/24) when `posted_id` is
// not 0, else in batch 3 (dated 01/15/25); then says 'w' and exits 0, or not 0 when the
// write failed.
inline klv_test::HeldStation StartNumberWriter(const std::string& host, const std::filesystem::path& company,
                                               const std::string& number, klv::rt::Long posted_id) {
  return klv_test::StartHeldStation(host, [=](const klv_test::StationPipes& pipes) {
    klvdata::open_company(company);
    pipes.Say('r');
    pipes.WaitGo();
    klv::db::Transaction tx;
    int status = tx.begin_all(10) != 0 ? 2 : 0;
    if (status == 0 && posted_id != 0) {
      APINV.clear();
      API.InvoiceID = posted_id;
      API.VendorID = 7;
      API.InvoiceNo = number;
      API.InvoiceDate = klv::rt::date(12, 3, 2024);
      API.Posted = 1;
      API.PayStatusFlag = "P";  // nothing owed on it
      status = APINV.add() != 0 ? 3 : 0;
    } else if (status == 0) {
      APINVB.clear();
      APIB.BatchNo = "3";
      APIB.Type = "T";
      APIB.VendorID = 7;
      APIB.InvoiceNo = number;
      APIB.InvoiceDate = klv::rt::date(1, 15, 2025);
      APIB.PayStatusFlag = "O";
      APIB.APAccount = "2000";
      status = APINVB.add() != 0 ? 4 : 0;
    }
    if (status == 0 && tx.commit() != 0) status = 5;
    pipes.Say('w');
    klvdata::close_company();
    return status;
  });
}

class InvoiceFormTest : public klv_test::CompanyTest {
 protected:
  InvoiceFormTest() : klv_test::CompanyTest("klvinvf") {}
  // The settings of the form's tests that opening the company resets (a station's process
  // sets them again after its own opening).
  void Settings() const {
    USERID = "ADM";
    INIPATH = root.string();
    GLO::ConfirmCancel = 0;
    GLO::LogUserActivity = 0;
    GLO::AudibleBeeps = 0;
    GENERIC = 0;
    JOBIDLEN = 6;
    COUNTRY = "";
  }
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    Settings();
    USERFILE.clear();
    USR.UserID = "ADM";
    USR.PrintChecks = 1;
    ASSERT_EQ(USERFILE.add(), 0);
    namespace MOD = klvap::invoices::MOD;
    MOD::LastVendorID = 0;
    MOD::LastJobID = "";
    MOD::LastJobName = "";
    MOD::LastPayType = 0;
    MOD::LastInvoiceDate = 0;
    MOD::RememberPayType = 0;
    MOD::RememberJob = 0;
    MOD::InactiveJobOK = 0;
    MOD::RecalcPending = MOD::TaxPending = MOD::ShippingPending = MOD::LineSaved = MOD::RepeatAdd = 0;
    klvap::invoices::ReconcilePO = 0;
    klvap::VendorQueue.free();
    JOBSEARCHQ.free();
    klv::rt::fix_clock(klv::rt::date(2, 1, 2025), 0);

    // The company settings: the first row (the company may have one already).
    SYSTEMS.clear();
    const bool exists = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    if (!exists) SYSTEMS.clear();
    SYS.DefaultAPAccount = "2000";
    SYS.DefaultCheckingAccount = "1000";
    SYS.VATaxPercent = 0;
    SYS.CheckDuplicateInvoiceNo = 0;
    SYS.WarnMissingInvoiceNo = 0;
    SYS.MaxInvoiceAmount = 0;
    SYS.ShowVendorAddress = 0;
    ASSERT_EQ(exists ? SYSTEMS.put() : SYSTEMS.add(), 0);
    add_account("1000", "Operating Checking", "A");
    add_account("2000", "Accounts Payable", "L");
    add_account("2100", "Company Visa", "V");
    add_account("5100", "Materials", "E");
    add_vendor(7, "Acme Supply");
    add_vendor(8, "Beta Lumber");
    add_vendor(9, "Beta Lighting");
    add_vendor(10, "Zeta Old", 0);
    add_job("120000", "Main Street Office");
    add_job("130000", "Closed Job", 1, 1);
    add_job("140000", "Quiet Job", 0);

    APBATCH.clear();
    APB.BatchID = 3;
    APB.SortID = 3;
    APB.UserID = "ADM";
    APB.Description = "Week 5";
    APB.CheckingAccount = "1000";
    APB.CreditCardAccount = "2100";
    ASSERT_EQ(APBATCH.add(), 0);
  }
  void TearDown() override {
    klv::rt::release_clock();
    klv_test::CompanyTest::TearDown();
  }
  // Changes the company settings row.
  template <class F>
  void edit_systems(F f) {
    SYSTEMS.clear();
    ASSERT_EQ(SYSTEMS.set(), 0);
    ASSERT_EQ(SYSTEMS.next(), 0);
    f(SYS);
    ASSERT_EQ(SYSTEMS.put(), 0);
  }
  // Puts the batch back into APB as the browse leaves it.
  void batch_in_buffer() {
    APBATCH.clear();
    APB.BatchID = 3;
    ASSERT_EQ(APBATCH.get(APBATCH.KeyBatchID), 0);
  }
};

}  // namespace invtest
