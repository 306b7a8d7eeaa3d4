// The base of the two PDF bindings: the one document held, its handle, the uniform result
// of every operation, units turned into points, and the viewer started on its own without
// leaving a zombie.
#include "klvap/pdf/PdfDocumentBase.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>
#include <vector>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/pdf/FileNameParts.hpp"
#include "platform/rt/encoding.hpp"

extern char** environ;

namespace klvap {

bool ToPoints(std::int32_t units, double value, double& points) {
  switch (units) {
    case PDF_UNITS_THOUSANDTHS: points = value * 72.0 / 1000.0; return true;
    case PDF_UNITS_MM: points = value * 72.0 / 25.4; return true;
    case PDF_UNITS_POINTS: points = value; return true;
    default: return false;
  }
}

void PdfDocumentBase::Init() {
  PDFDOC = 0;
  LASTERRORCODE = 0;
  FILENAME.clear();
  WINCOMPATY = 1;
}

void PdfDocumentBase::Clear() {
  PDFDOC = 0;
  FILENAME.clear();
  LASTERRORCODE = 0;
}

std::int32_t PdfDocumentBase::new_handle() {
  static std::atomic<std::int32_t> next{0};
  return ++next;
}

bool PdfDocumentBase::begin(bool needDocument) {
  LASTERRORCODE = 0;
  if (needDocument && PDFDOC == 0) {
    LASTERRORCODE = PDF_REFUSED;
    return false;
  }
  return true;
}

std::string PdfDocumentBase::utf8(std::string_view text) const {
  return UNICODE == 1 ? std::string(text) : klv::rt::cp1252_to_utf8(text);
}

std::int32_t PdfDocumentBase::ImageCount() {
  if (!begin()) return -1;
  return IMAGECOUNT;
}

bool StartProgram(const std::string& program, const std::string& argument) {
  if (program.empty()) return false;
  // A file name that begins with "-" would read as an option.
  const std::string arg = !argument.empty() && argument.front() == '-' ? "./" + argument : argument;
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The viewer runs on its own; its end is collected so that it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

int PdfDocumentBase::Launch(int showCommand, bool useStoredName, bool openWithAssociation,
                            std::string_view appName, std::string_view fileName) {
  if (!begin()) return -1;
  if (showCommand < 0) return 0;
  const std::string file = trimmed(useStoredName ? std::string_view(FILENAME) : fileName);
  if (file.empty()) return refuse();
  if (openWithAssociation) {
    const int r = ShellOpen(file);
    return r == 0 || r == kShellRefusedProgram ? refuse() : 0;  // 1 to 32 are not reported
  }
  return StartProgram(trimmed(appName), file) ? 0 : refuse();
}

}  // namespace klvap
