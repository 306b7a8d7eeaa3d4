#pragma once
// A small schema for the data layer's tests.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/db/database.hpp"
#include "platform/db/file.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/text.hpp"

namespace dbtest {

using namespace klv::rt;

struct TVENDOR_Record {
  ULong VendorID{};
  Text<30> VendorName{};
  Decimal<15, 2> Balance{};
  Long DateAdded{};
  Long TimeAdded{};
  Text<12> Phone[3]{};
  Byte Active{};
  Short Priority{};
  Real TaxRate{};
  Decimal<25, 4> Big{};
  CText<20> Note{};
  Text<10> SortCode{};
};

struct TVENDOR_File : klv::db::FileOf<TVENDOR_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyVendorID{this, "KeyVendorID", {"+VendorID"}, klv::db::Unique | klv::db::Primary | klv::db::AutoNumber};
  klv::db::Key KeyVendorName{this, "KeyVendorName", {"+VendorName"}, klv::db::NoCase};
  klv::db::Key KeyBalance{this, "KeyBalance", {"-Balance", "+VendorName"}};
  klv::db::Key KeySortCode{this, "KeySortCode", {"SortCode"}, klv::db::Unique | klv::db::ExcludeEmpty};
};

extern TVENDOR_File TVENDOR;
extern TVENDOR_File TVENDORALIAS;
extern thread_local TVENDOR_Record TV;
extern thread_local TVENDOR_Record TVA;

// Lines numbered within their invoice.
struct TLINE_Record {
  Long InvoiceID{};
  Long LineNo{};
  Text<20> Item{};
  Decimal<11, 2> Amount{};
};

struct TLINE_File : klv::db::FileOf<TLINE_Record> {
  using FileOf::FileOf;
  klv::db::Key KeyLine{this, "KeyLine", {"+InvoiceID", "+LineNo"}, klv::db::Unique | klv::db::AutoNumber};
  klv::db::Key KeyItem{this, "KeyItem", {"+Item"}};
};

extern TLINE_File TLINE;
extern thread_local TLINE_Record TL;

// The folder of the test server's socket when the tests run against the database
// server (KLV_TEST_PG, set by scripts/pg-server), else empty: the embedded engine.
std::string server_socket();
// A new company database's path: a file in `folder`, or a new database on the test
// server; drop_company() removes the server's database again (a file goes with its folder).
std::string fresh_company_path(const std::filesystem::path& folder);
void drop_company(const std::string& path);

// A fresh company database in a temporary folder for each test (on the test server when
// KLV_TEST_PG names one).
class DbTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir;
  std::string path;
};

// Adds a vendor with the given name (numbered automatically); returns its id.
ULong add_vendor(const std::string& name, long balance_cents = 0, const std::string& sort = "");

}  // namespace dbtest
