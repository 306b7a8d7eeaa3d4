#pragma once
// Moving a company's data between its folder's database file and a database server, and
// back (docs/company.md).
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "klvdata/company.hpp"
#include "platform/db/move.hpp"

namespace klvdata {

// Moves the data of the company in `folder` to `target`: a database on a server (which
// must not exist there yet; made by the move), or none: the folder's company.db. Every row
// of every file goes, with its position and version, the tables' counters and so the
// numbering (automatic numbers continue after the highest moved); each file's row count and
// digest are read back from the new database and compared with the old one's before
// anything takes its place.
//
// Nothing is in place until the whole move has succeeded: the rows go to a database made
// under a temporary name (on the server "<name>_moving", else a hidden file in the folder),
// renamed into place once verified and removed on any failure. Only then is company.ini
// switched (written whole and renamed over the old one), and the company is opened where
// it now is. The old database is left as it was: a server database for the administrator
// to drop, a company.db beside the server company (a move back to the folder keeps such a
// file as company-before-move-<date>-<time>.db before its new company.db takes the name).
//
// Run while no station has the company open: rows written elsewhere during the move are
// not moved. Throws CompanyError; the company stays closed on failure.
std::vector<klv::db::TableCopy> move_company(const std::filesystem::path& folder,
                                             const std::optional<ServerDatabase>& target,
                                             const std::function<void(const klv::db::TableCopy&)>& progress = {});

}  // namespace klvdata
