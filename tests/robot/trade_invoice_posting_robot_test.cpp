// trade_invoice_posting.robot end to end on a demo company: the invoice entered through the
// batch browse, the trade invoice form and its line form is posted with its batch; the
// test finds it in the vendor's posted invoices, its lines with the spread tax, and a
// balanced journal.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rt/date.hpp"
#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_trade_invoice_posting_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::rows;

class TradeInvoicePostingRobot : public robot_test::DemoRobotTest {
 protected:
  klvdata::demo::DemoOptions demo_options() const override {
    auto o = klv_test::demo_options();
    o.as_of = klv::rt::today();  // the new invoice is dated today: the demo's open period
    return o;
  }
};

TEST_F(TradeInvoicePostingRobot, ABatchOfOneTradeInvoiceIsEnteredTaggedAndPostedToABalancedJournal) {
  const fs::path db = root / "demo" / "company.db";
  ASSERT_TRUE(rows(db, "SELECT InvoiceID FROM APINV WHERE InvoiceNo = ?1", "RB-3LINE").empty());

  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("trade_invoice_posting.robot")});
  const std::string& transcript = o.out;
  ASSERT_EQ(o.status, 0) << o.err << transcript;

  // The posted invoice: vendor 1, 300.00 of lines and 10.00 of tax, with its journal.
  const auto invoice = rows(db,
                            "SELECT InvoiceID, VendorID, ApprovedAmount, Tax, PostedJournalNo FROM APINV "
                            "WHERE InvoiceNo = ?1",
                            "RB-3LINE");
  ASSERT_EQ(invoice.size(), 1u) << transcript;
  const std::string id = invoice[0].substr(0, invoice[0].find('|'));
  std::string rest = invoice[0].substr(id.size() + 1);
  EXPECT_EQ(rest.substr(0, rest.rfind('|')), "1|31000|1000");
  const std::string journal = rest.substr(rest.rfind('|') + 1);
  EXPECT_NE(journal, "0");
  auto lines = rows(db, "SELECT Amount, TaxAmount FROM APDETAIL WHERE InvoiceID = ?1", id);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"10000|333", "10000|333", "10000|334"}));
  // Nothing of it is left unposted.
  EXPECT_TRUE(rows(db, "SELECT InvoiceID FROM APINVB WHERE InvoiceNo = ?1", "RB-3LINE").empty());
  EXPECT_TRUE(rows(db, "SELECT BatchID FROM APBATCH WHERE Description = ?1", "Robot trade batch").empty());

  // The journal: the three lines with their tax debited, the payables account credited.
  const auto entries = rows(db,
                            "SELECT DebitCredit, Amount, AccountNumber FROM GLTRANS "
                            "WHERE JournalCode = 'A/P' AND JournalNo = ?1",
                            journal);
  std::int64_t debit = 0, credit = 0;
  std::vector<std::string> debits;
  for (const std::string& e : entries) {
    const auto a = e.find('|'), b = e.rfind('|');
    const std::int64_t amount = std::stoll(e.substr(a + 1, b - a - 1));
    if (e[0] == 'D') {
      debit += amount;
      debits.push_back(e.substr(a + 1));
    } else {
      credit += amount;
    }
  }
  std::sort(debits.begin(), debits.end());
  EXPECT_EQ(debit, credit) << transcript;
  EXPECT_EQ(credit, 31000);
  EXPECT_EQ(debits, (std::vector<std::string>{"10333|5200", "10333|5200", "10334|5200"}));
}

}  // namespace

}  // namespace robot_trade_invoice_posting_robot_test
