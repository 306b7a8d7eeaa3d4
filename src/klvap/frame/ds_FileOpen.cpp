// The suite's file-open service and the file driver's repair commands on the data layer,
// each leaving its result as the thread's file error as an ordinary open does.
#include "klvap/frame/ds_FileOpen.hpp"

#include <algorithm>
#include <string>

#include "platform/db/database.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

using klv::db::File;

int ds_FileOpen(File& file, int mode) {
  (void)mode;
  int rc = file.open();
  if (rc != 0) return rc;
  rc = file.check_keys();
  if (rc != 0) {
    file.close();
    klv::db::set_error(rc, &file);  // the close must not hide why the open failed
  }
  return rc;
}

int SendDriverCommand(File& file, std::string_view command) {
  constexpr std::string_view kRecover = "recover=";
  const std::string cmd = klv::rt::lower(klv::rt::clip(command));
  if (cmd.rfind(kRecover, 0) != 0) {
    klv::db::set_error(klv::db::DriverError, &file, 0, "unknown driver command");
    return klv::db::DriverError;
  }
  const long seconds = std::clamp(static_cast<long>(klv::rt::to_number(cmd.substr(kRecover.size())).to_int64()), 0L, 3600L);
  const int rc = klv::db::Database::wait_for_write_lock(static_cast<int>(seconds));
  if (rc != 0) klv::db::set_error(rc, &file, klv::db::driver_errorcode(), klv::db::driver_error());
  return rc;
}

int CreateDataFile(File& file) { return file.create_table(); }

int BuildKeys(File& file) { return file.rebuild_keys(); }

}  // namespace klvap
