// The send-to printout of the vendor browse: every column prints, every amount whole.
#include <gtest/gtest.h>

#include "platform/report/render.hpp"
#include "platform/report/text.hpp"
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

namespace {

// The vendor browse's columns (an icon column first, a flag column without heading).
constexpr const char* VendorFormat =
    "10L(2)|*J@n3b@"
    "31R(2)|M*~ID~C(0)@N_6@"
    "128L(2)|M*~Vendor Name~@s50@"
    "10L(2)|M*@s1@"
    "92L(2)|M*~Address~@s50@"
    "38L(2)|M*~External ID~@s20@"
    "48R(2)|M*~Balance~C(0)@n-21.2b@"
    "48R(2)|M*~Paid YTD~C(0)@n-21.2b@"
    "55L(2)|M*~Phone~@s14@"
    "60L(2)|M*~Contact~@s40@"
    "84L(2)|M*~Email~@s60@"
    "75L(2)|M*~DBA Name~@s30@";

TEST(SendToPrintout, TheVendorListPrintsEveryColumnAndEveryAmountWhole) {
  klv::ui::Window host{"Host"};
  auto& list = host.add(klv::ui::ControlKind::List, "?BROWSE:1").list_format(VendorFormat);
  klvdata_lib::SendToParameters p;
  p.List = &list;
  p.HeaderText = "Accounts Payable Vendors";
  p.Rows = [] {
    klvdata_lib::SendToRows rows{{"", "ID", "Vendor Name", "", "Address", "External ID", "Balance", "Paid YTD",
                                  "Phone", "Contact", "Email", "DBA Name"}};
    for (int i = 1; i <= 30; ++i)
      rows.push_back({"1", std::to_string(i), "Consolidated Concrete and Aggregate Supply Company", "*",
                      "12345 Industrial Parkway Suite 400", "EXT-" + std::to_string(i), "195,303.73",
                      "12,345,678.0" + std::to_string(i % 10), "(555) 123-4567", "Margaret Stevens-Holloway",
                      "payables@consolidated-concrete.example.com", "CCAS Building Materials"});
    return rows;
  };
  p.Totals = true;
  p.TotalColumns = {"Balance"};
  klv::report::MemoryPages pages;
  ASSERT_EQ(klvdata_lib::MakeSendToReport(p, pages), 30);
  ASSERT_FALSE(pages.pages.empty());

  klv::report::TextMeasure m;
  std::string all;
  for (const auto& page : pages.pages) {
    all += klv::report::page_text(page, static_cast<klv::report::Long>(pages.pages.size()));
    for (const auto& item : page.items)
      if (auto* t = std::get_if<klv::report::TextRun>(&item)) {
        EXPECT_LE(m.width(t->text, t->font), t->width + 1) << "cut: " << t->text;
      }
  }
  auto count = [&](const std::string& s) {
    std::size_t n = 0;
    for (auto at = all.find(s); at != std::string::npos; at = all.find(s, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("|195,303.73|"), 30u);
  EXPECT_EQ(count("|12,345,678.03|"), 3u);
  EXPECT_EQ(count("|5,859,111.90|"), 1u);  // the total, whole
  for (const char* heading : {"|ID|", "|Phone|", "|Contact|", "|Email|", "|DBA Name|", "|Paid YTD|"})
    EXPECT_GE(count(heading), 1u) << heading;
  // The icon column prints no numbers of pictures.
  EXPECT_EQ(count("|1|\n"), 1u) << "only vendor 1's ID is a lone 1";
}

}  // namespace
