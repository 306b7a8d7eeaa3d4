// Vendor search: the in-memory substring search and its header sorts.
#include "klvap/vendors/SearchAPVendor.hpp"

#include <string>
#include <vector>

#include "platform/rt/text.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_SearchAPVendor_test {

namespace {

using namespace v1test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

// The vendor ids the result list shows, top to bottom.
std::vector<unsigned> ids(Window& w) {
  std::vector<unsigned> out;
  auto& list = w.control("?LIST1");
  for (long r = 1; r <= list.row_count(); ++r) out.push_back(std::stoul(klv::rt::clip(klv::rt::left(list.cell(r, 1)))));
  return out;
}

class SearchAPVendorTest : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    add_vendor({1, "SMITH SUPPLY", 1, "1 Main St", "Denver", "CO", "80201", "X-9"});
    add_vendor({2, "Blacksmith Inc", 1, "9 Forge Rd", "Boulder", "CO", "80301"});
    add_vendor({3, "Acme Lumber", 0, "5 Elm", "Denver", "CO", "80202"});
    add_vendor({4, "Zenith Paint", 1, "", "", "", "99999"});
    klvap::SearchShowActive = 1;
    klvap::SearchShowInactive = 1;
    klvap::SearchVendorID = 0;
  }
};

TEST_F(SearchAPVendorTest, FindsFragmentsOfNameCityAndZipIgnoringCaseAndOkReturnsTheVendor) {
  ScriptDriver script;
  script.then([](Window& w) {
          EXPECT_EQ(ids(w), (std::vector<unsigned>{3, 2, 1, 4}));  // blank text: all, by name
          EXPECT_EQ(klv::rt::clip(w.control("?LIST1").cell(2, 4)), "9 Forge Rd, Boulder, CO 80301");
          EXPECT_EQ(klv::rt::clip(w.control("?LIST1").cell(4, 4)), " 99999");
        })
      .type("?SEARCHTEXT", "smith")
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{2, 1})); })
      .type("?SEARCHTEXT", "denver")
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{3, 1})); })
      .type("?SEARCHTEXT", "8030")
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{2})); })
      .type("?SEARCHTEXT", " smith")  // a leading blank: only fragments after a blank
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{1})); })
      .type("?SEARCHTEXT", "x-9 smith")  // the external id and the name joined by a blank
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{1})); })
      .type("?SEARCHTEXT", "nothing like it")
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST1").row_count(), 0); })
      .type("?SEARCHTEXT", "co")
      .select_row("?LIST1", 2)
      .press("?OK");
  klvap::SearchAPVendor();
  script.verify_done();
  EXPECT_EQ(klvap::SearchVendorID, 2u);
}

TEST_F(SearchAPVendorTest, TheFilterFlagsAndIdZeroDecideWhoIsListedAndCancelChoosesNothing) {
  add_vendor({0, "Stray Row"});
  APV.VendorID = 0;  // the add numbered it; put a real id-0 row back
  ASSERT_EQ(APVENDOR.put(), 0);
  klvap::SearchShowInactive = 0;
  ScriptDriver script;
  script.then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{2, 1, 4})); }).press("?CANCEL");
  klvap::SearchAPVendor();
  script.verify_done();
  EXPECT_EQ(klvap::SearchVendorID, 0u);
}

TEST_F(SearchAPVendorTest, HeaderClicksSortAscendingThenDescendingAndTheSortSurvivesASearch) {
  ScriptDriver script;
  script.select_row("?LIST1", 3)  // vendor 1
      .click("?LIST1", Key::MouseLeft, 0, 1)
      .then([](Window& w) {
        EXPECT_EQ(ids(w), (std::vector<unsigned>{1, 2, 3, 4}));
        EXPECT_EQ(w.control("?LIST1").format.columns[0].header, "Vendor ID[+]");
        EXPECT_EQ(w.control("?LIST1").selected, 1);  // the highlighted vendor stays highlighted
        EXPECT_EQ(w.control("?LIST1").cell_colour(1, 1, 1), GLO::ListBoxGreenBar);
        EXPECT_EQ(w.control("?LIST1").cell_colour(2, 1, 1), -1);
      })
      .click("?LIST1", Key::MouseLeft, 0, 1)
      .then([](Window& w) {
        EXPECT_EQ(ids(w), (std::vector<unsigned>{4, 3, 2, 1}));
        EXPECT_EQ(w.control("?LIST1").format.columns[0].header, "Vendor ID[-]");
      })
      .type("?SEARCHTEXT", "co")
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{3, 2, 1})); })
      .click("?LIST1", Key::MouseLeft, 0, 1)
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{1, 2, 3})); })
      .click("?LIST1", Key::Shift | Key::MouseLeft, 0, 2)
      .then([](Window& w) {
        EXPECT_EQ(w.control("?LIST1").format.columns[0].header, "Vendor ID");
        EXPECT_EQ(ids(w), (std::vector<unsigned>{3, 2, 1}));
      })
      .type("?SEARCHTEXT", "")
      .press("?SEARCH")
      .then([](Window& w) { EXPECT_EQ(ids(w), (std::vector<unsigned>{3, 2, 1, 4})); })
      .press("?CANCEL");
  klvap::SearchAPVendor();
  script.verify_done();
}

}  // namespace

}  // namespace vendors_SearchAPVendor_test
