#pragma once
// Attachments: the file of the IMAGES row in the buffer is kept as a copy in the company's
// attachments folder, DATAPATH/attachments/<IMG:RecordID>/<the file's name>. STOREIMAGEFILE
// copies the file IMG:FileName names into that folder (replacing an earlier copy); false
// when there is no such file or it cannot be copied. The row itself is the caller's.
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
}
