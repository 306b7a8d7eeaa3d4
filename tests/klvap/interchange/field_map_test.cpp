// Field maps of the import sources: reading and writing the two parts with each family's
// code tables, numbering, the column limits, and the built-in sources made once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "klvap/interchange/ImportSources.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace interchange_field_map_test {

namespace {

using namespace klvap::interchange;
using klvdata::JCL;
using klvdata::JCLIMITS;

std::vector<std::string> fields(const ColumnList& list) {
  std::vector<std::string> out;
  for (const FieldColumn& c : list) out.push_back(c.Field);
  return out;
}

FieldColumn column(std::string field, int length = 0) {
  FieldColumn c;
  c.Field = std::move(field);
  c.Length = length;
  return c;
}

TEST(FieldMap, EmptyMapsAndSeparatorAlwaysWritten) {
  for (Family f : {Family::Invoice, Family::PurchaseOrder}) {
    const FieldMap m = FieldMap::Load(f, std::string(Separator(f)) + "   ");
    EXPECT_TRUE(m.header.empty());
    EXPECT_TRUE(m.detail.empty());
    EXPECT_EQ(m.Save(), Separator(f));
    EXPECT_EQ(FieldMap::Load(f, "").Save(), Separator(f));
  }
}

TEST(FieldMap, BuiltInInvoiceMapReadsAndWritesBack) {
  klvdata::GENERIC = 0;
  const FieldMap m = FieldMap::Load(Family::Invoice, BuiltInMap(Family::Invoice));
  ASSERT_EQ(m.header.size(), 16u);
  ASSERT_EQ(m.detail.size(), 10u);
  EXPECT_EQ(fields(m.header)[0], "Record Type (H)");
  EXPECT_EQ(fields(m.header)[1], "Vendor ID");
  EXPECT_EQ(fields(m.header)[2], "Invoice Number");
  EXPECT_EQ(fields(m.detail),
            (std::vector<std::string>{"Record Type (D)", "Quantity", "Unit Cost", "Amount", "Job ID", "Cost Code",
                                      "Equipment ID", "Cost Category", "GL Account", "Description"}));
  EXPECT_EQ(m.Save(), BuiltInMap(Family::Invoice));
  const FieldMap po = FieldMap::Load(Family::PurchaseOrder, BuiltInMap(Family::PurchaseOrder));
  EXPECT_EQ(po.header.size(), 24u);  // the export's 23 fields and the terms
  EXPECT_EQ(po.detail.size(), 18u);
  EXPECT_EQ(po.header.back().Field, "Terms");
  EXPECT_EQ(po.detail.back().Field, "Deadline Date");
  EXPECT_EQ(po.Save(), BuiltInMap(Family::PurchaseOrder));
}

// The same code names different fields in the two parts; codes are case-sensitive.
TEST(FieldMap, CodesBelongToTheirPart) {
  struct Case {
    Family family;
    MapPart part;
    const char* field;
    const char* code;
  };
  const Case cases[] = {
      {Family::Invoice, MapPart::Detail, "Unit Cost", "U"},
      {Family::Invoice, MapPart::Header, "Due Date", "U"},
      {Family::Invoice, MapPart::Header, "Unit Cost", "u"},
      {Family::Invoice, MapPart::Header, "Unused", "0"},
      {Family::PurchaseOrder, MapPart::Header, "Deadline Date", "D4"},
      {Family::PurchaseOrder, MapPart::Detail, "Deadline Date", "D3"},
      {Family::PurchaseOrder, MapPart::Header, "Issue Date", "D1"},
      {Family::PurchaseOrder, MapPart::Detail, "Deliver After Date", "D1"},
      {Family::PurchaseOrder, MapPart::Header, "Detail Job ID", "jb"},
      {Family::PurchaseOrder, MapPart::Detail, "Job ID", "JB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(CodeOfField(c.family, c.part, c.field), c.code);
    EXPECT_EQ(FieldOfCode(c.family, c.part, c.code), c.field);
  }
  EXPECT_EQ(FieldOfCode(Family::Invoice, MapPart::Detail, "u"), "Unused");  // case counts
  EXPECT_EQ(FieldOfCode(Family::PurchaseOrder, MapPart::Header, "JB"), "Unused");
  // Every table's names are distinct, so a name always writes back its own code.
  for (Family f : {Family::Invoice, Family::PurchaseOrder})
    for (MapPart p : {MapPart::Header, MapPart::Detail})
      for (const ColumnCode& c : CodeTable(f, p)) EXPECT_EQ(CodeOfField(f, p, c.field), c.code) << c.field;
}

TEST(FieldMap, OddMapsReadSafely) {
  struct Case {
    Family family;
    const char* map;
    std::vector<std::string> header, detail;
    const char* saved;
  };
  const std::vector<Case> cases = {
      // an unknown code reads "Unused" and is written back as the unused code
      {Family::Invoice, "Z05V10###Z01", {"Unused", "Vendor ID"}, {"Unused"}, "005V10###001"},
      {Family::PurchaseOrder, "ZZ05####xx00", {"Unused"}, {"Unused"}, "0005####0000"},
      // a partial unit at the end is ignored
      {Family::Invoice, "*00V10###*0", {"Record Type (H)", "Vendor ID"}, {}, "*00V10###"},
      {Family::PurchaseOrder, "R100####R20", {"Record Type (H)"}, {}, "R100####"},
      // a second separator yields no column
      {Family::Invoice, "V00###Q00###A00", {"Vendor ID"}, {"Quantity", "Amount"}, "V00###Q00A00"},
      // a length that isn't two digits reads 0
      {Family::Invoice, "V1x### 5", {"Vendor ID"}, {}, "V00###"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const FieldMap m = FieldMap::Load(c.family, c.map);
    EXPECT_EQ(fields(m.header), c.header);
    EXPECT_EQ(fields(m.detail), c.detail);
    EXPECT_EQ(m.Save(), c.saved);
  }
  EXPECT_EQ(FieldMap::Load(Family::Invoice, "V 7###").header.at(0).Length, 7);
}

TEST(FieldMap, LengthsTwoDigitsAndPositions) {
  FieldMap m;
  m.header = {column("Record Type (H)", 1), column("Vendor ID", 10), column("Description", 30)};
  m.detail = {column("Unused"), column("Quantity", 7)};
  RenumberColumns(m.header);
  EXPECT_EQ(m.header[0].Position, 1);
  EXPECT_EQ(m.header[1].Position, 2);
  EXPECT_EQ(m.header[2].Position, 12);
  EXPECT_EQ(m.header[2].Column, "C");
  EXPECT_EQ(m.Save(), "*01V10N30###000Q07");
  // the last column moved to the top
  std::rotate(m.header.rbegin(), m.header.rbegin() + 1, m.header.rend());
  RenumberColumns(m.header);
  EXPECT_EQ(m.header[0].Field, "Description");
  EXPECT_EQ(m.header[1].Position, 31);
  EXPECT_EQ(m.header[2].Position, 32);
  EXPECT_EQ(m.header[2].Number, 3);
  const FieldMap back = FieldMap::Load(Family::Invoice, m.Save());
  EXPECT_EQ(back.header, m.header);
  m.family = Family::PurchaseOrder;
  m.header = {column("Deadline Date", 7)};
  m.detail = {column("Deadline Date", 12)};
  EXPECT_EQ(m.Save(), "D407####D312");
}

TEST(FieldMap, MoveButtons) {
  auto list = [] {
    ColumnList l = {column("Record Type (H)", 1), column("Vendor ID", 10), column("Description", 30),
                    column("Quantity", 5)};
    RenumberColumns(l);
    return l;
  };
  struct Case {
    std::size_t row;
    ColumnMove move;
    std::size_t moved_to;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {4, ColumnMove::Top, 1, {"Quantity", "Record Type (H)", "Vendor ID", "Description"}},
      {3, ColumnMove::Up, 2, {"Record Type (H)", "Description", "Vendor ID", "Quantity"}},
      {2, ColumnMove::Down, 3, {"Record Type (H)", "Description", "Vendor ID", "Quantity"}},
      {1, ColumnMove::Bottom, 4, {"Vendor ID", "Description", "Quantity", "Record Type (H)"}},
      {1, ColumnMove::Up, 1, {"Record Type (H)", "Vendor ID", "Description", "Quantity"}},
      {4, ColumnMove::Down, 4, {"Record Type (H)", "Vendor ID", "Description", "Quantity"}},
      {0, ColumnMove::Top, 0, {"Record Type (H)", "Vendor ID", "Description", "Quantity"}},
  };
  for (const Case& c : cases) {
    ColumnList l = list();
    EXPECT_EQ(MoveColumn(l, c.row, c.move), c.moved_to);
    EXPECT_EQ(fields(l), c.order);
    for (std::size_t k = 0; k < l.size(); ++k) EXPECT_EQ(l[k].Number, static_cast<int>(k + 1));
  }
  ColumnList l = list();
  MoveColumn(l, 4, ColumnMove::Top);
  EXPECT_EQ(l[1].Position, 6);  // after the moved column's 5 characters
}

// 165 invoice columns (124 purchase order columns) fill the 500 characters; one more is
// refused before it is added, and a length above 99 is refused where it is typed.
TEST(FieldMap, ColumnLimits) {
  for (Family f : {Family::Invoice, Family::PurchaseOrder}) {
    const std::size_t most = f == Family::Invoice ? 165 : 124;
    EXPECT_EQ(MostColumns(f), most);
    FieldMap m;
    m.family = f;
    m.header.assign(most - 1, column("Vendor ID", 99));
    EXPECT_EQ(RefuseNewColumn(f, m.header, m.detail), "");
    const std::string quantity = f == Family::Invoice ? "Quantity" : "Quantity Ordered";
    m.detail.push_back(column(quantity, 5));
    EXPECT_EQ(RefuseNewColumn(f, m.header, m.detail),
              "An import source holds at most " + std::to_string(most) + " columns.");
    const std::string saved = m.Save();
    EXPECT_LE(saved.size(), MapWidth);
    const FieldMap back = FieldMap::Load(f, saved);
    EXPECT_EQ(back.header.size() + back.detail.size(), most);
    EXPECT_EQ(back.detail.at(0).Field, quantity);
    EXPECT_EQ(back.detail.at(0).Length, 5);
  }
  EXPECT_EQ(RefuseLength(99), "");
  EXPECT_EQ(RefuseLength(0), "");
  EXPECT_EQ(RefuseLength(100), "The field length must be between 0 and 99.");
  EXPECT_EQ(RefuseLength(-1), "The field length must be between 0 and 99.");
}

// Every list a column window offers holds only names of its part's table, each once,
// "Unused" last; the lists differ by file type and GENERIC as the forms need.
TEST(ColumnChoices, EveryListIsOfItsTable) {
  for (Family f : {Family::Invoice, Family::PurchaseOrder})
    for (MapPart p : {MapPart::Header, MapPart::Detail})
      for (int type : {0, 1, 2})
        for (bool generic : {false, true})
          for (bool line_import : {false, true}) {
            if (line_import && (f == Family::Invoice || p == MapPart::Detail)) continue;
            SCOPED_TRACE(testing::Message() << (f == Family::Invoice ? "invoice " : "PO ")
                                            << (p == MapPart::Header ? "header " : "detail ") << type << generic
                                            << line_import);
            const auto names = ColumnChoices(f, p, type, generic, line_import);
            ASSERT_GE(names.size(), 2u);
            EXPECT_EQ(names.back(), "Unused");
            for (std::size_t i = 0; i < names.size(); ++i) {
              if (i + 1 < names.size()) {
                EXPECT_NE(CodeOfField(f, p, names[i]), CodeOfField(f, p, "Unused")) << names[i];
              }
              for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
            }
          }
}

TEST(ColumnChoices, ListsByFileTypeAndGeneric) {
  auto has = [](const std::vector<std::string_view>& names, std::string_view n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  using F = Family;
  using P = MapPart;
  EXPECT_EQ(ColumnChoices(F::Invoice, P::Header, 1, false).front(), "Record Type (H)");
  EXPECT_EQ(ColumnChoices(F::Invoice, P::Header, 1, false).size(), 20u);
  EXPECT_EQ(ColumnChoices(F::Invoice, P::Header, 0, false).front(), "Invoice ID");
  EXPECT_FALSE(has(ColumnChoices(F::Invoice, P::Header, 0, false), "Paid Date"));
  EXPECT_TRUE(has(ColumnChoices(F::Invoice, P::Header, 0, true), "Paid Date"));
  EXPECT_TRUE(has(ColumnChoices(F::Invoice, P::Header, 2, false), "Unit Cost"));
  EXPECT_FALSE(has(ColumnChoices(F::Invoice, P::Header, 2, true), "Job ID"));
  EXPECT_FALSE(has(ColumnChoices(F::Invoice, P::Header, 2, true), "Retention Amount"));
  EXPECT_EQ(ColumnChoices(F::Invoice, P::Detail, 2, false), ColumnChoices(F::Invoice, P::Detail, 0, false));
  EXPECT_EQ(ColumnChoices(F::Invoice, P::Detail, 1, true).size(), 10u);
  EXPECT_TRUE(has(ColumnChoices(F::PurchaseOrder, P::Detail, 0, true), "PO Number"));
  EXPECT_FALSE(has(ColumnChoices(F::PurchaseOrder, P::Detail, 0, false), "PO Number"));
  // the purchase order header, built by its rules
  const auto one_file = ColumnChoices(F::PurchaseOrder, P::Header, 1, false);
  EXPECT_EQ(one_file.front(), "Record Type (H)");
  EXPECT_EQ(one_file.size(), 30u);
  EXPECT_FALSE(has(one_file, "Detail Item ID"));
  const auto one_record = ColumnChoices(F::PurchaseOrder, P::Header, 2, false);
  EXPECT_EQ(one_record.front(), "Vendor ID");
  EXPECT_FALSE(has(one_record, "Pre Tax Amount"));
  EXPECT_FALSE(has(one_record, "PO Amount"));
  EXPECT_TRUE(has(one_record, "Detail Job ID"));
  EXPECT_FALSE(has(one_record, "Detail Text"));
  EXPECT_FALSE(has(ColumnChoices(F::PurchaseOrder, P::Header, 2, true), "Ship To Job"));
  EXPECT_FALSE(has(ColumnChoices(F::PurchaseOrder, P::Header, 2, true), "Detail Cost Code"));
  const auto lines = ColumnChoices(F::PurchaseOrder, P::Header, 0, false, true);
  EXPECT_EQ(lines.front(), "Detail Text");
  EXPECT_EQ(lines.size(), 15u);
}

class BuiltInSources : public klv_test::CompanyTest {
 protected:
  BuiltInSources() : klv_test::CompanyTest("klvimpsrc") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    klvdata::GENERIC = 0;
    klvdata::GNAME = "Quorvex";
  }
  void TearDown() override {
    klvdata::GENERIC = 0;
    klv_test::CompanyTest::TearDown();
  }
  // The sources of a kind: title and map.
  std::vector<std::pair<std::string, std::string>> sources(std::string_view kind) {
    std::vector<std::pair<std::string, std::string>> out;
    JCLIMITS.clear();
    if (JCLIMITS.set() == 0)
      while (JCLIMITS.next() == 0)
        if (klv::rt::clip(JCL.Report.str()) == kind)
          out.emplace_back(klv::rt::clip(JCL.ReportTitle.str()), klv::rt::clip(JCL.FieldMap.str()));
    return out;
  }
};

TEST_F(BuiltInSources, MadeOnceWithCreatorDateAndP) {
  for (Family f : {Family::Invoice, Family::PurchaseOrder}) {
    klvdata::USERID = "KLM";
    bool created = false;
    EXPECT_EQ(EnsureBuiltInSource(f, &created), "");
    EXPECT_TRUE(created);
    EXPECT_EQ(klv::rt::clip(JCL.UserID.str()), "KLM");
    EXPECT_EQ(JCL.ModifyDate, klv::rt::today());
    EXPECT_EQ(JCL.Orientation.str(), "P");
    EXPECT_EQ(JCL.Skip, 1);
    EXPECT_EQ(JCL.PrintOrder.str(), "C");
    EXPECT_EQ(klv::rt::clip(JCL.JobTo.str()), "MM/DD/YYYY");
    klvdata::USERID = "ZZZ";  // another user opening the window finds it
    EXPECT_EQ(EnsureBuiltInSource(f, &created), "");
    EXPECT_FALSE(created);
    const auto made = sources(SourceKind(f));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, BuiltInTitle(f));
    EXPECT_EQ(made[0].second, BuiltInMap(f));
  }
}

TEST_F(BuiltInSources, GenericTitlesAndShortMap) {
  klvdata::GENERIC = 1;
  EXPECT_EQ(BuiltInTitle(Family::Invoice), "*Invoices from Quorvex");
  EXPECT_EQ(BuiltInTitle(Family::PurchaseOrder), "*Purchase Orders Exported from Quorvex");
  EXPECT_EQ(BuiltInMap(Family::Invoice), "*00V00#00D00U00T00N00Q00X00S00E00P00A00###*00Q00U00A00G00D00");
  EXPECT_TRUE(IsBuiltInTitle(Family::Invoice, "*Invoices Exported from Kelvora  "));
  EXPECT_TRUE(IsBuiltInTitle(Family::Invoice, "*Invoices from Quorvex"));
  EXPECT_FALSE(IsBuiltInTitle(Family::Invoice, "*Purchase Orders Exported from Quorvex"));
  klvdata::GNAME = "A Product Name Long Enough To Be Cut Off Here";
  EXPECT_EQ(BuiltInTitle(Family::PurchaseOrder).size(), 40u);
  EXPECT_TRUE(IsBuiltInTitle(Family::PurchaseOrder, BuiltInTitle(Family::PurchaseOrder)));
  // a source under the job-cost title counts: no second one is made
  klvdata::GENERIC = 0;
  ASSERT_EQ(EnsureBuiltInSource(Family::Invoice), "");
  klvdata::GENERIC = 1;
  bool created = true;
  ASSERT_EQ(EnsureBuiltInSource(Family::Invoice, &created), "");
  EXPECT_FALSE(created);
  EXPECT_EQ(sources(InvoiceSourceKind).size(), 1u);
}

}  // namespace

}  // namespace interchange_field_map_test
