// The drag-and-drop protocol's shared helpers: releasing a storage medium, and the text and
// report of a failed call.
#include "klvap/dragdrop/ComTypes.hpp"

#include <cstdio>

#include "platform/ui/dialogs.hpp"

namespace klvap {

void ReleaseStgMedium(STGMEDIUM& medium) {
  medium.hGlobal.reset();
  medium.tymed = 0;
  if (medium.pUnkForRelease) medium.pUnkForRelease->Release();
  medium.pUnkForRelease = nullptr;
}

std::string ComErrorText(std::string_view method, HRESULT result) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(result));
  return std::string(method) + " failed (" + hex + ")";
}

void ReportComError(std::string_view method, HRESULT result, int quiet, bool debug) {
  if (!debug && quiet == 1) return;
  klv::ui::message(ComErrorText(method, result), "COM Error", klv::ui::MessageIcon::Exclamation, "");
}

}  // namespace klvap
