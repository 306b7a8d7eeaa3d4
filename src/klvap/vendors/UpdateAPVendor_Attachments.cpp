// The vendor form's attachments: files added from the file dialog or dropped on the form,
// removed, and opened with their program.
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/picture_size.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvap::vendor_form {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::upper;

namespace {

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

std::string file_name(const std::string& path) {
  const auto at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string image_type(const std::string& path) {
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : upper(path.substr(dot + 1)).substr(0, 2);
  if (ext == "PD") return "PDF";
  if (ext == "TI" || ext == "BM" || ext == "JP" || ext == "GI") return "Bitmap";
  if (ext == "DO") return "DOC";
  if (ext == "PP") return "PPT";
  if (ext == "TX") return "TXT";
  if (ext == "XL") return "XL";
  if (ext == "HT") return "WebPage";
  return "Other";
}

// The file's own date and time (local), 0 when it cannot be read.
void file_stamp(const std::string& path, klv::rt::Long& date, klv::rt::Long& time) {
  date = 0;
  time = 0;
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return;
  const auto system = std::chrono::time_point_cast<std::chrono::seconds>(
      written - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  if (!localtime_r(&t, &local)) return;
  date = klv::rt::date(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  time = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100 + 1;
}

// The library's own picture for an attachment type that is no picture file; empty for
// the others.
std::string type_picture(const std::string& type) {
  if (type == "PDF") return "~pdf.png";
  if (type == "DOC") return "~worddoc.png";
  if (type == "XL") return "~xldoc.png";
  if (type == "PPT") return "~ppdoc.png";
  if (type == "TXT") return "~textfile.png";
  if (type == "WebPage") return "~web.png";
  if (type == "Other") return "~OtherFile.png";
  return {};
}

// The library's own pictures are drawn 32 pixels square.
constexpr std::pair<int, int> NamedPicturePixels{32, 32};

}  // namespace

void Form::ShowAttachmentPreview() {
  auto& w = *window;
  auto& image = w.control("?ATTACHMENTIMAGE");
  auto& region = w.control("?ATTACHMENTCLICKREGION");
  image.hidden = true;
  PreviewWidth = PreviewHeight = 0;
  if (Attachments.Records() == 0 || !Attachments.TakeNewSelection()) {
    image.icon.clear();
    region.hidden = true;
    w.display("?ATTACHMENTIMAGE");
    return;
  }
  std::string picture = type_picture(clip(IMG.ImageType));
  if (picture.empty()) {
    const std::string own = clip(IMG.FileName);
    std::error_code ec;
    if (!own.empty() && std::filesystem::is_regular_file(own, ec)) {
      picture = own;
    } else {
      klvmisc::EXTRACTIMAGEFILE(false);  // a refused link shows no picture; opening it tells why
      picture = clip(PDFFILENAME);
      if (picture.empty()) picture = "~nophoto.gif";
    }
  }
  image.icon = picture;
  std::pair<int, int> pixels = NamedPicturePixels;
  if (picture[0] != '~')
    if (const auto size = klv::ui::picture_size(picture)) pixels = *size;
  std::tie(PreviewWidth, PreviewHeight) = klv::ui::picture_units(pixels);
  FitAttachmentPreview();
  image.hidden = false;
  region.hidden = false;
  w.display("?ATTACHMENTIMAGE");
}

void Form::FitAttachmentPreview() {
  if (PreviewWidth <= 0 || PreviewHeight <= 0) return;
  auto& w = *window;
  // A window whose size is not known yet stands at its designed height.
  constexpr int DesignedHeight = 250;
  const int window_height = w.place.height > 0 ? w.place.height : DesignedHeight;
  const PreviewPlace p = klvap::FitAttachmentPreview(PreviewWidth, PreviewHeight, window_height, DesignedHeight);
  for (const char* c : {"?ATTACHMENTIMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(p.x, p.y, p.width, p.height);
  // The box the preview is fitted into, for a driver that lays the form out itself.
  const PreviewPlace box = AttachmentPreviewBox(window_height, DesignedHeight);
  w.control("?ATTACHMENTIMAGE").frame = {box.x, box.y, box.width, box.height};
}

void Form::TakeAttachmentAdd() {
  auto& w = *window;
  std::vector<std::string> files;
  if (!DroppedFiles.empty()) {
    const std::string dropped = DroppedFiles;
    DroppedFiles.clear();
    const std::string question = std::string("Would you like to attach ") +
                                 (dropped.find(',') != std::string::npos ? "these files" : "this file") +
                                 "|to Vendor " + std::to_string(static_cast<unsigned long>(APV.VendorID)) + "?";
    if (klv::ui::message(question, "Attach?", klv::ui::MessageIcon::Question, "&Yes|&No") == 1)
      for (const auto& f : split(dropped, ',')) files.push_back(f);
  } else {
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
      if (chosen.find('|') != std::string::npos) {
        const auto parts = split(chosen, '|');
        for (std::size_t i = 1; i < parts.size(); ++i)
          files.push_back((std::filesystem::path(parts[0]) / parts[i]).string());
      } else {
        files.push_back(chosen);
      }
    }
  }
  if (files.empty()) return;
  klv::ui::WaitCursor busy;
  auto& images = klv::abc::access(IMAGES);
  images.UseFile();
  const bool by_name = upper(clip(klv::rt::getini("Brintacor Kelvora", "AttachmentCaption", "F",
                                                  klvdata::ini_file(klvdata::SetupIniName)))) == "F";
  for (const auto& path : files) {
    IMAGES.clear();
    if (images.TryPrimeAutoInc() != klv::abc::Level::Benign) {
      klv::ui::message(klv::db::error() + " Autoincrementing Images");
      continue;
    }
    IMG.Type = "APVendor";
    IMG.NumericID = APV.VendorID;
    IMG.FileName = path;
    IMG.Caption = by_name ? file_name(path) : "Vendor " + std::to_string(static_cast<unsigned long>(APV.VendorID));
    IMG.ImageType = image_type(path);
    file_stamp(path, IMG.FileDate, IMG.FileTime);
    if (IMG.FileDate == 0) IMG.FileDate = klv::rt::today();
    if (IMG.FileTime == 0) IMG.FileTime = klv::rt::clock();
    if (images.TryInsert() != klv::abc::Level::Benign) {
      klv::ui::message("Error Inserting Images");
      continue;
    }
    klvmisc::STOREIMAGEFILE();
  }
  Attachments.ResetSort(true);
  if (Attachments.Records() > 0) Attachments.SelectRow(Attachments.Records());
  w.post(klv::ui::Event::NewSelection, "?IMAGELIST");
  ShowListTabWeights();
}

void Form::TakeAttachmentDelete() {
  const long row = Attachments.Selected();
  if (Attachments.Records() == 0 || row == 0) return;
  Attachments.SelectRow(row);  // the highlighted attachment in the buffer
  if (klv::ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete",
                       klv::ui::MessageIcon::Question, "&Yes|&No") != 1)
    return;
  const auto id = IMG.RecordID;
  IMAGES.clear();
  IMG.RecordID = id;
  if (IMAGES.get(IMAGES.KeyRecordID) != 0) return;
  klvmisc::REMOVEIMAGEFILE();
  if (IMAGES.remove() != 0) klv::ui::message(klv::db::error() + " Deleting Images");
  Attachments.ResetSort(true);
  window->post(klv::ui::Event::NewSelection, "?IMAGELIST");
  ShowListTabWeights();
}

void Form::TakeAttachmentOpen() {
  const long row = Attachments.Selected();
  if (row == 0) return;
  Attachments.SelectRow(row);
  klvmisc::EXTRACTIMAGEFILE();
  if (!clip(PDFFILENAME).empty()) OpenWithShell(window, clip(PDFFILENAME));
}

}  // namespace klvap::vendor_form
