#pragma once
// A temporary company for the vendor list, search, balance and deactivation tests, with
// small helpers that add vendors and invoices.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "klvdata/company.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/ui/script_driver.hpp"

namespace v1test {

using namespace klvdata;
namespace fs = std::filesystem;

struct Vendor {
  klv::rt::ULong id = 0;
  std::string name;
  int active = 1;
  std::string address = {}, city = {}, state = {}, zip = {}, external = {};
};

inline klv::rt::ULong add_vendor(const Vendor& v) {
  APVENDOR.clear();
  APV.VendorID = v.id;
  APV.VendorName = v.name;
  APV.Active = static_cast<klv::rt::Byte>(v.active);
  APV.Address = v.address;
  APV.City = v.city;
  APV.State = v.state;
  APV.Zip = v.zip;
  APV.ExternalID = v.external;
  EXPECT_EQ(APVENDOR.add(), 0) << APVENDOR.error();
  return APV.VendorID;
}

struct Invoice {
  klv::rt::Long vendor = 0;
  std::string approved = "0", payments = "0", retention_applied = "0", discount = "0";
  klv::rt::Date invoice_date = 0, paid_date = 0;
};

inline klv::rt::Long add_invoice(const Invoice& i) {
  static klv::rt::Long next_id = 1000;
  APINV.clear();
  API.InvoiceID = ++next_id;
  API.VendorID = i.vendor;
  API.ApprovedAmount = std::string_view(i.approved);
  API.Payments = std::string_view(i.payments);
  API.RetentionBillingsApplied = std::string_view(i.retention_applied);
  API.DiscountTaken = std::string_view(i.discount);
  API.InvoiceDate = i.invoice_date;
  API.PaidDate = i.paid_date;
  EXPECT_EQ(APINV.add(), 0) << APINV.error();
  return API.InvoiceID;
}

// Reads a vendor back from the file into APV.
inline bool read_vendor(klv::rt::ULong id) {
  APVENDOR.clear();
  APV.VendorID = id;
  return APVENDOR.get(APVENDOR.KeyVendorID) == 0;
}

class CompanyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/klvv1XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    create_company(root / "co", NewCompany{"Test Builders"});
    USERID = "ADM";
    GLO::ListBoxGreenBar = 0xE0FFE0;
    GLO::RecordCounts = 0;
  }
  void TearDown() override {
    close_company();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

}  // namespace v1test
