// The print dispatch for one waiver: REPORTFILTER's choices, the customer's payer block
// for the user-designed forms, the run selector 1, and a missing settings row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klvap/liens/PrintLienWaiversCust.hpp"
#include "klvdata/files/ARCUST.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "liens_fixture.hpp"

namespace {

using lientest::BoxDriver;
using lientest::Waiver;
using namespace klvdata;

class LienDispatch : public lientest::LienTest {
 protected:
  void SetUp() override {
    LienTest::SetUp();
    // The company and the customer differ in name, so a test can tell which of them was taken as
    // payer.
    COMPANYNAME = "Test Builders";
    SYSTEMS.clear();
    const bool found = SYSTEMS.set() == 0 && SYSTEMS.next() == 0;
    SYS.CompanyName = "Test Builders";
    SYS.Phone = "559-555-0100";
    // Changes the settings row if there is one and adds it otherwise, so the fixture works from
    // either state.
    ASSERT_EQ(found ? SYSTEMS.put() : SYSTEMS.add(), 0);
    ARCUST.clear();
    ARC.CustomerID = 9;
    ARC.CustomerName = "Owner Holdings";
    ARC.Address = "9 Bay Rd";
    ARC.City = "Visalia";
    ARC.State = "CA";
    ARC.Zip = "93291";
    ASSERT_EQ(ARCUST.add(), 0);
  }
  void dispatch(const std::string& filter, klv::rt::ULong id, BoxDriver& s) {
    REPORTFILTER = filter;
    GLOBALREPORTLIMIT = static_cast<klv::rt::Long>(id);
    // 9 here and 0 for the preview are values the dispatch must replace; the tests look for 1 in
    // both.
    DECIMALVARIABLE = 9;
    GLO::PrintPreview = 0;
    klvap::PrintLienWaiversCust();
    s.verify_done();
  }
};

TEST_F(LienDispatch, ReportFilterChoosesTypesAndNotary) {
  settings(1, 1, 1, 1);
  const auto other = waiver(Waiver{});
  const auto id = waiver(Waiver{});
  struct Case {
    std::string filter, types;
    int notary;
  };
  // By position the filter's characters stand for CF, CP, UF, UP and notary. Only a 1 chooses: a
  // short filter leaves the rest off, and in "x1y1" the letters count as off, which gives CP and
  // UP. The types are passed on in a fixed order, CP, CF, UP, UF, whatever the filter's order.
  for (const Case& c : std::vector<Case>{{"01001", "CP", 1},
                                         {"1", "CF", 0},
                                         {"00100", "UF", 0},
                                         {"0001", "UP", 0},
                                         {"11111", "CPCFUPUF", 1},
                                         {"10100", "CFUF", 0},
                                         {"00001", "", 1},
                                         {"x1y1", "CPUP", 0}}) {
    SCOPED_TRACE(c.filter);
    calls.clear();
    BoxDriver s;
    dispatch(c.filter, id, s);
    EXPECT_TRUE(s.boxes.empty());
    EXPECT_EQ(klvap::LienModule().Notary, c.notary);
    EXPECT_EQ(GLO::PrintPreview, 1);
    EXPECT_EQ(DECIMALVARIABLE.to_string(), "1");
    // Notary alone chooses no form, so nothing is printed, though the notary flag and the preview
    // are still set.
    if (c.types.empty()) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].procedure, "PrintAPLienRelease");
    EXPECT_EQ(calls[0].types, c.types);
    EXPECT_EQ(calls[0].selector, "1");
    // Only the waiver asked for is tagged, though another one is on file.
    EXPECT_EQ(calls[0].tags, std::vector<klv::rt::Long>{static_cast<klv::rt::Long>(id)});
  }
  EXPECT_NE(other, id);
  EXPECT_EQ(clip(klvap::LienModule().PayeeString), "Test Builders");
}

TEST_F(LienDispatch, UserDesignedFormsTakeTheCustomerAsPayerAndQueueTheOneWaiver) {
  std::filesystem::create_directories(root / "co" / "forms");
  { std::ofstream(root / "co" / "forms" / "uf.frm") << "form"; }
  // 3 marks a type as user-designed and 1 as built in. CF is given no file name and UF a file that
  // exists.
  settings(/*cp*/ 1, /*up*/ 1, /*cf*/ 3, /*uf*/ 3, "", "forms/uf.frm");
  Waiver w;
  w.vendor = 0;
  const auto earlier = waiver(w);
  const auto id = waiver(w);
  // Another waiver queued from before is taken off; another user's queue stays.
  USERID = "CLK";
  TAGQUE.free();
  TAGQUE.buf.TAGID = static_cast<klv::rt::Long>(earlier);
  TAGQUE.add();
  // Each user now has the earlier waiver queued, so the dispatch has a row to replace and a row to
  // leave.
  klvap::BuildLienPrintQueue(-1);
  USERID = "ADM";
  TAGQUE.free();
  TAGQUE.buf.TAGID = static_cast<klv::rt::Long>(earlier);
  TAGQUE.add();
  klvap::BuildLienPrintQueue(-1);

  BoxDriver s;
  s.answer("&OK", "FormMaker filename:  does not exist.");  // CF has no file
  dispatch("11101", id, s);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].procedure, "PrintAPLienRelease");
  // The first call carries all three chosen types, the designed ones among them. The designed form
  // then runs for UF only, since CF was stopped by the message.
  EXPECT_EQ(calls[0].types, "CPCFUF");
  EXPECT_EQ(calls[0].notary, 1);
  EXPECT_EQ(calls[1].procedure, "PrintAPLienReleaseFM");
  // The folder is split off; the form is handed over by its bare file name.
  EXPECT_EQ(calls[1].form_file, "uf.frm");
  EXPECT_EQ(queue_of("ADM"), std::vector<klv::rt::ULong>{id});
  EXPECT_EQ(queue_of("CLK"), std::vector<klv::rt::ULong>{earlier});
  const auto& m = klvap::LienModule();
  EXPECT_EQ(clip(m.CompanyName), "Owner Holdings");
  EXPECT_EQ(clip(m.CompanyAddress1), "9 Bay Rd");
  EXPECT_EQ(clip(m.CompanyCity), "Visalia");
  EXPECT_EQ(clip(m.CompanyZip), "93291");
  // Name and address come from the customer, but the phone is the one in the company's settings
  // row.
  EXPECT_EQ(clip(m.CompanyPhone), "559-555-0100");
}

TEST_F(LienDispatch, MissingSettingsRowIsToldAndNothingPrints) {
  const auto id = waiver(Waiver{});
  BoxDriver s;
  s.answer("&OK");
  // CP is chosen, so the empty call list comes from the missing row and not from an empty choice.
  dispatch("01000", id, s);
  ASSERT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.boxes[0].text.find("This station looked for the saved report settings and found nothing on file"), 0u)
      << s.boxes[0].text;
  EXPECT_TRUE(calls.empty());
  APLIMITS.clear();
  APL.Report = "Lien Waivers";
  // Reads the row by its key to show that the dispatch did not add one with default values.
  EXPECT_NE(APLIMITS.get(APLIMITS.KeyReport), 0);  // not created
}

}  // namespace
