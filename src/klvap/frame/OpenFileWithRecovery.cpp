// Opening one data file with its recovery: a lock left by a station that died taken over
// and the open tried again, a missing file created when the caller allows it, and the
// outcome left as the thread's file error.
#include "klvap/frame/OpenFileWithRecovery.hpp"

#include "klvap/frame/ShowStandardWarning.hpp"
#include "klvap/frame/ds_FileOpen.hpp"
#include "platform/db/errors.hpp"

namespace klvap {

void OpenFileWithRecovery(klv::db::File& file, klv::rt::Byte createWhenMissing, klv::rt::Byte missingIsFatal,
                          klv::rt::Byte accessMode, klv::rt::Byte shareAll) {
  const int mode = shareAll != 0 ? 0x42 : accessMode;
  const std::string name = file.label();
  ds_FileOpen(file, mode);
  if (klv::db::errorcode() == klv::db::FileLocked) {
    SendDriverCommand(file, "Recover=10");
    ds_FileOpen(file, mode);
  }
  switch (klv::db::errorcode()) {
    case klv::db::NoError:
    case klv::db::FileAlreadyOpen: return;
    case klv::db::FileNotFound:
      if (missingIsFatal != 0) break;
      if (createWhenMissing == 1) {
        if (CreateDataFile(file) != 0) ShowStandardWarning(4, name);
        if (ds_FileOpen(file, mode) != 0) ShowStandardWarning(5, name);
        return;
      }
      ShowStandardWarning(4, name);
      break;
    case klv::db::KeysMustBeRebuilt:
      ShowStandardWarning(2, name);  // No ends the application
      if (BuildKeys(file) != 0) ShowStandardWarning(3, name);
      ds_FileOpen(file, mode);
      break;
    case klv::db::InvalidFile: ShowStandardWarning(1, name); break;
    default: break;
  }
  if (klv::db::errorcode() != 0) {
    ShowStandardWarning(30, name);
    Halt("Disk Error");
  }
}

}  // namespace klvap
