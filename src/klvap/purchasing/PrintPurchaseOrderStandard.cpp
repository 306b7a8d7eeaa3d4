// The built-in purchase order form: the user's print work rows printed one order after the
// other with their lines, totals and address lines, the vendor's print name, number columns
// with the decimals their values need, and the tab-separated export rows.
#include "klvap/purchasing/PrintPurchaseOrderStandard.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "klvap/purchasing/CreatePOPrint.hpp"
#include "klvap/purchasing/POEmailRecipients.hpp"
#include "klvap/purchasing/PurchasingModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/files/PODETAIL.hpp"
#include "klvdata/files/POLIMITS.hpp"
#include "klvdata/files/POMASTER.hpp"
#include "klvdata/files/POPRINT.hpp"
#include "klvdata/files/SYSTEMS.hpp"
#include "klvdata/globals.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/image.hpp"
#include "platform/report/report.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/EXTRACTIMAGEFILE.hpp"

namespace klvap {

namespace purchasing {

std::string POVendorPrintName(const std::string& name) {
  const auto semi = name.find(';');
  if (semi == std::string::npos) return name;
  const std::string given = semi + 2 <= name.size() ? klv::rt::clip(klv::rt::left(name.substr(semi + 2))) : "";
  return given + " " + name.substr(0, semi);
}

// Counts the decimals a number needs once trailing zeros are dropped: "12.500" gives 1, "3.00"
// gives 0, and a number without a point gives 0. It expects plain digits with a point, not text
// already formatted by a picture.
int PlainDecimals(const std::string& number) {
  const auto dot = number.find('.');
  if (dot == std::string::npos) return 0;
  std::string digits = number.substr(dot + 1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return static_cast<int>(digits.size());
}

// Keeps the decimals between 2 and 5. A count of 0 or 1 gives "@n-15.2b", 3 gives "@n-15.3b", and
// 7 is held at "@n-15.5b". The closing b leaves a zero blank.
std::string ColumnPicture(int decimals) {
  if (decimals < 2) decimals = 2;
  if (decimals > 4) decimals = 5;
  return "@n-15." + std::to_string(decimals) + "b";
}

}  // namespace purchasing

namespace {

using namespace klvdata;
using namespace klvap::purchasing;
using klv::report::DEFAULT_SIZE;
using klv::report::Font;
using klv::rt::clip;
using klv::rt::Long;

const Font kBold{"Arial", 8, 700};
const Font kHeading{"Arial", 8, 700};
const Font kCompany{"Arial", 12, 700};
const Font kCompanyLines{"Arial", 9};
const Font kStandardTitle{"Arial", 16, 700};
const Font kNumber{"Arial", 11, 700};

// The logo's box in the heading, in thousandths of an inch.
constexpr double kLogoBoxWidth = 3000;
// With the width above, this bounds the picture's size in LoadPOLogo. The logo starts at the top
// of the header, so at 850 it ends well above the rule drawn at 1360.
constexpr double kLogoBoxHeight = 850;

std::string standard_fmt(const klv::rt::Value& v, const std::string& picture) { return klv::rt::format(v, picture); }

// An export row: the cells joined by tabs, every cell kept (a tab, CR or LF inside a cell
// becomes a blank).
std::string standard_row(std::initializer_list<std::string> cells) {
  std::string out;
  // A flag is used and not a test for empty output, because leading cells may be empty: {"", "",
  // "Note"} must give two tabs before the text, or the columns would shift.
  bool first = true;
  for (const auto& c : cells) {
    if (!first) out += '\t';
    first = false;
    for (char ch : c) out += (ch == '\t' || ch == '\r' || ch == '\n') ? ' ' : ch;
  }
  return out;
}
std::string standard_trimmed(const std::string& s) { return klv::rt::trim(s); }

// Three address lines from two street lines and the form's city line (the city and
// ", " only when there is a city; one blank before the zip code); each at most 40.
std::array<std::string, 3> form_address(const std::string& a1, const std::string& a2, const std::string& city,
                                        const std::string& state, const std::string& zip) {
  // "Austin", "TX", "78701" becomes "Austin, TX 78701"; without the city it is "TX 78701". The
  // parts are clipped first, since fixed-length fields may carry trailing blanks that would open
  // gaps in the line.
  const std::string city_line =
      (clip(city).empty() ? clip(state) : clip(city) + ", " + clip(state)) + " " + clip(zip);
  const auto l = BuildAddressLines(a1, a2, city_line);
  return {l.line1, l.line2, l.line3};
}

// Holds the state of the order being printed. The callbacks and controls capture this object's
// address, so it has to outlive the report run. Layout must have run before PrintWorkFile, because
// the logo step reaches the controls through report_.
class POForm {
 public:
  void Run() {
    previewkit::ReportDefinition d;
    d.procedure = "PrintPurchaseOrderStandard";
    d.primary = &POLIMITS;
    d.primary_name = "POLimits";
    d.drive = previewkit::Drive::EachRecord;
    // The frame walks POLIMITS, not the work rows. The filter picks the record for "Generate POs",
    // and the record callback then prints the entire work file in one call, so this record serves
    // as a trigger.
    d.valid = [] { return POL.Report == std::string_view("Generate POs"); };
    d.section = GLO::PreviewZoom < 2 ? "~KLVAP.TXT" : "~KLVPO.TXT";
    d.email_caption = "Email PO (pdf)";
    d.export_caption = "Export this PO";
    // The form supplies its own export rows through run.export_row, since its columns differ from
    // the printed bands. A change to a printed field therefore needs the matching change in the
    // export code.
    d.own_export = true;
    d.export_filter = "PrintPurchaseOrder";
    d.pdf = previewkit::PdfStyle::Options;
    d.clear_switches = false;  // the dispatcher clears the e-mail and PDF switches
    d.notice = previewkit::Notice::Counted;
    d.counted = &POMASTER;
    d.page_of_pages = true;
    d.user_font = false;
    d.colours = false;
    d.layout = [this](previewkit::ReportRun& run) { Layout(run.report); };
    d.record = [this](previewkit::ReportRun& run) { PrintWorkFile(run); };
    d.after_preview = [this](previewkit::ReportRun&) {
      // Kept before anything else happens, because choosing recipients below may change
      // GLOBALRESPONSE. Run reads it later to decide whether the orders count as printed.
      printed_from_preview_ = GLOBALRESPONSE == 1;
      // Recipients are gathered here for a single order whose e-mail button was pressed; a batch
      // leaves the queue alone. po_ still holds the order printed last, which for a single order
      // is the one wanted.
      if (DECIMALVARIABLE == 0 || EMAILME != 1) return;
      // A sample or blank order has no vendor of its own to write to.
      if (po_.POID == SamplePOID || po_.POID == BlankPOID) OfferPlaceholderRecipient();
      else GatherPOEmailRecipients();
    };
    d.email = [](previewkit::ReportRun&) {
      std::vector<previewkit::EmailRecipient> to;
      for (long i = 1; i <= POEmailQueue.records(); ++i) {
        POEmailQueue.get(i);
        to.push_back({clip(POEmailQueue.buf.PEQAddress), clip(POEmailQueue.buf.PEQName), POEmailQueue.buf.PEQTag == 1});
      }
      previewkit::CPCSPDFEmailer(2, PDFFILENAME.clipped(), clip(eSubject), clip(MOD::SignatureBlock), to);
    };
    // Done before the ReportRun is made, so that the frame has its services when the run starts.
    InstallReportFrameServices();
    previewkit::ReportRun run(d);
    run.run();
    const int response = GLOBALRESPONSE;
    // After a preview the answer saved by the callback counts, as GLOBALRESPONSE may have changed
    // since. Without a preview the run's own response is the answer.
    const bool printed = run.previewing() ? printed_from_preview_ : response == 1;
    // The orders' numbers and printed marks stand only when they reached paper or a PDF.
    WritePrintedPOs((printed && !run.print_failed()) || run.pdf_written());
    // WritePrintedPOs comes between reading and returning the response, so the saved value is put
    // back for the caller.
    GLOBALRESPONSE = response;
  }

 private:
  bool printed_from_preview_ = false;
  // The company's address and phone lines, filled once per run; the vendor and ship-to lines below
  // are refilled for each order.
  std::array<std::string, 4> bill_{};
  std::array<std::string, 3> vendor_{}, ship_{};
  std::string local_po_, job_name_, catalog_, vendor_name_, vendor_phone_, vendor_fax_;
  std::array<std::string, 3> total_label_{};
  std::array<Decimal<13, 2>, 3> total_amount_{};
  // Pictures for the quantity and price columns. They are chosen per order from all its lines, so
  // that the decimal points line up down the column.
  std::string qty_picture_ = "@n-15.2b", price_picture_ = "@n-15.2b";
  // Copies of the order and line being printed. The controls read these and not the shared POP and
  // POD buffers, which other code can move to another record while a page is being built.
  POPRINT_Record po_{};
  PODETAIL_Record line_{};
  std::string logo_;
  // Not owned. Layout sets it, and it is good just as long as the run that made the report.
  klv::report::Report* report_ = nullptr;

  using Use = std::function<std::string()>;
  static klv::report::Control& Text(klv::report::Band& b, Long x, Long y, Long w, std::string t,
                                    const Font* f = nullptr, std::string equate = "") {
    auto& c = b.add(klv::report::text_control(std::move(equate), x, y, w, DEFAULT_SIZE, std::move(t)));
    if (f) c.with_font(*f);
    return c;
  }
  // The value comes from a function called whenever the control prints, so one header control
  // shows a different order's data on later pages. The text argument of the callback is ignored.
  // Without a font the control keeps the report's Arial 8.
  static klv::report::Control& Field(klv::report::Band& b, std::string equate, Long x, Long y, Long w, Use use,
                                     const Font* f = nullptr) {
    auto& c = b.add(klv::report::string_control(std::move(equate), x, y, w, DEFAULT_SIZE, "",
                                                [use = std::move(use)](const std::string&) { return use(); }));
    if (f) c.with_font(*f);
    return c;
  }
  static std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

  void Layout(klv::report::Report& r) {
    report_ = &r;
    r.title = "Purchase Order";
    r.paper = klv::report::Paper::letter();
    // Positions are in thousandths of an inch on letter paper. The header runs from 400 to 3750,
    // where the lines begin; they end at 9400, and the footer starts at 9450. Changing one height
    // means moving its neighbours.
    r.x = 500;
    r.y = 3750;
    r.width = 7500;
    r.height = 5650;
    r.font = Font{"Arial", 8};

    auto& h = r.header();
    h.x = 500;
    h.y = 400;
    h.width = 7500;
    h.height = 3350;
    // Added hidden and without a size. LoadPOLogo finds it by its name and shows it once a picture
    // has been read.
    h.add(klv::report::image_control("?Image1", 0, 0, 0, 0, "")).hidden = true;
    Field(h, "?COMPANYNAME", 0, 0, 4000, [] { return clip(COMPANYNAME); }, &kCompany);
    const char* bill_equates[] = {"?BillToOne", "?BillToTwo", "?BillToThree", "?BillToFour"};
    for (std::size_t i = 0; i < 4; ++i)
      Field(h, bill_equates[i], 0, 270 + static_cast<Long>(i) * 170, 4000, [this, i] { return bill_[i]; }, &kCompanyLines);
    Text(h, 4300, 0, 3200, "PURCHASE ORDER", &kStandardTitle).right();
    Field(h, "?LocalPONumber", 4300, 330, 3200, [this] { return local_po_; }, &kNumber).right();
    Text(h, 4900, 620, 1200, "ISSUE DATE:", &kBold);
    Field(h, "?IssueDate", 6150, 620, 1350, [this] { return standard_fmt(klv::rt::Value(po_.IssueDate), "@d1b"); });
    Text(h, 4900, 790, 1200, "PAGE:", &kBold);
    // The total is unknown while pages are still being made, so a one-character mark is printed in
    // its place; page_of_pages in Run asks for the total to be filled in. The page number restarts
    // with each order.
    Field(h, "?PageOfPages", 6150, 790, 1350, [&r] {
      return std::to_string(r.page()) + " of " + std::string(1, klv::report::PAGE_COUNT_MARK);
    });
    Text(h, 4900, 960, 1200, "VENDOR PHONE:", &kBold);
    Field(h, "?VendorPhone", 6150, 960, 1350, [this] { return vendor_phone_; });
    Text(h, 4900, 1130, 1200, "VENDOR FAX:", &kBold);
    Field(h, "?VendorFax", 6150, 1130, 1350, [this] { return vendor_fax_; });
    h.add(klv::report::line_control("", 0, 1360, 7500, 0));

    Text(h, 0, 1440, 750, "VENDOR", &kBold);
    Field(h, "?VendorName", 800, 1440, 3000, [this] { return vendor_name_; }, &kBold);
    Text(h, 3900, 1440, 750, "SHIP TO", &kBold);
    Field(h, "?ShipToName", 4700, 1440, 2800, [this] { return clip(po_.ShipToName); }, &kBold);
    for (std::size_t i = 0; i < 3; ++i) {
      const Long y = 1610 + static_cast<Long>(i) * 170;
      Field(h, "?Vendor" + std::to_string(i + 1), 800, y, 3000, [this, i] { return vendor_[i]; });
      Field(h, "?ShipTo" + std::to_string(i + 1), 4700, y, 2800, [this, i] { return ship_[i]; });
    }
    h.add(klv::report::line_control("", 0, 2180, 7500, 0));

    struct Pair {
      const char* label;
      Use value;
    };
    const Pair left[] = {{"PURCH. AGENT", [this] { return clip(po_.PreparedBy); }},
                         {"F.O.B.", [this] { return clip(po_.FOB); }},
                         {"TERMS", [this] { return clip(po_.Terms); }}};
    const Pair right[] = {{"CONTACT", [this] { return clip(po_.ShipToContact); }},
                          {"INSTRUCTIONS", [this] { return clip(po_.ShipToInstructions); }},
                          {"PROJECT", [this] { return job_name_; }}};
    // Three rows at 2250, 2420 and 2590; the delivery row at 2760 continues the same step of 170.
    for (std::size_t i = 0; i < 3; ++i) {
      const Long y = 2250 + static_cast<Long>(i) * 170;
      Text(h, 0, y, 1150, left[i].label, &kBold);
      Field(h, "", 1200, y, 2600, left[i].value);
      Text(h, 3900, y, 1050, right[i].label, &kBold);
      Field(h, "", 5000, y, 2500, right[i].value);
    }
    Text(h, 0, 2760, 1150, "DELIVERY DATE", &kBold);
    Field(h, "?DeliveryDate", 1200, 2760, 900, [this] { return standard_fmt(klv::rt::Value(po_.DeliveryDate), "@d01b"); });
    Text(h, 2200, 2760, 650, "SHIP VIA", &kBold);
    Field(h, "?ShipVia", 2850, 2760, 950, [this] { return clip(po_.ShipVia); });
    // Given a name, unlike the other plain labels, because PrintWorkFile hides it when GENERIC is
    // set.
    Text(h, 3900, 2760, 1050, "JOB #", &kBold, "?JobString");
    Field(h, "?DefaultJob", 5000, 2760, 2500, [this] { return clip(po_.DefaultJob); });

    h.add(klv::report::box_control("", 0, 3020, 7500, 260, 0xE6E6E6, klv::report::COLOR_BLACK, 10));
    Text(h, 40, 3070, 310, "LINE", &kHeading);
    Text(h, 400, 3070, 900, "ITEM", &kHeading);
    Text(h, 1300, 3070, 650, "QUANTITY", &kHeading).right();
    Text(h, 2400, 3070, 2900, "MATERIALS AND/OR SERVICES TO BE FURNISHED", &kHeading);
    Field(h, "?CatalogPrompt", 5350, 3070, 800, [this] { return catalog_; }, &kHeading).kept_whole();  // a heading
    Text(h, 6150, 3070, 650, "UNIT", &kHeading).right();
    Text(h, 6800, 3070, 660, "AMOUNT", &kHeading).right();

    auto& item = r.add_band("ItemLine", 200);
    Field(item, "", 40, 0, 310, [this] { return std::to_string(line_.SequenceNo); });
    Field(item, "", 400, 0, 900, [this] { return clip(cut(line_.ItemID.str(), 15)); });
    Field(item, "?Quantity", 1300, 0, 650, [this] { return standard_fmt(klv::rt::Value(line_.QtyOrdered), qty_picture_); })
        .right();
    Field(item, "", 2000, 0, 380, [this] { return clip(line_.UnitName); });
    item.add(klv::report::text_box("", 2400, 0, 2900, DEFAULT_SIZE,
                                   [this](const std::string&) { return clip(cut(line_.Description.str(), 60)); }));
    Field(item, "", 5350, 0, 800, [this] { return clip(line_.VendorCatalogID); });
    Field(item, "?UnitPrice", 6150, 0, 650, [this] { return standard_fmt(klv::rt::Value(line_.UnitPrice), price_picture_); })
        .right();
    Field(item, "", 6800, 0, 660, [this] { return standard_fmt(klv::rt::Value(line_.TotalAmount), "@n-15.2"); }).right();

    auto& text = r.add_band("TextLine", 200);
    Field(text, "", 40, 0, 310, [this] { return std::to_string(line_.SequenceNo); });
    text.add(klv::report::text_box("", 400, 0, 7100, DEFAULT_SIZE, [this](const std::string&) { return clip(line_.Text); }));

    auto& totals = r.add_band("Totals", 900);
    // The height is fixed so that the block keeps its shape when some of its three subtotal rows
    // are empty. The rows sit at 120, 290 and 460, and the rule and grand total follow at 660 and
    // 700.
    totals.fixed_height = true;
    totals.add(klv::report::line_control("", 4900, 60, 2600, 0));
    for (std::size_t i = 0; i < 3; ++i) {
      const Long y = 120 + static_cast<Long>(i) * 170;
      Field(totals, "", 4900, y, 1300, [this, i] { return cut(total_label_[i], 15); });
      // The b in the picture keeps an unused row blank. The grand total below has no b, so an
      // order of zero still prints 0.00.
      Field(totals, "", 6200, y, 1300, [this, i] { return standard_fmt(klv::rt::Value(total_amount_[i]), "@n-15.2b"); })
          .right();
    }
    totals.add(klv::report::line_control("", 4900, 660, 2600, 0));
    Text(totals, 4900, 700, 1300, "TOTAL SUM OF", &kBold);
    Field(totals, "?POAmount", 6200, 700, 1300, [this] { return standard_fmt(klv::rt::Value(po_.POAmount), "@n-15.2"); }, &kBold)
        .right();

    // Has no height or controls; printing it serves just to end the page between two orders.
    auto& brk = r.add_band("PageBreak", 0);
    brk.break_after = true;

    auto& f = r.footer();
    f.x = 500;
    f.y = 9450;
    f.width = 7500;
    f.height = 1100;
    f.add(klv::report::line_control("", 0, 0, 7500, 0));
    Field(f, "?COMPANYNAME2", 0, 80, 3600, [] { return clip(COMPANYNAME); }, &kBold);
    Field(f, "?VendorName2", 3900, 80, 3600, [this] { return vendor_name_; }, &kBold);
    Text(f, 0, 520, 3600, "By_________________________________  Date_____________");
    Text(f, 3900, 520, 3600, "By_________________________________  Date_____________");
    Field(f, "?REPORTFOOTERMESSAGE", 0, 850, 7500, [] { return clip(REPORTFOOTERMESSAGE); }).center();
  }

  // ---- once per run

  void FillBillToLines() {
    std::vector<std::string> lines;
    // Blank lines are left out, so the later ones move up and no gap stands in the address.
    auto take = [&](const std::string& s) {
      if (!clip(s).empty()) lines.push_back(clip(s));
    };
    take(SYS.Address1.str());
    take(SYS.Address2.str());
    take((SYS.City.blank() ? clip(SYS.State) : clip(SYS.City) + ", " + clip(SYS.State)) + "  " + clip(SYS.Zip));
    std::string phone = clip(SYS.Phone);
    // With phone and fax both set this reads "555-0100  FAX555-0101". With a fax alone the leading
    // blanks are trimmed off below, and the text is held to 35 characters.
    if (!SYS.Fax.blank()) phone += "  FAX" + clip(SYS.Fax);
    take(cut(standard_trimmed(phone), 35));
    // There are four calls to take above, so the list has at most four lines and resize never
    // drops one. It pads with empty strings, which the loop needs because it reads all four
    // places.
    lines.resize(4);
    for (std::size_t i = 0; i < 4; ++i) bill_[i] = cut(standard_trimmed(lines[i]), 40);
  }

  void LoadPOLogo() {
    auto& r = *report_;
    IMAGES.clear();
    IMG.Type = SYS.UniversalLogo ? "UniversalLogo" : "POLogo";
    IMG.NumericID = 1;
    const bool found = IMAGES.get(IMAGES.KeyTypeNumericID) == 0;
    // The placement is the first letter, in capitals. With N or B the picture is not loaded; with
    // L or B the company name and address lines get a width of 0 further down. An absent image
    // record gives an empty placement, which matches none of them.
    const std::string placement = found ? klv::rt::upper(standard_trimmed(IMG.IDRange.str())).substr(0, 1) : "";
    if (found && !IMG.FileName.blank() && placement != "N" && placement != "B") {
      klvmisc::EXTRACTIMAGEFILE(false);
      // The extraction leaves the picture's path in PDFFILENAME, so it is copied at once.
      // PrintWorkFile calls this before its loop over the orders, where PDFFILENAME is given the
      // PDF's name again.
      logo_ = PDFFILENAME.clipped();
      int px_w = 0, px_h = 0;
      // Both sizes must be above zero, because they are divided by when the scale is worked out.
      if (!logo_.empty() && klv::report::image_pixel_size(logo_, px_w, px_h) && px_w > 0 && px_h > 0) {
        // The picture at 96 pixels an inch, shrunk to fit its box (no higher than 850, no
        // wider than 3000) keeping its shape: a wide logo must not run across the heading.
        double w = px_w * 1000.0 / 96.0, h = px_h * 1000.0 / 96.0;
        // A picture of 960 by 192 pixels measures 10000 by 2000; the limits give 0.3 and 0.425,
        // the smaller wins, and it prints at 3000 by 600. The 1.0 in the list keeps a small logo
        // from being enlarged.
        const double scale = std::min({1.0, kLogoBoxWidth / w, kLogoBoxHeight / h});
        w *= scale;
        h *= scale;
        auto& logo = r.control("?Image1");
        logo.image = logo_;
        logo.width = static_cast<Long>(w + 0.5);
        logo.height = static_cast<Long>(h + 0.5);
        logo.hidden = false;
        if (placement == "C") {
          logo.x -= 270;
          const Long shift = logo.width - 920;
          for (const char* e : {"?COMPANYNAME", "?BillToOne", "?BillToTwo", "?BillToThree", "?BillToFour"})
            r.control(e).x += shift;
        }
      }
    }
    if (placement == "L" || placement == "B")
      for (const char* e : {"?COMPANYNAME", "?BillToOne", "?BillToTwo", "?BillToThree", "?BillToFour"})
        r.control(e).width = 0;
  }

  // ---- the work file

  void PrintWorkFile(previewkit::ReportRun& run) {
    // The company record is read first because the address lines and the logo below both take
    // their settings from SYS.
    SYSTEMS.clear();
    if (SYSTEMS.set() != 0 || SYSTEMS.next() != 0) SYSTEMS.clear();
    RXQUEUE.free();
    EXPORTME = 0;
    FillBillToLines();
    LoadPOLogo();
    if (GENERIC) run.report.hide("?JobString");

    // This station's rows: another station signed in as the same user prints its own.
    const std::vector<klv::rt::Long> others = PrintRowsOfOtherStations();
    // The rows are copied out before any is printed, so that file reads made while printing cannot
    // disturb the walk through POPRINT.
    std::vector<POPRINT_Record> rows;
    POPRINT.clear();
    POP.UserID = USERID;
    // Starts at the user's first row in key order. Rows of one user stand together in this key, so
    // the loop can stop at the first row with another UserID.
    POPRINT.set(POPRINT.KeyUserID, POPRINT.KeyUserID);
    while (POPRINT.next() == 0 && POP.UserID == USERID)
      if (!std::binary_search(others.begin(), others.end(), POP.RecordID)) rows.push_back(POP);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // PrintOnePO takes its order from the shared POP buffer, so the saved row is put there
      // first.
      POP = rows[i];
      PrintOnePO(run);
      local_po_.clear();
      // The break goes between orders and not after the last, which would otherwise add an empty
      // page. Numbering restarts after the break, so that the next order begins at page 1.
      if (i + 1 < rows.size()) {
        run.print("PageBreak");
        run.report.restart_page_numbers();
      }
      if (DECIMALVARIABLE != 0) POEmailVendorID = po_.VendorID;
      else POEmailQueue.free();
      // Gives, for example, "Purchase Order #1042 from" and the company name; an order without a
      // number leaves out the "#" part. The loop overwrites the subject and file name each time,
      // so the last order's stay.
      std::string subject = "Purchase Order";
      if (!po_.PONumber.blank()) subject += " #" + clip(po_.PONumber);
      eSubject = subject + " from " + COMPANYNAME.str();
      PDFFILENAME = PurchaseOrderPdfName(po_.PONumber.str());
    }
    // One PDF holds the whole run, so with several orders a common name replaces that of the last
    // one.
    if (rows.size() > 1) PDFFILENAME = klv::report::join_path(PDFPATH.clipped(), "Purchase Orders.pdf");
  }

  void PrintOnePO(previewkit::ReportRun& run) {
    po_ = POP;
    catalog_.clear();
    // Cleared for each order, because an order without tax or charges sets no totals and would
    // show those of the order before.
    total_label_ = {};
    total_amount_ = {};
    int price_decimals = 0, qty_decimals = 0;

    const auto lines = PrintLines(po_.POID);
    // A first pass over the lines, before any is printed, since the first line already needs the
    // final pictures and the catalog heading. Prices of 1.5 and 0.1234 need 1 and 4 decimals, so
    // both print with 4. Text lines carry no figures and are skipped.
    for (const auto& l : lines) {
      if (l.TextFlag == 1) continue;
      price_decimals = std::max(price_decimals, PlainDecimals(klv::rt::format_number(l.UnitPrice)));
      qty_decimals = std::max(qty_decimals, PlainDecimals(klv::rt::format_number(l.QtyOrdered)));
      if (!l.VendorCatalogID.blank()) catalog_ = "VENDOR CAT.#";
    }
    price_picture_ = ColumnPicture(price_decimals);
    qty_picture_ = ColumnPicture(qty_decimals);

    ship_ = {};
    if (!po_.ShipToName.blank())
      ship_ = form_address(po_.ShipToAddress1.str(), po_.ShipToAddress2.str(), po_.ShipToCity.str(),
                           po_.ShipToState.str(), po_.ShipToZip.str());
    local_po_ = "NUMBER: " + po_.PONumber.str();

    APVENDOR.clear();
    APV.VendorID = static_cast<klv::rt::ULong>(po_.VendorID);
    // A vendor that cannot be found leaves blank fields, not the details of the vendor read
    // before.
    if (APVENDOR.get(APVENDOR.KeyVendorID) != 0) APVENDOR.clear();
    vendor_name_ = clip(POVendorPrintName(APV.VendorName.str()));
    vendor_phone_ = clip(APV.Phone);
    vendor_fax_ = clip(APV.Fax);
    vendor_ = form_address(APV.Address.str(), APV.Address2.str(), APV.City.str(), APV.State.str(), APV.Zip.str());

    // With GENERIC set the project text comes straight from the work row and the job file is not
    // read. Otherwise a blank job gives no project, and a job missing from the file is named as
    // such on the form.
    if (GENERIC) {
      job_name_ = clip(po_.ShipToProvince);
    } else if (po_.DefaultJob.blank()) {
      job_name_.clear();
    } else {
      JCHEADER.clear();
      JCH.JobID = po_.DefaultJob;
      job_name_ = JCHEADER.get(JCHEADER.KeyJobID) == 0 ? clip(JCH.JobName) : "Job Not Found";
    }
    // Has to follow the vendor, ship-to and job steps, whose results it writes, and to precede the
    // lines so that the export reads from top to bottom.
    ExportHeader(run);

    for (const auto& l : lines) {
      line_ = l;
      POD = l;
      if (l.TextFlag != 0) {
        run.print("TextLine");
        // The two empty cells put the text under the materials heading, the third export column.
        run.export_row(standard_row({"", "", clip(l.Text)}));
      } else {
        run.print("ItemLine");
        run.export_row(standard_row(
            {clip(l.ItemID), standard_trimmed(standard_fmt(klv::rt::Value(l.QtyOrdered), "@n-21.3b")), clip(l.Description),
             clip(l.VendorCatalogID), standard_trimmed(standard_fmt(klv::rt::Value(l.UnitPrice), "@n-21.3b")),
             standard_trimmed(standard_fmt(klv::rt::Value(l.TotalAmount), "@n-21.2b"))}));
      }
    }

    // In this mode the order's fields take other roles: DiscountAmount prints under the company's
    // VAT abbreviation, OtherCharges prints as PST, and CheckNo stands in the PST label. Slots are
    // fixed, so with PST alone the middle row stays empty.
    if (SYS.UseGSTPST == 1) {
      if (po_.DiscountAmount != 0 || po_.OtherCharges != 0) {
        SetTotal(0, "Subtotal:", po_.PreTaxAmount);
        if (po_.DiscountAmount != 0) SetTotal(1, clip(SYS.VATAbbreviation) + ":", po_.DiscountAmount);
        if (po_.OtherCharges != 0) SetTotal(2, "PST (" + clip(po_.CheckNo) + "):", po_.OtherCharges);
      }
    } else {
      // The tax the order stores (its form's), so that the printed totals foot.
      const Decimal<15, 2> tax = po_.TaxAmount;
      // An order without tax and freight gets no subtotal, as it would just repeat the grand
      // total. A rate of 8.25 gives the label "Tax (8.250%):", which fits the 15 characters
      // SetTotal allows.
      if (tax != 0 || po_.FreightAmount != 0) {
        SetTotal(0, "Subtotal:", po_.PreTaxAmount);
        if (tax != 0) SetTotal(1, "Tax (" + standard_trimmed(standard_fmt(klv::rt::Value(po_.TaxRate), "@n-8.3")) + "%):", tax);
        if (po_.FreightAmount != 0) SetTotal(2, "Shipping:", po_.FreightAmount);
      }
    }
    run.print("Totals");
    // All three rows are exported even when unused, so every order's export has the same number of
    // closing rows.
    for (std::size_t i = 0; i < 3; ++i)
      run.export_row(standard_row(
          {"", "", "", "", total_label_[i], standard_trimmed(standard_fmt(klv::rt::Value(total_amount_[i]), "@n-21.2b"))}));
    run.export_row(standard_row(
        {"", "", "", "", "TOTAL SUM OF", standard_trimmed(standard_fmt(klv::rt::Value(po_.POAmount), "@n-21.2b"))}));
  }

  // A template so that amounts of different declared widths can be passed; they are stored as
  // Decimal<13, 2>. Index i must be 0 to 2. A label longer than 15 characters loses its end.
  template <int N, int P>
  void SetTotal(std::size_t i, const std::string& label, const Decimal<N, P>& amount) {
    total_label_[i] = cut(label, 15);
    total_amount_[i] = amount;
  }

  // Writes the heading block for one order and mirrors the printed header's rows. It reads bill_,
  // vendor_, ship_, job_name_, catalog_ and local_po_, so these have to be filled first. Empty
  // cells are placeholders that keep the right-hand labels in their columns.
  void ExportHeader(previewkit::ReportRun& run) {
    const std::string issue = standard_trimmed(standard_fmt(klv::rt::Value(po_.IssueDate), "@d01b"));
    run.export_row(standard_row({clip(COMPANYNAME), "", "", "", "PURCHASE ORDER"}));
    run.export_row(standard_row({bill_[0], "", "", "", clip(local_po_)}));
    run.export_row(standard_row({bill_[1]}));
    run.export_row(standard_row({bill_[2], "", "", "", "ISSUE DATE:", issue}));
    run.export_row(standard_row({bill_[3], "", "", "", "VENDOR PHONE:", vendor_phone_}));
    run.export_row(standard_row({"", "", "", "", "VENDOR FAX:", vendor_fax_}));
    run.export_row("");
    run.export_row(standard_row({"VENDOR", vendor_name_, "", "SHIP TO", clip(po_.ShipToName)}));
    for (std::size_t i = 0; i < 3; ++i) run.export_row(standard_row({"", vendor_[i], "", "", ship_[i]}));
    run.export_row(standard_row({"PURCH. AGENT", clip(po_.PreparedBy), "", "CONTACT", clip(po_.ShipToContact)}));
    run.export_row(standard_row({"F.O.B.", clip(po_.FOB), "", "INSTRUCTIONS", clip(po_.ShipToInstructions)}));
    run.export_row(standard_row({"TERMS", clip(po_.Terms), "", "PROJECT", job_name_}));
    run.export_row(standard_row({"DELIVERY DATE", standard_trimmed(standard_fmt(klv::rt::Value(po_.DeliveryDate), "@d01b")),
                               "SHIP VIA " + clip(po_.ShipVia), "JOB #", clip(po_.DefaultJob)}));
    run.export_row("");
    run.export_row(standard_row({"ITEM", "QUANTITY", "MATERIALS AND/OR SERVICES TO BE FURNISHED", catalog_, "ITEM", "AMOUNT"}));
  }
};

}  // namespace

// The form object lives on the stack until Run returns, which covers the whole time its callbacks
// are in use. A new one for each call means that no order data carries over from an earlier print.
void PrintPurchaseOrderStandard() {
  POForm form;
  form.Run();
}

}  // namespace klvap
