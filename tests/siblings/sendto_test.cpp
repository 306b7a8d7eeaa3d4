// The list-export window: the rows of a list to files, the clipboard and a printout with
// totals.
#include <fstream>
#include <sstream>
#include <string>

#include "platform/report/render.hpp"
#include "platform/rt/queue.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using klv::ui::ControlKind;
using klv::ui::Window;
using klvdata_lib::SendToParameters;

struct Row {
  klv::rt::Text<10> Number;
  klv::rt::Text<20> Description;
  klv::rt::Text<1> Hidden;
  klv::rt::Decimal<15, 2> Amount;
  klv::rt::Decimal<15, 2> Paid;
  KLV_QUEUE_FIELDS(&Row::Number, &Row::Description, &Row::Hidden, &Row::Amount, &Row::Paid)
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SendTo : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    list.list_format("40L(2)|M~Invoice #~@s10@80L(2)|M~Description~@s20@0L@s1@"
                     "56R(2)|M~Amount[-]~@n-15.2@56R(2)|M~Amt. Paid~@n-15.2b@");
    list.rows(klv::ui::queue_source(rows));
    add("A-1", "Lumber, 2x4", "1234567.15", "0");
    add("A-2", "Nails", "-10.10", "5.05");
    add("A-3", "Paint", "0.05", "0.10");
    p.List = &list;
    p.HeaderText = "Invoices for Vendor (7) Acme";
    p.Total = {700, 12, 8388608, 15790320, true};
  }
  void TearDown() override {
    klvdata::APPDATAFOLDER = "";
    CompanyTest::TearDown();
  }
  void add(const char* number, const char* description, const char* amount, const char* paid) {
    rows.buf.Number = number;
    rows.buf.Description = description;
    rows.buf.Amount = std::string_view(amount);
    rows.buf.Paid = std::string_view(paid);
    rows.add();
  }
  klv::rt::Queue<Row> rows;
  Window host{"Host"};
  klv::ui::Control& list = host.add(ControlKind::List, "?List");
  SendToParameters p;
};

TEST_F(SendTo, RowsAsTheListShowsThemWithTheirHeaders) {
  const auto all = klvdata_lib::RowsToSend(p);
  ASSERT_EQ(all.size(), 4u);
  // The hidden column is left out, the sort mark is not part of the header.
  EXPECT_EQ(all[0], (std::vector<std::string>{"Invoice #", "Description", "Amount", "Amt. Paid"}));
  EXPECT_EQ(all[1], (std::vector<std::string>{"A-1", "Lumber, 2x4", "1,234,567.15", ""}));
  p.ColumnExclusions = {2};
  p.ColumnHeaders = {"Number", "", "Total Amount"};
  const auto fewer = klvdata_lib::RowsToSend(p);
  EXPECT_EQ(fewer[0], (std::vector<std::string>{"Number", "Total Amount", "Amt. Paid"}));
  EXPECT_EQ(fewer[2], (std::vector<std::string>{"A-2", "-10.10", "5.05"}));
}

TEST_F(SendTo, TotalsAreExactSumsUnderTheNamedColumns) {
  p.Totals = true;
  p.TotalColumns = {"Amount", "Amt. Paid"};
  const auto rowsSent = klvdata_lib::RowsToSend(p);
  EXPECT_EQ(klvdata_lib::ColumnTotals(p, rowsSent),
            (std::vector<std::string>{"", "", "1,234,557.10", "5.15"}));

  klv::report::MemoryPages pages;
  ASSERT_EQ(klvdata_lib::MakeSendToReport(p, pages), 3);
  ASSERT_EQ(pages.pages.size(), 1u);
  const std::string text = klv::report::page_text(pages.pages[0], 1);
  for (const char* s : {"|Invoices for Vendor (7) Acme|", "|Invoice #|", "|Amt. Paid|", "|Lumber, 2x4|", "|Total|"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  // The total line in its style: bold 12 points.
  EXPECT_NE(text.find("Arial 12 b|1,234,557.10|"), std::string::npos) << text;
  EXPECT_NE(text.find("Arial 12 b|5.15|"), std::string::npos) << text;

  p.Totals = false;
  klv::report::MemoryPages plain;
  klvdata_lib::MakeSendToReport(p, plain);
  EXPECT_EQ(klv::report::page_text(plain.pages[0], 1).find("|Total|"), std::string::npos);
}

TEST_F(SendTo, TheWindowWritesFilesAndRemembersTheLastChoice) {
  klvdata::APPDATAFOLDER = (root / "appdata").string();
  p.SettingsFolder = "\\Brintacor\\AP Vendor History";
  const fs::path txt = root / "list.txt";
  const fs::path csv = root / "list.csv";
  BoxDriver script;
  script.expect_window("Send List Contents To...")
      .then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Header").shown(), "Invoices for Vendor (7) Acme"); })
      .choose("?SendTo:Target", 1)
      .press("?SendTo:Send")
      .choose_file(txt.string());
  klvdata_lib::SENDTO_WINDOW(p);
  EXPECT_EQ(read_file(txt),
            "Invoice #\tDescription\tAmount\tAmt. Paid\r\nA-1\tLumber, 2x4\t1,234,567.15\r\n"
            "A-2\tNails\t-10.10\t5.05\r\nA-3\tPaint\t0.05\t0.10\r\n");

  script.choose("?SendTo:Target", 2).press("?SendTo:Send").choose_file(csv.string());
  klvdata_lib::SENDTO_WINDOW(p);
  EXPECT_EQ(read_file(csv).substr(0, 70), "Invoice #,Description,Amount,Amt. Paid\r\nA-1,\"Lumber, 2x4\",\"1,234,567.1");

  // Opened again, the window offers the CSV file; cancelling the file dialog keeps it open.
  script.then([](Window& w) { EXPECT_EQ(w.control("?SendTo:Target").shown(), "CSV File"); })
      .press("?SendTo:Send")
      .cancel_dialog()
      .choose("?SendTo:Target", 3)
      .press("?SendTo:Send");
  klvdata_lib::SENDTO_WINDOW(p);
  EXPECT_EQ(script.clipboard.substr(0, 40), "Invoice #\tDescription\tAmount\tAmt. Paid\r\n");

  // The printer: the printout is previewed first.
  script.choose("?SendTo:Target", 4).press("?SendTo:Send").expect_window("Invoices for Vendor (7) Acme").close_window();
  klvdata_lib::SENDTO_WINDOW(p);
  script.verify_done();
}

}  // namespace
