// The vendor form's invoice history: the lists by pay status and the invoice search.
#include <gtest/gtest.h>

#include <string>

#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APINVPMT.hpp"
#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_History_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

class UpdateAPVendorHistoryTest : public FormTest {
 protected:
  void add(klv::rt::Long id, klv::rt::Long vendor, const char* status, const char* number, const char* description) {
    APINV.clear();
    API.InvoiceID = id;
    API.VendorID = vendor;
    API.PayStatusFlag = status;
    API.InvoiceNo = number;
    API.Description = description;
    API.ApprovedAmount = std::string_view("100.00");
    ASSERT_EQ(APINV.add(), 0);
  }
};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

TEST_F(UpdateAPVendorHistoryTest, InnerTabsShowTheVendorsInvoicesByStatus) {
  add_vendor(7, "Acme");
  add(1, 7, "O", "A-1", "Lumber");
  add(2, 7, "P", "A-2", "Nails");
  add(3, 7, "R", "A-3", "Paint");
  add(4, 8, "O", "B-1", "Other vendor");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(w.control("?TAB:6").font_weight, 700); })
      .choose("?CURRENTTAB", 6)
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:2").row_count(), 3); })
      .choose("?INVOICESHEET", 2)
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:2");
        ASSERT_EQ(list.row_count(), 2);
        EXPECT_EQ(list.find_row("A-2"), 0);
      })
      .choose("?INVOICESHEET", 3)
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:2");
        ASSERT_EQ(list.row_count(), 1);
        EXPECT_EQ(klv::rt::clip(list.cell(1, 3)), "A-2");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorHistoryTest, SearchComparesTheTypedTextAsAValue) {
  add_vendor(7, "Acme");
  add(1, 7, "O", "A-1", "Lumber for the deck");
  add(2, 7, "O", "A-2", "O'Brien nails");
  add(3, 7, "P", "A-3", "Deck paint");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?SEARCHTYPE", "Description")
      // Text that would break or widen an expression finds only what it literally says.
      .type("?SEARCHTEXT", "x' OR '1'='1")
      .answer("&OK", "No invoices found within selected search criteria.")
      .type("?SEARCHTEXT", "o'brien")
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:2");
        ASSERT_GT(list.selected, 0);
        EXPECT_EQ(klv::rt::clip(list.cell(list.selected, 3)), "A-2");
      })
      .type("?SEARCHTEXT", "deck")
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:2");
        ASSERT_GT(list.selected, 0);
        EXPECT_EQ(klv::rt::clip(list.cell(list.selected, 3)), "A-1");
      })
      .press("?SEARCH")  // the next one found
      .then([](Window& w) {
        auto& list = w.control("?BROWSE:2");
        ASSERT_GT(list.selected, 0);
        EXPECT_EQ(klv::rt::clip(list.cell(list.selected, 3)), "A-3");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorHistoryTest, PaymentsAreGroupedByTransactionAndShowWhatTheyPaid) {
  add_vendor(7, "Acme");
  add(1, 7, "P", "A-1", "Lumber");
  add(2, 7, "P", "A-2", "Nails");
  add(3, 7, "P", "A-3", "Paint");
  GLO::ListBoxGreenBar = 0xE0FFE0;
  struct Pay {
    klv::rt::Long invoice;
    klv::rt::ULong transaction;
    const char* check;
    klv::rt::Long date;
    const char* amount;
  } pays[] = {{1, 500, "1001", 80000, "40.00"}, {2, 500, "1001", 80000, "60.00"}, {3, 501, "1002", 80010, "25.00"}};
  for (const auto& p : pays) {
    APINVPMT.clear();
    APIP.VendorID = 7;
    APIP.InvoiceID = p.invoice;
    APIP.GLTID = p.transaction;
    APIP.CheckNo = p.check;
    APIP.PaidDate = p.date;
    APIP.AmountPaid = std::string_view(p.amount);
    ASSERT_EQ(APINVPMT.add(), 0);
  }
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 6)
      .choose("?INVOICESHEET", 4)
      .then([](Window& w) {
        auto& pays = w.control("?PAYMENTLIST");
        ASSERT_EQ(pays.row_count(), 2);
        EXPECT_EQ(klv::rt::clip(pays.cell(1, 1)), "1002");  // newest first
        EXPECT_EQ(klv::rt::clip(pays.cell(2, 3)).substr(klv::rt::clip(pays.cell(2, 3)).find_first_not_of(' ')), "100.00");
        EXPECT_EQ(pays.cell_colour(2, 1, 1), 0xE0FFE0);
        EXPECT_EQ(pays.cell_colour(1, 1, 1), -1);  // even rows striped
        EXPECT_EQ(klv::rt::clip(w.control("?PAYMENTCOUNT").shown()), "2 Records");
        EXPECT_FALSE(w.control("?BROWSE:2").visible());
        EXPECT_EQ(w.control("?PAYMENTDISTRIBUTIONLIST").row_count(), 1);  // the first payment's invoice
      })
      .select_row("?PAYMENTLIST", 2)
      .then([](Window& w) {
        auto& dist = w.control("?PAYMENTDISTRIBUTIONLIST");
        ASSERT_EQ(dist.row_count(), 2);
        EXPECT_EQ(klv::rt::clip(dist.cell(1, 1)), "A-1");
        EXPECT_EQ(klv::rt::clip(dist.cell(2, 1)), "A-2");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

}  // namespace

namespace {

// A new vendor lists no invoices, also when the record buffer held another vendor's row
// when the form opened.
TEST_F(UpdateAPVendorHistoryTest, ANewVendorListsNoneOfTheVendorLastRead) {
  add_vendor(7, "Seven");
  add(1, 7, "O", "A-1", "first");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver s;
  s.choose("?CURRENTTAB", 6)
      .then([](Window& w) { EXPECT_EQ(w.control("?BROWSE:2").row_count(), 0); })
      .press("?Cancel");
  run(InsertRecord);
  s.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_History_test
