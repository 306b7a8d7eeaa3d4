// The actions every form's attachment list shares: the files chosen or dropped, their name,
// kind, date and time, the library's picture for files that are no pictures, the
// highlighted attachment deleted or opened through the desktop's opener, and the preview
// picture's size.
#include "klvap/shared/AttachmentActions.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/db/transaction.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/picture_size.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvap::attachments {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::upper;

namespace {

// Cuts a text at each separator and keeps empty pieces: "a,,b" cut at ',' gives "a", "" and "b".
// The result holds at least one piece, as an empty text gives one empty piece, so the caller may
// read piece 0 without a test.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (true) {
    const auto to = text.find(at, from);
    out.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }
  return out;
}

// The file's own date and time (local), 0 when it cannot be read.
void file_stamp(const std::string& path, klv::rt::Long& date, klv::rt::Long& time) {
  // Both are zeroed before anything can fail, so the early returns leave 0, which
  // AddAttachmentRows replaces with the current day and time.
  date = 0;
  time = 0;
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return;
  // The file clock may count from another epoch than the system clock, so the file's age is
  // measured on its own clock and applied to the system's present time.
  const auto system = std::chrono::time_point_cast<std::chrono::seconds>(
      written - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  if (!localtime_r(&t, &local)) return;
  // The C library counts months from 0 and years from 1900, hence the two corrections.
  date = klv::rt::date(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  // Hundredths of a second since midnight, plus one, so that midnight is 1 and 0 stays free to
  // mean no time: 01:00:05 gives 3605 * 100 + 1 = 360501.
  time = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 + 1;
}

// The library's own picture for an attachment type that is no picture file; empty for
// the others.
std::string type_picture(const std::string& type) {
  // These texts must stay the ones AttachmentKind returns. "Bitmap" has no line here, so it gets
  // the empty answer and the preview goes on to the file itself. The leading "~" is what
  // AttachmentPictureUnits tests to tell a library picture from a file.
  if (type == "PDF") return "~pdf.png";
  if (type == "DOC") return "~worddoc.png";
  if (type == "XL") return "~xldoc.png";
  if (type == "PPT") return "~ppdoc.png";
  if (type == "TXT") return "~textfile.png";
  if (type == "WebPage") return "~web.png";
  if (type == "Other") return "~OtherFile.png";
  return {};
}

}  // namespace

std::string AttachmentFileName(const std::string& path) {
  // Both kinds of slash end a folder, so a path written in either style works; a path that ends in
  // a slash gives an empty name.
  const auto at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string AttachmentKind(const std::string& path) {
  // The extension is what follows the last dot of the file's name, not of a folder's.
  const std::string name = AttachmentFileName(path);
  const auto dot = name.rfind('.');
  // Two upper-case letters of the extension decide, so one test covers a family: "jpg" and "jpeg"
  // both give "JP", "doc" and "docx" both give "DO". A name without a dot gives an empty extension
  // and ends as "Other".
  const std::string ext = dot == std::string::npos ? std::string() : upper(name.substr(dot + 1)).substr(0, 2);
  if (ext == "PD") return "PDF";
  if (ext == "TI" || ext == "BM" || ext == "JP" || ext == "GI") return "Bitmap";
  if (ext == "DO") return "DOC";
  if (ext == "PP") return "PPT";
  if (ext == "TX") return "TXT";
  if (ext == "XL") return "XL";
  if (ext == "HT") return "WebPage";
  return "Other";
}

std::vector<std::string> ChooseAttachmentFiles(std::string& dropped, const std::string& to_whom) {
  std::vector<std::string> files;
  if (!dropped.empty()) {
    // The drop text is emptied before the question is asked, so a No discards the drop and it is
    // not offered again on the next call.
    const std::string taken = dropped;
    dropped.clear();
    const std::string question = std::string("Would you like to attach ") +
                                 (taken.find(',') != std::string::npos ? "these files" : "this file") + "|" + to_whom +
                                 "?";
    // Buttons count from 1, so 1 is Yes. After a No the empty list is returned at once, without
    // falling through to the file dialog.
    if (klv::ui::message(question, "Attach?", klv::ui::MessageIcon::Question, "&Yes|&No") == 1)
      for (const auto& f : split(taken, ',')) files.push_back(f);
    return files;
  }
  // A blank company name is taken to mean that the SYSTEMS row is not in the buffer yet, so its
  // first row is read; if there is none, the cleared buffer leaves the attachment folder blank.
  if (clip(SYS.CompanyName).empty()) {
    SYSTEMS.set();
    if (SYSTEMS.next() != 0) SYSTEMS.clear();
  }
  std::string chosen = clip(SYS.AttachmentFolder);
  if (!chosen.empty()) chosen += "/";
  PDFFILENAME = "";
  if (klv::ui::file_dialog("Select one or more files to Attach", chosen,
                           "All Files|*.*|Images|*.tif;*.bmp;*.jpg;*.gif|PDF Files|*.pdf|Document Files|*.doc|"
                           "Spreadsheets|*.xl*|Web Pages|*.htm*;*.php",
                           false, true)) {
    // Several chosen files come back as their folder and then their names, with '|' between:
    // "/a|x.pdf|y.pdf" gives /a/x.pdf and /a/y.pdf, which is why the loop starts at 1. One file
    // comes back as a full path without '|'.
    if (chosen.find('|') != std::string::npos) {
      const auto parts = split(chosen, '|');
      for (std::size_t i = 1; i < parts.size(); ++i)
        files.push_back((std::filesystem::path(parts[0]) / parts[i]).string());
    } else {
      files.push_back(chosen);
    }
  }
  return files;
}

bool CaptionsByFileName() {
  return upper(clip(klv::rt::getini("Brintacor Kelvora", "AttachmentCaption", "F",
                                    klvdata::ini_file(klvdata::SetupIniName)))) == "F";
}

void AddAttachmentRows(klv::abc::BrowseClass& list, klv::ui::Window& window, const std::vector<std::string>& files,
                       const std::string& type, klv::rt::ULong id,
                       const std::function<std::string(const std::string& path)>& caption,
                       const std::function<std::string()>& owner_check) {
  klv::ui::WaitCursor busy;
  auto& images = klv::abc::access(IMAGES);
  images.UseFile();
  // Begun only when there is an owner check; without one the rows are inserted outside this
  // transaction and the commit below is skipped.
  klv::db::Transaction tx;
  std::vector<IMAGES_Record> added;
  if (owner_check) {
    // The transaction must start before owner_check runs, so that what the check reads still holds
    // when the rows go in. One already active is accepted, and the commit below then depends on tx
    // owning it.
    const int rc = tx.begin_all(5);
    std::string refused;
    if (rc != 0 && rc != klv::db::TransactionActive) {
      refused = klv::db::error_sentence();
      // The added words keep the text from being empty, as an empty `refused` would let the rows
      // be added after a failed start.
      if (refused.empty()) refused = klv::db::error() + " Adding Images";
    } else {
      refused = owner_check();
    }
    if (!refused.empty()) {
      tx.rollback();
      klv::ui::message(refused, "Attachment Not Added", klv::ui::MessageIcon::Exclamation);
      return;
    }
  }
  for (const auto& path : files) {
    IMAGES.clear();
    // The row is numbered after the clear and before its fields are filled. A failure here or at
    // the insert skips this file alone, and the loop goes on with the next.
    if (images.TryPrimeAutoInc() != klv::abc::Level::Benign) {
      klv::ui::message(klv::db::error() + " Autoincrementing Images");
      continue;
    }
    IMG.Type = type;
    IMG.NumericID = id;
    IMG.FileName = path;
    IMG.Caption = caption(path);
    IMG.ImageType = AttachmentKind(path);
    file_stamp(path, IMG.FileDate, IMG.FileTime);
    // Date and time are replaced separately. A time that was read is at least 1, so a file written
    // at midnight keeps its own time.
    if (IMG.FileDate == 0) IMG.FileDate = klv::rt::today();
    if (IMG.FileTime == 0) IMG.FileTime = klv::rt::clock();
    if (images.TryInsert() != klv::abc::Level::Benign) {
      klv::ui::message("Error Inserting Images");
      continue;
    }
    // Each copy stored before the rows commit, under the owner's lock: a delete of the
    // owner at another station waits for the commit and then finds the rows with their
    // copies, so it removes both (stored after the commit, a copy could land after such a
    // delete, for no row). A copy that fails leaves its row, as an add without the check does.
    klvmisc::STOREIMAGEFILE();
    // The whole row is kept because the next file overwrites the buffer, and REMOVEIMAGEFILE needs
    // the row back in it if the commit fails.
    if (owner_check) added.push_back(IMG);
  }
  if (owner_check && tx.owns() && tx.commit() != 0) {
    // The error text is taken before the copies are removed, as that work could replace it.
    const std::string why = klv::db::error();
    // The rows were rolled back: their copies go too.
    for (const IMAGES_Record& row : added) {
      IMG = row;
      klvmisc::REMOVEIMAGEFILE();
    }
    klv::ui::message(why + " Adding Images");
  }
  // The list is read again even when some files were skipped, so it shows what was really added.
  list.ResetSort(true);
  if (list.Records() > 0) list.SelectRow(list.Records());
  window.post(klv::ui::Event::NewSelection, "?IMAGELIST");
}

bool DeleteHighlightedAttachment(klv::abc::BrowseClass& list, klv::ui::Window& window) {
  const long row = list.Selected();
  if (list.Records() == 0 || row == 0) return false;
  list.SelectRow(row);  // the highlighted attachment in the buffer
  if (klv::ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete",
                       klv::ui::MessageIcon::Question, "&Yes|&No") != 1)
    return false;
  // The clear empties the number too, so it is saved first. The row is then read afresh by its
  // key; if it has gone meanwhile, the function returns before any stored file is touched.
  const auto id = IMG.RecordID;
  IMAGES.clear();
  IMG.RecordID = id;
  if (IMAGES.get(IMAGES.KeyRecordID) != 0) return false;
  // The stored file goes first, while the buffer still holds the row that names it.
  klvmisc::REMOVEIMAGEFILE();
  if (IMAGES.remove() != 0) klv::ui::message(klv::db::error() + " Deleting Images");
  list.ResetSort(true);
  window.post(klv::ui::Event::NewSelection, "?IMAGELIST");
  return true;
}

void OpenHighlightedAttachment(klv::abc::BrowseClass& list, klv::ui::Window& window) {
  const long row = list.Selected();
  if (row == 0 || list.Records() == 0) return;
  list.SelectRow(row);
  // The extraction leaves the path of the file to open in PDFFILENAME; a blank one means there is
  // nothing to open.
  klvmisc::EXTRACTIMAGEFILE();
  // Only through the desktop's opener, with the path as one argument.
  if (!clip(PDFFILENAME).empty()) OpenWithShell(&window, clip(PDFFILENAME));
}

std::string AttachmentPreviewPicture() {
  std::string picture = type_picture(clip(IMG.ImageType));
  if (!picture.empty()) return picture;
  // The file at its recorded path is preferred, which spares taking a copy out of the store.
  const std::string own = clip(IMG.FileName);
  std::error_code ec;
  if (!own.empty() && std::filesystem::is_regular_file(own, ec)) return own;
  klvmisc::EXTRACTIMAGEFILE(false);  // a refused link shows no picture; opening it tells why
  picture = clip(PDFFILENAME);
  return picture.empty() ? "~nophoto.gif" : picture;
}

std::pair<int, int> AttachmentPictureUnits(const std::string& picture, std::pair<int, int> named_pixels) {
  std::pair<int, int> pixels = named_pixels;
  // The given pixel size stands unless the picture is a file whose size can be read.
  if (!picture.empty() && picture[0] != '~')
    if (const auto size = klv::ui::picture_size(picture)) pixels = *size;
  return klv::ui::picture_units(pixels);
}

void AttachmentPreview::Show(klv::ui::Window& w, klv::abc::BrowseClass& list, int designed_height) {
  auto& image = w.control("?ATTACHMENTIMAGE");
  auto& region = w.control("?ATTACHMENTCLICKREGION");
  image.hidden = true;
  // With both at 0, Fit returns at once, so a resize while no picture is shown does not place the
  // controls.
  Width = Height = 0;
  if (list.Records() == 0 || !list.TakeNewSelection()) {
    image.icon.clear();
    region.hidden = true;
    w.display("?ATTACHMENTIMAGE");
    return;
  }
  // This reads the IMAGES buffer, so it must follow the TakeNewSelection call above.
  const std::string picture = AttachmentPreviewPicture();
  image.icon = picture;
  // The natural size is kept in the members so that Fit can be called again after a resize without
  // reading the picture.
  std::tie(Width, Height) = AttachmentPictureUnits(picture, {32, 32});
  Fit(w, designed_height);
  image.hidden = false;
  region.hidden = false;
  w.display("?ATTACHMENTIMAGE");
}

void AttachmentPreview::Fit(klv::ui::Window& w, int designed_height) const {
  if (Width <= 0 || Height <= 0) return;
  const int window_height = w.place.height > 0 ? w.place.height : designed_height;
  const PreviewPlace p = FitAttachmentPreview(Width, Height, window_height, designed_height);
  // Both controls get the same place, so a click anywhere on the picture lands in the region.
  for (const char* c : {"?ATTACHMENTIMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(p.x, p.y, p.width, p.height);
  const PreviewPlace box = AttachmentPreviewBox(window_height, designed_height);
  w.control("?ATTACHMENTIMAGE").frame = {box.x, box.y, box.width, box.height};
}

}  // namespace klvap::attachments
