#pragma once
// Attachments: the file of the IMAGES row in the buffer is kept in the company's
// attachments folder (DATAPATH/Attachments/<record id>/<file name>). STOREIMAGEFILE copies
// IMG:FileName (the path the user chose) into that folder and writes the stored name back
// into the row; false when it cannot.
#include <string>

namespace klvmisc {
bool STOREIMAGEFILE();
// The folder that holds the stored file of a row.
std::string AttachmentFolder(unsigned long recordId);
}
