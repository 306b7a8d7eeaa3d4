// po_designed.robot end to end on a demo company whose purchase order form is the designed
// one: two orders tagged in the browse and printed for the tagged orders, each from its
// preview to the file printer and to its own PDF. Read back with pdftotext, each printed
// job and each PDF shows its order's number and total.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robot_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace robot_po_designed_robot_test {

namespace {

namespace fs = std::filesystem;
using robot_test::Outcome;
using robot_test::pdf_text;
using robot_test::rows;

// The company's purchase order form set to the designed one its settings name.
bool use_designed_form(const fs::path& db) {
  sqlite3* h = nullptr;
  bool ok = sqlite3_open(db.c_str(), &h) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(h, "UPDATE SYSTEMS SET POForm = ?1", -1, &st, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_bind_text(st, 1, "FormMaker", -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
  sqlite3_finalize(st);
  sqlite3_close(h);
  return ok;
}

// "1234.56" written with thousands separators: "1,234.56".
std::string with_commas(const std::string& plain) {
  std::string out = plain;
  const auto dot = out.find('.');
  const std::size_t start = out.front() == '-' ? 1 : 0;
  for (auto i = dot == std::string::npos ? out.size() : dot; i > start + 3; i -= 3) out.insert(i - 3, ",");
  return out;
}

// The PDF of the order named: "Purchase Order <number> from <company>.pdf" in the folder.
fs::path order_pdf(const fs::path& folder, const std::string& number) {
  const std::string prefix = "Purchase Order " + number + " from ";
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == ".pdf") return e.path();
  return {};
}

// The designed form's text (its "PO Number:" caption, which the built-in form has not)
// shows the order's number and, on its "Total" line, its total.
void expect_order(const std::string& text, const std::string& number, const std::string& total) {
  const auto caption = text.find("PO Number:");
  ASSERT_NE(caption, std::string::npos) << text;
  EXPECT_NE(text.substr(caption, text.find('\n', caption) - caption).find(number), std::string::npos)
      << number << '\n' << text;
  const auto at = text.find("Total");
  ASSERT_NE(at, std::string::npos) << text;
  const auto line_end = text.find('\n', at);
  EXPECT_NE(text.substr(at, line_end - at).find(total), std::string::npos) << number << ' ' << total << '\n' << text;
}

class PODesignedRobot : public robot_test::DemoRobotTest {};

TEST_F(PODesignedRobot, TwoTaggedOrdersPrintedOnTheDesignedFormAndMadePdfs) {
  const auto db = root / "demo" / "company.db";
  ASSERT_TRUE(use_designed_form(db));
  // The two orders the script tags, "number|total", in the order they print.
  const std::vector<std::string> orders =
      rows(db, "SELECT trim(PONumber), printf('%.2f', POAmount / 100.0) FROM POMASTER "
               "WHERE trim(PONumber) IN ('24004', '24010') ORDER BY POID");
  ASSERT_EQ(orders.size(), 2u);

  const Outcome o = robot({"--run", "BrowsePOMaster", "--print-to", (root / "printed").string(), script("po_designed.robot")});
  ASSERT_EQ(o.status, 0) << o.err << o.out;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(orders[i]);
    const auto bar = orders[i].find('|');
    const std::string number = orders[i].substr(0, bar), total = with_commas(orders[i].substr(bar + 1));
    expect_order(pdf_text(root / "printed" / ("job-" + std::to_string(i + 1) + ".pdf")), number, total);
    const fs::path pdf = order_pdf(root / "demo" / "pdf", number);
    ASSERT_FALSE(pdf.empty()) << o.out;
    expect_order(pdf_text(pdf), number, total);
  }
}

}  // namespace

}  // namespace robot_po_designed_robot_test
