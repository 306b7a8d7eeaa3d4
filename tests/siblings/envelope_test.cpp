// Envelopes and labels: the address of the record REPORTFILTER names, and the page.
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "platform/report/render.hpp"
#include "siblings/klvmisc/BROWSEENVELOPE.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using namespace klvdata;

// One vendor with a full address and one ship-to record without state or zip, so both shapes of
// the city line are covered: "Denver, CO  80202" and plain "Boulder".
class Envelope : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    APVENDOR.clear();
    APV.VendorID = 1042;
    APV.VendorName = "Acme Supply";
    APV.Address = "12 Main St";
    APV.City = "Denver";
    APV.State = "CO";
    APV.Zip = "80202";
    ASSERT_EQ(APVENDOR.add(), 0);
    ARSHIPTO.clear();
    ARS.RecordID = 17;
    ARS.VendorID = 1042;
    ARS.Name = "Acme Remit Center";
    ARS.Address1 = "PO Box 9";
    ARS.Address2 = "Dept 4";
    ARS.City = "Boulder";
    ASSERT_EQ(ARSHIPTO.add(), 0);
  }
};

TEST_F(Envelope, TheTagAndIdNameTheAddress) {
  APVENDOR.clear();
  APV.VendorName = "In the buffer";
  // The filter is a tag, two spaces and the record's id. The vendor is read from the file, so the
  // name typed into the buffer above must not appear in the address.
  REPORTFILTER = "APVendor  1042";
  EXPECT_EQ(klvmisc::EnvelopeAddress(), (std::vector<std::string>{"Acme Supply", "12 Main St", "Denver, CO  80202"}));
  EXPECT_EQ(APV.VendorName, "In the buffer");  // the buffer is left as it was
  REPORTFILTER = "ARShipTo  17";
  EXPECT_EQ(klvmisc::EnvelopeAddress(), (std::vector<std::string>{"Acme Remit Center", "PO Box 9", "Dept 4", "Boulder"}));
  // Each of these gives no address: id zero, an id not on file, no id, an id with a letter in it,
  // an unknown tag, and a tag followed by one space instead of two.
  for (const char* f : {"ARShipTo  0", "ARShipTo  99", "APVendor  ", "APVendor  12x", "Customer  1042", "APVendor 1042"}) {
    REPORTFILTER = f;
    EXPECT_TRUE(klvmisc::EnvelopeAddress().empty()) << f;
  }
}

TEST_F(Envelope, EnvelopeAndLabelPages) {
  const std::vector<std::string> lines = {"Acme Supply", "12 Main St", "Denver, CO  80202"};
  klv::report::MemoryPages envelope, label;
  // The first argument picks the page: 1 makes the envelope, 2 the label.
  klvmisc::MakeEnvelope(1, lines, envelope);
  klvmisc::MakeEnvelope(2, lines, label);
  ASSERT_EQ(envelope.pages.size(), 1u);
  ASSERT_EQ(label.pages.size(), 1u);
  EXPECT_EQ(envelope.pages[0].width, 9500);
  EXPECT_EQ(envelope.pages[0].height, 4125);
  const std::string text = klv::report::page_text(envelope.pages[0], 1);
  for (const auto& l : lines) EXPECT_NE(text.find(l), std::string::npos) << text;
  // The loop above has already shown that both texts are on the page, so a missing one cannot
  // satisfy this order check.
  EXPECT_LT(text.find("Acme Supply"), text.find("Denver, CO  80202"));
  EXPECT_EQ(label.pages[0].width, 8500);
}

}  // namespace
