#pragma once
// Opens one data file and repairs what can be repaired on the way: a lock left by a
// station that died is taken over and the open retried, a missing file is created when
// the caller allows it, damaged keys are rebuilt when the user agrees. Whatever cannot
// be repaired ends the application after a standard warning, so a caller that gets
// control back holds an open file.
#include "platform/db/file.hpp"
#include "platform/rt/types.hpp"

namespace klvap {

// The caller reads klv::db::errorcode() afterwards: 0 when the file was opened now, 52
// when it was already open. accessMode: low nibble the access (0 read, 1 write, 2 both),
// high nibble the sharing; shareAll non-zero uses 0x42 (read and write, shared by all).
void OpenFileWithRecovery(klv::db::File& file, klv::rt::Byte createWhenMissing, klv::rt::Byte missingIsFatal,
                          klv::rt::Byte accessMode, klv::rt::Byte shareAll);

}  // namespace klvap
