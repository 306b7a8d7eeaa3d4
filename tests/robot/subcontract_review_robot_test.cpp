// subcontract_review.robot end to end on the demo with its posted history: a clerk opens
// one subcontract from the subcontract status review and looks at its figures and invoice
// list; what the form showed (read from the transcript) agrees with SQL sums over the
// demo's posted invoices, distribution lines, payment shares and change orders.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_subcontract_review_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::Outcome;
using robot_test::rows;

// The text a `show` line gave the control ("?GrossBilled string \"  9,675.79\""), without
// its blanks and thousands separators.
std::string shown(const std::string& transcript, const std::string& equate) {
  const std::string head = equate + " string \"";
  const std::size_t at = transcript.find(head);
  if (at == std::string::npos) return "(not shown)";
  const std::size_t from = at + head.size();
  std::string out;
  for (char c : transcript.substr(from, transcript.find('"', from) - from))
    if (c != ' ' && c != ',') out += c;
  return out;
}

// The rows `show ?InvoiceList` gave: each row's cells, trimmed, separators dropped.
std::vector<std::vector<std::string>> list_rows(const std::string& transcript) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(transcript.substr(transcript.find("?InvoiceList list")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos || line.find_first_not_of(" >0123456789") != colon) break;
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream parts(line.substr(colon + 2));
    while (std::getline(parts, cell, '|')) {
      std::string c;
      for (char ch : cell)
        if (ch != ' ' && ch != ',') c += ch;
      cells.push_back(c);
    }
    out.push_back(cells);
  }
  return out;
}

class SubcontractReviewRobot : public robot_test::DemoRobotTest {
 protected:
  bool with_history() const override { return true; }
  fs::path db() const { return root / "demo" / "company.db"; }
  // An amount of the query (in cents) with the job and cost code bound, as "1234.50".
  std::string amount(const std::string& sql, const std::string& job, const std::string& code) const {
    const auto r = rows(db(), ("SELECT printf('%.2f', COALESCE((" + sql + "), 0) / 100.0)").c_str(), {job, code});
    return r.empty() ? "(no row)" : r[0];
  }
};

TEST_F(SubcontractReviewRobot, TheReviewedSubcontractsGridAgreesWithSql) {
  const Outcome o = robot({"--run", "BrowseAPSubRev", script("subcontract_review.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  const std::string job = shown(o.out, "?JCC:JobID"), code = shown(o.out, "?JCC:EntryMask");
  ASSERT_EQ(code, "16100S") << o.out;
  const std::string header = " FROM APINV WHERE RTRIM(JobID) = ?1 AND RTRIM(CostCode) = ?2 AND Type = ";
  const auto of = [&](const char* type, const std::string& expr) {
    return "SELECT SUM(" + expr + ")" + header + "'" + type + "'";
  };
  struct Cell {
    const char* equate;
    std::string sql;
  };
  const Cell grid[] = {
      {"?BillingGT1", of("S", "ApprovedAmount - Payments - PendingPayments - RetentionBillingsApplied + BackCharged + "
                              "WCSurchargeAmount")},
      {"?BillingGT2", of("S", "PendingPayments + RetentionToBePosted")},
      {"?BillingGT3", of("S", "Payments + RetentionBillingsApplied")},
      {"?BillingGT4", of("S", "ApprovedAmount + BackCharged + WCSurchargeAmount")},
      {"?BillingRetention1", of("S", "Retention - RetentionBillingsApplied")},
      {"?BillingRetention2", of("S", "RetentionToBePosted")},
      {"?BillingRetention3", of("S", "RetentionBillingsApplied")},
      {"?BillingRetention4", of("S", "Retention")},
      {"?BillingBackcharges1", of("S", "BackCharged + WCSurchargeAmount")},
      {"?BillingBackcharges4", of("S", "BackCharged + WCSurchargeAmount")},
      {"?BillingNet1", of("S", "ApprovedAmount - Retention - Payments - PendingPayments")},
      {"?BillingNet2", of("S", "PendingPayments")},
      {"?BillingNet3", of("S", "Payments")},
      {"?BillingNet4", of("S", "ApprovedAmount - Retention")},
      {"?BillingRet1", of("R", "ApprovedAmount - Payments - PendingPayments")},
      {"?BillingRet2", of("R", "PendingPayments")},
      {"?BillingRet3", of("R", "Payments")},
      {"?BillingRet4", of("R", "ApprovedAmount")},
      {"?WithheldRet", of("S", "Retention")},
      {"?BilledRet", of("S", "RetentionBillingsApplied")},
      {"?GrossBilled", of("S", "ApprovedAmount + BackCharged + WCSurchargeAmount")},
      {"?GrossRemaining", "SELECT MAX(CurrentBudget) FROM JCCOST WHERE RTRIM(JobID) = ?1 AND RTRIM(EntryMask) = ?2 AND "
                          "CostType = 'S') - (" + of("S", "ApprovedAmount + BackCharged + WCSurchargeAmount")},
      {"?PendingChangeOrders",
       "SELECT SUM(d.BudgetRevisionAmt) FROM JCCOD d JOIN JCCOH h ON h.COID = d.COID WHERE RTRIM(d.JobID) = ?1 AND "
       "RTRIM(d.CostCode) = ?2 AND RTRIM(h.Status) = 'Pending'"},
  };
  for (const Cell& c : grid) EXPECT_EQ(shown(o.out, c.equate), amount(c.sql, job, code)) << c.equate;
  EXPECT_NE(shown(o.out, "?BillingGT4"), "0.00") << "the reviewed subcontract has been billed";

  // The invoice list: the row's subcontract and retention invoices and the invoices of its
  // distribution lines, by id; each with its header's amount and payments (when it names the
  // row) plus its lines' amounts and payment shares.
  const auto ids = rows(db(),
                        "SELECT InvoiceID FROM APINV WHERE RTRIM(JobID) = ?1 AND RTRIM(CostCode) = ?2 AND Type <> 'T' "
                        "UNION SELECT InvoiceID FROM APDETAIL WHERE RTRIM(JobID) = ?1 AND RTRIM(CostCode) = ?2 "
                        "ORDER BY 1",
                        {job, code});
  const auto listed = list_rows(o.out);
  ASSERT_EQ(listed.size(), ids.size()) << o.out;
  ASSERT_FALSE(ids.empty());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE("invoice " + ids[i]);
    ASSERT_EQ(listed[i].size(), 10u);
    EXPECT_EQ(listed[i][0], ids[i]);
    const std::string own = " FROM APINV WHERE InvoiceID = " + ids[i] +
                            " AND Type <> 'T' AND RTRIM(JobID) = ?1 AND RTRIM(CostCode) = ?2";
    const std::string lines = " FROM APDETAIL d WHERE d.InvoiceID = " + ids[i] +
                              " AND RTRIM(d.JobID) = ?1 AND RTRIM(d.CostCode) = ?2";
    EXPECT_EQ(listed[i][7], amount("SELECT COALESCE((SELECT ApprovedAmount" + own + "), 0) + COALESCE((SELECT "
                                   "SUM(d.Amount)" + lines + "), 0)",
                                   job, code));
    EXPECT_EQ(listed[i][8], amount("SELECT COALESCE((SELECT Payments" + own + "), 0) + COALESCE((SELECT "
                                   "SUM(p.AmountPaid) FROM APDETPMT p WHERE p.DetailID IN (SELECT d.DetailID" + lines +
                                   ")), 0)",
                                   job, code));
    EXPECT_EQ(listed[i][4], amount("SELECT ApprovedAmount + BackCharged + WCSurchargeAmount FROM APINV WHERE "
                                   "InvoiceID = " + ids[i] + " AND ?1 = ?1 AND ?2 = ?2",
                                   job, code));
  }
}

}  // namespace

}  // namespace robot_subcontract_review_robot_test
