#include "klvap/exports.hpp"

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvap/invoices/LookupAPBatch.hpp"
#include "klvap/invoices/EditSerialNo.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/vendors/BrowseAPVendor.hpp"
#include "klvap/vendors/DeactivateVendors.hpp"

namespace klvap {

const std::vector<ExportedProcedure>& ExportedProcedures() {
  // Each subsystem adds its menu procedures here as they are built.
  static const std::vector<ExportedProcedure> list = {
      {"BrowseAPVendor", "Vendors", "&Vendors", [] { BrowseAPVendor(); }},
      {"DeactivateVendors", "Vendors", "&Deactivate Vendors", [] { DeactivateVendors(); }},
      {"BrowseAPBatch", "Invoices", "&Invoice Batches", [] { BrowseAPBatch(); }},
      {"LookupAPBatch", "Invoices", "Invoice Batch &Lookup", [] { LookupAPBatch(); }},
      {"EditSerialNo", "Invoices", "&Serial Number Entry", [] { EditSerialNo(); }},
      {"APPaySelect", "Payments", "Invoice &Payment Selection", [] { APPaySelect(); }},
  };
  return list;
}

}  // namespace klvap
