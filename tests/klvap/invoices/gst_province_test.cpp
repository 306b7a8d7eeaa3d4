// The trade invoice form of a Canadian company: its GST row and the province the invoice
// takes from the company and from its own vendor.
#include <gtest/gtest.h>

#include <string>

#include "invoice_form_fixture.hpp"
#include "platform/ui/window.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace invoices_gst_province_test {

namespace {

using namespace invtest;
using klv::ui::Window;

class GstProvinceTest : public InvoiceFormTest {
 protected:
  void SetUp() override {
    InvoiceFormTest::SetUp();
    COUNTRY = "Canada";
    edit_systems([](auto& s) {
      s.VATaxPercent = 5;
      s.VATAbbreviation = "GST";
      s.State = "BC";
    });
    // A Vancouver vendor, and a Winnipeg one that comes last by name (after "Zeta Old").
    add_vendor(20, "Coast Lumber", 1, [](APVENDOR_Record& v) { v.State = "BC"; });
    add_vendor(21, "Zulu Prairie Supply", 1, [](APVENDOR_Record& v) { v.State = "MB"; });
  }
};

TEST_F(GstProvinceTest, ANewInvoiceShowsTheGstPercentAndTheProvinceOfTheCompanyOrItsVendor) {
  batch_in_buffer();
  BoxDriver script;
  script
      .then([](Window& w) {
        EXPECT_TRUE(w.control("?SYS:VATAXPERCENT").visible());
        EXPECT_EQ(clip(w.control("?SYS:VATAXPERCENT").shown()), "5.0%");
        EXPECT_EQ(clip(w.control("?SYS:VATABBREVIATION").shown()), "GST");
        EXPECT_EQ(clip(APIB.PSTPROVINCE), "BC");  // the company's, no vendor chosen yet
      })
      .type("?ENTEREDVENDOR", "20")
      .then([](Window& w) {
        EXPECT_EQ(clip(APIB.PSTPROVINCE), "BC");
        EXPECT_EQ(clip(w.control("?PSTPROVINCEPERCENT").shown()), "7.000%");
      })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

// The vendor name list leaves the last vendor by name (the Winnipeg one) in the buffer: it is
// not the invoice's. A company in Canada without a GST percent primes no province, and
// choosing a vendor gives none either.
TEST_F(GstProvinceTest, ANewInvoiceTakesNoProvinceFromAVendorThatIsNotItsOwn) {
  edit_systems([](auto& s) { s.VATaxPercent = 0; });
  batch_in_buffer();
  BoxDriver script;
  script.then([](Window&) { EXPECT_EQ(clip(APIB.PSTPROVINCE), ""); })
      .type("?ENTEREDVENDOR", "20")
      .then([](Window&) { EXPECT_EQ(clip(APIB.PSTPROVINCE), ""); })
      .press("?CANCEL");
  run_form(InsertRecord);
  script.verify_done();
}

TEST_F(GstProvinceTest, AnInvoiceOpenedForChangeTakesItsOwnVendorsProvince) {
  const auto bc = add_invoice(20, "BC-1", {{"100.00", 1}});
  const auto mb = add_invoice(21, "MB-1", {{"100.00", 1}});
  for (const auto& [id, province] : {std::pair{bc, "BC"}, std::pair{mb, "MB"}}) {
    ASSERT_TRUE(read_invoice(id));
    batch_in_buffer();
    BoxDriver script;
    script.then([&](Window&) { EXPECT_EQ(clip(APIB.PSTPROVINCE), province) << id; }).press("?CANCEL");
    ASSERT_TRUE(read_invoice(id));
    run_form(ChangeRecord);
    script.verify_done();
  }
}

}  // namespace

}  // namespace invoices_gst_province_test
