// The 1099 previews: each form's allocation table, resets and by-hand sums; the recipient
// lines; the windows' modes, the "Figure Mismatch" refusal, the box code reaching the vendor
// only on OK, the NEC box 1 taking the amount, the masked recipient id and the right to
// change vendors.
#include "klvap/tax1099/Preview1099.hpp"

#include <gtest/gtest.h>

#include "desk_fixture.hpp"
#include "platform/ui/script_driver.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace tax1099_Preview1099_test {

namespace {

using namespace desk_test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
using klvap::tax1099::AllocationBalances;
using klvap::tax1099::PreviewForm;
using klvap::tax1099::ResetAllocation;
using Money = klv::rt::Decimal<11, 2>;

Money money(const char* s) { return Money(std::string_view(s)); }

TEST(Allocation, EachFormsTableResetsAndSums) {
  APHIST_Record r{};
  r.Amount = std::string_view("1000.00");
  r.Box7 = std::string_view("1.00");  // the direct-sales mark
  r.Box1 = std::string_view("5.00");
  ResetAllocation(PreviewForm::Misc, r, 3);
  EXPECT_TRUE(r.Box1.is_zero());
  EXPECT_EQ(r.Box3, money("1000.00"));
  EXPECT_EQ(r.Box7, money("1.00"));  // kept through every reset
  for (int code : {0, 7, 99}) {
    ResetAllocation(PreviewForm::Misc, r, code);
    EXPECT_TRUE(r.Box3.is_zero()) << code;  // a code without a box: the amount goes nowhere
  }
  ResetAllocation(PreviewForm::Int, r, 9);
  EXPECT_EQ(r.Box9, money("1000.00"));
  r.Box14 = std::string_view("3.00");
  ResetAllocation(PreviewForm::Div, r, 2);
  EXPECT_TRUE(r.Box14.is_zero());
  EXPECT_TRUE(r.Box9.is_zero());
  EXPECT_EQ(r.Box2, money("1000.00"));
  EXPECT_EQ(klvap::tax1099::AllocationCodes(PreviewForm::Int), (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11}));
  EXPECT_EQ(klvap::tax1099::AllocationCodes(PreviewForm::Misc),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 13, 14}));

  APHIST_Record h{};
  h.Amount = std::string_view("1000.00");
  h.Box1 = std::string_view("600.00");
  h.Box3 = std::string_view("400.00");
  h.Box7 = std::string_view("1.00");  // MISC: a mark, not summed
  EXPECT_TRUE(AllocationBalances(PreviewForm::Misc, h));
  h.Box3 = std::string_view("300.00");
  EXPECT_FALSE(AllocationBalances(PreviewForm::Misc, h));
  h.Box7 = std::string_view("100.00");  // DIV: box 7 is foreign tax paid, summed
  EXPECT_TRUE(AllocationBalances(PreviewForm::Div, h));
  EXPECT_FALSE(AllocationBalances(PreviewForm::Misc, h));
}

TEST(RecipientLines, LastFirstNamesDbaAndTheCityLine) {
  APVENDOR_Record v{};
  v.VendorName = "Smith; John";
  v.Address = "12 Elm St";
  v.City = "Boise";
  v.State = "ID";
  v.Zip = "83702-1234";
  auto l = klvap::tax1099::RecipientLines({}, v);
  EXPECT_EQ(l[0], "John Smith");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], "12 Elm St");
  EXPECT_EQ(l[4], "Boise, ID  83702-1234");
  v.VendorName = ";Leading";  // at the first position: kept
  v.DBA = 1;
  v.DBAName = "Smith Hauling";
  l = klvap::tax1099::RecipientLines({}, v);
  EXPECT_EQ(l[0], ";Leading");  // the name that goes with the TIN first
  EXPECT_EQ(l[1], "dba Smith Hauling");
  v.DBAName = "";  // no DBA name: no dba line
  l = klvap::tax1099::RecipientLines({}, v);
  EXPECT_EQ(l[1], "");
  // An address in Canada or abroad ends with its country.
  v.City = "Toronto";
  v.State = "ON";
  v.Zip = "M5R 2A5";
  EXPECT_EQ(klvap::tax1099::RecipientLines({}, v)[4], "Toronto, ON  M5R 2A5 CANADA");
  v.City = "Hamilton";
  v.State = "";
  v.Zip = "HM 12";
  v.Country = "Bermuda";
  EXPECT_EQ(klvap::tax1099::RecipientLines({}, v)[4], "Hamilton  HM 12 BERMUDA");
}

class Preview : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    add_vendor(20, "Cedar Rentals", 1, 1, "12-3456789");
    add_history(20, 2025, "1000.00");
  }
  // The vendor form's buffers: the vendor with the given box code, the row as stored.
  static void load(int box) {
    ASSERT_TRUE(read_vendor(20));
    APV.Print1099Box = static_cast<klv::rt::Byte>(box);
    ASSERT_TRUE(read_history(20, 2025));
  }
  static int run(void (*preview)(), klv::rt::Long request = ChangeRecord) {
    GLOBALREQUEST = request;
    preview();
    return GLOBALRESPONSE;
  }
  static void store(const char* box1, const char* box3) {
    ASSERT_TRUE(read_history(20, 2025));
    APH.Box1 = std::string_view(box1);
    APH.Box3 = std::string_view(box3);
    ASSERT_EQ(APHIST.put(), 0);
  }
};

TEST_F(Preview, ByHandTheBoxesMustAddUpAndOkSetsTheCode99) {
  store("600.00", "300.00");
  load(99);
  ScriptDriver s;
  s.expect_window("Previewing 1099-MISC")
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?BoxCode").disabled);
        EXPECT_FALSE(w.control("?BoxGroup").disabled);
        EXPECT_EQ(klv::rt::clip(w.control("?RecipientId").shown()), "XX-XXX6789");
      })
      .press("?OK")
      .answer("&OK", "Please make sure the total of all the boxes is equal|to the amount at the top of the window.")
      .type("?Box3", "400")
      .press("?OK");
  EXPECT_EQ(run(&klvap::tax1099::Preview1099Misc), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(s.transcript_text().find("3456789"), std::string::npos);
  EXPECT_EQ(APV.Print1099Box, 99);
  ASSERT_TRUE(read_history(20, 2025));
  EXPECT_EQ(APH.Box1, money("600.00"));
  EXPECT_EQ(APH.Box3, money("400.00"));
}

// A vendor reported in full in box 1 is divided by hand: the list, disabled, still shows 1
// when OK sets the code 99, and the vendor keeps 99 with the row's boxes as divided (the
// MISC and INT second entry is box 2, the DIV one box 1b).
TEST_F(Preview, ADivisionByHandKeepsTheCode99OnEveryForm) {
  struct Case {
    const char* title;
    void (*preview)();
    klv::rt::Byte type;
    Money APHIST_Record::*second;
  };
  const Case cases[] = {
      {"Previewing 1099-MISC", &klvap::tax1099::Preview1099Misc, 1, &APHIST_Record::Box2},
      {"Previewing 1099-INT", &klvap::tax1099::Preview1099Int, 2, &APHIST_Record::Box2},
      {"Form 1099-DIV Preview", &klvap::tax1099::Preview1099Div, 4, &APHIST_Record::Box1b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    store("0", "0");
    load(1);
    APV.Print1099 = c.type;
    ScriptDriver s;
    s.expect_window(c.title)
        .then([](Window& w) { EXPECT_EQ(w.control("?BoxCode").shown(), "1"); })
        .choose("?CustomAllocation", "Allocate to multiple boxes by hand")
        .then([](Window& w) { EXPECT_TRUE(w.control("?BoxCode").disabled); })
        .type("?Box1", "600")
        .type("?Box2", "400")
        .press("?OK");
    EXPECT_EQ(run(c.preview), RequestCompleted);
    s.verify_done();
    EXPECT_EQ(APV.Print1099Box, 99);
    ASSERT_TRUE(read_history(20, 2025));
    EXPECT_EQ(APH.Box1, money("600.00"));
    EXPECT_EQ(APH.*(c.second), money("400.00"));
  }
}

TEST_F(Preview, FullAmountFromOneBoxAndTheChoiceReachesTheVendorOnlyOnOk) {
  store("600.00", "400.00");
  load(99);
  {
    ScriptDriver s;  // back to one box: cleared, and 99 puts the amount nowhere
    s.choose("?CustomAllocation", "Report full amount in box")
        .then([](Window& w) {
          EXPECT_TRUE(w.control("?BoxGroup").disabled);
          EXPECT_TRUE(APH.Box1.is_zero());
          EXPECT_TRUE(APH.Box3.is_zero());
        })
        .choose("?BoxCode", "5")
        .then([](Window&) { EXPECT_EQ(APH.Box5, money("1000.00")); })
        .press("?Cancel");
    EXPECT_EQ(run(&klvap::tax1099::Preview1099Misc), RequestCancelled);
    s.verify_done();
    EXPECT_EQ(APV.Print1099Box, 99);  // Cancel: the vendor as it was
    ASSERT_TRUE(read_history(20, 2025));
    EXPECT_EQ(APH.Box1, money("600.00"));
  }
  load(99);
  ScriptDriver s;
  s.choose("?CustomAllocation", "Report full amount in box")
      .choose("?BoxCode", "5")
      .type("?APH:Amount", "1250")  // the full amount follows the total
      .press("?OK");
  EXPECT_EQ(run(&klvap::tax1099::Preview1099Misc), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(APV.Print1099Box, 5);
  ASSERT_TRUE(read_history(20, 2025));
  EXPECT_EQ(APH.Box5, money("1250.00"));
  EXPECT_TRUE(APH.Box1.is_zero());
  EXPECT_TRUE(APH.Box3.is_zero());
}

TEST_F(Preview, ACodeZeroOpensWithEveryBoxAtZero) {
  store("600.00", "400.00");
  load(0);
  ScriptDriver s;
  s.then([](Window&) {
     EXPECT_TRUE(APH.Box1.is_zero());
     EXPECT_TRUE(APH.Box3.is_zero());
   }).press("?Cancel");
  run(&klvap::tax1099::Preview1099Misc);
  s.verify_done();
}

TEST_F(Preview, NecBoxOneTakesTheAmountAtEveryOpeningAndTheCodeStays) {
  store("75.00", "0");
  load(4);
  APV.Print1099 = 3;
  ScriptDriver s;
  s.expect_window("Previewing 1099-NEC")
      .then([](Window& w) {
        EXPECT_EQ(w.find("?BoxCode"), nullptr);
        EXPECT_EQ(APH.Box1, money("1000.00"));
      })
      .type("?Box2", "120")  // box 4, federal income tax withheld
      .press("?OK");
  EXPECT_EQ(run(&klvap::tax1099::Preview1099Nec), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(APV.Print1099Box, 4);
  ASSERT_TRUE(read_history(20, 2025));
  EXPECT_EQ(APH.Box1, money("1000.00"));
  EXPECT_EQ(APH.Box4, money("120.00"));
}

TEST_F(Preview, WithoutTheRightOkOnlyCloses) {
  USERID = "CLK";
  load(3);
  ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_TRUE(w.control("?APH:Amount").read_only);
     EXPECT_TRUE(w.control("?BoxCode").disabled);
   }).press("?OK");
  EXPECT_EQ(run(&klvap::tax1099::Preview1099Int), RequestCancelled);
  s.verify_done();
  ASSERT_TRUE(read_history(20, 2025));
  EXPECT_TRUE(APH.Box3.is_zero());  // nothing saved
}

}  // namespace

}  // namespace tax1099_Preview1099_test
