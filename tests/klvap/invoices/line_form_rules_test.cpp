// The distribution line's rules as tables: cost-code completion, quantity / unit cost /
// amount, the over-budget limit, note line breaks and the distribution text; and the
// cost code's Enter and keypad letters on the form.
#include "klvap/invoices/DistributionLineRules.hpp"
#include "line_form_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_line_form_rules_test {

namespace {

using namespace line_form_test;
namespace rules = klvap::invoices::line;
using klv::rt::Dec;
using klv::ui::Window;
namespace Key = klv::ui::Key;

TEST(LineFormRules, CostCodeCompletion) {
  struct Case {
    const char* typed;
    const char* batchType;
    const char* vendorType;
    const char* expected;
  } cases[] = {
      {"0100", "", "", "01000M"},     // filled with "0", then the default type
      {"01000", "L", "", "01000L"},   // the batch's type
      {"01000", "M", "S", "01000S"},  // batch "M" counts as none: the subcontractor's "S"
      {"01000", "", "S", "01000S"},
      {"010003", "L", "", "01000S"},  // keypad 3 as the last character
      {"010001", "", "", "01000L"},
      {"010002", "", "", "01000M"},
      {"01000.", "", "", "01000E"},
      {"010006", "", "", "01000G"},
      {"010009", "", "", "01000B"},
      {"01000X", "", "", "01000X"},   // no type letter: as typed
      {"0100077", "", "", "0100077"}, // longer: as typed
      {"", "L", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules::CompleteCostCode(c.typed, 5, c.batchType, c.vendorType), c.expected) << c.typed;
}

TEST(LineFormRules, JobIdsAreFilledWithZeros) {
  EXPECT_EQ(rules::FillWithZeros("12", 5), "12000");
  EXPECT_EQ(rules::FillWithZeros("12345", 5), "12345");
  EXPECT_EQ(rules::FillWithZeros("123456", 5), "123456");
  EXPECT_EQ(rules::FillWithZeros("", 5), "");
}

TEST(LineFormRules, QuantityUnitCostAndAmount) {
  struct Case {
    const char *quantity, *unitCost, *amount;
    const char *expQuantity, *expUnitCost;
  } cases[] = {
      {"2", "0", "30", "2", "15"},       // the unit cost follows
      {"0", "10", "30", "3", "10"},      // the quantity follows
      {"1", "10", "12", "1", "12"},      // disagreeing: the unit cost follows
      {"3", "10", "30", "3", "10"},      // agreeing: nothing changes
      {"0", "0", "30", "0", "0"},        // nothing to divide by
      {"3", "1", "10", "3", "3.333333333333333"},  // stored at the field's 15 places
  };
  for (const auto& c : cases) {
    APDETB_Record line{};
    line.Quantity = std::string_view(c.quantity);
    line.UnitCost = std::string_view(c.unitCost);
    line.Amount = std::string_view(c.amount);
    rules::AmountRule(line);
    EXPECT_EQ(line.Quantity, std::string_view(c.expQuantity)) << c.quantity << " " << c.unitCost << " " << c.amount;
    EXPECT_EQ(line.UnitCost, std::string_view(c.expUnitCost)) << c.quantity << " " << c.unitCost << " " << c.amount;
  }
  APDETB_Record line{};
  line.Quantity = "4";
  line.UnitCost = "2.5";
  rules::ExtendAmount(line);
  EXPECT_EQ(line.Amount, "10.00");
  line.Quantity = "0";
  line.Amount = "7";
  rules::ExtendAmount(line);  // a zero factor leaves the amount
  EXPECT_EQ(line.Amount, "7.00");

  line.Amount = "100";
  line.TaxAmount = "8";
  line.FreightAmount = "2";
  line.PSTAmount = "7";
  rules::RecomputeTotal(line, false);
  EXPECT_EQ(line.TotalAmount, "110.00");
  rules::RecomputeTotal(line, true);  // under GST/PST the line's PST share counts
  EXPECT_EQ(line.TotalAmount, "117.00");
}

TEST(LineFormRules, OverBudgetLimit) {
  auto ask = [](const char* amount, const char* budget, const char* cost) {
    return !rules::OverBudgetQuestion(Dec::parse(amount).value(), Dec::parse(budget).value(),
                                      Dec::parse(cost).value(), "10000", "0100M", {}, false)
                .empty();
  };
  EXPECT_FALSE(ask("100.00", "1000.00", "900.00"));
  EXPECT_TRUE(ask("100.01", "1000.00", "900.00"));
  EXPECT_FALSE(ask("5000.00", "0.00", "900.00"));  // no budget: never over
  EXPECT_TRUE(ask("0.00", "1000.00", "1000.01"));  // already over, amount shown blank
  EXPECT_EQ(rules::OverBudgetQuestion(Dec(0), Dec(1000), Dec::parse("1000.01").value(), "10000", "0100M", {}, false),
            "Applying this cost of  to cost code 0100M on|job 10000 will cause the cost code to go over budget.|"
            "The current budget is $1,000.00.|The current cost to date is $1,000.01.|Do you wish to continue to "
            "save this line item?");
}

TEST(LineFormRules, NoteLinesBreakAtTheFirstBlankAfterEvery50Characters) {
  const std::string note = std::string(52, 'a') + " " + std::string(60, 'b') + " tail";
  EXPECT_EQ(rules::NoteMessage("Access ", note),
            "Access|" + std::string(52, 'a') + "|" + std::string(60, 'b') + "|tail");
  EXPECT_EQ(rules::NoteMessage("Gate", "short note"), "Gate|short note");
}

TEST(LineFormRules, DistributionText) {
  auto parts = [](std::string id, std::string name, std::string code = {}, std::string codeName = {}) {
    rules::DistributionParts p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.code = std::move(code);
    p.codeName = std::move(codeName);
    return p;
  };
  EXPECT_EQ(rules::DistributionText("Job", parts("10000", "Harbor Street", "0100M", "Framing")),
            "Job   10000   Harbor Str     0100M   Framing");
  EXPECT_EQ(rules::DistributionText("Job", parts("10000", "Ten Chars!", "0100M", "Framing")),
            "Job   10000   Ten Chars!     0100M   Framing");
  EXPECT_EQ(rules::DistributionText("G/L Account", parts("5000", "Office Supplies")), "Account   5000   Office Supplies");
  EXPECT_EQ(rules::DistributionText("Inventory", parts("GEN", "Generator")), "Inventory   GEN   Generator");
  EXPECT_EQ(rules::DistributionText("G/L Account", parts("5000", std::string(120, 'x'))).size(), 100u);
}

TEST(LineFormRules, ControlAccountsAreNamedInTheirOrder) {
  SYSTEMS_Record s{};
  s.APAccount = "2000";
  s.MaterialCostsAccount = "2000";
  s.JobIncomeAccount = "4100";
  EXPECT_EQ(rules::ControlAccountOf("2000", s).name, "Accounts Payable");
  EXPECT_EQ(rules::ControlAccountOf("4100", s).ledger, "Job Cost Ledger");
  EXPECT_EQ(rules::ControlAccountOf("5000", s).name, "");
  EXPECT_EQ(rules::ControlAccountOf("", s).name, "");  // blank settings match nothing
}

// Enter on a code of the full length appends "M" whatever the batch's default type; Tab
// gives the batch's type; Ctrl with a keypad key types the letter.
TEST_F(LineFormTest, CostCodeEnterAndKeypadLetters) {
  APB.DefaultCostType = "L";
  add_budget({"10000", "0100L", "Framing labor"});
  APIB.JobID = "10000";
  BoxDriver s;
  auto typing = [](const char* text) { return [text](Window& w) { w.control("?APDB:CostCode").screen = text; }; };
  s.focus("?APDB:CostCode")
      .then(typing("0100"))
      .key(Key::Enter)
      .then([](Window&) { EXPECT_EQ(klvdata::APDB.CostCode, "0100M"); })
      .type("?APDB:CostCode", "0100")
      .then([](Window& w) {
        EXPECT_EQ(klvdata::APDB.CostCode, "0100L");
        EXPECT_EQ(w.control("?DISTRIBUTION2").shown(), "Framing labor");
      })
      .focus("?APDB:CostCode")
      .then(typing("0100"))
      .key("?APDB:CostCode", Key::ctrl(Key::Keypad0 + 2))
      .then([](Window& w) { EXPECT_EQ(w.control("?APDB:CostCode").shown(), "0100M"); })
      .key(Key::Esc);
  MOD::RepeatAdd = 1;
  EXPECT_EQ(run(InsertRecord), RequestCancelled);
  s.verify_done();
  EXPECT_EQ(MOD::RepeatAdd, 0);  // Esc presses Cancel
}

}  // namespace

}  // namespace invoices_line_form_rules_test
