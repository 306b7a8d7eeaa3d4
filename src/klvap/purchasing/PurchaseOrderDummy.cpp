// The dummy purchase order: the placeholder form's page heading, its sample line printed
// 41 times and its totals block, run through the report frame over POLIMITS.
#include "klvap/purchasing/PurchaseOrderDummy.hpp"

#include <string>

#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/report.hpp"

namespace klvap {

namespace {

using namespace klvdata;
using klv::report::DEFAULT_SIZE;
using klv::report::Font;
using klv::rt::Long;

// Adds one fixed text to a band and styles it afterwards through the reference that add returns,
// so the changes reach the control held by the band. A null font sets none here, and right is only
// called on request. Positions are relative to the band, not the page.
void DummyText(klv::report::Band& b, const std::string& equate, Long x, Long y, Long w, const std::string& text,
          bool right = false, const Font* font = nullptr) {
  auto& c = b.add(klv::report::text_control(equate, x, y, w, DEFAULT_SIZE, text));
  if (right) c.right();
  if (font) c.with_font(*font);
}

// Fills the run's report with the page header and the two bands that the record step prints by
// name. All texts are constants: an equate such as ?POM:IssueDate names a control, and no field is
// read for it. The header starts at 400 and is 2900 high, so it ends at 3300, exactly where the
// detail area begins; change these three numbers together.
void DummyLayout(previewkit::ReportRun& run) {
  auto& r = run.report;
  r.title = "Dummy Purchase Order";
  r.x = 500;
  r.y = 3300;
  r.width = 7500;
  r.height = 7200;
  r.font = Font{"Arial", 8};
  // Heavy whichever face stands in for Arial Black.
  const Font black{"Arial Black", 16, 900};
  const Font bold{"Arial", 8, 700};

  auto& h = r.header();
  h.x = 500;
  h.y = 400;
  h.width = 7500;
  h.height = 2900;
  DummyText(h, "?String1", 4300, 0, 3200, "PURCHASE ORDER", true, &black);
  DummyText(h, "?String2", 0, 0, 1000, "Bill To", false, &bold);
  DummyText(h, "?SYS:CompanyName", 0, 180, 3600, "Company Name XXXXXXXXXXXXXXXXXXX");
  const char* bill[] = {"?BillToOne", "?BillToTwo", "?BillToThree"};
  // Address lines sit 170 apart, here at 350, 520 and 690, which keeps them above the rule at
  // 1150.
  for (int i = 0; i < 3; ++i) DummyText(h, bill[i], 0, 350 + i * 170, 3600, "Company Address XXXXXXXXXXXXXXXXX");
  DummyText(h, "?String17", 4300, 420, 1500, "Purchase Order #:", false, &bold);
  DummyText(h, "?LocalPONumber", 5900, 420, 1600, "############", true);
  DummyText(h, "?String18", 4300, 590, 1500, "Issue Date:", false, &bold);
  DummyText(h, "?POM:IssueDate", 5900, 590, 1600, "##/##/##", true);
  DummyText(h, "?String19", 4300, 760, 1500, "For Acceptance By:", false, &bold);
  DummyText(h, "?POM:DeliverAfterDate", 5900, 760, 1600, "##/##/##", true);
  DummyText(h, "?PageOfPage", 4300, 930, 3200, "Page:  X of X", true);
  h.add(klv::report::line_control("?Line1", 0, 1150, 7500, 0));
  DummyText(h, "?String12", 0, 1220, 1000, "Vendor", false, &bold);
  DummyText(h, "?APV:VendorName", 0, 1390, 3600, "Vendor Name XXXXXXXXXXXXXXXXXXXXX");
  const char* vendor[] = {"?VendorOne", "?VendorTwo", "?VendorThree"};
  // The lines fall at 1560, 1730 and 1900, below the name at 1390 and above the rule at 2120. The
  // ship-to block uses the same heights so both stay level.
  for (int i = 0; i < 3; ++i) DummyText(h, vendor[i], 0, 1560 + i * 170, 3600, "Vendor Address XXXXXXXXXXXXXXXXXXX");
  DummyText(h, "?String3", 3900, 1220, 1000, "Ship To", false, &bold);
  DummyText(h, "?POM:ShipToName", 3900, 1390, 3600, "Ship To Name XXXXXXXXXXXXXXXXXXXX");
  const char* ship[] = {"?ShipToOne", "?ShipToTwo", "?ShipToThree"};
  for (int i = 0; i < 3; ++i) DummyText(h, ship[i], 3900, 1560 + i * 170, 3600, "Ship To Address XXXXXXXXXXXXXXXXXX");
  h.add(klv::report::line_control("?Line2", 0, 2120, 7500, 0));
  // A vertical rule's width is the default: a control of width 0 does not print.
  h.add(klv::report::line_control("?Line3", 3800, 1150, DEFAULT_SIZE, 970));
  struct Heading {
    Long x, w;
    const char *top, *bottom;
    bool right;
  };
  // Each x and width repeats those of the matching PODetail control, and the right flag follows
  // its alignment. Moving a column means changing both places; the last one ends at 6450 + 1050 =
  // 7500, the report width.
  const Heading headings[] = {{0, 700, "Line", "Number", false},      {750, 1300, "Catalog", "Number", false},
                              {2100, 2600, "", "Description", false}, {4750, 700, "Unit", "Name", false},
                              {5500, 900, "Quantity", "Ordered", true}, {6450, 1050, "Extended", "Amount", true}};
  for (const auto& c : headings) {
    // An empty upper word adds no control, so Description stands only on the lower heading line at
    // 2420.
    if (*c.top) DummyText(h, "", c.x, 2250, c.w, c.top, c.right, &bold);
    DummyText(h, "", c.x, 2420, c.w, c.bottom, c.right, &bold);
  }
  h.add(klv::report::line_control("?Line4", 0, 2650, 7500, 0));
  h.add(klv::report::line_control("?Line5", 0, 2220, 7500, 0));
  // Runs from 1150 to 1150 + 970 = 2120, joining the rules above and below the address blocks at
  // their right end.
  h.add(klv::report::line_control("?Line5:2", 7500, 1150, DEFAULT_SIZE, 970));

  auto& line = r.add_band("PODetail", 190);
  DummyText(line, "?LineNumber", 0, 0, 700, "XXXXXX");
  DummyText(line, "?POD:VendorCatalogID", 750, 0, 1300, "XXXXXXXXXXXXXXX");
  DummyText(line, "?POD:Description", 2100, 0, 2600, "XXXXXXXXXXXXXXXXXXXXXXX");
  DummyText(line, "?POD:UnitName", 4750, 0, 700, "XXXXXXXX");
  DummyText(line, "?POD:QtyOrdered", 5500, 0, 900, "-99,999.99", true);
  DummyText(line, "?POD:TotalAmount", 6450, 0, 1050, "-9,999,999.99", true);

  // Labels start at 4750 and are 1400 wide, so amounts begin at 6150 and end at 7500, flush with
  // the Amount column above.
  auto& totals = r.add_band("POTotal", 720);
  totals.add(klv::report::line_control("?Line7", 4750, 40, 2750, 0));
  DummyText(totals, "", 4750, 100, 1400, "Subtotal:", false, &bold);
  DummyText(totals, "?POM:PreTaxAmount", 6150, 100, 1350, "-99,999,999.99", true);
  DummyText(totals, "?TaxRate", 4750, 270, 1400, "Tax (9.999%)", false, &bold);
  DummyText(totals, "?POM:TaxAmount", 6150, 270, 1350, "-99,999,999.99", true);
  DummyText(totals, "", 4750, 440, 1400, "Total:", false, &bold);
  DummyText(totals, "?POM:POAmount", 6150, 440, 1350, "-99,999,999.99", true);
  totals.add(klv::report::line_control("?Line8", 4750, 640, 2750, 0));
}

}  // namespace

void PurchaseOrderDummy() {
  // The sample is e-mailed to whom the user names, never to an earlier report's recipient.
  MM::ToAddress = "";
  MM::ToName = "";
  MM::Subject = "";
  previewkit::ReportDefinition d;
  d.procedure = "PurchaseOrderDummy";
  d.primary = &POLIMITS;
  d.primary_name = "POLimits";
  d.drive = previewkit::Drive::Once;
  d.section = "~KLVPO.TXT";
  d.export_button = false;
  d.pdf = previewkit::PdfStyle::Asking;
  d.pdf_name = "Dummy Purchase Order.pdf";
  d.user_font = false;
  d.colours = false;
  // Neither callback captures anything; both work only on the run handed to them.
  d.layout = [](previewkit::ReportRun& run) { DummyLayout(run); };
  d.record = [](previewkit::ReportRun& run) {
    // The names must match the bands added in DummyLayout. At 190 each, 41 lines need 7790, more
    // than the detail height of 7200, so the sample is longer than one page's area.
    for (int i = 0; i < 41; ++i) run.print("PODetail");
    run.print("POTotal");
  };
  RunReport(d);
  // Set after the run, so it replaces any response left by the report frame.
  GLOBALRESPONSE = RequestCompleted;
}

}  // namespace klvap
