#pragma once
// The backup before a posting.
namespace klvmisc {

// Backs the open company's database up into its "backups" folder as a dated copy taken
// while other users go on working, keeping the newest copies: "BackupGenerations" of
// section "Company" in company.ini, 5 when missing or not a number of at least 1. A failure
// is shown ("The data files could not be backed up." with the reason, caption "Backup Data
// Files") and answered: 0 when the backup was made, else the file error. A caller for whom
// the backup was wanted does not post after a failure.
int PREPOSTBACKUP();

}  // namespace klvmisc
