// The check void journal: APVOID in record order on the report frame, the rows chosen by
// REPORTFILTER's expression, which sees the void's own fields and nothing else.
#include "klvap/checks/voids/PostAPVoid.hpp"

#include <memory>
#include <optional>

#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APVOID.hpp"
#include "klvdata/globals.hpp"
#include "platform/db/view.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/picture.hpp"

namespace klvap {

using namespace klvdata;

// Builds a report definition out of closures and hands it to RunReport. The closures hold names
// and filter by reference, so both locals must outlive that call.
void PostAPVoid() {
  // The filter sees the void's fields and nothing else.
  klv::rt::Bindings::Scope scope;
  auto& names = klv::rt::Bindings::current();
  // Clearing has to come before bind_record; the other way round it would drop the void's fields
  // too, and a filter naming them would have nothing to refer to.
  names.clear_all();
  klv::db::bind_record(names, APVOID);
  std::optional<klv::rt::Expression> filter;

  previewkit::ReportDefinition d;
  d.procedure = "PostAPVoid";
  d.primary = &APVOID;
  d.primary_name = "APVoid";
  d.preview_by = previewkit::PreviewBy::Ask;
  d.email_button = d.pdf_button = d.export_button = false;
  d.pdf = previewkit::PdfStyle::None;
  d.user_font = false;
  d.colours = false;
  d.select = [&] {
    // Compiled against the names bound above, so the expression can use only those. On failure
    // filter stays empty and false is returned.
    auto compiled = klv::rt::Expression::compile(REPORTFILTER.clipped(), names);
    if (!compiled) return false;
    filter = std::move(*compiled.expression);
    return true;
  };
  // Without a compiled filter each row passes; with one, the row's own field values decide.
  d.valid = [&] { return !filter || filter->test(); };
  d.layout = [](previewkit::ReportRun& run) {
    auto& r = run.report;
    r.title = "Check Voids";
    r.x = 500;
    r.y = 1500;
    r.width = 7500;
    r.height = 8750;
    r.font.face = "Arial";
    r.font.size = 10;
    // The areas adjoin: the header ends at 500 + 1000 = 1500, where the detail area starts, and
    // that ends at 1500 + 8750 = 10250, the footer's y. Change one height and its neighbours must
    // move.
    auto& h = r.header();
    h.x = 500;
    h.y = 500;
    h.width = 7500;
    h.height = 1000;
    h.add(klv::report::text_control("?RunPrompt", 6000, 50, 450, 200, "Run:"));
    h.add(klv::report::string_control("?ReportDate", 6500, 50, 900, 200, "@d1", [&run](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(run.run_date)), p);
    }));
    h.add(klv::report::string_control("?ReportTime", 6500, 260, 900, 200, "@t3", [&run](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(run.run_time)), p);
    }));
    h.add(klv::report::text_control("?PagePrompt", 6000, 520, 450, 200, "Page:"));
    // The page number is read when the control is formatted, not when the layout is built.
    h.add(klv::report::string_control("?PageCount", 6500, 520, 900, 200, "@n4", [&r](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(r.page())), p);
    }));
    auto& f = r.footer();
    f.x = 500;
    f.y = 10250;
    f.width = 7500;
    f.height = 250;
    auto& form = r.form();
    form.x = 500;
    form.y = 500;
    form.width = 7500;
    form.height = 10000;
    r.add_band("GroupHeader", 0, klv::report::BandKind::GroupHeader);
    r.add_band("Detail", 0);
    r.add_band("GroupFooter", 0, klv::report::BandKind::GroupFooter);
    // The break value is the same for each row, so no change of value splits the rows into further
    // groups.
    r.add_group("Break1", [] { return std::string(); }, "GroupHeader", "GroupFooter");
  };
  d.record = [](previewkit::ReportRun& run) { run.print("Detail"); };
  RunReport(d);
}

}  // namespace klvap
