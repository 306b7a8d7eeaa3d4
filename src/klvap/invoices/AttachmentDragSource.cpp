// Dragging an attachment out of the trade invoice form's list: the file copied into the
// process's own drag folder under a safe name, the data object offering its path as text,
// and the list's window procedure that starts the drag and leaves the focus where it was.
#include "klvap/invoices/AttachmentDragSource.hpp"

#include <stdlib.h>

#include <filesystem>
#include <mutex>

#include "klvap/dragdrop/IDropSourceClass.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/clipboard.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/drag_out.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"

namespace klvap::invoice_form {

namespace fs = std::filesystem;
using klv::rt::clip;

namespace {

// The process's own folder for dragged files (mode 0700, made once).
fs::path DragFolder() {
  // Guards the folder's path below, so two threads asking at once cannot each make a folder.
  static std::mutex lock;
  static fs::path folder;
  std::lock_guard g(lock);
  // A folder removed while the program runs is noticed here and a new one made. mkdtemp writes the
  // name it chose over the X's in pattern.
  if (folder.empty() || !fs::is_directory(folder)) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "klvdragXXXXXX").string();
    if (::mkdtemp(pattern.data())) folder = pattern;
  }
  return folder;
}

}  // namespace

// Both separators count, as the stored path may be a Windows one. For example
// "docs\..-report..pdf" is cut to "..-report..pdf", loses both pairs of dots to give "-reportpdf",
// and ends as "reportpdf". A name with nothing left becomes "attachment".
std::string SafeDragName(const std::string& path) {
  const auto at = path.find_last_of("\\/");
  std::string name = at == std::string::npos ? path : path.substr(at + 1);
  for (std::size_t p; (p = name.find("..")) != std::string::npos;) name.erase(p, 2);
  while (!name.empty() && (name[0] == '-' || name[0] == '.' || name[0] == ' ')) name.erase(0, 1);
  return name.empty() ? std::string("attachment") : name;
}

std::string AttachmentDragSource::GetDragFile() {
  if (list_) {
    const long row = list_->Selected();
    if (row == 0 || list_->Records() == 0) return {};
    // Loads the highlighted row's record, which the extraction and the file name below depend on.
    list_->SelectRow(row);
  }
  // The extraction leaves the path of its file in PDFFILENAME; blank means there is nothing to
  // drag.
  klvmisc::EXTRACTIMAGEFILE(false);
  const std::string extracted = clip(klvdata::PDFFILENAME);
  if (extracted.empty()) return {};
  const fs::path folder = DragFolder();
  if (folder.empty()) return {};
  const fs::path target = folder / SafeDragName(clip(klvdata::IMG.FileName));
  std::error_code ec;
  fs::remove(target, ec);
  fs::rename(extracted, target, ec);
  // A rename cannot cross file systems, so the file is then copied and the extracted one deleted.
  // Failing to delete it does not matter, since the copy is complete.
  if (ec) {
    ec.clear();
    fs::copy_file(extracted, target, fs::copy_options::overwrite_existing, ec);
    if (ec) return {};
    fs::remove(extracted, ec);
  }
  return target.string();
}

// Kill and Init come first so that no format of an earlier drag stays on offer. OfferedText asks
// with the same format values, so the two must be changed together.
HRESULT AttachmentDataObject::PutFile(const std::string& path) {
  Kill();
  Init();
  FORMATETC format;
  format.cfFormat = CF_TEXT;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = std::make_shared<std::vector<std::uint8_t>>(path.begin(), path.end());
  // CF_TEXT ends at a zero byte, which the path's own bytes do not include.
  medium.hGlobal->push_back(0);
  return SetData(format, medium, true);
}

namespace {

// The window layer's drag asks the drop source of the drag-and-drop model.
class DropSourceBridge final : public klv::ui::DropSource {
 public:
  // Keeps only a reference, so the source must outlive the bridge; DragOut releases it after the
  // drag has returned.
  explicit DropSourceBridge(IDropSourceClass& source) : source_(source) {}
  klv::ui::DragStep query_continue(bool escape_pressed, bool left_button_down) override {
    const HRESULT r = source_.QueryContinueDrag(escape_pressed, left_button_down ? MK_LBUTTON : 0);
    if (r == DRAGDROP_S_DROP) return klv::ui::DragStep::Drop;
    if (r == S_OK) return klv::ui::DragStep::Continue;
    // Any other result, a failure included, ends the drag without a drop.
    return klv::ui::DragStep::Cancel;
  }

 private:
  IDropSourceClass& source_;
};

// The text the data object offers (its CF_TEXT entry without the closing zero).
std::string OfferedText(IDataObjectClass& data) {
  FORMATETC format;
  format.cfFormat = CF_TEXT;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  if (data.GetData(format, medium) != S_OK || !medium.hGlobal) return {};
  std::string text(medium.hGlobal->begin(), medium.hGlobal->end());
  if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
  return text;
}

// The cast matches the stored type exactly: a property set as a pointer to a derived class is not
// found by asking for its base. A missing property or another type gives null.
template <class T>
T* Property(klv::ui::Control& c, const char* name) {
  const klv::ui::ControlExtras* x = klv::ui::find_extras(c);
  if (!x) return nullptr;
  const auto it = x->properties.find(name);
  if (it == x->properties.end()) return nullptr;
  T* const* p = std::any_cast<T*>(&it->second);
  return p ? *p : nullptr;
}

}  // namespace

void AttachmentDragSource::DragOut(klv::ui::Control& list) {
  // Each way out leaves the focus with the form's window, where the press left it.
  if (!klv::ui::drag_detect(list)) return;
  const std::string path = GetDragFile();
  if (path.empty()) return;
  AttachmentDataObject* data = Property<AttachmentDataObject>(list, "DataObject");
  if (!data) return;
  // Holds the data object for the length of the drag; each return after this point needs its
  // Release.
  data->AddRef();
  if (data->PutFile(path) != S_OK) {
    data->Release();
    return;
  }
  const std::string offered = OfferedText(*data);
  // The clipboard carries the path only while the drag runs and is emptied afterwards.
  klv::ui::set_clipboard_text(offered);
  auto* source = new IDropSourceClass();
  source->Init();
  DropSourceBridge bridge(*source);
  (void)klv::ui::drag_out(list, klv::ui::OutgoingDrag{offered, {path}}, bridge);
  // The clean-up is the same whether the drag ended in a drop or was cancelled, so its result is
  // not looked at.
  data->Kill();
  klv::ui::set_clipboard_text({});
  source->Kill();
  source->Release();
  data->Release();
}

long AttachmentListWndProc(klv::ui::Control& list, const klv::ui::ControlMessage& message) {
  if (klv::ui::Key::base(message.button) == klv::ui::Key::MouseLeft) {
    const auto& props = klv::ui::extras(list).properties;
    const auto it = props.find("FieldEquate");
    const int* number = it == props.end() ? nullptr : std::any_cast<int>(&it->second);
    // Control numbers start at 1 and the vector at 0, so number 5 is controls()[4]. A number out
    // of range posts nothing.
    if (number && *number >= 1 && static_cast<std::size_t>(*number) <= list.window().controls().size())
      list.window().post(klv::ui::Event::Accepted, *list.window().controls()[static_cast<std::size_t>(*number - 1)]);
  }
  klv::ui::ControlProc previous;
  const auto& props = klv::ui::extras(list).properties;
  if (const auto it = props.find("PreviousProc"); it != props.end())
    if (const auto* p = std::any_cast<klv::ui::ControlProc>(&it->second)) previous = *p;
  return klv::ui::call_control_proc(previous, list, message);
}

// The properties hold plain pointers, so source and data must live until RemoveAttachmentDragOut
// has run. They are set before the procedure is put in place, so its first press already finds
// "FieldEquate".
void SetupAttachmentDragOut(klv::ui::Control& list, AttachmentDragSource& source, AttachmentDataObject& data) {
  list.drag_id.clear();
  auto& props = klv::ui::extras(list).properties;
  props["DragData"] = &source;
  props["FieldEquate"] = list.number();
  props["DataObject"] = &data;
  props["PreviousProc"] = klv::ui::subclass(list, AttachmentListWndProc);
}

// "PreviousProc" is left in place, because AttachmentListWndProc still needs it to pass messages
// on; without "FieldEquate" it posts no more events.
void RemoveAttachmentDragOut(klv::ui::Control& list) {
  for (const char* name : {"DragData", "FieldEquate", "DataObject"}) klv::ui::extras(list).properties.erase(name);
}

}  // namespace klvap::invoice_form
