// The signed-in user's row read without disturbing the USR buffer, and the rights read from
// it (changing vendors, printing checks, the vendor tabs).
#include "klvap/shared/UserRights.hpp"

#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

using namespace klvdata;

std::optional<USERFILE_Record> SignedInUser() {
  if (klv::rt::clip(USERID.str()).empty()) return std::nullopt;
  const klv::abc::BufferGuard keep(USR);
  USERFILE.clear();
  USR.UserID = USERID;
  if (klv::abc::access(USERFILE).TryFetch(USERFILE.KeyUserID) != klv::abc::Level::Benign) return std::nullopt;
  return USR;
}

bool UserMayChangeVendors() {
  const auto user = SignedInUser();
  return user && user->MayChangeVendors != 0;
}

bool UserMayPrintChecks() {
  const auto user = SignedInUser();
  return user && user->PrintChecks != 0;
}

std::string UserVendorTabRights() {
  const auto user = SignedInUser();
  return user ? user->VendorTabRights.str() : std::string();
}

}  // namespace klvap
