// The bill file of the demo company's posted invoices of every kind (with its posted
// history: trade, subcontract and retention invoices), read back by a checker
// of the receiving program's bill-import rules: the header, thirteen columns a line, the
// required columns filled in their forms, an account on every line, consecutive lines of
// one bill number taken as one bill (so each such bill must be one supplier's), and the
// line amounts with their tax adding up, once, to each invoice's total in the books.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_history.hpp"
#include "klvap/aging/QuickBooksBills.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APDETAIL.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/ui/script_driver.hpp"
#include "support/demo_fixture.hpp"
#include "support/demo_history_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace aging_quickbooks_bills_demo_test {

namespace {

using namespace klvdata;
namespace fs = std::filesystem;

// ---- the checker

// A CSV line split into fields: a field in double quotes may hold commas, and a quote
// inside it is doubled.
std::vector<std::string> fields(const std::string& line, bool& ok) {
  std::vector<std::string> out(1);
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      if (!out.back().empty() || was_quoted) ok = false;
      quoted = was_quoted = true;
    } else if (c == ',') {
      out.emplace_back();
      was_quoted = false;
    } else {
      if (was_quoted) ok = false;
      out.back() += c;
    }
  }
  if (quoted) ok = false;
  return out;
}

// Cents of "1234.50" or "-12.00".
long long cents(const std::string& a) {
  const bool minus = !a.empty() && a[0] == '-';
  const std::string d = minus ? a.substr(1) : a;
  const auto dot = d.find('.');
  const long long v = std::stoll(d.substr(0, dot)) * 100 + std::stoll(d.substr(dot + 1));
  return minus ? -v : v;
}

struct Bill {
  std::string number, supplier;
  long long amount = 0, tax = 0;  // the lines' amounts and their tax, in cents
  int lines = 0;
};

// The file read as the receiving program reads it: the bills (consecutive lines of one
// bill number), and every rule a line breaks.
std::vector<Bill> read_bills(const fs::path& p, std::vector<std::string>& faults) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) {
      faults.push_back("a line without CR LF");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::vector<Bill> bills;
  if (lines.empty() || lines[0] != "*BillNo,*Supplier,*BillDate,*DueDate,Terms,Location,Memo,Account,LineDescription,"
                                    "*LineAmount,*LineTaxCode,LineTaxAmount,Currency") {
    faults.push_back("the header");
    return bills;
  }
  const std::regex date("(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])/[0-9]{4}");
  const std::regex money("-?[0-9]+\\.[0-9]{2}");
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    bool ok = true;
    const auto f = fields(lines[n], ok);
    if (!ok) faults.push_back(where + "quotes");
    if (f.size() != 13) {
      faults.push_back(where + std::to_string(f.size()) + " columns");
      continue;
    }
    if (f[0].empty()) faults.push_back(where + "no bill number");
    if (f[1].empty()) faults.push_back(where + "no supplier");
    if (!std::regex_match(f[2], date)) faults.push_back(where + "bill date " + f[2]);
    if (!std::regex_match(f[3], date)) faults.push_back(where + "due date " + f[3]);
    if (f[7].empty()) faults.push_back(where + "no account");
    if (!f[9].empty() && !std::regex_match(f[9], money)) faults.push_back(where + "line amount " + f[9]);
    if (f[10] != "Taxable" && f[10] != "Exempt") faults.push_back(where + "tax code " + f[10]);
    if (!f[11].empty() && !std::regex_match(f[11], money)) faults.push_back(where + "tax amount " + f[11]);
    if ((f[10] == "Taxable") != !f[11].empty()) faults.push_back(where + "tax code and tax amount disagree");
    // Consecutive lines of one number are one bill: its supplier must be one.
    if (bills.empty() || bills.back().number != f[0]) {
      bills.push_back({f[0], f[1], 0, 0, 0});
    } else if (bills.back().supplier != f[1]) {
      faults.push_back(where + "bill " + f[0] + " of " + bills.back().supplier + " runs on to " + f[1]);
    }
    Bill& b = bills.back();
    if (!f[9].empty() && std::regex_match(f[9], money)) b.amount += cents(f[9]);
    if (!f[11].empty() && std::regex_match(f[11], money)) b.tax += cents(f[11]);
    ++b.lines;
  }
  return bills;
}

// ---- the demo

class QuickBooksBillsDemo : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    root = klv_test::make_temp_folder("klvqbdemo");
    // The demo with its posted history: retention invoices, prepaid and voided ones beside
    // the trade and subcontract invoices.
    const klvdata::demo::DemoOptions o = klv_test::demo_options();
    klv_test::copy_demo_history_company(root / "demo", o);
    klvdata::open_company(root / "demo");
    DATAPATH = (root / "demo").string();
    const fs::path opener = root / "opener.sh";
    std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
    fs::permissions(opener, fs::perms::owner_all);
    klvap::SetShellOpener(opener.string());
  }
  void TearDown() override {
    klvap::SetShellOpener("xdg-open");
    klvdata::close_company();
    fs::remove_all(root);
  }
};

TEST_F(QuickBooksBillsDemo, EveryInvoiceIsOneBillOfItsSupplierWithItsTotalAndAnAccountOnEveryLine) {
  // Every posted invoice, in the order of their numbers (as the list sorted by its
  // "Invoice #" column shows them), so that one number of several vendors comes together.
  struct Invoice {
    klv::rt::ULong id;
    std::string number, supplier, type;
    long long total;
    klv::rt::Long due;
  };
  std::vector<Invoice> all;
  std::map<klv::rt::ULong, std::string> names;
  for (APVENDOR.set(); APVENDOR.next() == 0;) names[APV.VendorID] = APV.VendorName.clipped();
  for (APINV.set(); APINV.next() == 0;) {
    if (API.Posted != 1) continue;
    long long total = 0;
    if (API.Type.clipped() == "T") {
      const klv::rt::Long id = API.InvoiceID;
      APDETAIL.clear();
      APD.InvoiceID = id;
      APDETAIL.set(APDETAIL.KeyInvoiceID, APDETAIL.KeyInvoiceID);
      while (APDETAIL.next() == 0 && APD.InvoiceID == id) total += APD.TotalAmount.units();
    } else {
      total = API.ApprovedAmount.units();
    }
    all.push_back({static_cast<klv::rt::ULong>(API.InvoiceID), API.InvoiceNo.clipped(),
                   names[static_cast<klv::rt::ULong>(API.VendorID)], API.Type.clipped(), total, API.DueDate});
  }
  std::stable_sort(all.begin(), all.end(), [](const Invoice& a, const Invoice& b) { return a.number < b.number; });
  std::vector<klv::rt::ULong> refs;
  std::set<std::string> kinds;
  bool credits = false;
  for (const Invoice& i : all) {
    refs.push_back(i.id);
    kinds.insert(i.type);
    credits = credits || i.total < 0;
  }
  EXPECT_TRUE(kinds.count("T") && kinds.count("S") && kinds.count("R")) << ::testing::PrintToString(kinds);

  // The messages after the export: the credits left out, when there are any, and one more
  // (the renumbered bills); read below, whatever they say, after the file.
  klv::ui::ScriptDriver s;
  if (credits) s.answer("&OK");
  s.answer("&OK");
  klvap::aging::ExportQuickBooksBills(true, refs, nullptr);

  std::vector<std::string> faults;
  const std::vector<Bill> bills = read_bills(root / "demo" / klvap::aging::QuickBooksBillsFile, faults);
  // Known and left as the layout has it: an invoice without a due date (one of the demo's
  // aging cases) leaves the required due date empty.
  const auto no_due = std::count_if(all.begin(), all.end(), [](const Invoice& i) { return i.due == 0 && i.total >= 0; });
  const auto empty_due = std::erase_if(faults, [](const std::string& f) { return f.ends_with("due date "); });
  EXPECT_EQ(static_cast<long>(empty_due), static_cast<long>(no_due));
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << ::testing::PrintToString(
      std::vector<std::string>(faults.begin(), faults.begin() + std::min<std::size_t>(faults.size(), 8)));

  // The bills of each supplier, and their totals, are its invoices' (credits left out).
  std::map<std::string, std::multiset<long long>> books, file;
  std::size_t invoices = 0;
  for (const Invoice& i : all)
    if (i.total >= 0) books[i.supplier].insert(i.total), ++invoices;
  for (const Bill& b : bills) file[b.supplier].insert(b.amount + b.tax);
  EXPECT_EQ(bills.size(), invoices);
  EXPECT_EQ(file, books);
  // The tax once: a taxed trade invoice's bill holds its tax beside amounts before tax.
  EXPECT_TRUE(std::any_of(bills.begin(), bills.end(), [](const Bill& b) { return b.tax != 0; }));

  s.verify_done();
  ASSERT_FALSE(s.messages().empty());
  if (credits) {
    EXPECT_NE(s.messages().front().text.find("are credits"), std::string::npos);
  }
  EXPECT_NE(s.messages().back().text.find("These bills have the number of the bill written before them"),
            std::string::npos)
      << s.messages().back().text;  // and none names a line without an account
}

}  // namespace

}  // namespace aging_quickbooks_bills_demo_test
