// The data layer tests' small schema: the record layouts' field lists and the file objects
// of vendors, invoices and their lines.
#include "test_schema.hpp"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>

namespace dbtest {

using klv::db::As;
using klv::db::field;

// The buffers are per thread, so the file objects below reach them through a function that returns
// the calling thread's own buffer instead of a fixed address.
thread_local TVENDOR_Record TV;
thread_local TVENDOR_Record TVA;
thread_local TLINE_Record TL;

static klv::db::FieldList TVENDOR_fields() {
  using R = TVENDOR_Record;
  return {
      field("VendorID", &R::VendorID),   field("VendorName", &R::VendorName),
      field("Balance", &R::Balance),     field("DateAdded", &R::DateAdded, As::Date),
      field("TimeAdded", &R::TimeAdded, As::Time), field("Phone", &R::Phone),
      field("Active", &R::Active),       field("Priority", &R::Priority),
      field("TaxRate", &R::TaxRate),     field("Big", &R::Big),
      field("Note", &R::Note),           field("SortCode", &R::SortCode),
  };
}

static klv::db::FieldList TLINE_fields() {
  using R = TLINE_Record;
  return {field("InvoiceID", &R::InvoiceID), field("LineNo", &R::LineNo), field("Item", &R::Item),
          field("Amount", &R::Amount)};
}

TVENDOR_File TVENDOR{"TVENDOR", "TV", []() -> TVENDOR_Record& { return TV; }, TVENDOR_fields};
// The last argument names TVENDOR's table, so both objects work on the same rows while each keeps
// its own buffer. A test can hold a row in TVA while TV moves on.
TVENDOR_File TVENDORALIAS{"TVENDORALIAS", "TVA", []() -> TVENDOR_Record& { return TVA; }, TVENDOR_fields, "TVENDOR"};
TLINE_File TLINE{"TLINE", "TL", []() -> TLINE_Record& { return TL; }, TLINE_fields};

std::string server_socket() {
  // An unset variable and an empty one both give the empty string, which selects the embedded
  // engine.
  const char* s = std::getenv("KLV_TEST_PG");
  return s && *s ? s : "";
}

std::string fresh_company_path(const std::filesystem::path& folder) {
  const std::string socket = server_socket();
  if (socket.empty()) return (folder / "company.db").string();
  static int serial = 0;
  // The process id keeps test programs that run side by side apart, and the serial separates the
  // databases of one process: process 4321 makes klvtest_4321_1, then klvtest_4321_2.
  return "postgresql:///klvtest_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + "?host=" + socket +
         "&user=postgres";
}

void drop_company(const std::string& path) {
  if (!klv::db::is_server_path(path)) return;
  const auto at = path.find('?');
  const std::string name = path.substr(std::string("postgresql:///").size(), at - std::string("postgresql:///").size());
  // PostgreSQL refuses to drop the database a session is connected to, so this connects to
  // postgres instead.
  PGconn* c = PQconnectdb(("postgresql:///postgres" + path.substr(at)).c_str());
  if (PQstatus(c) == CONNECTION_OK) {
    // Names made above: digits, letters and '_' only.
    PQclear(PQexec(c, ("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)").c_str()));
  }
  // Needed after a failed connection too, as the PGconn object must still be freed.
  PQfinish(c);
}

void DbTest::SetUp() {
  char tmpl[] = "/tmp/klvdbXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  dir = tmpl;
  path = fresh_company_path(dir);
  ASSERT_EQ(klv::db::Database::open(path), 0) << klv::db::error();
  // The buffers outlive a single test, so values left by the one before are cleared here.
  TVENDOR.clear();
  TVENDORALIAS.clear();
  TLINE.clear();
}

void DbTest::TearDown() {
  // A test that stopped at a failed ASSERT may leave its transaction open. It is undone before the
  // close, and the close comes before the database or its folder is removed.
  if (klv::db::in_transaction()) klv::db::rollback();
  klv::db::Database::close();
  drop_company(path);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The balance is given in units of the last decimal place, so 425 is stored as 4.25. Vendors
// without a sort code do not collide, because KeySortCode leaves empty values out. On return TV
// still holds the new row.
ULong add_vendor(const std::string& name, long balance_cents, const std::string& sort) {
  TVENDOR.clear();
  TV.VendorName = name;
  TV.Balance.set_units(balance_cents);
  TV.SortCode = sort;
  EXPECT_EQ(TVENDOR.add(), 0) << TVENDOR.error();
  return TV.VendorID;
}

}  // namespace dbtest
