// The demo company with its posted history: the books agree as after any posting, each
// case of the history is found by a query, every id the history refers to exists, and the
// same seed and date give the same rows.
#include <gtest/gtest.h>

#include <set>

#include "demo/demo_history.hpp"
#include "klvdata/demo/demo_aging.hpp"
#include "klvdata/files/APCHIST.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APLIENP.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/GLREC.hpp"
#include "klvdata/files/GLRECTRN.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvap/invoices/UpdateAPBatch.hpp"
#include "klvdata/files/CONTROL.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POREC.hpp"
#include "klvdata/files/PRDDEP.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/ui/script_driver.hpp"
#include "posting_fixture.hpp"

namespace {

using namespace posting_test;
using klv::rt::Date;

struct TempRoot {
  fs::path path;
  TempRoot() {
    char tmpl[] = "/tmp/klvdemohXXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempRoot() {
    close_company();
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

demo::DemoOptions Options(int vendors, int invoices, std::uint64_t seed = 1) {
  demo::DemoOptions o;
  o.vendors = vendors;
  o.invoices = invoices;
  o.seed = seed;
  o.as_of = klv::rt::date(6, 25, 2026);
  o.admin_password = "demo-pass";
  o.clerk_password = "clerk-pass";
  o.password_iterations = 1000;
  return o;
}

klvap::DemoHistorySummary Make(const fs::path& folder, demo::DemoOptions o) {
  klvap::DemoHistorySummary sum;
  o.history = [&](const demo::DemoOptions& opts) { sum = klvap::post_demo_history(opts); };
  demo::create_demo_company(folder, o);
  klv::rt::fix_clock(klv::rt::date(6, 26, 2026), 1);  // the books' "this year" is the demo's
  USERID = "ADM";
  return sum;
}

bool LedgerRow(klv::rt::ULong id) {
  GLTRANS.clear();
  GLT.RecordID = static_cast<decltype(GLT.RecordID)>(id);
  return GLTRANS.get(GLTRANS.KeyRecordID) == 0;
}

class DemoHistory : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(DemoHistory, PostedThroughTheControllerTheBooksAgreeAndEachCaseIsThere) {
  TempRoot root;
  const auto [vendors, invoices] = GetParam();
  const klvap::DemoHistorySummary sum = Make(root.path / "demo", Options(vendors, invoices));
  EXPECT_EQ(sum.months, 19);  // 18 months back and the current one
  EXPECT_EQ(sum.batches, 20);  // a month's batch each and the check run cases
  EXPECT_EQ(sum.check_runs, 18);
  EXPECT_EQ(sum.check_voids, 1);
  EXPECT_EQ(sum.invoice_voids, 1);
  ExpectBooksAgree();

  // Every period before the current one is closed again; the ledger has rows in each.
  std::set<int> closed, posted_periods;
  int current = 0;
  for (GLFISCAL.set(); GLFISCAL.next() == 0;) {
    if (GLF.StartDate <= klv::rt::date(6, 25, 2026) && GLF.EndDate >= klv::rt::date(6, 25, 2026)) current = GLF.FiscalPeriod;
    if (GLF.Status.clipped() == "C") closed.insert(GLF.FiscalPeriod);
  }
  for (GLTRANS.set(); GLTRANS.next() == 0;) posted_periods.insert(GLT.FiscalPeriod);
  ASSERT_GT(current, 18);
  for (int p = current - 18; p < current; ++p) {
    EXPECT_EQ(closed.count(p), 1u) << "period " << p;
    EXPECT_EQ(posted_periods.count(p), 1u) << "period " << p;
  }
  EXPECT_EQ(closed.count(current), 0u);

  // Posted invoices of the history: their ledger rows exist, and each case is found.
  std::map<klv::rt::Long, APINV_Record> posted;
  for (APINV.set(); APINV.next() == 0;) posted[API.InvoiceID] = API;
  int voided = 0, retention_invoices = 0, journals = 0, backcharged = 0;
  for (const auto& [id, inv] : posted) {
    if (inv.BackCharged.units() > 0 && inv.WCSurchargeAmount.units() > 0 && inv.Type.clipped() == "S") ++backcharged;
    if (inv.PostedJournalNo != 0) ++journals;
    if (inv.Voided != 0) {
      ++voided;
      EXPECT_EQ(posted.count(static_cast<klv::rt::Long>(inv.Voided)), 1u) << "invoice " << id;
    }
  }
  EXPECT_EQ(voided, 2);
  EXPECT_EQ(backcharged, sum.backcharges);
  EXPECT_GE(sum.backcharges, 4);  // the voided invoice and its reversal
  EXPECT_GE(journals, sum.invoices);
  for (APDETAIL.set(); APDETAIL.next() == 0;) {
    if (APD.GLTID != 0) {
      EXPECT_TRUE(LedgerRow(static_cast<klv::rt::ULong>(APD.GLTID))) << "line " << APD.DetailID;
    }
    if (APD.RecInvID != 0) {
      ++retention_invoices;
      ASSERT_EQ(posted.count(APD.RecInvID), 1u);
      const APINV_Record& held = posted[APD.RecInvID];
      EXPECT_EQ(held.Type.clipped(), "S");
      EXPECT_EQ(held.RetentionBillingsApplied.units(), held.Retention.units());
    }
  }
  EXPECT_GE(retention_invoices, 5);

  // Payments: hand checks and card payments of prepaid invoices, a joint check with a
  // co-payee, the voided check's reversals; every ledger row named exists.
  std::set<klv::rt::ULong> prenoted_vendors;
  for (PRDDEP.set(); PRDDEP.next() == 0;)
    if (PRDD.VendorID != 0 && PRDD.PreNoteStatus.units() != 0) prenoted_vendors.insert(PRDD.VendorID);
  std::set<std::string> numbers;
  int hand = 0, card = 0, copayee = 0, reversed = 0, vouchers = 0;
  std::int64_t highest_check = 0;
  std::vector<APINVPMT_Record> payments;
  for (APINVPMT.set(); APINVPMT.next() == 0;) payments.push_back(APIP);
  for (const APINVPMT_Record& p : payments) {
    if (p.GLTID != 0) {
      EXPECT_TRUE(LedgerRow(static_cast<klv::rt::ULong>(p.GLTID))) << "payment " << p.RecordID;
    }
    if (p.HandCheck == 1 && p.PostedJournalNo != 0) ++hand;
    if (p.HandCheck == 2 && p.CheckingAccount.clipped() == "2100") ++card;
    if (p.CoPayee != 0) {
      ++copayee;
      APVENDOR.clear();
      APV.VendorID = static_cast<decltype(APV.VendorID)>(p.CoPayee);
      EXPECT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
    }
    if (p.AmountPaid.units() < 0) ++reversed;
    numbers.insert(p.CheckNo.clipped());
    if (p.CheckNo.clipped().rfind("EFT", 0) == 0) {
      ++vouchers;
      EXPECT_EQ(prenoted_vendors.count(static_cast<klv::rt::ULong>(p.VendorID)), 1u) << "payment " << p.RecordID;
    }
    if (p.CheckingAccount.clipped() == "1010" && !p.CheckNo.clipped().empty() &&
        p.CheckNo.clipped().find_first_not_of("0123456789") == std::string::npos)
      highest_check = std::max<std::int64_t>(highest_check, std::stoll(p.CheckNo.clipped()));
  }
  EXPECT_GE(hand, 6 + 3);  // prepaid by hand check, and hand payments of check runs
  EXPECT_GE(card, 6 + 3);
  EXPECT_GE(copayee, 3);
  EXPECT_GE(reversed, 1);
  EXPECT_GE(vouchers, 1);
  // Each check and voucher of a run has its check history row, with its payments on file.
  int history = 0;
  for (APCHIST.set(); APCHIST.next() == 0; ++history) {
    EXPECT_EQ(numbers.count(APCH.CheckNumber.clipped()), 1u) << APCH.CheckNumber.clipped();
    EXPECT_GT(APCH.TotalNetAmount.units(), 0);
    EXPECT_FALSE(APCH.AmountInWords.clipped().empty());
  }
  EXPECT_GE(history, sum.checks);
  GLMASTER.clear();
  GLM.Account = "1010";
  ASSERT_EQ(GLMASTER.get(GLMASTER.KeyAccount), 0);
  EXPECT_EQ(GLM.NextCheckNo.units(), highest_check + 1);

  // The voided check: posted, its ledger row and the reversing row name each other.
  APVOID.clear();
  ASSERT_EQ(APVOID.set(), 0);
  ASSERT_EQ(APVOID.next(), 0);
  EXPECT_EQ(APVD.Posted, 1);
  ASSERT_TRUE(LedgerRow(APVD.GLTID));
  const auto reversal = static_cast<klv::rt::ULong>(GLT.VoidReference);
  ASSERT_NE(reversal, 0u);
  ASSERT_TRUE(LedgerRow(reversal));
  EXPECT_EQ(static_cast<klv::rt::ULong>(GLT.VoidReference), APVD.GLTID);

  // A void recorded for a check of the current run, not posted: its check is still whole.
  ASSERT_EQ(APVOID.next(), 0);
  EXPECT_EQ(APVD.Posted, 0);
  EXPECT_EQ(sum.unposted_voids, 1);
  ASSERT_TRUE(LedgerRow(APVD.GLTID));
  EXPECT_EQ(GLT.VoidReference, 0);
  EXPECT_EQ(GLT.Amount.units(), APVD.NetAmount.units());
  EXPECT_EQ(GLT.CheckNo.clipped(), APVD.CheckNumber.clipped());

  // Lien waivers of the subcontractors' checks: each names a check of its vendor on file
  // and a job; only the latest run's are current.
  std::map<std::string, klv::rt::Long> check_vendor;
  for (const APINVPMT_Record& p : payments) check_vendor[p.CheckNo.clipped()] = p.VendorID;
  int waivers = 0, current_run = 0;
  Date latest = 0;
  for (APLIEN.set(); APLIEN.next() == 0; ++waivers) {
    ASSERT_EQ(check_vendor.count(APLW.CheckNumber.clipped()), 1u) << APLW.CheckNumber.clipped();
    EXPECT_EQ(static_cast<klv::rt::ULong>(check_vendor[APLW.CheckNumber.clipped()]), APLW.VendorID);
    EXPECT_FALSE(APLW.JobID.clipped().empty());
    EXPECT_GT(APLW.Amount.units(), 0);
    latest = std::max<Date>(latest, APLW.CheckDate);
  }
  for (APLIEN.set(); APLIEN.next() == 0;)
    if (APLW.CurrentRun == 1) {
      ++current_run;
      EXPECT_EQ(APLW.CheckDate, latest);
    }
  EXPECT_EQ(waivers, sum.lien_waivers);
  EXPECT_GE(waivers, 10);
  EXPECT_GE(current_run, 1);
  // Some of the latest run's waivers wait in the print queues (the administrator's and the
  // clerk's); a disputed, a sent and a signed one among them; of the earlier runs one signed
  // and sent, one signed but never marked sent.
  int queued = 0, queued_clerk = 0;
  for (APLIENP.set(); APLIENP.next() == 0; ++queued) {
    const std::string user = APLP.UserID.clipped();
    EXPECT_TRUE(user == "ADM" || user == "CLK") << user;
    if (user == "CLK") ++queued_clerk;
    APLIEN.clear();
    APLW.RecordID = APLP.LienRecordID;
    ASSERT_EQ(APLIEN.get(APLIEN.KeyRecordID), 0);
    EXPECT_EQ(APLW.CurrentRun, 1);
  }
  EXPECT_EQ(queued, sum.queued_lien_waivers);
  EXPECT_GE(queued, 2);
  EXPECT_EQ(queued_clerk, 1);
  int disputed = 0, sent = 0, signed_back = 0, signed_not_sent = 0;
  for (APLIEN.set(); APLIEN.next() == 0;) {
    if (APLW.Disputed.units() > 0) ++disputed;
    if (APLW.DateSent > 0 && APLW.DateSigned == 0) ++sent;
    if (APLW.DateSigned > 0 && APLW.DateSent > 0) ++signed_back;
    if (APLW.DateSigned > 0 && APLW.DateSent == 0) ++signed_not_sent;
  }
  EXPECT_EQ(disputed, 1);
  // Sent and not signed: the latest run's second waiver, or else an earlier run's.
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(signed_back, current_run > 2 ? 2 : 1);
  EXPECT_EQ(signed_not_sent, 1);
  APLIMITS.clear();
  APL.Report = "Lien Waivers";
  ASSERT_EQ(APLIMITS.set(APLIMITS.KeyReport, APLIMITS.KeyReport), 0);
  ASSERT_EQ(APLIMITS.next(), 0);
  EXPECT_EQ(APL.Report.clipped(), "Lien Waivers");
  EXPECT_EQ(APL.PayStatusReady, 2);

  // Older checks came back with the bank statements: each cleared row is a check or voucher
  // credited to the operating account at least 45 days before today, named by a
  // reconciliation dated after it; a voided check and its reversal stay outstanding.
  std::map<klv::rt::Long, Date> reconciliations;
  for (GLREC.set(); GLREC.next() == 0;) reconciliations[GLR.RecordID] = GLR.ReconcileDate;
  int cleared = 0;
  for (GLRECTRN.set(); GLRECTRN.next() == 0; ++cleared) {
    ASSERT_EQ(reconciliations.count(GLRT.ReconcileID), 1u);
    const Date reconciled = reconciliations[GLRT.ReconcileID];
    ASSERT_TRUE(LedgerRow(static_cast<klv::rt::ULong>(GLRT.GLTransID)));
    EXPECT_EQ(GLT.ClearedFlag.clipped(), "C");
    EXPECT_EQ(GLT.AccountNumber.clipped(), "1010");
    EXPECT_EQ(GLT.DebitCredit.clipped(), "C");
    EXPECT_FALSE(GLT.CheckNo.clipped().empty());
    EXPECT_EQ(GLT.VoidReference, 0);
    EXPECT_LE(GLT.TransDate, klv::rt::date(6, 25, 2026) - 45);
    EXPECT_GT(reconciled, GLT.TransDate);
  }
  int flagged = 0;
  for (GLTRANS.set(); GLTRANS.next() == 0;)
    if (GLT.ClearedFlag.clipped() == "C") ++flagged;
  EXPECT_EQ(flagged, cleared);
  EXPECT_EQ(cleared, sum.cleared_checks);
  EXPECT_GE(cleared, 10);
  EXPECT_EQ(static_cast<std::int64_t>(reconciliations.size()), sum.reconciliations);

  // Each bank account opened the history with a balance from retained earnings, in one
  // general journal entry on the first day of the first period.
  std::set<std::string> banks;
  for (GLMASTER.set(); GLMASTER.next() == 0;)
    if (GLM.AccountType.clipped() == "B") banks.insert(GLM.Account.clipped());
  std::set<std::string> opened;
  Cents opening = 0, from_equity = 0;
  Date first_day = 0;
  for (GLTRANS.set(); GLTRANS.next() == 0;) {
    if (GLT.JournalCode.clipped() != "G/J") continue;
    if (GLT.AccountNumber.clipped() == "3000") {
      EXPECT_EQ(GLT.DebitCredit.clipped(), "C");
      from_equity += GLT.Amount.units();
      continue;
    }
    EXPECT_EQ(banks.count(GLT.AccountNumber.clipped()), 1u) << GLT.AccountNumber.clipped();
    EXPECT_EQ(GLT.DebitCredit.clipped(), "D");
    EXPECT_TRUE(opened.insert(GLT.AccountNumber.clipped()).second) << GLT.AccountNumber.clipped();
    opening += GLT.Amount.units();
    first_day = GLT.TransDate;
  }
  EXPECT_EQ(opened, banks);
  EXPECT_EQ(from_equity, opening);
  EXPECT_EQ(first_day, klv::rt::date(klv::rt::month(first_day), 1, klv::rt::year(first_day)));
  EXPECT_EQ(sum.opening_balances, static_cast<std::int64_t>(banks.size()));

  // The system password is the administrator's.
  EXPECT_TRUE(klvap::SystemPasswordMatches("demo-pass"));
  EXPECT_FALSE(klvap::SystemPasswordMatches("clerk-pass"));

  // Left open for later work: the base demo's unposted batches (a repeating one, prepaid
  // invoices among them) and a pre-noted EFT vendor.
  int repeating = 0;
  for (APBATCH.set(); APBATCH.next() == 0;)
    if (APB.REPEATING == 1) ++repeating;
  EXPECT_GE(repeating, 1);
  int prepaid = 0;
  for (APINVB.set(); APINVB.next() == 0;)
    if (APIB.Prepaid != 0) ++prepaid;
  EXPECT_GE(prepaid, 2);
  int prenoted = 0;
  for (PRDDEP.set(); PRDDEP.next() == 0;)
    if (PRDD.PreNoteStatus.units() != 0) ++prenoted;
  EXPECT_GE(prenoted, 1);

  // Waiting for a check run: pending payments of every kind, written as payment selection
  // writes them (the invoices' pending totals agree with them: ExpectBooksAgree).
  {
    const Date today = klv::rt::date(6, 25, 2026);
    std::map<klv::rt::ULong, PRDDEP_Record> banks;
    int no_routing = 0, no_account = 0;
    for (PRDDEP.set(); PRDDEP.next() == 0;) {
      banks[PRDD.VendorID] = PRDD;
      if (PRDD.Routing.clipped().empty() && !PRDD.Account.clipped().empty()) ++no_routing;
      if (!PRDD.Routing.clipped().empty() && PRDD.Account.clipped().empty()) ++no_account;
    }
    EXPECT_GE(no_routing, 1);
    EXPECT_GE(no_account, 1);
    std::map<std::string, int> kinds;
    std::map<klv::rt::Long, int> payments_of;
    std::vector<APINVPMT_Record> pending;
    // The aging cases' payments waiting by hand check and card are written after the
    // history, by the demo itself: not the history's.
    std::set<klv::rt::Long> aging_vendors;
    for (APVENDOR.set(); APVENDOR.next() == 0;)
      if (APV.VendorName.clipped() == demo::AgingSupplierName || APV.VendorName.clipped() == demo::AgingSubcontractorName)
        aging_vendors.insert(static_cast<klv::rt::Long>(APV.VendorID));
    EXPECT_EQ(aging_vendors.size(), 2u);
    for (APINVPMT.set(); APINVPMT.next() == 0;)
      if (APIP.Posted == 0 && !aging_vendors.count(APIP.VendorID)) {
        pending.push_back(APIP);
        ++payments_of[APIP.InvoiceID];
      }
    for (const APINVPMT_Record& p : pending) {
      SCOPED_TRACE("payment " + std::to_string(p.RecordID));
      ASSERT_EQ(posted.count(p.InvoiceID), 1u);
      const APINV_Record& inv = posted[p.InvoiceID];
      EXPECT_EQ(p.VendorID, inv.VendorID);
      const auto bank = banks.find(static_cast<klv::rt::ULong>(p.VendorID));
      if (p.HandCheck == 1 && !p.CheckNo.clipped().empty() && p.CheckingAccount.clipped() == "1010") ++kinds["hand"];
      if (p.HandCheck == 2 && p.CheckingAccount.clipped() == "2100") ++kinds["card"];
      if (p.HandCheck == 3 && bank != banks.end() && bank->second.PreNoteStatus.units() != 0) ++kinds["eft"];
      if (p.HandCheck == 0 && p.CheckNo.clipped() == "PreNote" && bank != banks.end() &&
          bank->second.PreNoteStatus.units() == 0)
        ++kinds["prenote"];
      if (p.HandCheck == 0 && p.CheckNo.clipped().empty() && p.DiscountTaken.units() > 0) ++kinds["discount"];
      if (p.RetentionPaid.units() > 0 && p.AmountPaid.is_zero()) ++kinds["retention"];
      if (p.CoPayee != 0) {
        APVENDOR.clear();
        APV.VendorID = static_cast<klv::rt::ULong>(p.VendorID);
        ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
        EXPECT_EQ(APV.CoPayeeRequired, 1);
        EXPECT_EQ(static_cast<klv::rt::Long>(APV.CoPayeeVendorID), p.CoPayee);
        EXPECT_EQ(inv.PendingCoPayee, p.CoPayee);
        ++kinds["copayee"];
      }
      // A partial payment of a trade invoice: less than it owes, spread over its lines.
      if (inv.PartialPayment == 1) {
        EXPECT_LT(p.AmountPaid.units(), inv.ApprovedAmount.units() - inv.Payments.units() - inv.DiscountTaken.units());
        Cents shares = 0;
        int lines = 0;
        for (APDETPMT.set(); APDETPMT.next() == 0;)
          if (APDP.APIPID == p.RecordID && APDP.Posted == 0) {
            shares += APDP.AmountPaid.units();
            ++lines;
          }
        EXPECT_EQ(shares, p.AmountPaid.units());
        EXPECT_GE(lines, 2);
        ++kinds["partial"];
      }
    }
    for (const char* kind : {"hand", "card", "eft", "prenote", "discount", "retention", "copayee", "partial"})
      EXPECT_GE(kinds[kind], 1) << kind;
    EXPECT_EQ(sum.pending_payments, static_cast<std::int64_t>(payments_of.size()));
    // Beside them: a disputed amount and discounts open, expiring today and expired on
    // invoices left unselected.
    int disputed = 0, expiring = 0, expired = 0;
    for (const auto& [id, inv] : posted) {
      if (inv.Posted != 1 || payments_of.count(id)) continue;
      if (!inv.NotApproved.is_zero()) ++disputed;
      if (inv.Discount.units() > inv.DiscountTaken.units() && inv.DiscountExpires == today) ++expiring;
      if (inv.Discount.units() > inv.DiscountTaken.units() && inv.DiscountExpires < today) ++expired;
    }
    EXPECT_GE(disputed, 1);
    EXPECT_GE(expiring, 1);
    EXPECT_GE(expired, 1);
    // Notes shown while selecting: on a job ('G') and a vendor ('B') of pending invoices.
    int job_notes = 0, vendor_notes = 0;
    std::set<std::string> jobs;
    std::set<klv::rt::ULong> vendors;
    for (const auto& [id, n] : payments_of) {
      jobs.insert(posted[id].JobID.clipped());
      vendors.insert(static_cast<klv::rt::ULong>(posted[id].VendorID));
    }
    for (NOTES.set(); NOTES.next() == 0;) {
      if (NOTE.RemindFlags.clipped() == "G" && jobs.count(NOTE.JobID.clipped())) ++job_notes;
      if (NOTE.RemindFlags.clipped() == "B" && vendors.count(NOTE.VendorID)) ++vendor_notes;
    }
    EXPECT_EQ(job_notes, 1);
    EXPECT_EQ(vendor_notes, 1);
  }

  // Order lines billed by posted invoices: fully invoiced and reconciled, the link names
  // the posted invoice; each budget line's committed cost is what its open order lines
  // still commit, as the committed-cost recalculation counts it.
  int billed = 0;
  for (POREC.set(); POREC.next() == 0;) {
    if (POR.LinkType.clipped() != "I") continue;
    {
      // A link of an unposted invoice (a subcontract invoice billing a commitment) waits
      // for its posting.
      const auto link = POR;
      APINVB.clear();
      APIB.InvoiceID = link.InvoiceID;
      const bool unposted = APINVB.get(APINVB.KeyInvoiceID) == 0;
      POR = link;
      if (unposted) continue;
    }
    ++billed;
    ASSERT_EQ(posted.count(static_cast<klv::rt::Long>(POR.InvoiceID)), 1u) << "link " << POR.RecordID;
    PODETAIL.clear();
    POD.DetailID = static_cast<decltype(POD.DetailID)>(POR.DetailID);
    ASSERT_EQ(PODETAIL.get(PODETAIL.KeyDetailID), 0);
    EXPECT_EQ(POD.Reconciliation, 2);
    EXPECT_EQ(POD.AmountInvoiced.units(), POD.TotalAmount.units());
  }
  EXPECT_EQ(billed, sum.order_lines);
  EXPECT_GE(sum.order_lines, 3);
  std::map<std::pair<std::string, std::string>, Cents> committed;
  for (PODETAIL.set(); PODETAIL.next() == 0;)
    if (!POD.JobID.clipped().empty() && POD.Reconciliation != 2 && POD.QtyInvoiced.units() < POD.QtyOrdered.units())
      committed[{POD.JobID.clipped(), POD.CostCode.clipped()}] += POD.TotalAmount.units() - POD.AmountInvoiced.units();
  for (JCCOST.set(); JCCOST.next() == 0;) {
    const Cents expected = committed[std::make_pair(JCC.JobID.clipped(), JCC.EntryMask.clipped())];
    EXPECT_EQ(JCC.CommittedCost.units(), expected) << JCC.JobID.clipped() << " " << JCC.EntryMask.clipped();
  }

  // Job cost: each budget line's cost to date is what the posted lines charged to it add up
  // to, with an invoice's back charge and surcharge on top (the demo's such invoices have
  // one line: the whole of both goes to it).
  std::map<klv::rt::Long, Cents> withheld;
  std::map<klv::rt::Long, int> line_count;
  for (APINV.set(); APINV.next() == 0;)
    withheld[static_cast<klv::rt::Long>(API.InvoiceID)] = API.BackCharged.units() + API.WCSurchargeAmount.units();
  for (APDETAIL.set(); APDETAIL.next() == 0;) ++line_count[static_cast<klv::rt::Long>(APD.InvoiceID)];
  std::map<std::pair<std::string, std::string>, Cents> charged;
  for (APDETAIL.set(); APDETAIL.next() == 0;) {
    if (APD.JobID.clipped().empty()) continue;
    const auto invoice = static_cast<klv::rt::Long>(APD.InvoiceID);
    Cents extra = 0;
    if (withheld[invoice] != 0) {
      EXPECT_EQ(line_count[invoice], 1) << "invoice " << invoice;
      extra = withheld[invoice];
    }
    charged[{APD.JobID.clipped(), APD.CostCode.clipped()}] += APD.TotalAmount.units() + extra;
  }
  for (JCCOST.set(); JCCOST.next() == 0;) {
    const Cents expected = charged[std::make_pair(JCC.JobID.clipped(), JCC.EntryMask.clipped())];
    EXPECT_EQ(JCC.CostToDate.units(), expected) << JCC.JobID.clipped() << " " << JCC.EntryMask.clipped();
  }
  klv::rt::release_clock();
}

INSTANTIATE_TEST_SUITE_P(SmallAndMedium, DemoHistory, ::testing::Values(std::make_pair(12, 300), std::make_pair(80, 4000)));

TEST(DemoHistorySmall, ADemoWithoutASubcontractorAndASupplierIsMadeWithoutAHistory) {
  TempRoot root;
  const klvap::DemoHistorySummary sum = Make(root.path / "demo", Options(1, 0));
  EXPECT_EQ(sum.months, 0);
  EXPECT_EQ(GLTRANS.records(), 0);
  EXPECT_EQ(APVENDOR.records(), 1);
  klv::rt::release_clock();
}

// What the demo leaves unposted (the retention release, the progress billings, the
// current month's work) is posted at once; the journals the demo names (its bulk of
// invoices and payments and its history) all lie at or below the journal counter, so the
// posting's journal is new.
TEST(DemoHistorySmall, EveryBatchItLeavesUnpostedPostsOnANewJournal) {
  TempRoot root;
  Make(root.path / "demo", Options(12, 300));
  USERID = "ADM";
  ExpectBooksAgree();
  long named = 0;
  for (APINV.set(); APINV.next() == 0;) named = std::max<long>(named, API.PostedJournalNo);
  for (APINVPMT.set(); APINVPMT.next() == 0;) named = std::max<long>(named, APIP.PostedJournalNo);
  for (GLTRANS.set(); GLTRANS.next() == 0;) named = std::max<long>(named, static_cast<long>(GLT.JournalNo.units()));
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_GE(static_cast<long>(SYS.LastJournalNo), named);
  EXPECT_GT(named, 1);

  std::vector<long> batches;
  std::set<std::string> repeating;
  bool retention_release = false;
  for (APBATCH.set(); APBATCH.next() == 0;) {
    batches.push_back(APB.BatchID);
    if (APB.REPEATING == 1) repeating.insert(std::to_string(APB.BatchID));
    if (APB.Description.clipped() == "Retention release") retention_release = true;
  }
  ASSERT_TRUE(retention_release);
  long kept = 0;
  for (APINVB.set(); APINVB.next() == 0;) kept += repeating.count(APIB.BatchNo.clipped()) ? 1 : 0;
  const long unposted = APINVB.records(), posted = APINV.records();
  ASSERT_GT(unposted, 0);
  klv::ui::ScriptDriver s;
  EXPECT_EQ(Post(batches), 99);
  s.verify_done();
  EXPECT_EQ(APINVB.records(), kept);  // a repeating batch keeps its invoices
  EXPECT_EQ(APINV.records(), posted + unposted);
  SYSTEMS.clear();
  ASSERT_EQ(SYSTEMS.set(), 0);
  ASSERT_EQ(SYSTEMS.next(), 0);
  EXPECT_EQ(static_cast<long>(SYS.LastJournalNo), named + 1);
  ExpectBooksAgree();
  klv::rt::release_clock();
}

TEST(DemoHistoryDigest, OneSeedAndDateGiveTheSameRowsAnotherSeedOthers) {
  TempRoot root;
  Make(root.path / "a", Options(10, 200));
  const std::string a = Snapshot();
  close_company();
  Make(root.path / "b", Options(10, 200));
  const std::string b = Snapshot();
  close_company();
  Make(root.path / "c", Options(10, 200, 2));
  const std::string c = Snapshot();
  EXPECT_GT(a.find("GLTRANS\n"), 0u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  klv::rt::release_clock();
}

}  // namespace
