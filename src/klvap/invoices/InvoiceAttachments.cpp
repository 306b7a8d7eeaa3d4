#include "klvap/invoices/InvoiceAttachments.hpp"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvap/frame/OpenWithShell.hpp"
#include "klvdata/company.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/dialogs.hpp"
#include "platform/ui/drag_out.hpp"
#include "platform/ui/picture_size.hpp"
#include "platform/abc/browse.hpp"
#include "platform/ui/window.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"
#include "siblings/klvmisc/REMOVEIMAGEFILE.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"

namespace klvap::attachments {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::upper;
using klv::ui::ControlKind;
using klv::ui::Event;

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

constexpr std::pair<int, int> NamedPicturePixels{48, 48};

bool on_attachments_tab(klv::ui::Window& w) {
  const auto& sheet = w.control("?SHEET1");
  const auto& tabs = sheet.children();
  return sheet.selected >= 1 && static_cast<std::size_t>(sheet.selected) <= tabs.size() &&
         tabs[static_cast<std::size_t>(sheet.selected - 1)]->equate() == "?ATTACHMENTSTAB";
}

void ShowPreview(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  auto& image = w.control("?IMAGE");
  auto& region = w.control("?ATTACHMENTCLICKREGION");
  image.hidden = true;
  form.AttachmentTabState().PreviewWidth = form.AttachmentTabState().PreviewHeight = 0;
  if (form.AttachmentList().Records() == 0 || form.AttachmentList().Selected() == 0 || !form.AttachmentList().TakeNewSelection()) {
    image.icon.clear();
    region.hidden = true;
    w.display("?IMAGE");
    return;
  }
  std::string picture = type_picture(clip(IMG.ImageType));
  if (picture.empty()) {
    const std::string own = clip(IMG.FileName);
    std::error_code ec;
    if (!own.empty() && std::filesystem::is_regular_file(own, ec)) {
      picture = own;
    } else {
      klvmisc::EXTRACTIMAGEFILE(false);
      picture = clip(PDFFILENAME);
      if (picture.empty()) picture = "~nophoto.gif";
    }
  }
  image.icon = picture;
  std::pair<int, int> pixels = NamedPicturePixels;
  if (picture[0] != '~')
    if (const auto size = klv::ui::picture_size(picture)) pixels = *size;
  std::tie(form.AttachmentTabState().PreviewWidth, form.AttachmentTabState().PreviewHeight) = klv::ui::picture_units(pixels);
  auto& st = form.AttachmentTabState();
  // The box of this form (another form may have set the globals since it opened).
  GLO::ImageX = st.BoxX;
  GLO::ImageY = st.BoxY;
  GLO::ImageWidth = st.BoxWidth;
  GLO::ImageHeight = st.BoxHeight;
  const PreviewPlace p = FitAttachmentPreview(st.PreviewWidth, st.PreviewHeight,
                                              w.place.height > 0 ? w.place.height : st.DesignedHeight, st.DesignedHeight);
  for (const char* c : {"?IMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(p.x, p.y, p.width, p.height);
  image.hidden = false;
  region.hidden = false;
  w.display("?IMAGE");
}

void AddAttachments(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  std::vector<std::string> files;
  if (!form.AttachmentTabState().DroppedFiles.empty()) {
    const std::string dropped = form.AttachmentTabState().DroppedFiles;
    form.AttachmentTabState().DroppedFiles.clear();
    const std::string question = std::string("Would you like to attach ") +
                                 (dropped.find(',') != std::string::npos ? "these files" : "this file") +
                                 "|to this invoice?";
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
  std::string vendor_name;
  {
    klv::abc::BufferGuard keep(APV);
    APVENDOR.clear();
    APV.VendorID = APIB.VendorID;
    if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) vendor_name = clip(APV.VendorName);
  }
  for (const auto& path : files) {
    IMAGES.clear();
    if (images.TryPrimeAutoInc() != klv::abc::Level::Benign) klv::ui::message(klv::db::error() + " Autoincrementing Images");
    IMG.Type = "APInvB";
    IMG.NumericID = APIB.InvoiceID;
    IMG.FileName = path;
    IMG.Caption = AttachmentCaption(path, by_name, clip(APIB.InvoiceNo), APIB.VendorID, vendor_name);
    IMG.ImageType = AttachmentKind(path);
    file_stamp(path, IMG.FileDate, IMG.FileTime);
    if (IMG.FileDate == 0) IMG.FileDate = klv::rt::today();
    if (IMG.FileTime == 0) IMG.FileTime = klv::rt::clock();
    if (images.TryInsert() != klv::abc::Level::Benign) {
      klv::ui::message("Error Inserting Images");
      continue;
    }
    klvmisc::STOREIMAGEFILE();
  }
  form.AttachmentList().ResetSort(true);
  if (form.AttachmentList().Records() > 0) form.AttachmentList().SelectRow(form.AttachmentList().Records());
  w.post(Event::NewSelection, "?IMAGELIST");
  form.AttachmentsChanged();
}

void DeleteAttachment(AttachmentHost& form) {
  const long row = form.AttachmentList().Selected();
  if (form.AttachmentList().Records() == 0 || row == 0) return;
  form.AttachmentList().SelectRow(row);
  if (klv::ui::message("Are you sure you want to delete the highlighted attachment?", "Confirm Delete",
                       klv::ui::MessageIcon::Question, "&Yes|&No") != 1)
    return;
  const auto id = IMG.RecordID;
  IMAGES.clear();
  IMG.RecordID = id;
  if (IMAGES.get(IMAGES.KeyRecordID) != 0) return;
  klvmisc::REMOVEIMAGEFILE();
  (void)IMAGES.remove();
  form.AttachmentList().ResetSort(true);
  form.AttachmentWindow().post(Event::NewSelection, "?IMAGELIST");
  form.AttachmentsChanged();
}

void OpenAttachment(AttachmentHost& form) {
  form.AttachmentsUpdate();
  const long row = form.AttachmentList().Selected();
  if (row == 0 || form.AttachmentList().Records() == 0) return;
  form.AttachmentList().SelectRow(row);
  klvmisc::EXTRACTIMAGEFILE();
  // Only through the desktop's opener, with the path as one argument.
  if (!clip(PDFFILENAME).empty()) OpenWithShell(&form.AttachmentWindow(), clip(PDFFILENAME).substr(0, 255));
}

}  // namespace

std::string AttachmentKind(const std::string& path) {
  // The extension is what follows the last dot of the file's name, not of a folder's.
  const std::string name = file_name(path);
  const auto dot = name.rfind('.');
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

std::string AttachmentCaption(const std::string& path, bool by_name, const std::string& invoice_no,
                              unsigned long vendor_id, const std::string& vendor_name) {
  if (by_name) return file_name(path).substr(0, 50);
  std::string c = "Invoice";
  if (!invoice_no.empty()) c += " #" + invoice_no;
  c += " from Vendor (" + std::to_string(vendor_id) + ") " + vendor_name;
  return c.substr(0, 50);
}

void BuildAttachmentControls(AttachmentHost& form, klv::ui::Control& tab, bool view, int update_number) {
  auto& w = form.AttachmentWindow();
  auto& list = form.AttachmentList();
  w.add(ControlKind::List, "?IMAGELIST", "", &tab)
      .list_format("120L(2)|M~Caption~@s50@50R(2)|M~Date~C(0)@d1b@50L(2)|M~Type~@s10@");
  list.AddSortOrder(IMAGES.KeyTypeNumericID);
  list.AddRange("IMG:Type", klv::rt::Value("APInvB"));
  list.AddRange("IMG:NumericID", klv::rt::ref(APIB.InvoiceID));
  list.AddResetField(klv::rt::ref(APIB.InvoiceID));
  list.SetFilter("(IMG:Type='APInvB')");
  for (const char* f : {"IMG:Caption", "IMG:FileDate", "IMG:ImageType"}) list.AddField(f);
  list.SecondClickRestores = true;
  list.UpdateNumber = update_number;
  w.add(ControlKind::Button, "?CHANGE:2", "&Change", &tab).hidden = view;
  if (!view) list.ChangeControl = "?CHANGE:2";
  w.add(ControlKind::Prompt, "?PROMPT30", "Use the Add button or Drag files from File Explorer", &tab);
  w.add(ControlKind::Image, "?IMAGE", "", &tab).hidden = true;
  auto& region = w.add(ControlKind::Region, "?ATTACHMENTCLICKREGION", "", &tab);
  region.hidden = true;
  klv::ui::extras(region).cursor = "hand2.cur";
  w.add(ControlKind::Button, "?OPENIMAGE", "Open", &tab);
  w.add(ControlKind::Button, "?INSERTIMAGE", "&Add", &tab).hidden = view;
  w.add(ControlKind::Button, "?DELETEIMAGE", "&Delete", &tab).hidden = view;
  auto& state = form.AttachmentTabState();
  state.DataObject.SetDebug();
  state.DragSource.Attach(form.AttachmentList());
  invoice_form::SetupAttachmentDragOut(w.control("?IMAGELIST"), state.DragSource, state.DataObject);
}

void PlaceAttachmentControls(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  const auto& tab = w.control("?ATTACHMENTSTAB");
  const int x = tab.x, y = tab.y, width = tab.width, height = tab.height;
  auto& st = form.AttachmentTabState();
  st.BoxX = x + width - 142;
  st.BoxY = y + 18;
  st.BoxWidth = 136;
  st.BoxHeight = height - 40;
  st.DesignedHeight = w.place.height;
  w.control("?PROMPT30").place(x + 6, y + 18, width - 150, 10);
  w.control("?IMAGELIST").place(x + 6, y + 30, width - 150, height - 52);
  for (const char* c : {"?IMAGE", "?ATTACHMENTCLICKREGION"}) w.control(c).place(st.BoxX, st.BoxY, st.BoxWidth, st.BoxHeight);
  w.control("?OPENIMAGE").place(x + 6, y + height - 18, 48, 14);
  w.control("?INSERTIMAGE").place(x + width - 154, y + height - 18, 48, 14);
  w.control("?CHANGE:2").place(x + width - 104, y + height - 18, 48, 14);
  w.control("?DELETEIMAGE").place(x + width - 54, y + height - 18, 48, 14);
  GLO::ImageX = st.BoxX;
  GLO::ImageY = st.BoxY;
  GLO::ImageWidth = st.BoxWidth;
  GLO::ImageHeight = st.BoxHeight;
}

bool InvoiceHasAttachments(klv::rt::ULong invoice) {
  const klv::abc::BufferGuard keep(IMG);
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = invoice;
  return IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0 && IMAGES.next() == 0 &&
         clip(IMG.Type) == "APInvB" && IMG.NumericID == invoice;
}

std::string DeleteInvoiceAttachments(klv::rt::ULong invoice) {
  const klv::abc::BufferGuard keep(IMG);
  std::vector<klv::rt::ULong> ids;
  IMAGES.clear();
  IMG.Type = "APInvB";
  IMG.NumericID = invoice;
  if (IMAGES.set(IMAGES.KeyTypeNumericID, IMAGES.KeyTypeNumericID) == 0)
    while (IMAGES.next() == 0 && clip(IMG.Type) == "APInvB" && IMG.NumericID == invoice) ids.push_back(IMG.RecordID);
  std::string failed;
  for (auto id : ids) {
    IMAGES.clear();
    IMG.RecordID = id;
    if (IMAGES.get(IMAGES.KeyRecordID) != 0) continue;
    klvmisc::REMOVEIMAGEFILE();
    if (IMAGES.remove() != 0 && failed.empty()) failed = klv::db::error() + " Deleting Images";
  }
  return failed;
}

void EndAttachmentControls(AttachmentHost& form) {
  if (auto* list = form.AttachmentWindow().find("?IMAGELIST")) invoice_form::RemoveAttachmentDragOut(*list);
}

bool TakeAttachmentEvent(AttachmentHost& form) {
  auto& w = form.AttachmentWindow();
  const std::string f(w.field());
  const Event e = w.event();
  if (e == Event::Accepted) {
    if (f == "?INSERTIMAGE") {
      AddAttachments(form);
      return true;
    }
    if (f == "?DELETEIMAGE") {
      DeleteAttachment(form);
      return true;
    }
    if (f == "?OPENIMAGE" || f == "?ATTACHMENTCLICKREGION") {
      OpenAttachment(form);
      return true;
    }
    // A press on the list (its own procedure posts it); a double-click goes on to the list.
    if (f == "?IMAGELIST" && klv::ui::Key::base(w.keycode()) == klv::ui::Key::MouseLeft) {
      form.AttachmentTabState().DragSource.DragOut(w.control("?IMAGELIST"));
      return true;
    }
    return false;
  }
  if (e == Event::MouseDown && (f == "?ATTACHMENTCLICKREGION" || f == "?IMAGE") &&
      klv::ui::Key::base(w.keycode()) == klv::ui::Key::MouseLeft) {
    w.post(Event::Accepted, "?OPENIMAGE");
    return true;
  }
  if (e == Event::NewSelection && f == "?IMAGELIST") {
    ShowPreview(form);
    return false;
  }
  if (e == Event::NewSelection && f == "?SHEET1") {
    // Files from the file explorer are taken only on the Attachments tab.
    auto& ids = w.drop_ids;
    ids.erase(std::remove(ids.begin(), ids.end(), "~FILE"), ids.end());
    if (on_attachments_tab(w) && !form.AttachmentsViewOnly()) ids.push_back("~FILE");
    if (on_attachments_tab(w)) ShowPreview(form);
    return false;
  }
  if (e == Event::Drop && on_attachments_tab(w) && !form.AttachmentsViewOnly() && !w.drop_text().empty() &&
      w.drop_text() != "~FILE") {
    form.AttachmentTabState().DroppedFiles = std::string(w.drop_text());
    w.post(Event::Accepted, "?INSERTIMAGE");
    return true;
  }
  return false;
}

}  // namespace klvap::attachments
