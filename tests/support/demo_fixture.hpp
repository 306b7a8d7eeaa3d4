#pragma once
// The small demo company the end-to-end tests drive (the robot tests run klvap-robot on
// it): made once per test executable by the demo generator, kept as a template like the
// empty test company (support/company_fixture.hpp) and copied for each test, which can
// then change its copy as it likes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/demo/demo_company.hpp"
#include "platform/rt/date.hpp"
#include "support/company_fixture.hpp"

namespace klv_test {

// The demo's users: ADM with every right and CLK the clerk, and their passwords.
inline constexpr const char* DemoAdminPassword = "robot-pass";
inline constexpr const char* DemoClerkPassword = "clerk-pass";

// What the demo holds: 10 vendors (a vendor added next is number 11), 30 posted invoices,
// dated before 15 June 2026, so its first job is 260001.
inline klvdata::demo::DemoOptions demo_options() {
  klvdata::demo::DemoOptions o;
  o.vendors = 10;
  o.invoices = 30;
  o.as_of = klv::rt::date(6, 15, 2026);
  o.admin_password = DemoAdminPassword;
  o.clerk_password = DemoClerkPassword;
  o.password_iterations = klvdata::MinPasswordIterations;
  return o;
}

// Puts a copy of the demo company made with `o` (demo_options(), or those changed) into
// `folder` (which must not exist yet), closed, and sets `password_env` in the environment
// to the administrator's password for --password-env. Each set of options is made once.
inline void copy_demo_company(const fs::path& folder, const klvdata::demo::DemoOptions& o,
                              const char* password_env = "KLV_DEMO_PASSWORD") {
  const std::string key = "demo\n" + std::to_string(o.vendors) + '\n' + std::to_string(o.invoices) + '\n' +
                          std::to_string(o.as_of) + '\n' + std::to_string(o.seed) + '\n' + o.country;
  const fs::path from = detail::template_folder(key, [&](const fs::path& made) {
    klvdata::demo::create_demo_company(made, o);
    klvdata::close_company();
    detail::checkpoint(made / klvdata::CompanyDatabaseName);
  });
  detail::copy_company_folder(from, folder);
  ::setenv(password_env, o.admin_password.c_str(), 1);
}

inline void copy_demo_company(const fs::path& folder, const char* password_env = "KLV_DEMO_PASSWORD") {
  copy_demo_company(folder, demo_options(), password_env);
}

}  // namespace klv_test
