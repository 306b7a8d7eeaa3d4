// The mailing labels of a saved vendor-list format on the four Avery stocks: their own
// vendor selection (workers' comp and liability dates as further filters, vendors without
// a certificate or a date passing), the label's name ("Smith;John" prints "John Smith"),
// the city line, the 5385 card's contact lines, and one cell of the stock's grid per
// vendor, cells left to right and then down, on unscaled letter sheets.
#include <string>
#include <vector>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/LIMLIST.hpp"
#include "klvdata/globals.hpp"
#include "platform/abc/buffer_guard.hpp"
#include "platform/rt/date.hpp"
#include "platform/rt/text.hpp"
#include "siblings/klvmisc/USERDEFTEST.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;
using klv::rt::Long;

std::string label_ltrim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a);
}

std::string label_cut(const std::string& s, std::size_t n) { return Cut(s, n); }

// One certificate's test: E the expiry day, T today, `hundredths` the days N in hundredths.
bool CertificatePasses(bool file, Long expire, bool expired, bool next, Long t, long long hundredths) {
  if (file == 0 || expire == 0) return true;
  const long long e = static_cast<long long>(expire) * 100, today = static_cast<long long>(t) * 100;
  if (expired && next) return e < today + hundredths;
  if (next) return e >= today && e <= today + hundredths;
  if (expired) return e < today;
  return true;
}

}  // namespace

std::string LabelName(const std::string& name) {
  const auto p = name.find(';');
  if (p == std::string::npos) return name;
  const std::string after = clip(label_ltrim(name.substr(p + 1)));
  const std::string before = label_ltrim(name.substr(0, p));
  return label_cut(after + " " + before, 50);
}

std::string CityStateZip(const std::string& city, const std::string& state, const std::string& zip) {
  return TownLine(city, state, zip, "  ");
}

std::string TownLine(const std::string& city, const std::string& state, const std::string& zip,
                     const std::string& gap) {
  return (clip(city).empty() ? clip(state) : clip(city) + ", " + clip(state)) + gap + clip(zip);
}

bool LabelVendorPasses(Long today) {
  if (APL.DuplicateNumber == 1 && APV.MailingList == 0) return false;
  if (APL.Overpayments != 0 && APV.Active == 0) return false;
  const std::string type = APL.InvoiceType.str();
  if (type == "V" && APV.Type.str() != "V") return false;
  if (type == "S" && APV.Type.str() != "S") return false;
  if (APL.SelectedJobs != 0 && VendorListModule().JobVendorQueue.count(static_cast<Long>(APV.VendorID)) == 0)
    return false;
  if (!CertificatePasses(APV.WCompFile != 0, APV.WCompExpire, APL.PayStatusOpen != 0, APL.PayStatusUnposted != 0,
                         today, APL.RefFrom.units()))
    return false;
  if (!CertificatePasses(APV.LiabFile != 0, APV.LiabExpire, APL.PayStatusReady != 0, APL.PayStatusAsOf != 0, today,
                         APL.RefTo.units()))
    return false;
  if (VendorListModule().VendorListHasUserTests &&
      !klvmisc::USERDEFTEST("APVendorUD", static_cast<Long>(APL.LimitID), "APLimits"))
    return false;
  return true;
}

const LabelStock& LabelStockOf(const std::string& stock) {
  static const LabelStock stocks[] = {
      {"5160", "Avery5160", 250, 500, 8500, 10000, 2750, 1000, 0, 0, 2625},
      {"5161", "Avery5161", 250, 500, 8500, 10104, 3750, 1000, 10, 10, 3750},
      {"5366", "Avery5366", 250, 500, 8500, 10104, 4000, 666, 0, 0, 4000},
      {"5385", "Avery5385", 375, 1396, 7750, 10104, 3875, 2167, 0, 0, 3875},
  };
  for (const auto& s : stocks)
    if (stock == s.stock) return s;
  return stocks[0];
}

LabelCell LabelCellOrigin(const LabelStock& s, int index) {
  const int across = static_cast<int>(s.width / s.cell_width), down = static_cast<int>(s.height / s.cell_height);
  const int perSheet = across * down;
  const int onSheet = index % perSheet;
  return {index / perSheet + 1, s.x + (onSheet % across) * s.cell_width, s.y + (onSheet / across) * s.cell_height};
}

namespace {

struct LabelValues {
  std::string name, address, address2, cityStateZip, phone, fax, email, website, contact;
};

klv::report::Control label_line(const char* equate, Long x, Long y, Long width, Long height, const char* picture,
                          const std::string& value) {
  return klv::report::string_control(equate, x, y, width, height, picture,
                                     [&value](const std::string&) { return value; });
}

void LabelLayout(const LabelStock& s, const LabelValues& v, previewkit::ReportRun& run) {
  auto& r = run.report;
  // The job's title is the procedure's name, the layouts having none of their own.
  run.title = s.procedure;
  r.title = s.procedure;
  r.paper = klv::report::Paper::letter();
  r.x = s.x;
  r.y = s.y;
  r.width = s.width;
  r.height = s.height;
  r.font.face = "Arial";
  r.font.size = 10;
  auto& b = r.add_band("Label", s.cell_height);
  b.width = s.cell_width;
  b.fixed_height = true;  // a cell never grows
  const Long dx = s.shift_x, dy = s.shift_y;
  auto closing = [&b](klv::report::Control c) -> klv::report::Control& {
    c.close_up = true;
    return b.add(std::move(c));
  };
  const std::string stock = s.stock;
  // Names, streets and contacts are cut on a word at their box, never past it (the label's
  // edge); the town's line with its state and ZIP is never cut (TownLine): narrower than it,
  // its box prints it smaller, as an e-mail or a web site (one word).
  if (stock == "5160") {
    closing(label_line("?APV:VendorName", 177, 167, 2400, 155, "@s29", v.name)).cut_on_word();
    closing(label_line("?APV:Address", 177, 323, 2400, 155, "@s25", v.address)).cut_on_word();
    closing(label_line("?APV:Address2", 177, 479, 2400, 155, "@s25", v.address2)).cut_on_word();
    b.add(label_line("?CityStateZip", 177, 635, 2400, 155, "@s29", v.cityStateZip)).kept_whole().cut_on_word();
  } else if (stock == "5161") {
    b.add(label_line("?APV:VendorName", 615 + dx, 177 + dy, 3100, 155, "@s35", v.name)).cut_on_word();
    closing(label_line("?APV:Address", 615 + dx, 333 + dy, 3100, 155, "@s25", v.address)).cut_on_word();
    closing(label_line("?APV:Address2", 615 + dx, 500 + dy, 3100, 155, "@s25", v.address2)).cut_on_word();
    b.add(label_line("?CityStateZip", 615 + dx, 656 + dy, 3100, 155, "@s30", v.cityStateZip)).kept_whole().cut_on_word();
  } else if (stock == "5366") {
    b.add(label_line("?APV:VendorName", 31, 229, 3979, 155, "@s35", v.name)).center().cut_on_word();
  } else {
    klv::report::Font bold;
    bold.face = "Arial";
    bold.size = 10;
    bold.weight = 700;
    b.add(label_line("?APV:VendorName", 167, 0, 3650, 167, "@s35", v.name)).with_font(bold).cut_on_word();
    closing(label_line("?APV:Address", 167, 167, 1800, 167, "@s25", v.address)).cut_on_word();
    closing(label_line("?APV:Address2", 167, 333, 1800, 167, "@s25", v.address2)).cut_on_word();
    // The city line keeps to the address column: closed up under blank street lines it
    // stands beside the fax.
    closing(label_line("?CityStateZip", 167, 500, 1800, 167, "@s30", v.cityStateZip)).kept_whole().cut_on_word();
    b.add(label_line("?LOC:Phone", 2021, 0, 1800, 167, "@s22", v.phone)).right().kept_whole();
    // The fax has nothing below it in its own column; closing it up would pull the e-mail,
    // web site and contact lines (whose width reaches under it) up over the city line.
    b.add(label_line("?LOC:Fax", 2021, 167, 1800, 167, "@s22", v.fax)).right().kept_whole();
    closing(label_line("?LOC:Email", 167, 740, 3650, 167, "@s30", v.email)).kept_whole();
    closing(label_line("?LOC:Website", 167, 906, 3650, 167, "@s40", v.website)).kept_whole();
    closing(label_line("?LOC:Contact", 167, 1073, 3650, 167, "@s40", v.contact)).cut_on_word();
  }
}

// A card's line: blank when its value is, else the prefix and the value (its box fits it).
std::string Prefixed(const char* prefix, const std::string& value) {
  return clip(value).empty() ? std::string() : prefix + clip(value);
}

void RunLabels(const char* stockName) {
  const LabelStock& s = LabelStockOf(stockName);
  LabelValues v;
  previewkit::ReportDefinition d = VendorFormatDefinition(s.procedure, "Vendor Labels.pdf");
  d.export_button = false;
  d.user_font = false;
  d.colours = false;
  d.zoom = 100;
  d.layout = [&s, &v](previewkit::ReportRun& run) {
    LabelLayout(s, v, run);
    run.report.title = "Vendor Labels";  // the preview's, print job's and PDF's title
  };
  d.record = [&v](previewkit::ReportRun& run) {
    const Long today = klv::rt::today();
    ForEachVendorOfRange([&] {
      if (!LabelVendorPasses(today)) return;
      // Only the buffer's name changes; nothing is written.
      v.name = LabelName(APV.VendorName.str());
      v.address = APV.Address.str();
      v.address2 = APV.Address2.str();
      v.cityStateZip = CityStateZip(APV.City.str(), APV.State.str(), APV.Zip.str());
      v.phone = Prefixed("Ph: ", APV.Phone.str());
      v.fax = Prefixed("Fx: ", APV.Fax.str());
      v.email = Prefixed("Email: ", APV.Email.str());
      v.website = Prefixed("Website: ", APV.WebSite.str());
      v.contact = Prefixed("Contact: ", APV.Contact.str());
      run.print("Label");
    });
  };
  RunReport(d);
}

}  // namespace

}  // namespace reports

void Avery5160() { reports::RunLabels("5160"); }
void Avery5161() { reports::RunLabels("5161"); }
void Avery5366() { reports::RunLabels("5366"); }
void Avery5385() { reports::RunLabels("5385"); }

}  // namespace klvap
