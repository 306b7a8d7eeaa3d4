// The vendor list kept current by the vendor form's save.
#include "klvap/vendors/UpdateAPVendor_VendorQueue.hpp"

#if __has_include("klvap/vendors/VendorQueue.hpp")
#include <type_traits>

#include "klvap/vendors/VendorQueue.hpp"
#include "platform/rt/queue.hpp"
#define KLVAP_HAS_VENDOR_QUEUE 1
#endif

namespace klvap::vendor_form {

#ifdef KLVAP_HAS_VENDOR_QUEUE
void KeepVendorQueueCurrent(const klvdata::APVENDOR_Record& vendor) {
  auto& q = VendorQueue;
  using Row = std::decay_t<decltype(q.buf)>;
  if (q.records() == 0) return;
  const bool active = vendor.Active == 1;
  q.buf.VQVendorID = vendor.VendorID;
  if (q.get(klv::rt::by(&Row::VQVendorID)) != 0) {
    q.clear();
    q.buf.VQVendorName = vendor.VendorName;
    q.buf.VQVendorID = vendor.VendorID;
    q.buf.VQBackgroundNormal = -1;
    q.buf.VQBackgroundSelected = -1;
    q.buf.VQForegroundNormal = active ? -1 : 32768;
    q.buf.VQForegroundSelected = active ? -1 : 65280;
    q.add();
  } else {
    q.buf.VQForegroundNormal = active ? -1 : 32768;
    q.buf.VQForegroundSelected = active ? -1 : 65280;
    q.put();
  }
  q.sort(klv::rt::by(&Row::VQVendorName));
}
#else
// The vendor list is not part of the library yet: nothing to keep current.
void KeepVendorQueueCurrent(const klvdata::APVENDOR_Record&) {}
#endif

}  // namespace klvap::vendor_form
