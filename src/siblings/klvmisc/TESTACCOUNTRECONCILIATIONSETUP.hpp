#pragma once
// Whether an account reconciliation export file name can be written, as one word:
//   "NoFilename"   blank, or it names a folder (ends in "/" or is an existing folder);
//   "Invalid"      not an absolute path, or holds a control character or one of <>"|?*\;
//   "BadFolder"    its folder does not exist;
//   "AddExtension" the file name has no extension;
//   "OK"           usable as it stands.
#include <string>
#include <string_view>

namespace klvmisc {
std::string TESTACCOUNTRECONCILIATIONSETUP(std::string_view fileName);
}
