// import_invoices.robot end to end on a demo company: the source added on its form has the
// demo's layout of the supplier files; the two-file source's invoices are in
// the batch the browse highlighted, with the file's numbers, totals, tax and lines; the
// invoice of the bad line is not; the bad line's number and the over-budget cost code were
// shown; a second import of the file names each refused invoice once.
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_import_invoices_robot_test {

namespace {

namespace fs = std::filesystem;

class ImportInvoicesRobot : public robot_test::DemoRobotTest {};

TEST_F(ImportInvoicesRobot, TheTwoFileSourceIsImportedIntoTheHighlightedBatch) {
  const fs::path db = root / "demo" / "company.db";
  const auto batch = robot_test::rows(db, "SELECT BatchID FROM APBATCH WHERE Description = 'Prepaid and billed'");
  ASSERT_EQ(batch.size(), 1u);
  ASSERT_TRUE(robot_test::rows(db, "SELECT InvoiceID FROM APINVB WHERE InvoiceNo LIKE 'SUP-%'").empty());

  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("import_invoices.robot")});
  const std::string& transcript = o.out;
  ASSERT_EQ(o.status, 0) << o.err << transcript;

  // The source as the form saved it: the demo's own layout of those files.
  const auto sources = robot_test::rows(
      db,
      "SELECT s.Report, s.PrintOrder, s.Skip, s.JobTo, s.NameFrom, s.NameTo, s.TypeB, s.TypeL, "
      "s.FieldMap = d.FieldMap FROM JCLIMITS s JOIN JCLIMITS d ON d.ReportTitle = 'Supplier invoices (two files)' "
      "WHERE s.ReportTitle = 'Robot supplier invoices'");
  EXPECT_EQ(sources, (std::vector<std::string>{"AP Invoice Import|C|0|MM/DD/YYYY|import/supplier-invoices.csv|"
                                                "import/supplier-invoice-lines.csv|1|1|1"}))
      << transcript;

  // The error list: the line of the account that doesn't exist, and its invoice dropped.
  EXPECT_NE(transcript.find("5 | Bad Account#: 9999"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("0 | Invoice ID 3 dropped: a line was rejected"), std::string::npos) << transcript;
  // The over-budget list: the job line on 900001's 01000M (100.00 left, 150.00 charged).
  EXPECT_NE(transcript.find("900001 | Harbor Ridge Shop Expansion | 01000M"), std::string::npos) << transcript;

  // The invoices as the file gives them: number, batch, total, tax, lines and their sum
  // (amounts are kept in cents).
  const auto invoices = robot_test::rows(
      db,
      "SELECT i.InvoiceNo, i.BatchNo, printf('%.2f', i.ApprovedAmount / 100.0), printf('%.2f', i.Tax / 100.0), "
      "(SELECT count(*) FROM APDETB l WHERE l.InvoiceID = i.InvoiceID), "
      "(SELECT printf('%.2f', sum(l.Amount) / 100.0) FROM APDETB l WHERE l.InvoiceID = i.InvoiceID) "
      "FROM APINVB i WHERE i.InvoiceNo LIKE 'SUP-%' ORDER BY i.InvoiceNo");
  const std::vector<std::string> expected{"SUP-1001|" + batch[0] + "|108.00|8.00|2|100.00",
                                          "SUP-1002|" + batch[0] + "|150.00|0.00|1|150.00"};
  EXPECT_EQ(invoices, expected) << transcript;
  const auto lines = robot_test::rows(
      db,
      "SELECT l.Description, l.JobID, l.CostCode, l.ControlAccount, printf('%.2f', l.Amount / 100.0) FROM APDETB l JOIN APINVB i ON i.InvoiceID = l.InvoiceID "
      "WHERE i.InvoiceNo LIKE 'SUP-%' ORDER BY l.DetailID");
  EXPECT_EQ(lines, (std::vector<std::string>{"Framing lumber|||5100|60.00", "Fasteners|||5100|40.00",
                                              "Form lumber, slab|900001|01000M|5100|150.00"}));
}

// import_invoices_twice.robot: the file imported a second time lists each invoice once, by
// its refusal, none of its lines; the batch holds each invoice once.
TEST_F(ImportInvoicesRobot, ASecondImportNamesEachRefusedInvoiceOnce) {
  const fs::path db = root / "demo" / "company.db";
  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("import_invoices_twice.robot")});
  const std::string& transcript = o.out;
  ASSERT_EQ(o.status, 0) << o.err << transcript;
  const auto batch = robot_test::rows(db, "SELECT BatchID FROM APBATCH WHERE Description = 'Prepaid and billed'");
  ASSERT_EQ(batch.size(), 1u);
  const std::string second = transcript.substr(transcript.rfind("open \"Errors Were Encountered\""));
  EXPECT_NE(second.find("(4 rows)"), std::string::npos) << second;
  for (const std::string& row : std::vector<std::string>{"1: 2 | Invoice No: SUP-1001 is already in batch " + batch[0] + ".",
                                "2: 3 | Invoice No: SUP-1002 is already in batch " + batch[0] + ".",
                                "3: 5 | Bad Account#: 9999", "4: 0 | Invoice ID 3 dropped: a line was rejected"})
    EXPECT_NE(second.find(row), std::string::npos) << row << "\n" << second;
  EXPECT_EQ(second.find("Line of refused"), std::string::npos) << second;
  EXPECT_EQ(robot_test::rows(db, "SELECT InvoiceNo, count(*) FROM APINVB WHERE InvoiceNo LIKE 'SUP-%' "
                                 "GROUP BY InvoiceNo ORDER BY InvoiceNo"),
            (std::vector<std::string>{"SUP-1001|1", "SUP-1002|1"}));
}

// import_invoices_ask_once.robot: each file is asked for once, wherever the clerk gives it
// (a file dialog the script does not answer ends the run), and the file chosen is the one
// read and kept: the two-file source's invoices imported once each, the built-in source
// holding the file chosen for it.
TEST_F(ImportInvoicesRobot, EachFileIsAskedForOnce) {
  const fs::path db = root / "demo" / "company.db";
  const robot_test::Outcome o = robot({"--run", "BrowseAPBatch", script("import_invoices_ask_once.robot")});
  const std::string& transcript = o.out;
  ASSERT_EQ(o.status, 0) << o.err << transcript;
  std::vector<std::string> dialogs;
  for (std::size_t at = transcript.find("open dialog \""); at != std::string::npos;
       at = transcript.find("open dialog \"", at + 1))
    dialogs.push_back(transcript.substr(at + 13, transcript.find('"', at + 13) - at - 13));
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Select a Filename", "Select a Filename", "Select An Import File",
                                               "Select An Import File"}))
      << transcript;
  EXPECT_EQ(robot_test::rows(db, "SELECT count(*) FROM APINVB WHERE InvoiceNo LIKE 'SUP-%'"),
            (std::vector<std::string>{"2"}));
  EXPECT_EQ(robot_test::rows(db, "SELECT count(*) FROM JCLIMITS WHERE ReportTitle LIKE '*Invoices Exported%' "
                                 "AND NameFrom LIKE '%/import/rejected-lines.csv'"),
            (std::vector<std::string>{"1"}))
      << "the built-in source keeps the file chosen";
}

}  // namespace

}  // namespace robot_import_invoices_robot_test
