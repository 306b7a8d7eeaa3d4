#pragma once
// The vendor's insurance lines the aging printouts print under a vendor heading when the
// format asks for "Include Insurance Information": the four coverages kept on the vendor
// that are on file, then the vendor's certificates in EXPIRE, with their bands and export
// rows.
#include <string>
#include <vector>

#include "platform/rt/decimal.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap::aging {

struct InsuranceLine {  // IQ
  std::string IQTYPE, IQCARRIER;
  klv::rt::Long IQEXPIRATION = 0;
  klv::rt::Decimal<15, 2> IQCOVERAGE;
  klv::rt::Decimal<5, 2> IQSURCHARGE;
  std::string IQPOLICY, IQCOMPLIANCE;
};

// "Compliant", "Compliant with minor deficiencies", "Compliant with waiver(s) applied",
// "Non compliant" for C, M, W, N; blank for anything else.
std::string ComplianceText(const std::string& code);
// The vendor's insurance lines.
std::vector<InsuranceLine> VendorInsurance(klv::rt::ULong vendor);
// Adds the bands INSURANCEHEADER, INSURANCEDETAIL and INSURANCEFOOTER to the run's report.
void AddInsuranceBands(previewkit::ReportRun& run);
// Prints the vendor's insurance block and its export rows; nothing when it has no line.
void PrintVendorInsurance(previewkit::ReportRun& run, klv::rt::ULong vendor);

}  // namespace klvap::aging
