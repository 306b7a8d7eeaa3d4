#pragma once
// A listing of APVENDOR on the report frame for the frame's tests and benchmark: vendor
// id, name and city per vendor, the frame's header and footer with the format's limit
// lines, readability bars on the detail band, the landscape switch, the counted notice,
// the export rows and the asking PDF style.
#include <string>

#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace listing_test {

struct Listing {
  bool exclude_all = false;     // the limits exclude every vendor
  bool orders = false;          // vendors from 2000 start a second numbering run
  bool last_in_first_order = false;
  previewkit::ReportDefinition definition;

  Listing() {
    using namespace klvdata;
    definition.procedure = "PrintVendorListing";
    definition.primary = &APVENDOR;
    definition.primary_name = "APVendor";
    definition.valid = [this] { return !exclude_all; };
    definition.pdf = previewkit::PdfStyle::Asking;
    definition.pdf_name = "Vendor List.pdf";
    definition.notice = previewkit::Notice::Counted;
    definition.counted = &APVENDOR;
    definition.export_headings = {"Vendor ID\tVendor Name\tCity"};
    definition.footer = previewkit::Footer::Limits;
    definition.footer_file = "APLimits";
    definition.bars = true;
    definition.shaded_bands = {"Detail"};
    definition.landscape = true;
    definition.layout = [this](previewkit::ReportRun& run) {
      run.title = "Vendor Listing";
      previewkit::standard_layout(run, {{0, 900, "Vendor ID", true}, {1100, 3500, "Vendor Name"}, {4700, 2000, "City"}},
                                  12);
      auto& d = run.report.add_band("Detail", 180);
      d.add(klv::report::string_control("?APV:VendorID", 0, 0, 900, 170, "@n_10",
                                        [](const std::string& p) {
                                          return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(APV.VendorID)), p);
                                        })
                .right());
      d.add(klv::report::string_control("?APV:VendorName", 1100, 0, 3500, 170, "@s50",
                                        [](const std::string&) { return klv::rt::clip(APV.VendorName.str()); }));
      d.add(klv::report::string_control("?APV:City", 4700, 0, 2000, 170, "@s30",
                                        [](const std::string&) { return klv::rt::clip(APV.City.str()); }));
    };
    definition.record = [this](previewkit::ReportRun& run) {
      if (orders && APV.VendorID >= 2000 && !last_in_first_order) {
        last_in_first_order = true;
        run.report.end_page();
        run.report.restart_page_numbers();
      }
      run.print("Detail");
      run.export_row(std::to_string(APV.VendorID) + "\t" + klv::rt::clip(APV.VendorName.str()) + "\t" +
                     klv::rt::clip(APV.City.str()));
    };
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
};

}  // namespace listing_test
