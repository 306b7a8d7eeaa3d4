// The misc library's text services: the text-case store, date keys, phone and ZIP edits.
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/EDITDATE.hpp"
#include "siblings/klvmisc/EDITPHONENUM.hpp"
#include "siblings/klvmisc/EDITZIPCODE.hpp"
#include "siblings/klvmisc/GETCASE.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using klv::rt::date;
namespace Key = klv::ui::Key;

class GetCase : public CompanyTest {};

TEST_F(GetCase, StoresAndReadsPerFieldInTheSetupFile) {
  EXPECT_EQ(klvmisc::GETCASE("000APV:VendorName"), "");
  EXPECT_EQ(klvmisc::GETCASE("UPRAPV:VendorName"), "UPR");
  EXPECT_EQ(klvmisc::GETCASE("DEFAPV:City"), "DEF");
  EXPECT_EQ(klvmisc::GETCASE("000APV:VendorName"), "UPR");
  EXPECT_EQ(klvmisc::GETCASE("000APV:City"), "DEF");
  EXPECT_EQ(klvmisc::GETCASE("XYZAPV:City"), "");  // not a request: nothing stored
  EXPECT_EQ(klvmisc::GETCASE("000APV:City"), "DEF");
  EXPECT_EQ(klv::rt::getini("Brintacor Kelvora", "APV:VendorName Case", "",
                            klv::rt::clip(klvdata::INIPATH.str()) + "\\KLSetup.ini"),
            "UPR");
}

TEST(CaseOf, StoredValuesAndTheFallBack) {
  using klv::ui::TextCase;
  EXPECT_EQ(klvmisc::CaseOf("CAP", TextCase::Upper), TextCase::Capitalised);
  EXPECT_EQ(klvmisc::CaseOf("upr", TextCase::AsTyped), TextCase::Upper);
  EXPECT_EQ(klvmisc::CaseOf("DEF", TextCase::Upper), TextCase::AsTyped);
  EXPECT_EQ(klvmisc::CaseOf("", TextCase::Capitalised), TextCase::Capitalised);
  EXPECT_EQ(klvmisc::CaseOf("XYZ", TextCase::Upper), TextCase::Upper);
}

TEST(EditDate, KeysMoveTheDate) {
  klv::rt::fix_clock(date(6, 15, 2026), 1);
  const klv::rt::Long d = date(1, 31, 2026);
  struct Case {
    int key;
    klv::rt::Long from, to;
  };
  const Case cases[] = {
      {Key::letter('t'), d, date(6, 15, 2026)},
      {Key::Equals, d, date(2, 1, 2026)},
      {Key::KeypadMinus, d, date(1, 30, 2026)},
      {Key::shift(Key::Equals), d, date(2, 7, 2026)},
      {Key::Apostrophe, d, date(2, 28, 2026)},  // no 31st in February
      {Key::Semicolon, date(3, 31, 2026), date(2, 28, 2026)},
      {Key::Semicolon, d, date(12, 31, 2025)},
      {Key::letter('m'), d, date(1, 1, 2026)},
      {Key::letter('h'), date(2, 3, 2024), date(2, 29, 2024)},
      {Key::RightBracket, d, date(12, 31, 2026)},
      {Key::letter('y'), date(2, 29, 2024), date(2, 28, 2025)},
      {Key::Equals, 0, date(6, 16, 2026)},  // no date: from today
      {Key::letter('q'), d, d},             // not a date key
  };
  for (const auto& c : cases) EXPECT_EQ(klvmisc::EDITDATE(c.from, c.key), c.to) << c.key;
  klv::rt::release_clock();
}

TEST(EditPhoneAndZip, TidyKnownShapesAndLeaveTheRest) {
  EXPECT_EQ(klvmisc::EDITPHONENUM("3035551212"), "(303) 555-1212");
  EXPECT_EQ(klvmisc::EDITPHONENUM(" 1-303-555-1212 "), "(303) 555-1212");
  EXPECT_EQ(klvmisc::EDITPHONENUM("5551212"), "555-1212");
  EXPECT_EQ(klvmisc::EDITPHONENUM("303 555 1212 x12"), "303 555 1212 x12");
  EXPECT_EQ(klvmisc::EDITPHONENUM("12345"), "12345");
  EXPECT_EQ(klvmisc::EDITPHONENUM("   "), "");
  EXPECT_EQ(klvmisc::EDITZIPCODE("802021234"), "80202-1234");
  EXPECT_EQ(klvmisc::EDITZIPCODE("80202"), "80202");
  EXPECT_EQ(klvmisc::EDITZIPCODE("K1A 0B1"), "K1A 0B1");
}

}  // namespace
