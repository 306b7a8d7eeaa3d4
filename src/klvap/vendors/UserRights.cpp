/*
 * Looks up the signed-in user by USERID through the shared USR buffer and derives the vendor right
 * from that fresh read; no row means no right.
 */
#include "klvap/vendors/UserRights.hpp"

#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

using namespace klvdata;

std::optional<USERFILE_Record> SignedInUser() {
  if (klv::rt::clip(USERID.str()).empty()) return std::nullopt;
  const auto keep = USR;
  USERFILE.clear();
  USR.UserID = USERID;
  std::optional<USERFILE_Record> user;
  if (klv::abc::access(USERFILE).TryFetch(USERFILE.KeyUserID) == klv::abc::Level::Benign) user = USR;
  // Put back whether or not the fetch succeeded, once the row is copied out.
  USR = keep;
  return user;
}

bool UserMayChangeVendors() {
  const auto user = SignedInUser();
  return user && user->MayChangeVendors != 0;
}

}  // namespace klvap
