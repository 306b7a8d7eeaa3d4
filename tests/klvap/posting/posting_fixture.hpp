#pragma once
// Invoices and lines are written with designated initialisers that leave the rest default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// A small company for posting tests: a chart of accounts, the fiscal periods of 2026
// (January closed), two users, three vendors, a job with two budget lines, and helpers
// that enter unposted invoices and check the books after a posting.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "klvap/vendors/CalcAPValues.hpp"
#include "klvap/vendors/RecalcVendorPayments.hpp"
#include "klvdata/company.hpp"
#include "support/company_fixture.hpp"
#include "support/open_lines.hpp"
#include "support/own_connection.hpp"
#include "klvdata/files/APBATCH.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APDETB.hpp"
#include "klvdata/files/APDETPMT.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/GLBAL.hpp"
#include "klvdata/files/GLFISCAL.hpp"
#include "klvdata/files/GLMASTER.hpp"
#include "klvdata/files/GLTRANS.hpp"
#include "klvdata/files/JCCOST.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/NETUSER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POSTLOG.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "klvdata/line_copies.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/POSTINGCONTROL.hpp"
#include "siblings/klvmisc/long_work.hpp"
#include "siblings/klvmisc/committed_cost.hpp"

#include "platform/db/backend.hpp"

namespace posting_test {

namespace fs = std::filesystem;
using namespace klvdata;
using Cents = std::int64_t;

inline const klv::rt::Date kToday = klv::rt::date(12, 12, 2026);

inline void must(int rc, const char* what) { ASSERT_EQ(rc, 0) << what; }

struct Line {
  std::string account = "5100";
  Cents amount = 0;
  std::string job, cost_code;
  klv::rt::ULong rec_inv = 0;
  Cents amt_rec = 0;
};

struct Invoice {
  klv::rt::ULong id = 0;
  klv::rt::ULong vendor = 100;
  std::string number;
  klv::rt::Date date = klv::rt::date(11, 20, 2026);
  char type = 'T';
  std::vector<Line> lines;
  Cents retention = 0;
  int prepaid = 0;  // 1 hand check, 2 card
  std::string check_no, check_account;
  klv::rt::Long poid = 0;
};

// What the postings need of the open company: ADM and BOB may post, the accounts, the
// fiscal periods of 2026 (the first closed), vendors 100, 200 (a subcontractor) and 300,
// job J1 with two cost codes; the clock at kToday.
inline void AddPostingBooks() {
  klv::rt::fix_clock(kToday, 1);
  USERID = "ADM";
  for (const char* id : {"ADM", "BOB"}) {
    USERFILE.clear();
    USR.UserID = id;
    USR.FirstName = id[0] == 'A' ? "Ada" : "Robert";
    USR.LastName = id[0] == 'A' ? "Admin" : "Smith";
    USR.MayPostAP = 1;
    USR.MayVoidChecks = 1;
    if (USERFILE.get(USERFILE.KeyUserID) == 0) {
      USR.MayPostAP = 1;
      USR.MayVoidChecks = 1;
      must(USERFILE.put(), "user");
    } else {
      USERFILE.clear();
      USR.UserID = id;
      USR.FirstName = id[0] == 'A' ? "Ada" : "Robert";
      USR.LastName = id[0] == 'A' ? "Admin" : "Smith";
      USR.MayPostAP = 1;
      USR.MayVoidChecks = 1;
      must(USERFILE.add(), "user");
    }
    NETUSER.clear();
    NET.UserID = id;
    NET.CompanyID = COMPANYID;
    if (NETUSER.get(NETUSER.KeyUserCompany) != 0) must(NETUSER.add(), "netuser");
  }
  for (const char* a : {"1000", "2000", "2010", "2100", "5100", "5200", "9999"}) {
    GLMASTER.clear();
    GLM.Account = a;
    must(GLMASTER.add(), "account");
  }
  SYSTEMS.clear();
  must(SYSTEMS.set(), "systems");
  must(SYSTEMS.next(), "systems");
  SYS.APAccount = "2000";
  SYS.SPAccount = "2010";
  SYS.CheckingAccount = "1000";
  SYS.MissingAccounts = "9999";
  must(SYSTEMS.put(), "systems");
  for (int m = 1; m <= 12; ++m) {
    GLFISCAL.clear();
    GLF.FiscalPeriod = static_cast<klv::rt::Short>(m);
    GLF.Label = (m < 10 ? "0" : "") + std::to_string(m) + "/26";
    GLF.Status = m == 1 ? "C" : "O";
    GLF.StartDate = klv::rt::date(m, 1, 2026);
    GLF.EndDate = klv::rt::date(m + 1, 0, 2026);
    must(GLFISCAL.add(), "period");
  }
  for (klv::rt::ULong v : {100u, 200u, 300u}) {
    APVENDOR.clear();
    APV.VendorID = v;
    APV.VendorName = "Vendor " + std::to_string(v);
    APV.Type = v == 200 ? "S" : "T";
    must(APVENDOR.add(), "vendor");
  }
  JCHEADER.clear();
  JCH.JobID = "J1";
  must(JCHEADER.add(), "job");
  for (const char* code : {"01-100M", "02-200S"}) {
    JCCOST.clear();
    JCC.JobID = "J1";
    JCC.EntryMask = code;
    JCC.CostCode = std::string(code).substr(0, 6);
    JCC.CostType = std::string(1, code[6]);
    JCC.RecordID = std::string("J1") + code;
    JCC.CommittedCost = 500;
    must(JCCOST.add(), "budget");
  }
}

// Builds the company in `root`/co and opens it, with the postings' books; USERID "ADM" may post.
inline void MakeCompany(const fs::path& root, const char* name = "Posting Builders") {
  klv_test::copy_template_company(root / "co", NewCompany{name});
  AddPostingBooks();
}

inline void AddBatch(int id, bool repeating = false) {
  APBATCH.clear();
  APB.BatchID = static_cast<klv::rt::UShort>(id);
  APB.SortID = static_cast<klv::rt::ULong>(id);
  APB.UserID = "ADM";
  APB.REPEATING = repeating ? 1 : 0;
  APB.FREQUENCY = 30;
  must(APBATCH.add(), "batch");
}

inline klv::rt::ULong g_next_detail = 1;

// Enters an unposted invoice in batch `batch` as the invoice form leaves it.
inline void AddInvoice(int batch, const Invoice& inv) {
  Cents total = 0;
  for (const Line& l : inv.lines) {
    APDETB.clear();
    APDB.DetailID = g_next_detail++;
    APDB.InvoiceID = inv.id;
    APDB.ControlAccount = l.account;
    APDB.DetailType = l.job.empty() ? "G/L Account" : "Job";
    APDB.JobID = l.job;
    APDB.CostCode = l.cost_code;
    APDB.Amount.set_units(l.amount);
    APDB.TotalAmount.set_units(l.amount);
    APDB.Quantity.set_units(10000);
    APDB.RecInvID = l.rec_inv;
    APDB.AmtRec.set_units(l.amt_rec);
    must(APDETB.add(), "line");
    total += l.amount;
  }
  APINVB.clear();
  APIB.InvoiceID = inv.id;
  APIB.BatchNo = std::to_string(batch);
  APIB.VendorID = inv.vendor;
  APIB.Type = std::string(1, inv.type);
  APIB.InvoiceNo = inv.number.empty() ? "INV-" + std::to_string(inv.id) : inv.number;
  APIB.InvoiceDate = inv.date;
  APIB.DueDate = inv.date + 30;
  APIB.PayStatusFlag = "O";
  APIB.PreTaxAmount.set_units(total);
  APIB.ApprovedAmount.set_units(total);
  APIB.Retention.set_units(inv.retention);
  APIB.POID = static_cast<klv::rt::ULong>(inv.poid);
  APIB.Description = "Materials";
  if (inv.prepaid) {
    APIB.Prepaid = static_cast<klv::rt::Byte>(inv.prepaid);
    APIB.PaidDate = inv.date;
    APIB.CheckNo = inv.check_no;
    APIB.CheckingAccount = inv.check_account;
    APIB.Payments.set_units(total - inv.retention);
    APIB.PayStatusFlag = inv.retention ? "O" : "P";
  }
  must(APINVB.add(), "invoice");
}

// Tags the batches and posts them as the posting controller does, without its question
// and word (the data the tests build); answers POSTTYPE afterwards.
inline long Post(const std::vector<long>& batches) {
  TAGQUE.free();
  for (long b : batches) ToggleTag(TAGQUE, static_cast<klv::rt::Long>(b));
  POSTTYPE = 9;
  klvmisc::PostUnasked();
  return POSTTYPE;
}

// MakeCompany's company in a new folder under /tmp (its path in `root`), ADM allowed to
// select payments.
inline void MakeSelectingCompany(fs::path& root) {
  char tmpl[] = "/tmp/klvpaymentsXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  root = tmpl;
  MakeCompany(root);
  USERFILE.clear();
  USR.UserID = "ADM";
  ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
  USR.MaySelectPayments = 1;
  ASSERT_EQ(USERFILE.put(), 0);
}

// The payments' company: MakeSelectingCompany's, and invoice 1 of vendor 100 for $1,000.00
// posted.
inline void MakePaymentsCompany(fs::path& root) {
  ASSERT_NO_FATAL_FAILURE(MakeSelectingCompany(root));
  AddBatch(1);
  AddInvoice(1, {.id = 1, .vendor = 100, .lines = {{.amount = 100000}}});
  ASSERT_EQ(Post({1}), 99);
}

// Invoice ids are one sequence: no id is both a posted and an unposted invoice's (between
// postings no invoice is half posted).
inline void ExpectInvoiceIdsUnique() {
  std::set<std::int64_t> posted;
  APINV.clear();
  ASSERT_EQ(APINV.set(APINV.KeyInvoiceID), 0);
  while (APINV.next() == 0) posted.insert(API.InvoiceID);
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  while (APINVB.next() == 0)
    EXPECT_EQ(posted.count(APIB.InvoiceID), 0u) << "invoice id " << APIB.InvoiceID << " is posted and unposted";
}

// No distribution line without its invoice: every posted line's invoice is posted, every
// unposted line's invoice is unposted, but for a station's copy of an invoice's lines
// (numbered where no invoice is), whose lines are all marked as the copy's.
inline void ExpectNoLineWithoutInvoice() {
  std::set<std::int64_t> posted, unposted;
  APINV.clear();
  ASSERT_EQ(APINV.set(APINV.KeyInvoiceID), 0);
  while (APINV.next() == 0) posted.insert(API.InvoiceID);
  APINVB.clear();
  ASSERT_EQ(APINVB.set(APINVB.KeyInvoiceID), 0);
  while (APINVB.next() == 0) unposted.insert(APIB.InvoiceID);
  APDETAIL.clear();
  ASSERT_EQ(APDETAIL.set(), 0);
  while (APDETAIL.next() == 0)
    EXPECT_EQ(posted.count(APD.InvoiceID), 1u) << "posted line " << APD.DetailID << " of invoice " << APD.InvoiceID;
  APDETB.clear();
  ASSERT_EQ(APDETB.set(), 0);
  while (APDETB.next() == 0) {
    if (klvdata::IsLineCopy(APDB.InvoiceID))
      EXPECT_EQ(APDB.DetailType.clipped(), klvdata::kUnconfirmedLine)
          << "line " << APDB.DetailID << " of the copy " << APDB.InvoiceID << " is not marked";
    else
      EXPECT_EQ(unposted.count(APDB.InvoiceID), 1u) << "line " << APDB.DetailID << " of invoice " << APDB.InvoiceID;
  }
}

// No check number used twice on one account: the posted payments of printed checks,
// vouchers and hand checks that carry one number on one checking account belong to one
// check, the cash row they name (the several payments of a check share it). What repeats
// by right is left out: card payments (all numbered "Card") and pre-notifications carry no
// check's number, and a voided check's reversing payments name the reversing row, which
// takes back that same check.
inline void ExpectCheckNumbersUnique() {
  std::map<std::pair<std::string, std::string>, std::set<std::string>> checks;  // account, number: its checks
  std::vector<APINVPMT_Record> payments;
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) {
    const std::string number = APIP.CheckNo.clipped();
    if (APIP.Posted != 1 || (APIP.HandCheck != 0 && APIP.HandCheck != 1 && APIP.HandCheck != 3)) continue;
    if (number.empty() || number == "Card" || number == "PreNote") continue;
    payments.push_back(APIP);
  }
  for (const APINVPMT_Record& p : payments) {
    std::string check;
    if (p.GLTID != 0) {
      GLTRANS.clear();
      GLT.RecordID = p.GLTID;
      ASSERT_EQ(GLTRANS.get(GLTRANS.KeyRecordID), 0) << "cash row of payment " << p.RecordID;
      if (GLT.VoidReference > 0 && static_cast<klv::rt::ULong>(GLT.VoidReference) < GLT.RecordID) continue;  // a void's reversal
      check = "cash row " + std::to_string(p.GLTID);
    } else {
      check = "journal " + std::to_string(p.PostedJournalNo) + " vendor " + std::to_string(p.VendorID);
    }
    checks[{p.CheckingAccount.clipped(), p.CheckNo.clipped()}].insert(check);
  }
  for (const auto& [number, of] : checks) {
    std::string list;
    for (const auto& c : of) list += (list.empty() ? "" : ", ") + c;
    EXPECT_EQ(of.size(), 1u) << "check " << number.second << " of account " << number.first << " is on " << list;
  }
}

// The books after a posting: every journal balances, GLBAL agrees with GLTRANS, every
// posted invoice's payments and discounts agree with its payment rows and nothing of it
// is owed twice, no payment waits at 2, each vendor's balance is what CalcAPValues sums
// and its paid-this-year what its payments of this year add up to (and its history); no
// invoice id is both posted and unposted, no line is without its invoice, and no check
// number is used twice on one account.
inline void ExpectBooksAgree() {
  ExpectInvoiceIdsUnique();
  ExpectNoLineWithoutInvoice();
  ExpectCheckNumbersUnique();
  std::map<long, std::pair<Cents, Cents>> journals;
  std::map<std::pair<std::string, int>, Cents> balances;
  GLTRANS.clear();
  ASSERT_EQ(GLTRANS.set(), 0);
  while (GLTRANS.next() == 0) {
    const Cents a = GLT.Amount.units();
    const bool debit = GLT.DebitCredit == "D";
    auto& j = journals[static_cast<long>(GLT.JournalNo.units())];
    (debit ? j.first : j.second) += a;
    balances[{GLT.AccountNumber.clipped(), GLT.FiscalPeriod}] += debit ? a : -a;
    // Payables postings write "A/P"; the only other entries are the general journal's
    // (the demo's opening balances).
    const std::string code = GLT.JournalCode.clipped();
    EXPECT_TRUE(code == "A/P" || code == "G/J") << code;
  }
  for (const auto& [no, j] : journals) EXPECT_EQ(j.first, j.second) << "journal " << no;
  std::map<std::pair<std::string, int>, Cents> stored;
  GLBAL.clear();
  ASSERT_EQ(GLBAL.set(), 0);
  while (GLBAL.next() == 0) stored[{GLBL.AccountNumber.clipped(), GLBL.FiscalPeriod}] = GLBL.Balance.units();
  for (auto it = balances.begin(); it != balances.end();) it = it->second == 0 && !stored.count(it->first) ? balances.erase(it) : std::next(it);
  for (auto it = stored.begin(); it != stored.end();) it = it->second == 0 && !balances.count(it->first) ? stored.erase(it) : std::next(it);
  EXPECT_EQ(balances, stored);

  std::vector<APINV_Record> invoices;
  APINV.clear();
  ASSERT_EQ(APINV.set(), 0);
  while (APINV.next() == 0) invoices.push_back(API);
  for (const APINV_Record& inv : invoices) {
    Cents paid = 0, discount = 0, pending = 0, pending_discount = 0, pending_retention = 0;
    APINVPMT.clear();
    APIP.InvoiceID = inv.InvoiceID;
    if (APINVPMT.set(APINVPMT.KeyInvoiceID, APINVPMT.KeyInvoiceID) == 0)
      while (APINVPMT.next() == 0 && APIP.InvoiceID == inv.InvoiceID) {
        if (APIP.Posted != 1) {
          pending += APIP.AmountPaid.units();
          pending_discount += APIP.DiscountTaken.units();
          pending_retention += APIP.RetentionPaid.units();
          continue;
        }
        paid += APIP.AmountPaid.units();
        discount += APIP.DiscountTaken.units();
      }
    // The pending totals are the sums of the unposted payments.
    EXPECT_EQ(inv.PendingPayments.units(), pending) << "invoice " << inv.InvoiceID;
    EXPECT_EQ(inv.DiscountToBePosted.units(), pending_discount) << "invoice " << inv.InvoiceID;
    EXPECT_GE(inv.RetentionToBePosted.units(), pending_retention) << "invoice " << inv.InvoiceID;
    // A voided invoice and its reversal settle each other for what was left unpaid.
    const Cents settled = inv.Voided != 0 ? inv.ApprovedAmount.units() - inv.Retention.units() : 0;
    EXPECT_EQ(inv.Payments.units() - settled, paid) << "invoice " << inv.InvoiceID;
    if (inv.Voided != 0) {
      // A voided invoice's and its reversal's lines carry what each takes as paid.
      Cents lines_paid = 0;
      APDETAIL.clear();
      APD.InvoiceID = inv.InvoiceID;
      if (APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID) == 0)
        while (APDETAIL.next() == 0 && APD.InvoiceID == inv.InvoiceID) lines_paid += APD.Payments.units();
      EXPECT_EQ(lines_paid, inv.Payments.units()) << "lines of invoice " << inv.InvoiceID;
    }
    EXPECT_EQ(inv.DiscountTaken.units(), discount) << "invoice " << inv.InvoiceID;
    const Cents open = inv.ApprovedAmount.units() - inv.Payments.units() - inv.Retention.units() - inv.DiscountTaken.units();
    // A credit is open below zero until a check takes it.
    if (inv.ApprovedAmount.units() >= 0) {
      EXPECT_GE(open, 0) << "invoice " << inv.InvoiceID;
    } else {
      EXPECT_LE(open, 0) << "invoice " << inv.InvoiceID;
    }
    if (inv.ApprovedAmount.units() > 0) {
      EXPECT_GE(open - inv.PendingPayments.units() - inv.DiscountToBePosted.units(), 0) << "invoice " << inv.InvoiceID;
    }
    const Cents owed = inv.ApprovedAmount.units() - inv.Payments.units() - inv.DiscountTaken.units() -
                       inv.RetentionBillingsApplied.units();
    // 'U' while an unposted retention payment releases retention of the invoice (beyond the
    // retention its pending payments pay).
    const bool releasing = inv.RetentionToBePosted.units() != pending_retention;
    EXPECT_EQ(inv.PayStatusFlag.clipped(), releasing ? "U" : owed == 0 ? "P" : "O")
        << "invoice " << inv.InvoiceID;
  }
  APINVPMT.clear();
  ASSERT_EQ(APINVPMT.set(), 0);
  while (APINVPMT.next() == 0) EXPECT_NE(APIP.Posted, 2) << "payment " << APIP.RecordID;

  std::vector<APVENDOR_Record> vendors;
  APVENDOR.clear();
  ASSERT_EQ(APVENDOR.set(), 0);
  while (APVENDOR.next() == 0) vendors.push_back(APV);
  for (const APVENDOR_Record& v : vendors) {
    EXPECT_EQ(klvap::CalcAPValues(v.VendorID).units(), v.CurrentBalance.units()) << "vendor " << v.VendorID;
    const auto years = klvap::VendorPaymentsByYear(v.VendorID);
    const auto it = years.find(2026);
    const klv::rt::Decimal<15, 2> expected = it == years.end() ? klv::rt::Dec(0) : it->second;
    EXPECT_EQ(v.PaidThisYear.units(), expected.units()) << "vendor " << v.VendorID;
    APHIST.clear();
    APH.VendorID = v.VendorID;
    APH.Year = 2026;
    const Cents history = APHIST.get(APHIST.KeyVendorYear) == 0 ? APH.Amount.units() : 0;
    EXPECT_EQ(history, expected.units()) << "vendor " << v.VendorID;
  }
}

// Committed cost equals the open lines: each budget line's JCC:CommittedCost is what the
// lines of the purchase orders on file commit to it by the committed-cost rule (for a
// company whose committed costs come from its orders, as the demo's do).
inline void ExpectCommittedIsOpenLines() {
  std::set<klv::rt::Long> orders;
  POMASTER.clear();
  ASSERT_EQ(POMASTER.set(), 0);
  while (POMASTER.next() == 0) orders.insert(POM.POID);
  std::map<std::pair<std::string, std::string>, Cents> open;
  PODETAIL.clear();
  ASSERT_EQ(PODETAIL.set(), 0);
  while (PODETAIL.next() == 0)
    if (orders.count(POD.POID)) open[{POD.JobID.clipped(), POD.CostCode.clipped()}] += klvmisc::LineCommits(POD);
  // A line commits to the first budget line of its job and cost code.
  std::set<std::pair<std::string, std::string>> seen;
  JCCOST.clear();
  ASSERT_EQ(JCCOST.set(JCCOST.KeyJobCodeType), 0);
  while (JCCOST.next() == 0) {
    const std::pair<std::string, std::string> key{JCC.JobID.clipped(), JCC.EntryMask.clipped()};
    const Cents expected = seen.insert(key).second ? open[key] : 0;
    EXPECT_EQ(JCC.CommittedCost.units(), expected) << "budget line " << key.first << " " << key.second;
  }
}

// Where stock on order and committed cost differ from what the open lines say
// (support/open_lines.hpp), by the library's rules: "" when they agree.
inline std::string OpenLinesDisagreements() {
  return klv_test::OpenLinesDisagreements({klvmisc::LineCommits, klvmisc::LineOnOrder});
}

// Every row of the files a posting writes, as text, read through a connection of its own
// (what other stations see), on either backend.
inline std::string Snapshot() {
  const std::unique_ptr<klv::db::Connection> c = klv_test::OwnConnection();
  if (!c) return {};
  std::string out;
  for (const char* t : {"APINV", "APDETAIL", "APINVPMT", "APDETPMT", "GLTRANS", "GLBAL", "APINVB", "APDETB", "APBATCH",
                        "APVENDOR", "APHIST", "JCCOST", "JCHEADER", "SYSTEMS", "POSTLOG", "IMAGES", "NOTES", "PODETAIL",
                        "POMASTER", "POREC", "APVOID", "INMASTER", "INITEM", "JCCOD"}) {
    if (c->table_columns(t).empty()) continue;
    klv::db::Statement& st = c->prepare("SELECT * FROM \"" + std::string(t) + "\" ORDER BY \"_pos\"");
    out += t;
    out += '\n';
    while (st.step()) {
      for (int i = 0; i < st.column_count(); ++i) {
        out += st.column_text(i);
        out += '|';
      }
      out += '\n';
    }
    st.reset();
  }
  return out;
}

// The number of rows of `table` (one of the company's tables, named by the test) as a
// connection of its own reads them: what every other station sees committed.
inline std::int64_t RawRowCount(const char* table) {
  return klv_test::OwnConnectionNumber("SELECT COUNT(*) FROM \"" + std::string(table) + "\"");
}

// A vendor's 1099 history rows of a year as a connection of its own reads them.
struct RawYear {
  std::int64_t rows = -1;
  Cents amount = 0;  // their amounts' sum
  bool operator==(const RawYear&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const RawYear& y) {
  return o << y.rows << " rows, amount " << y.amount;
}
inline RawYear RawHistory(klv::rt::ULong vendor, int year) {
  const std::unique_ptr<klv::db::Connection> c = klv_test::OwnConnection();
  if (!c) return {};
  klv::db::Statement& st = c->prepare(
      "SELECT COUNT(*), COALESCE(SUM(\"Amount\"), 0) FROM \"APHIST\" WHERE \"VendorID\" = ?1 AND \"Year\" = ?2");
  st.bind_int(1, static_cast<std::int64_t>(vendor));
  st.bind_int(2, year);
  RawYear y;
  if (st.step()) y = {st.column_int(0), st.column_int(1)};
  st.reset();
  return y;
}

// A payment printed in a check run (APIP:Posted 2) with its share on the invoice's first
// line, written inside the caller's check run transaction.
inline void PrintedPayment(klv::rt::Long invoice, const std::string& check, Cents paid, Cents discount = 0,
                           Cents retention = 0, int hand = 0, klv::rt::Long copayee = 0, bool vendor_known = true) {
  APINV.clear();
  API.InvoiceID = invoice;
  ASSERT_EQ(APINV.get(APINV.KeyInvoiceID), 0);
  API.PendingPayments.set_units(API.PendingPayments.units() + paid);
  API.DiscountToBePosted.set_units(API.DiscountToBePosted.units() + discount);
  API.RetentionToBePosted.set_units(API.RetentionToBePosted.units() + retention);
  const klv::rt::Long vendor = API.VendorID;
  ASSERT_EQ(APINV.put(), 0);
  APINVPMT.clear();
  APIP.VendorID = vendor_known ? vendor : 0;
  APIP.InvoiceID = invoice;
  APIP.PaidDate = klv::rt::date(12, 10, 2026);
  APIP.Posted = 2;
  APIP.HandCheck = static_cast<klv::rt::Byte>(hand);
  APIP.CheckNo = check;
  APIP.CheckingAccount = "1000";
  APIP.AmountPaid.set_units(paid);
  APIP.DiscountTaken.set_units(discount);
  APIP.RetentionPaid.set_units(retention);
  APIP.CoPayee = copayee;
  ASSERT_EQ(APINVPMT.add(), 0);
  const klv::rt::Long payment = APIP.RecordID;
  APDETAIL.clear();
  APD.InvoiceID = invoice;
  ASSERT_EQ(APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID), 0);
  ASSERT_EQ(APDETAIL.next(), 0);
  APD.PendingPayments.set_units(APD.PendingPayments.units() + paid + retention);
  const klv::rt::Long detail = APD.DetailID;
  ASSERT_EQ(APDETAIL.put(), 0);
  APDETPMT.clear();
  APDP.APIPID = payment;
  APDP.DetailID = detail;
  APDP.CheckNo = check;
  APDP.Posted = 2;
  APDP.AmountPaid.set_units(paid + retention);
  ASSERT_EQ(APDETPMT.add(), 0);
}

// Posts the check run's payments (type 6) dated 10 December 2026 in period `period`, as
// the check run hands them over but without the word said after it (the check run tests
// answer that).
inline long PostChecks(int preview = 0, int period = 12) {
  GLOBALDATE = klv::rt::date(12, 10, 2026);
  SELECTEDFISCALPERIOD = period;
  DECIMALVARIABLE = preview;
  POSTTYPE = 6;
  klvmisc::PostUnasked();
  return POSTTYPE;
}

// A script driver that keeps what the window `title` showed each time it was displayed: its
// words and its bar (-1 while the bar is hidden).
class WatchingDriver : public klv::ui::ScriptDriver {
 public:
  explicit WatchingDriver(std::string title) : title_(std::move(title)) {}
  struct Shown {
    std::string words;
    long bar;
  };
  std::vector<Shown> shown;
  void refresh(klv::ui::Window& w, klv::ui::Control* c) override {
    ScriptDriver::refresh(w, c);
    if (w.title != title_) return;
    const klv::ui::Control& bar = w.control("?Progress");
    shown.push_back({w.control("?Doing").text, bar.hidden ? -1 : bar.progress});
  }

 private:
  std::string title_;
};

// The window's quiet seconds and its pace as a person has them, whatever a test set.
struct PersonsTiming {
  ~PersonsTiming() { klvmisc::LongWork::set_timing(2, 0.25); }
};

}  // namespace posting_test
