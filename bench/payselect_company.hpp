#pragma once
// The start the payment selection benchmarks' companies share: the company made in the
// benchmark's folder, the clock fixed, the administrator allowed to select payments and
// the vendors; each benchmark then adds its own limits, notes and invoices.
#include <filesystem>
#include <string>

#include "klvdata/company.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/USERFILE.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"
#include "bench_company.hpp"

namespace klv_bench {

// Makes the company "Bench Builders" in `folder`/co and leaves it open: the clock fixed at
// `today` 10:00, USERID ADM with the right to select payments, and vendors 1 to `vendors`,
// vendor v named `vendor_name(v)`.
inline void start_payselect_company(const std::string& folder, klv::rt::Date today, int vendors,
                                    std::string (*vendor_name)(int)) {
  using namespace klvdata;
  create_company(std::filesystem::path(folder) / "co", NewCompany{"Bench Builders"});
  klv::rt::fix_clock(today, 36000);
  USERID = "ADM";
  USERFILE.clear();
  USR.UserID = "ADM";
  const bool exists = USERFILE.get(USERFILE.KeyUserID) == 0;
  USR.MaySelectPayments = 1;
  must(exists ? USERFILE.put() : USERFILE.add());
  for (int v = 1; v <= vendors; ++v) {
    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(v);
    APV.VendorName = vendor_name(v);
    must(APVENDOR.add());
  }
}

}  // namespace klv_bench
