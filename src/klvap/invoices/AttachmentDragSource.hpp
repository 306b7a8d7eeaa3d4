#pragma once
// What an attachment dragged out of the trade invoice form's list carries: a file holding
// the highlighted attachment, and the data object that offers its path as text.
#include <string>

#include "klvap/dragdrop/IDataObjectClass.hpp"
#include "platform/ui/drag_out.hpp"
#include "platform/ui/window.hpp"

namespace klv::abc {
class BrowseClass;
}

namespace klvap::invoice_form {

class AttachmentDragSource {
 public:
  // The list whose highlighted row GetDragFile loads (none: the IMG: buffer as it stands).
  void Attach(klv::abc::BrowseClass& list) { list_ = &list; }
  // The accepted event of the list that a press raised (AttachmentListWndProc): when the
  // person drags, the highlighted attachment goes out as a file, its path offered as text
  // through the list's "DataObject"; a press without a drag changes nothing.
  void DragOut(klv::ui::Control& list);
  // The path of a file holding the attachment in the IMG: buffer, under the name it had
  // when attached (no folders, no "..", no leading "-"), in a folder of this process's own
  // that no other user can write; blank when the attachment cannot be extracted. A second
  // drag of the same attachment replaces the earlier copy.
  std::string GetDragFile();

 private:
  klv::abc::BrowseClass* list_ = nullptr;
};

// The data object of a drag: one format, the path as zero-terminated text.
class AttachmentDataObject : public IDataObjectClass {
 public:
  // Replaces the formats held with the path as CF_TEXT in global memory; the result of
  // SetData (0 success).
  HRESULT PutFile(const std::string& path);
};

// The list control's procedure for presses (put before the window system's with
// klv::ui::subclass, the one it replaced kept in the list's "PreviousProc" property): a
// left press posts the accepted event to the control whose number the list's property
// "FieldEquate" holds, then every press goes on to the previous procedure.
long AttachmentListWndProc(klv::ui::Control& list, const klv::ui::ControlMessage& message);
// The drag-out set-up of an attachment list and its undoing at the window's close: the
// properties "DragData", "FieldEquate" and "DataObject", and the list's procedure.
void SetupAttachmentDragOut(klv::ui::Control& list, AttachmentDragSource& source, AttachmentDataObject& data);
void RemoveAttachmentDragOut(klv::ui::Control& list);

// The file name an attachment is written under when dragged out (see GetDragFile).
std::string SafeDragName(const std::string& path);

}  // namespace klvap::invoice_form
