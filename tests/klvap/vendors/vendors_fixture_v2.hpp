#pragma once
// A temporary company for the vendor form's tests: a user with the right to change
// vendors, company defaults in SYSTEMS, and helpers that add vendors and invoices.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/NOTES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"

namespace v2test {

using namespace klvdata;
namespace fs = std::filesystem;

inline void add_vendor(klv::rt::ULong id, std::string name, std::string address = {}) {
  APVENDOR.clear();
  APV.VendorID = id;
  APV.VendorName = name;
  APV.Address = address;
  APV.Active = 1;
  APV.Type = "V";
  ASSERT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
}

inline bool read_vendor(klv::rt::ULong id) {
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

inline void add_invoice(klv::rt::Long id, klv::rt::Long vendor, const char* status, int hold = 0, unsigned remit = 0) {
  APINV.clear();
  API.InvoiceID = id;
  API.VendorID = vendor;
  API.PayStatusFlag = status;
  API.HoldPayment = static_cast<klv::rt::Byte>(hold);
  API.RemitToID = remit;
  ASSERT_EQ(APINV.add(), 0) << APINV.error();
}


// The first SYSTEMS row, changed by `edit` and written back.
template <class F>
void edit_systems(F edit) {
  SYSTEMS.set();
  const bool found = SYSTEMS.next() == 0;
  if (!found) SYSTEMS.clear();
  edit(SYS);
  ASSERT_EQ(found ? SYSTEMS.put() : SYSTEMS.add(), 0);
}

inline std::vector<std::string> notes_of(klv::rt::ULong vendor) {
  std::vector<std::string> out;
  NOTES.set(NOTES.KeyRecordID);
  while (NOTES.next() == 0)
    if (NOTE.VendorID == vendor) out.push_back(klv::rt::clip(NOTE.Note));
  return out;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvv2XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
    USERID = "V2U";
    USERFILE.clear();
    USR.UserID = "V2U";
    USR.MayChangeVendors = 1;
    ASSERT_EQ(USERFILE.add(), 0);
    GLO::ConfirmCancel = 0;
    GLO::LogUserActivity = 0;
    GENERIC = 0;
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

// The rows the id pick list shows, clipped.
inline std::vector<std::string> pick_rows(klv::ui::Window& w) {
  std::vector<std::string> out;
  auto& c = w.control("?VENDORPICKLIST");
  for (long i = 1; i <= c.row_count(); ++i) {
    std::string s = c.cell(i, 1);
    const auto a = s.find_first_not_of(' ');
    s = a == std::string::npos ? "" : s.substr(a);
    out.push_back(klv::rt::clip(s));
  }
  return out;
}

}  // namespace v2test
