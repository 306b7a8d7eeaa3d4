#pragma once
// The actions of a form's attachment list, the same on every form that keeps IMAGES rows
// for its record (the invoice forms, the vendor form): the files to attach (dropped on the
// form or chosen in the file dialog), their rows added and their files stored, the
// highlighted row deleted with its file, opened with its program, and the picture that
// previews it. The form keeps its own list, captions, control names and what follows a
// change of the list.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/types.hpp"

namespace klv::ui {
class Window;
}
namespace klv::abc {
class BrowseClass;
}

namespace klvap::attachments {

// The kind of an attachment by its file's extension ("PDF", "Bitmap", "DOC", "PPT", "TXT",
// "XL", "WebPage" or "Other").
std::string AttachmentKind(const std::string& path);
// The file's own name, without its folder.
std::string AttachmentFileName(const std::string& path);

// The files the clerk attaches: those dropped on the form (`dropped`, the drop text of file
// names separated by commas, emptied here) once the clerk answers Yes to "Would you like to
// attach these files|<to_whom>?" ("this file" for one), else those chosen in the file
// dialog, which opens in the company's attachment folder. Empty when none.
std::vector<std::string> ChooseAttachmentFiles(std::string& dropped, const std::string& to_whom);

// Whether new attachments are captioned with their file's name (the setup's
// AttachmentCaption, "F" by default) rather than with their record.
bool CaptionsByFileName();

// Adds an IMAGES row of `type` for record `id` for each file, captioned `caption(path)`,
// typed by its extension and dated with the file's own date and time (today and now when
// it has none), and stores the file; a row that cannot be numbered or added is told and
// left out. The list then shows its last row and the window is told of the new selection.
// With `owner_check` the rows are added in one transaction whose first step is the check
// (the record read again, under the lock its other writers take): a text it answers is
// told, and nothing is added; the files are stored once the rows have committed.
void AddAttachmentRows(klv::abc::BrowseClass& list, klv::ui::Window& window, const std::vector<std::string>& files,
                       const std::string& type, klv::rt::ULong id,
                       const std::function<std::string(const std::string& path)>& caption,
                       const std::function<std::string()>& owner_check = {});

// Deletes the list's highlighted attachment and its stored file once the clerk confirms;
// a row that cannot be deleted is told. The list is read again and the window told of the
// new selection. False when nothing was highlighted, the clerk said No or the row had gone.
bool DeleteHighlightedAttachment(klv::abc::BrowseClass& list, klv::ui::Window& window);

// Opens the list's highlighted attachment with the desktop's program for it (a copy taken
// out of the store when the store keeps it).
void OpenHighlightedAttachment(klv::abc::BrowseClass& list, klv::ui::Window& window);

// The picture that previews the attachment in the IMAGES buffer: the library's own picture
// for a type that is no picture file, else the file itself, else its copy out of the store,
// else "~nophoto.gif".
std::string AttachmentPreviewPicture();
// The picture's natural size in dialog units; the library's own pictures ("~...") and a
// picture whose size cannot be read count `named_pixels` pixels.
std::pair<int, int> AttachmentPictureUnits(const std::string& picture, std::pair<int, int> named_pixels);

// The attachment tab's preview: the picture ("?ATTACHMENTIMAGE") and its click region
// ("?ATTACHMENTCLICKREGION") of the window, the picture's natural size in dialog units
// (0 with none shown) and the window's designed height.
struct AttachmentPreview {
  int Width = 0, Height = 0;
  // The highlighted attachment of `list` shown fitted (the library's own pictures count
  // 32 pixels square); hidden when the list has none.
  void Show(klv::ui::Window& w, klv::abc::BrowseClass& list, int designed_height);
  // The picture fitted again to the window's height (a window whose size is not known yet
  // stands at its designed height), with the box it is fitted into for a driver that lays
  // the form out itself.
  void Fit(klv::ui::Window& w, int designed_height) const;
};

}  // namespace klvap::attachments
