#pragma once
// Attachments: the file of the IMAGES row in the buffer is kept as a copy in the company's
// attachments folder, DATAPATH/attachments/<IMG:RecordID>/<the file's name>. STOREIMAGEFILE
// copies the file IMG:FileName names into that folder (replacing an earlier copy); false
// when there is no such file or it cannot be copied. The row itself is the caller's.
#include <string>

namespace klvmisc {
bool STOREIMAGEFILE();
// The folder that holds the stored file of a row.
std::string AttachmentFolder(unsigned long recordId);
// The stored copy of the row in the buffer (empty when the row names no file).
std::string StoredImageFile();
}
