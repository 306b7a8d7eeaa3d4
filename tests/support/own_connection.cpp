// A connection of the test's own to the open company's database, and a number read on it.
#include "support/own_connection.hpp"

#include <gtest/gtest.h>

#include "klvdata/company.hpp"

namespace klv_test {

std::unique_ptr<klv::db::Connection> OwnConnection() {
  const std::string db = klvdata::company_database_path(klvdata::company_folder());
  klv::db::OpenOptions options;
  options.create = false;
  try {
    return klv::db::make_backend_for(db)->connect(db, options);
  } catch (const klv::db::DbError& e) {
    ADD_FAILURE() << e.what();
    return nullptr;
  }
}

std::int64_t OwnConnectionNumber(const std::string& sql, std::int64_t id) {
  const std::unique_ptr<klv::db::Connection> c = OwnConnection();
  if (!c) return -1;
  klv::db::Statement& st = c->prepare(sql);
  if (id >= 0) st.bind_int(1, id);
  const std::int64_t n = st.step() ? st.column_int(0) : -1;
  st.reset();
  return n;
}

}  // namespace klv_test
