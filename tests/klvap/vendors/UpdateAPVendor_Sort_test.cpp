// The vendor form's payment list sorted by its column headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Sort_test {

namespace {

using namespace v2test;
namespace Key = klv::ui::Key;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class UpdateAPVendorSortTest : public FormTest {
 protected:
  // Three payments of vendor 7, each its own transaction; read newest first:
  // 1002 (date 80020, 25.00), 1003 (80010, 300.00), 1001 (80000, 60.00).
  void SetUp() override {
    FormTest::SetUp();
    add_vendor(7, "Acme");
    struct Pay {
      klv::rt::ULong transaction;
      const char* check;
      klv::rt::Long date;
      const char* amount;
      const char* retention;
    } pays[] = {{500, "1001", 80000, "60.00", "5.00"},
                {501, "1003", 80010, "300.00", "0.00"},
                {502, "1002", 80020, "25.00", "9.00"}};
    for (const auto& p : pays) {
      APINVPMT.clear();
      APIP.VendorID = 7;
      APIP.InvoiceID = static_cast<klv::rt::Long>(p.transaction);
      APIP.GLTID = p.transaction;
      APIP.CheckNo = p.check;
      APIP.PaidDate = p.date;
      APIP.AmountPaid = std::string_view(p.amount);
      APIP.RetentionPaid = std::string_view(p.retention);
      ASSERT_EQ(APINVPMT.add(), 0);
    }
    ASSERT_TRUE(read_vendor(7));
  }
  static std::vector<std::string> checks(Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?PAYMENTLIST");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(klv::rt::clip(list.cell(r, 1)));
    return out;
  }
  static std::vector<std::string> headers(Window& w) {
    std::vector<std::string> out;
    for (const auto& c : w.control("?PAYMENTLIST").format.columns) out.push_back(c.header.value_or(""));
    return out;
  }
  static void run() {
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
  }
  using Rows = std::vector<std::string>;
};

TEST_F(UpdateAPVendorSortTest, HeaderClickSortsAscendingThenDescendingAndMarksTheHeader) {
  struct Case {
    int column;
    Rows ascending;
    Rows descending;
  } cases[] = {
      {1, {"1001", "1002", "1003"}, {"1003", "1002", "1001"}},
      {2, {"1001", "1003", "1002"}, {"1002", "1003", "1001"}},
      {3, {"1002", "1001", "1003"}, {"1003", "1001", "1002"}},
      {4, {"1003", "1001", "1002"}, {"1002", "1001", "1003"}},
  };
  const Rows titles = {"Check Number", "Paid Date", "Amount Paid", "Retention Paid"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    ScriptDriver script;
    Rows plus = titles, minus = titles;
    plus[static_cast<std::size_t>(c.column - 1)] += "[+]";
    minus[static_cast<std::size_t>(c.column - 1)] += "[-]";
    script.choose("?CURRENTTAB", 6)
        .choose("?INVOICESHEET", 4)
        .then([&](Window& w) { EXPECT_EQ(checks(w), (Rows{"1002", "1003", "1001"})); })
        .click("?PAYMENTLIST", Key::MouseLeft, 0, c.column)
        .then([&](Window& w) {
          EXPECT_EQ(checks(w), c.ascending);
          EXPECT_EQ(headers(w), plus);
        })
        .click("?PAYMENTLIST", Key::MouseLeft, 0, c.column)
        .then([&](Window& w) {
          EXPECT_EQ(checks(w), c.descending);
          EXPECT_EQ(headers(w), minus);
        })
        .click("?PAYMENTLIST", Key::MouseLeft, 0, c.column)
        .then([&](Window& w) { EXPECT_EQ(checks(w), c.ascending); })
        .press("?Cancel");
    run();
    script.verify_done();
  }
}

TEST_F(UpdateAPVendorSortTest, OtherHeadersLoseTheirMarkAndTheHighlightStaysOnItsPayment) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 4)
      .then([](Window&) { GLO::ListBoxGreenBar = 0xE0FFE0; })
      .select_row("?PAYMENTLIST", 2)  // check 1003
      .click("?PAYMENTLIST", Key::MouseLeft, 0, 1)
      .click("?PAYMENTLIST", Key::MouseLeft, 0, 3)
      .then([](Window& w) {
        EXPECT_EQ(headers(w), (Rows{"Check Number", "Paid Date", "Amount Paid[+]", "Retention Paid"}));
        auto& list = w.control("?PAYMENTLIST");
        EXPECT_EQ(list.selected, 3);
        EXPECT_EQ(klv::rt::clip(list.cell(3, 1)), "1003");
        // Stripes follow the new order and the count is shown.
        EXPECT_EQ(list.cell_colour(2, 1, 1), GLO::ListBoxGreenBar);
        EXPECT_EQ(list.cell_colour(3, 1, 1), -1);
        EXPECT_EQ(klv::rt::clip(w.control("?PAYMENTCOUNT").shown()), "3 Records");
      })
      .press("?Cancel");
  run();
  script.verify_done();
}

TEST_F(UpdateAPVendorSortTest, ShiftClickRestoresTitlesAndCheckOrderAndRowClicksDoNotSort) {
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 4)
      .click("?PAYMENTLIST", Key::MouseLeft, 0, 2)
      .click("?PAYMENTLIST", Key::MouseLeft, 0, 2)
      .click("?PAYMENTLIST", Key::MouseLeft, 2, 1)  // a row, not the header
      .then([](Window& w) {
        EXPECT_EQ(checks(w), (Rows{"1002", "1003", "1001"}));
        EXPECT_EQ(headers(w)[1], "Paid Date[-]");
      })
      .click("?PAYMENTLIST", Key::ShiftMouseLeft, 0, 3)
      .then([](Window& w) {
        EXPECT_EQ(checks(w), (Rows{"1001", "1002", "1003"}));
        EXPECT_EQ(headers(w), (Rows{"Check Number", "Paid Date", "Amount Paid", "Retention Paid"}));
        EXPECT_EQ(w.control("?PAYMENTLIST").selected, 3);  // 1003 was highlighted by the row click
      })
      .press("?Cancel");
  run();
  script.verify_done();
}

// The invoice search shows its results in the order of the invoice list's header sort.
class UpdateAPVendorSearchOrderTest : public FormTest {
 protected:
  void add(klv::rt::Long id, const char* number, klv::rt::Long date, const char* description) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = 7;
    API.PayStatusFlag = "O";
    API.InvoiceNo = number;
    API.InvoiceDate = date;
    API.Description = description;
    API.ApprovedAmount = std::string_view("100.00");
    ASSERT_EQ(APINV.add(), 0);
  }
  static std::string highlighted(Window& w) {
    auto& list = w.control("?BROWSE:2");
    return list.selected >= 1 ? klv::rt::clip(list.cell(list.selected, 3)) : std::string();
  }
};

TEST_F(UpdateAPVendorSearchOrderTest, ResultsFollowTheSortedColumnOrStayInReadingOrder) {
  add_vendor(7, "Acme");
  add(1, "C-3", 80010, "Lumber yard");
  add(2, "A-1", 80030, "Lumber");
  add(3, "B-2", 80020, "Lumber");
  add(4, "D-4", 80000, "Nails");
  struct Case {
    int column;  // 0: no header sort
    int clicks;
    const char* first;
    const char* second;
  } cases[] = {
      {0, 0, "C-3", "A-1"},  // reading order
      {3, 1, "A-1", "B-2"},  // invoice number ascending
      {3, 2, "C-3", "B-2"},  // descending
      {5, 1, "C-3", "B-2"},  // invoice date ascending
      {5, 2, "A-1", "B-2"},  // newest first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "/" + std::to_string(c.clicks));
    ASSERT_TRUE(read_vendor(7));
    ScriptDriver script;
    script.choose("?CURRENTTAB", 6).choose("?INVOICESHEET", 1);
    for (int i = 0; i < c.clicks; ++i) script.click("?BROWSE:2", Key::MouseLeft, 0, c.column);
    script.choose("?SEARCHTYPE", "Description")
        .type("?SEARCHTEXT", "lumber")
        .then([&](Window& w) { EXPECT_EQ(highlighted(w), c.first); })
        .press("?SEARCH")
        .then([&](Window& w) { EXPECT_EQ(highlighted(w), c.second); })
        .press("?Cancel");
    GLOBALREQUEST = ChangeRecord;
    klvap::UpdateAPVendor();
    script.verify_done();
  }
}

TEST_F(UpdateAPVendorSearchOrderTest, InvoiceHeadersSortTheListAndMarkTheColumn) {
  add_vendor(7, "Acme");
  add(1, "C-3", 80010, "lumber yard");
  add(2, "A-1", 80030, "Nails");
  add(3, "B-2", 80020, "Concrete");
  ASSERT_TRUE(read_vendor(7));
  auto column = [](Window& w, int c) {
    std::vector<std::string> out;
    auto& list = w.control("?BROWSE:2");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(klv::rt::clip(list.cell(r, c)));
    return out;
  };
  using Rows = std::vector<std::string>;
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 1)
      .then([&](Window& w) { EXPECT_EQ(column(w, 3), (Rows{"C-3", "A-1", "B-2"})); })  // the order's own
      .click("?BROWSE:2", Key::MouseLeft, 0, 4)
      .then([&](Window& w) {
        EXPECT_EQ(column(w, 3), (Rows{"B-2", "C-3", "A-1"}));  // case does not count
        EXPECT_EQ(w.control("?BROWSE:2").format.columns[3].header.value_or(""), "Description[+]");
      })
      .click("?BROWSE:2", Key::MouseLeft, 0, 4)
      .then([&](Window& w) { EXPECT_EQ(column(w, 3), (Rows{"A-1", "C-3", "B-2"})); })
      .choose("?INVOICESHEET", 2)  // another order clears the header sort
      .then([&](Window& w) {
        EXPECT_EQ(w.control("?BROWSE:2").format.columns[3].header.value_or(""), "Description");
      })
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
}

TEST_F(UpdateAPVendorSearchOrderTest, PurchaseOrderHeadersSortAndReverse) {
  add_vendor(7, "Acme");
  struct Po {
    klv::rt::ULong id;
    const char* number;
    klv::rt::Long issued;
  } pos[] = {{1, "P-2", 80010}, {2, "P-3", 80000}, {3, "P-1", 80020}};
  for (const auto& p : pos) {
    POMASTER.clear();
    POM.POID = p.id;
    POM.VendorID = 7;
    POM.PONumber = p.number;
    POM.IssueDate = p.issued;
    ASSERT_EQ(POMASTER.add(), 0);
  }
  ASSERT_TRUE(read_vendor(7));
  auto numbers = [](Window& w) {
    std::vector<std::string> out;
    auto& list = w.control("?POLIST");
    for (long r = 1; r <= list.row_count(); ++r) out.push_back(klv::rt::clip(list.cell(r, 2)));
    return out;
  };
  using Rows = std::vector<std::string>;
  ScriptDriver script;
  script.choose("?CURRENTTAB", 7)
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"P-1", "P-2", "P-3"})); })  // newest first
      .click("?POLIST", Key::MouseLeft, 0, 2)
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"P-1", "P-2", "P-3"})); })
      .click("?POLIST", Key::MouseLeft, 0, 2)
      .then([&](Window& w) {
        EXPECT_EQ(numbers(w), (Rows{"P-3", "P-2", "P-1"}));
        EXPECT_EQ(w.control("?POLIST").format.columns[1].header.value_or(""), "PO Number[-]");
      })
      .click("?POLIST", Key::MouseLeft, 0, 3)
      .then([&](Window& w) { EXPECT_EQ(numbers(w), (Rows{"P-3", "P-2", "P-1"})); })  // oldest first
      .press("?Cancel");
  GLOBALREQUEST = ChangeRecord;
  klvap::UpdateAPVendor();
  script.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Sort_test
