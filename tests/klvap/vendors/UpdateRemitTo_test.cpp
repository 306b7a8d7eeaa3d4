// The remit-to form: priming from the vendor, captions, phone, map and envelope, text
// cases, field history, rights and delete.
#include "klvap/vendors/UpdateRemitTo.hpp"

#include "klvdata/files/ARSHIPTO.hpp"
#include "platform/rt/ini.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateRemitTo_test {

namespace {

using namespace v3test;
using klv::ui::Window;
namespace Key = klv::ui::Key;

class RemitTo : public CompanyTest {
 protected:
  void SetUp() override {
    CompanyTest::SetUp();
    add_vendor(1042, "Acme Supply");
  }
  static int run(klv::rt::Long request) {
    REPORTFILTER = "AP";
    GLOBALREQUEST = request;
    klvap::UpdateRemitTo();
    return GLOBALRESPONSE;
  }
  static void add_row(klv::rt::ULong id, const char* name, const char* address1) {
    ARSHIPTO.clear();
    ARS.RecordID = id;
    ARS.VendorID = 1042;
    ARS.Name = name;
    ARS.Address1 = address1;
    ASSERT_EQ(ARSHIPTO.add(), 0) << ARSHIPTO.error();
  }
  static bool read_row(klv::rt::ULong id) {
    ARSHIPTO.clear();
    ARS.RecordID = id;
    return ARSHIPTO.get(ARSHIPTO.KeyRecordID) == 0;
  }
};

TEST_F(RemitTo, InsertBelongsToTheVendorWithNoCustomerAndCapitalises) {
  ARSHIPTO.clear();
  ARS.CustomerID = 55;  // whatever customer was last in the buffer
  GLOBALREPORTLIMIT = 1042;
  BoxDriver s;
  s.expect_window("Adding a Remit To Address")
      .type("?ARS:Name", "acme remit center")
      .type("?ARS:Address1", "12 main st")
      .type("?ARS:Phone", "3035551212")
      .then([](Window& w) { EXPECT_EQ(w.control("?ARS:Phone").shown(), "(303) 555-1212"); })
      .press("?OK");
  EXPECT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);
  const auto id = ARS.RecordID;
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(read_row(id));
  EXPECT_EQ(ARS.VendorID, 1042u);
  EXPECT_EQ(ARS.CustomerID, 0);
  EXPECT_EQ(ARS.Name, "Acme Remit Center");
  EXPECT_EQ(ARS.Address1, "12 Main St");
  EXPECT_EQ(ARS.Phone, "(303) 555-1212");
}

TEST_F(RemitTo, MapAndEnvelope) {
  add_row(17, "Acme Remit", "");
  ASSERT_TRUE(read_row(17));
  BoxDriver s;
  s.expect_window("Changing a Remit To Address")
      .press("?MapButton")  // blank address: no map, the focus moves on
      .then([](Window& w) { EXPECT_EQ(w.focus()->equate(), "?ARS:Address1"); })
      .type("?ARS:Address1", "12 Main St")
      .press("?MapButton")
      .answer("&OK", "Maps of addresses are not available here.")
      .press("?PrintEnvelope")
      .expect_window("Envelopes and Labels")
      .then([](Window& w) {
        EXPECT_EQ(klvdata::REPORTFILTER, "ARShipTo  17");
        EXPECT_EQ(w.control("?Address").shown(), "Acme Remit");  // the row as saved
      })
      .press("?Close")
      .press("?Cancel");
  GLOBALREPORTLIMIT = 99;
  EXPECT_EQ(run(ChangeRecord), RequestCancelled);
  s.verify_done();
  EXPECT_EQ(JOBFIELD, "ShipTo");
  EXPECT_EQ(GLOBALREPORTLIMIT, 0);
}

TEST_F(RemitTo, EachFieldKeepsItsOwnCaseAndBlankMeansCapitalised) {
  const std::string setup = klv::rt::clip(INIPATH.str()) + "\\KLSetup.ini";
  ASSERT_TRUE(klv::rt::putini("Brintacor Kelvora", "ARS:Name Case", "UPR", setup));
  add_row(5, "", "");
  ASSERT_TRUE(read_row(5));
  BoxDriver s;
  s.click("?ARS:City", Key::CtrlMouseLeft)
      .menu(1)  // small text
      .type("?ARS:Name", "north yard")
      .type("?ARS:City", "denver west")
      .type("?ARS:Address2", "suite b")
      .press("?OK");
  EXPECT_EQ(run(ChangeRecord), RequestCompleted);
  s.verify_done();
  ASSERT_EQ(s.menus.size(), 1u);
  EXPECT_EQ(s.menus[0].text, "   small text|\x95 Capitalized Text|   ALL CAPS");
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "ARS:City Case", "", setup), "DEF");
  ASSERT_TRUE(read_row(5));
  EXPECT_EQ(ARS.Name, "NORTH YARD");
  EXPECT_EQ(ARS.City, "denver west");
  EXPECT_EQ(ARS.Address2, "Suite B");
}

TEST_F(RemitTo, FieldHistoryRecallsTheLastSavedRow) {
  GLOBALREPORTLIMIT = 1042;
  {
    BoxDriver s;
    s.type("?ARS:Name", "First Remit").type("?ARS:Zip", "80202").press("?OK");
    ASSERT_EQ(run(InsertRecord), RequestCompleted);
  }
  GLOBALREPORTLIMIT = 1042;
  BoxDriver s;
  s.focus("?ARS:Zip").key("?ARS:Zip", Key::CtrlApostrophe).type("?ARS:Name", "Second Remit").press("?OK");
  ASSERT_EQ(run(InsertRecord), RequestCompleted);
  s.verify_done();
  ASSERT_TRUE(read_row(ARS.RecordID));
  EXPECT_EQ(ARS.Name, "Second Remit");
  EXPECT_EQ(ARS.Zip, "80202");
}

TEST_F(RemitTo, WithoutTheRightAChangeOnlyShowsAndAnInsertIsRefused) {
  USERID = "CLK";
  add_row(7, "Acme Remit", "12 Main St");
  ASSERT_TRUE(read_row(7));
  {
    BoxDriver s;
    s.expect_window("View Record")
        .then([](Window& w) { EXPECT_TRUE(w.control("?ARS:Name").read_only); })
        .press("?OK");
    EXPECT_EQ(run(ChangeRecord), RequestCancelled);
    s.verify_done();
  }
  {
    BoxDriver s;
    s.answer("&OK", "You do not have the rights to change vendors.");
    GLOBALREPORTLIMIT = 1042;
    EXPECT_EQ(run(InsertRecord), RequestCancelled);
    s.verify_done();
    EXPECT_EQ(GLOBALREPORTLIMIT, 0);
  }
  {
    BoxDriver s;
    s.answer("&OK");
    ASSERT_TRUE(read_row(7));
    EXPECT_EQ(run(DeleteRecord), RequestCancelled);
  }
  EXPECT_TRUE(read_row(7));
}

TEST_F(RemitTo, DeleteIsCarriedOutWithoutOpeningTheForm) {
  add_row(8, "Old Remit", "1 Old Rd");
  ASSERT_TRUE(read_row(8));
  BoxDriver s;
  s.answer(1);  // Confirm Delete
  EXPECT_EQ(run(DeleteRecord), RequestCompleted);
  s.verify_done();
  EXPECT_FALSE(read_row(8));
}

}  // namespace

}  // namespace vendors_UpdateRemitTo_test
