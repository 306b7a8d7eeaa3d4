#pragma once
// The "1099 File Export" window: the type of file to write (the fixed-width file for
// filing through software, or a portal file of one form type), the settings, and Generate
// running the export; the folder and each type's file name kept in KLSetup.ini.
#include <string>

namespace klvap::tax1099 {

// The file name a type shows for the year: the name remembered for it (`remembered`,
// blank when none), or the type's default ("irstax" + year + ".txt" for "XML", year +
// "-1099-" + type + ".csv" for a portal type). A remembered name of the type's default
// form takes the year's four digits; any other name stays as remembered.
std::string ExportFileName(const std::string& type, int year, const std::string& remembered);

void Export1099Dialog();

}  // namespace klvap::tax1099
