#pragma once
// Attachments: the file of the IMAGES row in the buffer is kept as a copy in the company's
// attachments folder, DATAPATH/attachments/<IMG:RecordID>/<the file's name>. STOREIMAGEFILE
// copies the file IMG:FileName names into that folder (replacing an earlier copy); false
// when there is no such file or it cannot be copied. The row itself is the caller's.
//
// Nothing is written or read through a link inside the attachments folder: a record's
// folder or a stored file that is a symbolic link (planted to reach a folder or a file
// elsewhere) is refused with a message naming it, and the stored copy is written to a new
// file that then takes the name's place, so no existing file is ever written through. The
// attachments folder itself may be a link the company set up.
//
// A range row (IMG:IDRange "first:last", as the check run writes after attaching its
// PDFs) asks for every row numbered first..last of the range row's IMG:Type (blank:
// "GLTrans", the check run's own) to be stored; rows of other types in between, which
// other users added meanwhile, are left alone. True only when every such row was
// stored (a row whose file is gone but whose copy is already kept counts as stored),
// so the caller deletes the original files only then; false too for a range that does
// not read as two numbers in order or holds no row of the type.
#include <string>

namespace klvmisc {
bool STOREIMAGEFILE();
// The range row's part of STOREIMAGEFILE (the IMAGES buffer is left holding the range row).
bool StoreImageRange();
// The folder that holds the stored file of a row.
std::string AttachmentFolder(unsigned long recordId);
// The stored copy of the row in the buffer (empty when the row names no file).
std::string StoredImageFile();

// Opens the stored copy of the row in the buffer for reading, never through a link: the
// open file, or -1 with `why` holding the reason to show (empty when there simply is no
// stored copy).
int OpenStoredImageFile(std::string& why);

// Copies what is left to read of `in` to `out`; false on a read or write error.
bool CopyOpenFile(int in, int out);
}  // namespace klvmisc
