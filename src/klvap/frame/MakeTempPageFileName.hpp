#pragma once
// The name under which the report engine stores one page of a report while it is built.
#include <string>

#include "platform/rt/text.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// The last name made (one process-wide copy, overwritten by each call).
extern klv::rt::CText<260> TempPageFileName;

// Makes a new, empty page file in the temporary folder for page `page` and answers its
// name. The file is created exclusively under a name of its own (the process, the clock
// and the page number, with a suffix on a clash), so a page of another report, or of
// the same report at the same hundredth of another day, is never overwritten. When the
// folder cannot take the file, the name is answered all the same and the report engine's
// own error handling applies when it writes the page.
std::string MakeTempPageFileName(klv::rt::Long page);
// The same in the given folder (the report frame's private run folder).
std::string MakeTempPageFileName(klv::rt::Long page, const std::string& folder);

}  // namespace klvap
