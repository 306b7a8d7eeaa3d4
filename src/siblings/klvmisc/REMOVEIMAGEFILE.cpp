// The stored copy of an attachment removed (its row is the caller's).
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"

#include <filesystem>

#include "klvdata/files/IMAGES.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvmisc {

void REMOVEIMAGEFILE() {
  if (klvdata::IMG.RecordID == 0) return;
  std::error_code ec;
  std::filesystem::remove_all(AttachmentFolder(klvdata::IMG.RecordID), ec);
}

}  // namespace klvmisc
