#pragma once
// The 1099 desk's tests: a company with a vendor-changing user (ADM, signed in) and one
// without the right (CLK), and helpers adding 1099 vendors and history rows and reading
// them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/tax1099/Module1099.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"
#include "support/company_fixture.hpp"

namespace desk_test {

using namespace klvdata;

inline void add_user(const std::string& id, int mayChangeVendors) {
  USERFILE.clear();
  USR.UserID = id;
  USR.MayChangeVendors = static_cast<klv::rt::Byte>(mayChangeVendors);
  ASSERT_EQ(USERFILE.add(), 0) << USERFILE.error();
}

inline void add_vendor(klv::rt::ULong id, const std::string& name, int type, int box, const std::string& federalId) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Active = 1;
  APV.Type = "V";
  APV.Print1099 = static_cast<klv::rt::Byte>(type);
  APV.Print1099Box = static_cast<klv::rt::Byte>(box);
  APV.FederalID = federalId;
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

inline void add_history(klv::rt::ULong vendor, int year, const char* amount) {
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = static_cast<klv::rt::Short>(year);
  APH.Amount = std::string_view(amount);
  ASSERT_EQ(APHIST.add(), 0) << APHIST.error();
}

inline bool read_vendor(klv::rt::ULong id) {
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

inline bool read_history(klv::rt::ULong vendor, int year) {
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = static_cast<klv::rt::Short>(year);
  return APHIST.get(APHIST.KeyVendorYear) == 0;
}

// Every note's text, in the order written.
inline std::vector<std::string> notes() {
  std::vector<std::string> out;
  NOTES.set();
  while (NOTES.next() == 0) out.push_back(klv::rt::clip(NOTE.Note.str()));
  return out;
}

inline void set_change_notes(int setting) {
  SYSTEMS.set();
  ASSERT_EQ(SYSTEMS.next(), 0);
  SYS.VendorChangeNotes = static_cast<klv::rt::Byte>(setting);
  ASSERT_EQ(SYSTEMS.put(), 0);
}

class DeskTest : public klv_test::CompanyTest {
 protected:
  DeskTest() : klv_test::CompanyTest("klv1099d") {}
  void SetUp() override {
    klv_test::CompanyTest::SetUp();
    add_user("ADM", 1);
    add_user("CLK", 0);
    USERID = "ADM";
    klvap::tax1099::Module() = {};
    klvap::tax1099::Module().Year = 2025;
    TAGQUE.free();
  }
};

}  // namespace desk_test
