#pragma once
// The administrator's commands of the command-line host on the open company's backups:
// listing them, and putting one kept inside the server's database back. The caller has
// opened the company and signed an administrator in; both answer the process's exit code
// and write what they did (or why not) to the standard output and error.
#include <string>

namespace klvhost {

// Lists the company's backups, newest first: those kept inside the server's database (the
// date and time each was taken and the tables it holds) and the backup files in the
// company's backups folder (taken, bytes). 0.
int list_backups();

// Puts the backup `name` (one of list_backups()'s names) back: asks first on a terminal
// unless `confirmed`, refuses while another station is signed in to the company, and
// restores every table the backup holds in one transaction (the stations' sign-ins are
// left as they are). A backup file is not put back here: where it is and how to put it
// back by hand is told instead. 0 when restored, else 1 with the reason on the error output.
int restore_backup(const std::string& name, bool confirmed);

}  // namespace klvhost
