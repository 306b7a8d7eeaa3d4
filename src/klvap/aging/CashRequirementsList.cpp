// The cash requirements list: CreateCashReq, the report that prints a blank band for each
// posted invoice its filter expression selects (the pages carry only their header and
// footer), and BrowseAPTemp, the window that lists the cash requirements work file, says
// the list is ready and prints the last cash projection on Ok.
#include <string>

#include "klvap/aging/CashRequirements.hpp"
#include "klvap/frame/KeyboardNavigator.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/shared/RunWindow.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APINV.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APTEMP.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/browse.hpp"
#include "platform/db/view.hpp"
#include "platform/rt/expr.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/requests.hpp"
#include "platform/ui/window.hpp"
#include "siblings/previewkit/report_frame.hpp"

namespace klvap {

using namespace klvdata;

// Both entry points lean on state set elsewhere. CreateCashReq fills a ReportDefinition with
// callbacks and hands it to RunReport: select compiles REPORTFILTER into an expression, valid
// tests it for an invoice, and record prints the band. BrowseAPTemp runs a window over APTEMP, but
// its buttons call PrintCashReq, which prints the in-memory table left by the last
// BuildCashProjection, not the rows listed.
void CreateCashReq() {
  // The invoice's and the work file's fields are known to the filter by their names.
  klv::rt::Bindings::Scope scope;
  // The Scope above lasts until the function returns, so these names are still bound when select
  // compiles the filter inside RunReport.
  klv::db::bind_record(klv::rt::Bindings::current(), APINV);
  klv::db::bind_record(klv::rt::Bindings::current(), APTEMP);
  // Captured by reference in select, which fills it, and in valid, which tests it, so it has to
  // outlive the RunReport call.
  klv::rt::Expression filter;

  previewkit::ReportDefinition d;
  d.procedure = "CreateCashReq";
  d.primary = &APINV;
  d.primary_name = "APInv";
  d.drive = previewkit::Drive::EachRecord;
  d.preview_by = previewkit::PreviewBy::Ask;
  d.email_button = d.pdf_button = d.export_button = false;
  d.pdf = previewkit::PdfStyle::None;
  d.notice = previewkit::Notice::Plain;
  d.user_font = false;
  d.colours = false;
  d.select = [&filter] {
    // A filter the view cannot take is reported and the run reads every invoice.
    auto compiled = klv::rt::Expression::compile(klv::rt::clip(REPORTFILTER.str()));
    if (compiled) filter = std::move(*compiled.expression);
    else previewkit::frame_services().warning(36, "");
    // True even after a failed compile: the warning does not stop the run, and filter keeps its
    // default-constructed state.
    return true;
  };
  d.valid = [&filter] { return filter.test(); };
  d.layout = [](previewkit::ReportRun& run) {
    using klv::report::string_control;
    using klv::report::text_control;
    auto& r = run.report;
    r.title = "Cash Requirements List";
    // The three areas meet without overlapping: the header runs from 500 to 1000, the body from
    // 1000 to 10000, and the footer starts at 10000. Changing one height means moving its
    // neighbour.
    r.x = 500;
    r.y = 1000;
    r.width = 7500;
    r.height = 9000;
    r.font.face = "Arial";
    r.font.size = 8;
    auto& h = r.header();
    h.x = 500;
    h.y = 500;
    h.width = 7500;
    h.height = 500;
    h.add(string_control("?ReportDate", 0, 0, 1000, 170, "@d01", [&run](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(run.run_date)), p);
    }));
    h.add(text_control("?RunPrompt", 6000, 0, 400, 170, "Run:"));
    h.add(string_control("?ReportTime", 6400, 0, 1100, 170, "@T3", [&run](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(run.run_time)), p);
    }));
    auto& f = r.footer();
    f.x = 500;
    f.y = 10000;
    f.width = 7500;
    f.height = 300;
    // The callback holds the report by reference and asks for the page number when it is called,
    // not while the layout is built.
    f.add(string_control("?PageCount", 3000, 0, 1500, 170, "@pPage: <<<#p", [&r](const std::string& p) {
      return klv::rt::format(klv::rt::Value(static_cast<klv::rt::Long>(r.page())), p);
    }));
    // The band has no controls but still takes up height, so the selected invoices determine the
    // page count: 50 bands use 8850 of the body's 9000.
    r.add_band("DETAIL", 177);
  };
  d.record = [](previewkit::ReportRun& run) { run.print("DETAIL"); };
  RunReport(d);
}

namespace {

using namespace klvap::window_names;

struct CashRequirementsBrowse : BrowseWindow {
  klv::ui::Window win{"Printing"};
  BrowseClass BRW1{*this, "?List", APTEMP};
  KeyboardNavigator Navigator;

  Level Init() override {
    if (const Level l = BrowseWindow::Init(); l != Level::Benign) return l;
    window = &win;
    win.help = "BrowseAPTemp.htm";
    win.place.width = 180;
    win.place.height = 132;
    win.add(ControlKind::List, "?List").list_format("60R(2)|M~Record ID~C(0)@n_5@").place(8, 8, 164, 82);
    win.add(ControlKind::String, "?ReadyText", "Cash Requirements List is now ready to print!").place(8, 96, 164, 10);
    win.add(ControlKind::Button, "?OkButton", "&Ok").make_default().place(64, 112, 50, 14);
    win.add(ControlKind::Button, "?Ok", "Ok").place(122, 112, 50, 14);

    OpenRelated(APINV);
    OpenRelated(APLIMITS);
    OpenRelated(APTEMP);
    BRW1.AddSortOrder();
    BRW1.AddField("APT:RecordID");
    BRW1.GreenBarColour = GLO::ListBoxGreenBar;
    AddBrowse(BRW1);
    ProcedureName = "BrowseAPTemp";
    Open();
    Navigator.SetAlerts(0);
    return Level::Benign;
  }

  Level TakeEvent() override {
    // The navigator sees each event first; one it takes is not passed on to the browse.
    if (Navigator.TakeEvent()) return Level::Notify;
    return BrowseWindow::TakeEvent();
  }

  Level TakeAccepted() override {
    const std::string f(win.field());
    if (f == "?OkButton" || f == "?Ok") {
      // Only "?Ok" during a SelectRecord request answers RequestCancelled; "?Ok" under another
      // request, and "?OkButton" under any, answer RequestCompleted. The report is printed in
      // either case.
      Response = f == "?Ok" && Request == klv::ui::SelectRecord ? klv::ui::RequestCancelled
                                                                : klv::ui::RequestCompleted;
      Update();
      // With no projection built yet in this process the table is empty, and the report has no
      // detail rows.
      PrintCashReq();
      Reset(true);
      win.post(klv::ui::Event::CloseWindow);
      return Level::Notify;
    }
    return BrowseWindow::TakeAccepted();
  }
};

}  // namespace

void BrowseAPTemp() { RunWindow<CashRequirementsBrowse>(); }

}  // namespace klvap
