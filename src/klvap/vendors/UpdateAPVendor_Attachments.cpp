// The vendor form's attachments: files added from the file dialog or dropped on the form,
// removed, and opened with their program.
#include <string>

#include "klvap/shared/AttachmentActions.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap::vendor_form {

using namespace klvdata;
using klv::rt::clip;

// A window whose size is not known yet stands at its designed height.
constexpr int kAttachmentDesignedHeight = 250;

void Form::ShowAttachmentPreview() { Preview.Show(*window, Attachments, kAttachmentDesignedHeight); }

void Form::FitAttachmentPreview() { Preview.Fit(*window, kAttachmentDesignedHeight); }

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
