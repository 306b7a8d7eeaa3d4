#pragma once
// What an attachment dragged out of the trade invoice form's list carries: a file holding
// the highlighted attachment, and the data object that offers its path as text.
#include <string>

#include "klvap/dragdrop/IDataObjectClass.hpp"

namespace klvap::invoice_form {

class AttachmentDragSource {
 public:
  // The path of a file holding the attachment in the IMG: buffer, under the name it had
  // when attached (no folders, no "..", no leading "-"), in a folder of this process's own
  // that no other user can write; blank when the attachment cannot be extracted. A second
  // drag of the same attachment replaces the earlier copy.
  std::string GetDragFile();
};

// The data object of a drag: one format, the path as zero-terminated text.
class AttachmentDataObject : public IDataObjectClass {
 public:
  // Replaces the formats held with the path as CF_TEXT in global memory; the result of
  // SetData (0 success).
  HRESULT PutFile(const std::string& path);
};

// The file name an attachment is written under when dragged out (see GetDragFile).
std::string SafeDragName(const std::string& path);

}  // namespace klvap::invoice_form
