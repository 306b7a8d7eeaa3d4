#pragma once
// The demo company with its posted history (check runs, voids, retention, paid and open
// invoices), as a clerk finds it after a season's work: made once per test executable by
// the history generator, kept as a template and copied for each test. Header only: the
// tests that use it link the demo library; the support library does not.
#include <filesystem>
#include <string>

#include "demo/demo_history.hpp"
#include "klvdata/company.hpp"
#include "support/company_fixture.hpp"
#include "support/demo_fixture.hpp"

namespace klv_test {

// Puts a copy of the demo with its history, made with `o`, into `folder` (which must not
// exist yet), closed. Each set of options is made once.
inline void copy_demo_history_company(const fs::path& folder,
                                      const klvdata::demo::DemoOptions& o = demo_options()) {
  const std::string key = "demo-history\n" + std::to_string(o.vendors) + '\n' + std::to_string(o.invoices) + '\n' +
                          std::to_string(o.as_of) + '\n' + std::to_string(o.seed);
  const fs::path from = detail::template_folder(key, [&](const fs::path& made) {
    klvap::create_demo_company_with_history(made, o);
    klvdata::close_company();
    detail::checkpoint(made / klvdata::CompanyDatabaseName);
  });
  detail::copy_company_folder(from, folder);
}

}  // namespace klv_test
