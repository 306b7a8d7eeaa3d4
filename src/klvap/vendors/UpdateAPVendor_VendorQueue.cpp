// The vendor list kept current by the vendor form's save.
#include "klvap/vendors/UpdateAPVendor_VendorQueue.hpp"

#include "klvap/vendors/VendorQueue.hpp"
#include "platform/rt/queue.hpp"

namespace klvap::vendor_form {

void KeepVendorQueueCurrent(const klvdata::APVENDOR_Record& vendor) {
  auto& q = VendorQueue;
  if (q.records() == 0) return;
  const klv::rt::Byte active = vendor.Active == 1 ? 1 : 0;
  q.buf.VQVendorID = vendor.VendorID;
  if (q.get(klv::rt::by(&VendorRow::VQVendorID)) != 0) {
    q.clear();
    q.buf.VQVendorName = vendor.VendorName;
    q.buf.VQVendorID = vendor.VendorID;
    q.buf.VQActive = active;
    q.add();
  } else {
    // The name stays as it was until the list is filled again.
    q.buf.VQActive = active;
    q.put();
  }
  q.sort(klv::rt::by(&VendorRow::VQVendorName));
}

}  // namespace klvap::vendor_form
