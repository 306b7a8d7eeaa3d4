// The file name of one page of a report being built, in the folder given, numbered by the
// page.
#include "klvap/frame/MakeTempPageFileName.hpp"

#include <cstdio>

#include "platform/report/page_file.hpp"
#include "platform/rt/date.hpp"

namespace klvap {

klv::rt::CText<260> TempPageFileName;

std::string MakeTempPageFileName(klv::rt::Long page) { return MakeTempPageFileName(page, klv::report::temp_folder()); }

std::string MakeTempPageFileName(klv::rt::Long page, const std::string& folder) {
  std::string name;
  try {
    name = klv::report::create_temp_page_file(folder, page);
  } catch (const klv::report::PageFileError&) {
    // Not created: a name all the same, from the clock's last four digits and the page.
    char base[32];
    std::snprintf(base, sizeof base, "%04ld%04ld.wmf", static_cast<long>(klv::rt::clock() % 10000),
                  static_cast<long>(page % 10000));
    name = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + base;
  }
  TempPageFileName = name;
  return name;
}

}  // namespace klvap
