// The aging printouts' vendor insurance block: the lines from the vendor's coverages and
// its EXPIRE certificates, the three bands and the export rows.
#include "klvap/aging/printouts/VendorInsurance.hpp"

#include "klvap/aging/printouts/PrintoutNames.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "platform/db/key_range.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap::aging {

namespace {

using namespace klvdata;
using klv::rt::clip;
using klv::rt::Value;

// The line of the block being printed.
InsuranceLine current;

}  // namespace

// Matches the clipped code exactly and case-sensitively: "M" with trailing blanks still reads as
// minor deficiencies, while "m" or an empty code gives a blank text, so the compliance column
// stays empty instead of failing.
std::string ComplianceText(const std::string& code) {
  const std::string c = clip(code);
  if (c == "C") return "Compliant";
  if (c == "M") return "Compliant with minor deficiencies";
  if (c == "W") return "Compliant with waiver(s) applied";
  if (c == "N") return "Non compliant";
  return "";
}

// Collects the lines in print order, coverages first. It moves the shared APVENDOR record to this
// vendor, so a caller relying on the record it held before must read it again. When the vendor is
// not found the four coverages are skipped, but the certificates are still read.
std::vector<InsuranceLine> VendorInsurance(klv::rt::ULong vendor) {
  std::vector<InsuranceLine> lines;
  // The record is cleared before the key field is set, so nothing of an earlier vendor remains in
  // it when the keyed read runs; a result of 0 means the vendor was found.
  APVENDOR.clear();
  APV.VendorID = vendor;
  if (APVENDOR.get(APVENDOR.KeyVendorID) == 0) {
    const auto add = [&](const char* type, klv::rt::Byte onFile, klv::rt::Long expires, const auto& carrier,
                         const auto& policy, const auto& surcharge, const auto& coverage, const auto& compliance) {
      // The on-file flag alone decides: a coverage with a carrier or policy filled in but the flag
      // at 0 gives no line.
      if (onFile == 0) return;
      InsuranceLine l;
      l.IQTYPE = type;
      l.IQCARRIER = clip(carrier.str());
      l.IQEXPIRATION = expires;
      l.IQPOLICY = clip(policy.str());
      l.IQSURCHARGE = surcharge;
      l.IQCOVERAGE = coverage;
      l.IQCOMPLIANCE = ComplianceText(compliance.str());
      lines.push_back(l);
    };
    add("General Liability", APV.LiabFile, APV.LiabExpire, APV.LiabCarrier, APV.LiabPolicy, APV.LiabSurcharge,
        APV.LiabCoverage, APV.LiabCompliance);
    add("Auto", APV.AutoFile, APV.AutoExpire, APV.AutoCarrier, APV.AutoPolicy, APV.AutoSurcharge, APV.AutoCoverage,
        APV.AutoCompliance);
    add("Excess Liability", APV.ExLiabFile, APV.ExLiabExpire, APV.ExLiabCarrier, APV.ExLiabPolicy, APV.ExLiabSurcharge,
        APV.ExLiabCoverage, APV.ExLiabCompliance);
    add("Workers Compensation", APV.WCompFile, APV.WCompExpire, APV.WCompCarrier, APV.WCompPolicy, APV.WCompSurcharge,
        APV.WCompCoverage, APV.WCompCompliance);
  }
  for (const auto& e : klv::db::rows(EXPIRE, EXPIRE.KeyVendorID, static_cast<klv::rt::Long>(vendor))) {
    // A row of the vendor whose Certificate is 0 is passed over; the rest follow in the order the
    // key delivers them.
    if (e.Certificate == 0) continue;
    InsuranceLine l;
    l.IQTYPE = clip(e.Document.str());
    l.IQCARRIER = clip(e.Carrier.str());
    l.IQEXPIRATION = e.ExpireDate;
    l.IQPOLICY = clip(e.PolicyNumber.str());
    l.IQSURCHARGE = e.Surcharge;
    l.IQCOVERAGE = e.Coverage;
    l.IQCOMPLIANCE = ComplianceText(e.Compliance.str());
    lines.push_back(l);
  }
  return lines;
}

// Must run before PrintVendorInsurance for the same report, since that prints the bands by these
// names. The detail controls hold no values themselves: their functions read `current` at the
// moment the band is printed.
void AddInsuranceBands(previewkit::ReportRun& run) {
  using namespace klv::report;
  auto& h = run.report.add_band("INSURANCEHEADER", 156);
  h.add(text_control("?InsType", 260, 0, 1100, 135, "Insurance Type"));
  h.add(text_control("?InsCarrier", 1375, 0, 1500, 135, "Carrier"));
  h.add(text_control("?InsPolicy", 2979, 0, 1000, 135, "Policy Number"));
  h.add(text_control("?InsExpires", 4094, 0, 420, 135, "Expires"));
  h.add(text_control("?InsCoverage", 4521, 0, 850, 135, "Coverage Amount"));
  h.add(text_control("?InsSurcharge", 5385, 0, 950, 135, "Surcharge if Expired"));
  h.add(text_control("?InsCompliance", 6344, 0, 885, 135, "Compliance Status"));
  // The rule runs from 250 to 7750 and so spans the detail boxes, the last of which ends at 6344 +
  // 1400 = 7744.
  h.add(line_control("?InsLine1", 250, 135, 7500, 0));
  auto& d = run.report.add_band("INSURANCEDETAIL", 156);
  // The type and the compliance status are words a clerk reads whole ("Workers
  // Compensation", "Compliant with minor deficiencies"): in a wider report font they shrink
  // to their boxes rather than be cut.
  d.add(string_control("?IQTYPE", 260, 0, 1100, 135, "@s20", [](const std::string&) { return current.IQTYPE; }))
      .kept_whole();
  // Each box ends before the next begins: the carrier ends at 1375 + 1600 = 2975 with the policy
  // at 2979, and the policy ends at 4049 with the date at 4052. Widening one means moving its
  // neighbours and their headings.
  d.add(string_control("?IQCARRIER", 1375, 0, 1600, 135, "@s30", [](const std::string&) { return current.IQCARRIER; }));
  d.add(string_control("?IQPOLICY", 2979, 0, 1070, 135, "@s20", [](const std::string&) { return current.IQPOLICY; }));
  d.add(string_control("?IQEXPIRATION", 4052, 0, 450, 135, "@d01b",
                       [](const std::string& p) { return klv::rt::format(Value(current.IQEXPIRATION), p); }));
  // The coverage amount's column begins after the expiry date's box: in a wider report font
  // a long amount shrinks within its column rather than squeeze the date out.
  d.add(string_control("?IQCOVERAGE", 4542, 0, 739, 135, "@n-19.2b",
                       [](const std::string& p) { return klv::rt::format(Value(current.IQCOVERAGE), p); })
            .right());
  // This picture has no trailing b, unlike the coverage amount's, so a surcharge of zero prints as
  // a figure rather than as a blank.
  d.add(string_control("?IQSURCHARGE", 5615, 0, 600, 135, "@n7.2~%~",
                       [](const std::string& p) { return klv::rt::format(Value(current.IQSURCHARGE), p); })
            .right());
  d.add(string_control("?IQCOMPLIANCE", 6344, 0, 1400, 135, "@s40",
                       [](const std::string&) { return current.IQCOMPLIANCE; }))
      .kept_whole();
  auto& f = run.report.add_band("INSURANCEFOOTER", 156);
  f.add(line_control("?InsLine2", 250, 135, 7500, 0));
}

void PrintVendorInsurance(previewkit::ReportRun& run, klv::rt::ULong vendor) {
  // The lines are gathered before anything is printed, so a vendor without insurance gets neither
  // a heading nor a closing rule.
  const auto lines = VendorInsurance(vendor);
  if (lines.empty()) return;
  run.print("INSURANCEHEADER");
  // The doubled tabs leave empty cells between the text columns. The detail rows below use the
  // same tab pattern, and both must change together or the values slide under the wrong headings.
  run.export_row("\tInsurance Type\t\tCarrier\t\tPolicy Number\t\tExpires\tCoverage Amt\tSurcharge\tCompliance Status");
  for (const auto& l : lines) {
    // Set before the print call because the detail band's controls take their text from `current`;
    // printed the other way round, each line would show the one before it.
    current = l;
    run.print("INSURANCEDETAIL");
    run.export_row("\t" + l.IQTYPE + "\t\t" + l.IQCARRIER + "\t\t" + l.IQPOLICY + "\t\t" + Pic(Value(l.IQEXPIRATION), "@d01b") +
                   "\t" + Pic(Value(l.IQCOVERAGE), "@n-19.2") + "\t" + Pic(Value(l.IQSURCHARGE), "@n8.2~%~") + "\t" +
                   l.IQCOMPLIANCE);
  }
  run.print("INSURANCEFOOTER");
  run.export_row(std::string(150, '-'));
}

}  // namespace klvap::aging
