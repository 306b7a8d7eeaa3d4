// The vendor form's attachments: files added from the file dialog or dropped on the form
// (only while the vendor is on file), removed, and opened with their program.
#include <string>

#include "klvap/shared/AttachmentActions.hpp"
#include "klvap/vendors/UpdateAPVendor_Form.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/db/errors.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/write_locks.hpp"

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
  const bool saved = Request == ChangeRecord;
  // The vendor read again in the rows' transaction, under the lock its delete takes: a
  // vendor deleted at another station since the form showed it gets no attachment.
  attachments::AddAttachmentRows(
      Attachments, *window, files, "APVendor", APV.VendorID,
      [&](const std::string& path) {
        return by_name ? attachments::AttachmentFileName(path) : "Vendor " + std::to_string(vendor);
      },
      [&] {
        return VendorStillOnFile(vendor, saved,
                                 files.size() == 1 ? "The file was not attached." : "The files were not attached.");
      });
  ShowListTabWeights();
}

std::string VendorStillOnFile(klv::rt::ULong id, bool saved, const std::string& not_done) {
  if (const int rc = klvmisc::HoldVendorLock(static_cast<long>(id)); rc != 0 && rc != klv::db::NoTransaction)
    return klv::db::error() + " Locking APVendor|" + not_done;
  const klv::abc::BufferGuard keep(APV);
  APVENDOR.clear();
  APV.VendorID = id;
  if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) return {};
  if (klv::db::errorcode() != klv::db::RecordNotFound) return klv::db::error() + " Reading APVendor|" + not_done;
  if (!saved) return {};  // a new vendor, not saved yet
  return "Vendor " + std::to_string(static_cast<unsigned long>(id)) +
         " was deleted at another station while it was open here.|" + not_done + "  Close the vendor.";
}

void Form::TakeAttachmentDelete() {
  if (attachments::DeleteHighlightedAttachment(Attachments, *window)) ShowListTabWeights();
}

void Form::TakeAttachmentOpen() { attachments::OpenHighlightedAttachment(Attachments, *window); }

}  // namespace klvap::vendor_form
