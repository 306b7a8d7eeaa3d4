#pragma once
// The words a clerk knows a record of the company's files by ("vendor 41", "batch 6",
// "invoice A-12 of vendor 41"), given to the class library's error boxes in place of a
// file's own name. open_company() installs them; a program may install them earlier.

namespace klvdata {

void InstallRecordWords();

}  // namespace klvdata
