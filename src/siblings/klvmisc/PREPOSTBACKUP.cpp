// The backup before a posting: a dated generation of the company database written into its
// backups folder, as many kept as the company's ini file asks (five unless it says
// otherwise), and a failure told.
#include "siblings/klvmisc/PREPOSTBACKUP.hpp"

#include <charconv>
#include <string>

#include "klvdata/company.hpp"
#include "platform/db/backup.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/ini.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvmisc {

namespace {

constexpr int DefaultBackupGenerations = 5;

int generations_to_keep(const std::filesystem::path& folder) {
  const std::string text =
      klv::rt::getini("Company", "BackupGenerations", "", (folder / klvdata::CompanyIniName).string());
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || n < 1) return DefaultBackupGenerations;
  return n;
}

}  // namespace

int PREPOSTBACKUP() {
  const std::filesystem::path folder = klvdata::company_folder();
  int rc = 0;
  if (folder.empty()) {
    klv::db::set_error(klv::db::FileNotFound);
    rc = klv::db::FileNotFound;
  } else {
    rc = klv::db::backup_generation(folder / "backups", "company", generations_to_keep(folder));
  }
  if (rc != 0)
    klv::ui::message("The data files could not be backed up.|" + klv::db::error(), "Backup Data Files",
                     klv::ui::MessageIcon::Exclamation);
  return rc;
}

}  // namespace klvmisc
