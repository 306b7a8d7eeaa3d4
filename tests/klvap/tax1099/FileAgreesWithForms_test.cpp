// The paper forms, Form 1096 and the electronic file of one year for a table of payees and
// boxes: each amount a form prints is in the file under its amount code, and each form
// type's count, total reported and federal income tax withheld on its Form 1096 are the
// file's payee count and control totals (the file read back by the test's own reader);
// and at the minimums 0 and 600 the forms, Form 1096, the file and the portal's files
// carry the same payees, none of them a payee with nothing to report.
#include <fstream>
#include <iterator>
#include <set>

#include "electronic_file_reader.hpp"
#include "forms_fixture.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "klvap/tax1099/Export1099.hpp"
#include "platform/rt/ini.hpp"
#include "portal_file_reader.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_FileAgreesWithForms_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

klv::rt::Dec dec(const char* s) { return klv::rt::Dec::parse(s).value(); }

// Cents as the forms print them: 123456 as "1,234.56".
std::string printed_amount(long long c) {
  std::string whole = std::to_string(c / 100), out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(whole[i]);
  }
  return out + (c % 100 < 10 ? ".0" : ".") + std::to_string(c % 100);
}

// The vendor's box code and, for a division by hand (99), its stored boxes.
void allocation(klv::rt::ULong id, int box, std::initializer_list<std::pair<int, const char*>> values = {}) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = static_cast<klv::rt::Byte>(box);
  ASSERT_EQ(APVENDOR.put(), 0);
  APHIST.clear();
  APH.VendorID = id;
  APH.Year = 2025;
  ASSERT_EQ(APHIST.get(APHIST.KeyVendorYear), 0);
  for (const auto& [b, amount] : values) APHIST.field("Box" + std::to_string(b)).set(klv::rt::Value(std::string(amount)));
  ASSERT_EQ(APHIST.put(), 0);
}

TEST_F(FormsTest, ThePaperFormsForm1096AndTheFileAgree) {
  // 1099-NEC: box 1 the year's amount, box 4 the federal income tax withheld as stored.
  payee({10, "Alder Electric", "1234.56"}, [](APHIST_Record& h) { h.Box4 = 123.45; });
  payee({11, "Birch Paving", "700.00"});
  payee({12, "Cedar Roofing", "2500.00", 3, "12-3456789"}, [](APHIST_Record& h) { h.Box4 = 240; });
  // 1099-MISC: the whole amount in box 1; divided by hand with withholding.
  payee({20, "Dogwood Rentals", "3600.00", 1, "23-4567890"});
  allocation(20, 1);
  payee({21, "Elm Royalties", "1900.00", 1, "34-5678901"});
  allocation(21, 99, {{2, "1500.00"}, {3, "400.00"}, {4, "75.00"}});
  // 1099-INT divided by hand, with withholding.
  payee({30, "Fir Savings", "950.00", 2, "45-6789012"});
  allocation(30, 99, {{1, "900.00"}, {4, "90.00"}, {8, "50.00"}});

  // The paper forms and the 1096 of the run.
  auto& m = Module();
  const auto nec = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 3 vendors");
  const auto misc = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 2 vendors");
  const auto interest = pages_of("1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); }, "for 1 vendor");
  m.Form1096Types = "NMI";
  const auto f1096 = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
  ASSERT_EQ(f1096.size(), 3u);

  // The file of the same payees.
  const ElectronicFile written = write_electronic_2025();
  const auto& r = written.outcome;
  ASSERT_TRUE(r.written) << r.error;
  const auto f = reader1099::read_file(written.text);

  // Each payee: what its form prints is what the file carries, field by field.
  struct Row {
    const char* ret;
    std::size_t at;
    std::vector<std::pair<std::string, long long>> amounts;  // code, cents
  };
  const Row rows[] = {
      {"NE", 0, {{"1", 123456}, {"4", 12345}}},
      {"NE", 1, {{"1", 70000}}},
      {"NE", 2, {{"1", 250000}, {"4", 24000}}},
      {"A", 0, {{"1", 360000}}},
      {"A", 1, {{"2", 150000}, {"3", 40000}, {"4", 7500}}},
      {"6", 0, {{"1", 90000}, {"4", 9000}, {"8", 5000}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.ret) + " " + std::to_string(row.at));
    const auto& pages = std::string(row.ret) == "NE" ? nec : std::string(row.ret) == "A" ? misc : interest;
    const auto& b = f.payees.at(row.ret).at(row.at);
    for (const auto& code : reader1099::amount_names()) {
      long long want = 0;
      for (const auto& [c, a] : row.amounts)
        if (c == code) want = a;
      EXPECT_EQ(std::stoll(b.at("amt" + code)), want) << "amount " << code;
      if (want == 0) continue;
      bool onPaper = false;
      for (const auto& p : pages) onPaper = onPaper || !find_text(p, printed_amount(want)).empty();
      EXPECT_TRUE(onPaper) << printed_amount(want) << " not on the form";
    }
  }

  // Each form type: its Form 1096 (count, withheld, total reported), the totals the forms
  // left, and the file's payee count and control totals.
  struct Type {
    const char* ret;
    std::size_t page;
    klv::rt::ULong count;
    klv::rt::Dec total, withheld;
  };
  const Type types[] = {{"NE", 0, m.NecCount, klv::rt::Dec(m.NecTotal), klv::rt::Dec(m.NecWithheld)},
                        {"A", 1, m.MiscCount, klv::rt::Dec(m.MiscTotal), klv::rt::Dec(m.MiscWithheld)},
                        {"6", 2, m.IntCount, klv::rt::Dec(m.IntTotal), klv::rt::Dec(m.IntWithheld)}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.ret);
    const auto& end = f.ends.at(t.ret);
    long long reported = 0;
    for (const auto& code : reader1099::amount_names())
      if (code != "4") reported += std::stoll(end.at("total" + code));
    const long long withheld = std::stoll(end.at("total4"));
    EXPECT_EQ(std::stol(end.at("payees")), static_cast<long>(t.count));
    EXPECT_EQ(klv::rt::Dec(reported) / klv::rt::Dec(100), t.total);
    EXPECT_EQ(klv::rt::Dec(withheld) / klv::rt::Dec(100), t.withheld);
    const auto& page = f1096[t.page];
    EXPECT_EQ(one(page, std::to_string(t.count)).y, 250 + 2990);
    EXPECT_EQ(one(page, printed_amount(reported)).x, 500 + 6240);
    EXPECT_EQ(one(page, printed_amount(withheld)).x, 500 + 4937);
  }
  EXPECT_EQ(klv::rt::Dec(m.NecWithheld), dec("363.45"));
}


TEST_F(FormsTest, AtMinimumsZeroAnd600EveryOutputCarriesTheSamePayees) {
  // 1099-NEC: nothing paid; a cent under 600; 600; nothing paid but 40.00 withheld.
  // 1099-MISC (box 1): nothing paid; 2,400.00.
  payee({10, "Alder Electric", "0.00"});
  payee({11, "Birch Paving", "599.99", 3, "12-3456789"});
  payee({12, "Cedar Roofing", "600.00", 3, "23-4567890"});
  payee({13, "Dogwood Tile", "0.00", 3, "34-5678901"}, [](APHIST_Record& h) { h.Box4 = 40; });
  payee({20, "Elm Rentals", "0.00", 1, "45-6789012"});
  allocation(20, 1);
  payee({21, "Fir Rentals", "2400.00", 1, "56-7890123"});
  allocation(21, 1);
  const char* names[] = {"Alder Electric", "Birch Paving", "Cedar Roofing", "Dogwood Tile", "Elm Rentals",
                         "Fir Rentals"};
  struct Run {
    const char* minimum;
    std::set<std::string> nec, misc;  // the payees that get a return
  };
  const Run runs[] = {
      {"600.00", {"Cedar Roofing", "Dogwood Tile"}, {"Fir Rentals"}},
      {"0.00", {"Birch Paving", "Cedar Roofing", "Dogwood Tile"}, {"Fir Rentals"}},
  };
  auto& m = Module();
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string("minimum ") + run.minimum);
    SYSTEMS.set();
    ASSERT_EQ(SYSTEMS.next(), 0);
    SYS.MinimumAmount1099 = std::string_view(run.minimum);
    ASSERT_EQ(SYSTEMS.put(), 0);
    auto vendors = [](std::size_t n) { return "for " + std::to_string(n) + (n == 1 ? " vendor." : " vendors."); };
    const auto nec = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, vendors(run.nec.size()));
    const auto misc = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, vendors(run.misc.size()));
    m.Form1096Types = "NM";
    const auto f1096 = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
    ASSERT_EQ(f1096.size(), 2u);
    const ElectronicFile written = write_electronic_2025();
    ASSERT_TRUE(written.outcome.written) << written.outcome.error;
    const auto file = reader1099::read_file(written.text);
    fs::create_directories(root / "portal");
    std::vector<std::string> faults;
    std::map<std::string, std::vector<portal_reader::Payee>> portal;
    for (const char* type : {"NEC", "MISC"}) {
      const auto r = klvap::tax1099::WritePortalFiles(2025, type, root / "portal", std::string(type) + ".csv", true, false);
      ASSERT_TRUE(r.written) << r.error;
      portal[type] = portal_reader::check_file(root / "portal" / (std::string(type) + ".csv"), type, faults);
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);

    struct Output {
      const char* type;
      const std::vector<Page>& pages;
      const char* ret;
      std::size_t page1096;
      klv::rt::ULong count;
      const std::set<std::string>& want;
    };
    const Output outputs[] = {{"NEC", nec, "NE", 0, m.NecCount, run.nec}, {"MISC", misc, "A", 1, m.MiscCount, run.misc}};
    for (const Output& o : outputs) {
      SCOPED_TRACE(o.type);
      // Form 1096: the count of the forms printed.
      EXPECT_EQ(static_cast<std::size_t>(o.count), o.want.size());
      EXPECT_EQ(one(f1096[o.page1096], std::to_string(o.want.size())).y, 250 + 2990);
      const auto& records = file.payees.count(o.ret) ? file.payees.at(o.ret) : std::vector<reader1099::Parsed>{};
      EXPECT_EQ(records.size(), o.want.size());
      EXPECT_EQ(portal[o.type].size(), o.want.size());
      for (const char* name : names) {
        SCOPED_TRACE(name);
        const bool want = o.want.count(name) != 0;
        bool onPaper = false, inFile = false, inPortal = false;
        for (const auto& p : o.pages) onPaper = onPaper || !find_text(p, name).empty();
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const auto& b : records) inFile = inFile || reader1099::clip(b.at("name")) == upper;
        for (const auto& y : portal[o.type]) inPortal = inPortal || y.line1 == name;
        EXPECT_EQ(onPaper, want) << "paper";
        EXPECT_EQ(inFile, want) << "fixed-width file";
        EXPECT_EQ(inPortal, want) << "portal";
      }
    }
  }
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_FileAgreesWithForms_test
