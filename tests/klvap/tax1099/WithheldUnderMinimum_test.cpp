// Payees paid under the 1099 minimum: one from whom federal income tax was withheld gets
// its return whatever the amount (its paper form, its place in Form 1096's count and
// totals, its payee record in the electronic file and in the file's control totals), one
// without withholding is still left out of all of them. The file is read back by the
// test's own reader of the tax authority's layout.
#include <fstream>
#include <iterator>

#include "electronic_file_reader.hpp"
#include "forms_fixture.hpp"
#include "klvap/tax1099/Electronic1099.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/picture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_WithheldUnderMinimum_test {
using namespace ::forms1099_test;

namespace forms1099_test {
namespace {

klv::rt::Dec dec(const char* s) { return klv::rt::Dec::parse(s).value(); }

void box_code(klv::rt::ULong id, int box) {
  APVENDOR.clear();
  APV.VendorID = id;
  ASSERT_EQ(APVENDOR.get(APVENDOR.KeyVendorID), 0);
  APV.Print1099Box = static_cast<klv::rt::Byte>(box);
  ASSERT_EQ(APVENDOR.put(), 0);
}

bool on_pages(const std::vector<Page>& pages, const std::string& text) {
  for (const auto& p : pages)
    if (!find_text(p, text).empty()) return true;
  return false;
}

TEST_F(FormsTest, APayeeWithTaxWithheldGetsItsReturnUnderTheMinimum) {
  // The minimum is 600.00. 1099-NEC: 144.00 withheld from 599.99; the same amount without
  // withholding; one above the minimum.
  payee({10, "Juniper Tile Works", "599.99", 3, "12-3456789"}, [](APHIST_Record& h) { h.Box4 = 144; });
  payee({11, "Hazel Masonry", "599.99", 3, "23-4567890"});
  payee({12, "Alder Electric", "1000.00", 3, "34-5678901"});
  // 1099-MISC divided by hand with withholding; one whose whole amount goes to box 1, so
  // that the box 4 left in its row is reported nowhere.
  payee({20, "Elm Royalties", "500.00", 1, "45-6789012"}, [](APHIST_Record& h) { h.Box2 = 500; h.Box4 = 60; });
  box_code(20, 99);
  payee({21, "Fir Rentals", "400.00", 1, "56-7890123"}, [](APHIST_Record& h) { h.Box4 = 30; });
  box_code(21, 1);
  // 1099-INT and 1099-DIV divided by hand with withholding.
  payee({30, "Oak Savings", "300.00", 2, "67-8901234"}, [](APHIST_Record& h) { h.Box1 = 300; h.Box4 = 75; });
  box_code(30, 99);
  payee({40, "Pine Fund", "200.00", 4, "78-9012345"}, [](APHIST_Record& h) { h.Box1 = 200; h.Box4 = 50; });
  box_code(40, 99);

  // On paper: a form for each payee with withholding, none for the others.
  auto& m = Module();
  const auto nec = pages_of("1099-NEC Forms", [] { klvap::tax1099::Print1099NEC(); }, "for 2 vendors");
  const auto misc = pages_of("1099-MISC Forms", [] { klvap::tax1099::Print1099Misc(); }, "for 1 vendor");
  const auto interest = pages_of("1099-INT Forms", [] { klvap::tax1099::Print1099IntLaser(); }, "for 1 vendor");
  const auto div = pages_of("1099-DIV Forms", [] { klvap::tax1099::Print1099Div(); }, "for 1 vendor");
  struct Printed {
    const std::vector<Page>& pages;
    std::vector<const char*> present, absent;
  };
  const Printed printed[] = {
      {nec, {"Juniper Tile Works", "599.99", "144.00", "Alder Electric"}, {"Hazel Masonry"}},
      {misc, {"Elm Royalties", "500.00", "60.00"}, {"Fir Rentals", "400.00", "30.00"}},
      {interest, {"Oak Savings", "300.00", "75.00"}, {}},
      {div, {"Pine Fund", "200.00"}, {}},
  };
  for (const auto& p : printed) {
    for (const char* t : p.present) EXPECT_TRUE(on_pages(p.pages, t)) << t << " not printed";
    for (const char* t : p.absent) EXPECT_FALSE(on_pages(p.pages, t)) << t << " printed";
  }
  EXPECT_EQ(m.DivCount, 1u);
  EXPECT_EQ(klv::rt::Dec(m.DivWithheld), dec("50.00"));
  m.Form1096Types = "NMI";
  const auto f1096 = pages_of("Form 1096", [] { klvap::tax1099::Print1096(); });
  ASSERT_EQ(f1096.size(), 3u);

  // The electronic file of the same payees.
  const ElectronicFile written = write_electronic_2025();
  const auto& r = written.outcome;
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_EQ(r.payees, 4);
  ASSERT_EQ(r.leftOut.size(), 1u);  // the 1099-DIV payee, named
  EXPECT_NE(r.leftOut[0].find("Vendor 40 (Pine Fund)"), std::string::npos) << r.leftOut[0];
  const auto f = reader1099::read_file(written.text);

  // Each type of return: the payees by name with their amounts (code, cents), the control
  // totals and Form 1096 (count, total reported, withheld) equal to the forms' figures.
  struct Type {
    const char* ret;
    std::size_t page;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, long long>>>> payees;
    klv::rt::ULong count;
    klv::rt::Dec total, withheld;
    long long reported, withheldCents;
  };
  const Type types[] = {
      {"NE", 0, {{"JUNIPER TILE WORKS", {{"1", 59999}, {"4", 14400}}}, {"ALDER ELECTRIC", {{"1", 100000}}}},
       m.NecCount, klv::rt::Dec(m.NecTotal), klv::rt::Dec(m.NecWithheld), 159999, 14400},
      {"A", 1, {{"ELM ROYALTIES", {{"2", 50000}, {"4", 6000}}}}, m.MiscCount, klv::rt::Dec(m.MiscTotal),
       klv::rt::Dec(m.MiscWithheld), 50000, 6000},
      {"6", 2, {{"OAK SAVINGS", {{"1", 30000}, {"4", 7500}}}}, m.IntCount, klv::rt::Dec(m.IntTotal),
       klv::rt::Dec(m.IntWithheld), 30000, 7500},
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.ret);
    const auto& records = f.payees.at(t.ret);
    ASSERT_EQ(records.size(), t.payees.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& b = records[i];
      EXPECT_EQ(reader1099::clip(b.at("name")), t.payees[i].first);
      for (const auto& code : reader1099::amount_names()) {
        long long want = 0;
        for (const auto& [c, a] : t.payees[i].second)
          if (c == code) want = a;
        EXPECT_EQ(std::stoll(b.at("amt" + code)), want) << t.payees[i].first << " amount " << code;
      }
    }
    const auto& end = f.ends.at(t.ret);
    long long reported = 0;
    for (const auto& code : reader1099::amount_names())
      if (code != "4") reported += std::stoll(end.at("total" + code));
    EXPECT_EQ(std::stol(end.at("payees")), static_cast<long>(t.payees.size()));
    EXPECT_EQ(reported, t.reported);
    EXPECT_EQ(std::stoll(end.at("total4")), t.withheldCents);
    // The forms' figures, and Form 1096 printing them.
    EXPECT_EQ(static_cast<std::size_t>(t.count), t.payees.size());
    EXPECT_EQ(t.total, klv::rt::Dec(t.reported) / klv::rt::Dec(100));
    EXPECT_EQ(t.withheld, klv::rt::Dec(t.withheldCents) / klv::rt::Dec(100));
    const auto& page = f1096[t.page];
    EXPECT_EQ(one(page, std::to_string(t.count)).y, 250 + 2990);
    EXPECT_EQ(one(page, klv::rt::clip(klv::rt::left(klv::rt::format(t.total, "@n-17.2")))).x, 500 + 6240);
    EXPECT_EQ(one(page, klv::rt::clip(klv::rt::left(klv::rt::format(t.withheld, "@n-17.2")))).x, 500 + 4937);
  }
}

}  // namespace
}  // namespace forms1099_test

}  // namespace tax1099_WithheldUnderMinimum_test
