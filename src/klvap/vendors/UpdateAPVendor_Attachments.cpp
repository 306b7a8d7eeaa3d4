// The vendor form's attachments: files added from the file dialog or dropped on the form,
// removed, and opened with their program.
#include <string>
#include <tuple>
#include <utility>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvap/shared/AttachmentActions.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap::vendor_form {

using namespace klvdata;
using klv::rt::clip;

namespace {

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
  const std::string picture = attachments::AttachmentPreviewPicture();
  image.icon = picture;
  std::tie(PreviewWidth, PreviewHeight) = attachments::AttachmentPictureUnits(picture, NamedPicturePixels);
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
  const auto files = attachments::ChooseAttachmentFiles(
      DroppedFiles, "to Vendor " + std::to_string(static_cast<unsigned long>(APV.VendorID)));
  if (files.empty()) return;
  const bool by_name = attachments::CaptionsByFileName();
  const auto vendor = static_cast<unsigned long>(APV.VendorID);
  attachments::AddAttachmentRows(Attachments, *window, files, "APVendor", APV.VendorID, [&](const std::string& path) {
    return by_name ? attachments::AttachmentFileName(path) : "Vendor " + std::to_string(vendor);
  });
  ShowListTabWeights();
}

void Form::TakeAttachmentDelete() {
  if (attachments::DeleteHighlightedAttachment(Attachments, *window)) ShowListTabWeights();
}

void Form::TakeAttachmentOpen() { attachments::OpenHighlightedAttachment(Attachments, *window); }

}  // namespace klvap::vendor_form
