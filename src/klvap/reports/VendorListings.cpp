// The vendor name, phone and address listings of a saved vendor-list format: each reads the
// vendors the format selects into its queue (exporting a row per vendor as read), sorts
// the queue and prints it in columns that read down the page: names three across and 63
// down, phones two across and 63 down, address blocks three across and seven down.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "klvap/reports/ReportFrame.hpp"
#include "klvap/reports/VendorLists.hpp"
#include "klvap/shared/WindowNames.hpp"
#include "klvdata/files/APLIMITS.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"

namespace klvap {

namespace reports {

namespace {

using namespace klvap::window_names;
using klv::rt::Long;

std::string listing_upper(std::string s) { return UpperCased(std::move(s)); }

// The frame's options every vendor listing shares.
previewkit::ReportDefinition ListingDefinition(const char* procedure, const std::string& headings) {
  previewkit::ReportDefinition d = VendorFormatDefinition(procedure, "Vendor List.pdf");
  d.export_headings = {headings};
  d.footer = previewkit::Footer::Own;
  // Every parameter line goes into the export, the fifteenth and after too.
  d.export_limits = INT_MAX;
  return d;
}

// The parameter lines into the run's footer (its first twelve print) and export. A line
// is never cut: in a wider font one that meets the next column prints smaller ("Report
// Title: Metro Union Subs" lost its last letters).
void TakeListingParameterLines(previewkit::ReportRun& run) {
  const auto& lines = VendorListModule().RptLimitQueue;
  run.limits.assign(std::max<std::size_t>(14, lines.size()), std::string());
  std::copy(lines.begin(), lines.end(), run.limits.begin());
  for (auto& c : run.report.footer().controls)
    if (c.equate.rfind("?LIMIT", 0) == 0) c.kept_whole();
}

// Sorts the queued entries in the format's print order: by their `name` (N) or by id (I);
// any other order keeps them as read.
template <class Entry, class Name>
void SortInPrintOrder(std::vector<Entry>& queue, Name name) {
  const std::string order = clip(APL.PrintOrder.str());
  if (order == "N")
    std::stable_sort(queue.begin(), queue.end(), [&](const Entry& a, const Entry& b) { return name(a) < name(b); });
  else if (order == "I")
    std::stable_sort(queue.begin(), queue.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

// Prints the entries in the order of ColumnOrder, a page ending after each full one.
void PrintColumns(previewkit::ReportRun& run, int n, int rows, int columns, const std::string& band,
                  const std::function<void(int)>& take) {
  for (const auto& page : ColumnOrder(n, rows, columns)) {
    for (const auto& row : page)
      for (int entry : row) {
        take(entry);
        run.print(band);
      }
    run.report.end_page();
  }
}

klv::report::Control listing_text(const char* equate, Long x, Long y, Long width, Long height, const char* picture,
                          std::function<std::string()> value) {
  return klv::report::string_control(equate, x, y, width, height, picture,
                                     [value = std::move(value)](const std::string&) { return value(); });
}

// ---- names ---------------------------------------------------------------------------------

struct NameEntry {
  Long id;
  std::string name;  // the vendor's whole name
};

void RunNameListing() {
  std::vector<NameEntry> queue;
  const NameEntry* current = nullptr;
  auto d = ListingDefinition("PrintAPVName", "ID\tName");
  d.layout = [&current](previewkit::ReportRun& run) {
    run.title = "Vendor Listing";
    previewkit::standard_layout(run, {{63, 400, "ID."}, {625, 1500, "Name"}, {2594, 400, "ID."}, {3198, 1500, "Name"},
                                      {5094, 400, "ID."}, {5698, 1500, "Name"}});
    run.report.height = 8135;
    auto& b = run.report.add_band("Detail", 129);
    b.width = 2500;
    b.add(listing_text("?RQ:VendorID", 0, 0, 300, 129, "@s6", [&current] { return std::to_string(current->id); }));
    // A name is never cut: in a wider font the last column's names reach the paper's side
    // and print smaller. A person's "Last;First" prints as the labels print it ("First
    // Last"); the list keeps its order by the name as filed.
    b.add(listing_text("?RQ:VendorName", 313, 0, 2063, 129, "@s50", [&current] { return LabelName(current->name); })).kept_whole();
  };
  d.record = [&queue, &current](previewkit::ReportRun& run) {
    TakeListingParameterLines(run);
    ForEachListedVendor(false, [&] {
      NameEntry e{static_cast<Long>(APV.VendorID), clip(APV.VendorName.str())};
      run.export_row(std::to_string(e.id) + "\t" + e.name);
      queue.push_back(std::move(e));
    });
    SortInPrintOrder(queue, [](const NameEntry& e) { return listing_upper(e.name); });
    PrintColumns(run, static_cast<int>(queue.size()), 63, 3, "Detail",
                 [&](int entry) { current = &queue[static_cast<std::size_t>(entry - 1)]; });
  };
  RunReport(d);
}

// ---- phones --------------------------------------------------------------------------------

struct PhoneEntry {
  Long id;
  std::string name, upperName, phone;
};

}  // namespace

std::string ListedPhone(const std::string& phone, const std::string& extension) {
  if (clip(extension).empty()) return phone;
  return clip(phone) + " x" + extension;
}

namespace {

void RunPhoneListing() {
  std::vector<PhoneEntry> queue;
  const PhoneEntry* current = nullptr;
  auto d = ListingDefinition("PrintAPVPhone", "ID\tName\tPhone Number");
  d.layout = [&current](previewkit::ReportRun& run) {
    run.title = "Vendor Listing";
    previewkit::standard_layout(run, {{52, 350, "ID"}, {417, 1500, "Name"}, {2250, 1200, "Phone Number"},
                                      {3750, 350, "ID"}, {4115, 1500, "Name"}, {5969, 1200, "Phone Number"}});
    run.report.height = 8146;
    auto& b = run.report.add_band("DETAILNAME", 129);
    b.width = 3698;
    b.add(listing_text("?RQ:VendorID", -42, 0, 400, 129, "@s6", [&current] {
      return klv::rt::format(klv::rt::Value(current->id), "@n_5");
    })).right();
    b.add(listing_text("?RQ:VendorName", 406, 0, 1813, 129, "@s35", [&current] { return LabelName(current->name); }))
        .cut_on_word();
    // A number is never cut: in a wider font it prints smaller.
    b.add(listing_text("?RQ:Phone", 2240, 0, 1450, 129, "@s20", [&current] { return current->phone; })).kept_whole();
  };
  d.record = [&queue, &current](previewkit::ReportRun& run) {
    TakeListingParameterLines(run);
    ForEachListedVendor(false, [&] {
      PhoneEntry e;
      e.id = static_cast<Long>(APV.VendorID);
      e.phone = ListedPhone(APV.Phone.str(), APV.Extension.str());
      e.name = APV.VendorName.str();
      e.upperName = listing_upper(e.name);
      run.export_row(std::to_string(e.id) + "\t" + clip(e.name) + "\t" + clip(e.phone));
      queue.push_back(std::move(e));
    });
    SortInPrintOrder(queue, [](const PhoneEntry& e) -> const std::string& { return e.upperName; });
    PrintColumns(run, static_cast<int>(queue.size()), 63, 2, "DETAILNAME",
                 [&](int entry) { current = &queue[static_cast<std::size_t>(entry - 1)]; });
  };
  RunReport(d);
}

// ---- address blocks ------------------------------------------------------------------------

struct AddressEntry {
  std::string name;
  Long id;
  std::string address1, address2, city, state, zip, phone, fax, extension;
};

}  // namespace

std::array<std::string, 3> AddressLines(const std::string& address1, const std::string& address2,
                                        const std::string& city, const std::string& state, const std::string& zip) {
  std::string cityLine = clip(city).empty() ? clip(state) : clip(city) + ", " + clip(state);
  return AddressLines(address1, address2, cityLine + " " + clip(zip));
}

std::array<std::string, 3> AddressLines(const std::string& address1, const std::string& address2,
                                        const std::string& cityLine) {
  const bool one = !clip(address1).empty(), two = !clip(address2).empty();
  if (one && two) return {address1, address2, cityLine};
  if (one) return {address1, cityLine, ""};
  if (two) return {address2, cityLine, ""};
  return {cityLine, "", ""};
}

namespace {

void RunAddressListing() {
  std::vector<AddressEntry> queue;
  const AddressEntry* current = nullptr;
  std::array<std::string, 3> lines;
  auto d = ListingDefinition("PrintAPVAddress", "ID\tVendor Name\tAddress 1\tAddress 2\tCity\tState\tZip\tPhone\tFax");
  d.layout = [&current, &lines](previewkit::ReportRun& run) {
    run.title = "Vendor Address Listing";
    previewkit::standard_layout(run, {{0, 1600, "Vendor Address & Phone"},
                                      {1700, 563, "#", true},
                                      {2500, 1600, "Vendor Address & Phone"},
                                      {4200, 563, "#", true},
                                      {5271, 1400, "Vendor Address & Phone"},
                                      {6700, 563, "#", true}});
    run.report.height = 8135;
    auto& h = run.report.header();
    for (Long x : {0, 2500, 5000}) h.add(klv::report::line_control("", x, 990, 2400, 0));
    auto& b = run.report.add_band("DETAILBAND", 1073);
    b.width = 2500;
    // Names and streets are cut on a word, the town's line is kept whole (the line it falls
    // on, below), a number is never cut.
    b.add(listing_text("?RQ:VendorName", 0, 0, 1938, 156, "@s50", [&current] { return LabelName(current->name); })).cut_on_word();
    b.add(listing_text("?RQ:VendorID", 1813, 0, 450, 156, "@s10", [&current] { return std::to_string(current->id); }))
        .right();
    b.add(listing_text("?LineOne", 0, 156, 1938, 156, "@s25", [&lines] { return lines[0]; })).cut_on_word();
    b.add(listing_text("?LineTwo", 0, 313, 1938, 156, "@s38", [&lines] { return lines[1]; })).cut_on_word();
    b.add(listing_text("?LineThree", 0, 469, 1938, 156, "@s38", [&lines] { return lines[2]; })).cut_on_word();
    b.add(klv::report::text_control("", 0, 625, 360, 156, "Phone:"));
    b.add(listing_text("?RQ:Phone", 365, 625, 800, 156, "@s14", [&current] { return current->phone; })).kept_whole();
    b.add(listing_text("?Extension", 1167, 625, 400, 156, "@s5", [&current] { return current->extension; }));
    b.add(klv::report::text_control("", 0, 781, 360, 156, "Fax:"));
    b.add(listing_text("?RQ:Fax", 365, 781, 800, 156, "@s14", [&current] { return current->fax; })).kept_whole();
    b.add(klv::report::line_control("", 0, 990, 2400, 0));
  };
  d.record = [&queue, &current, &lines](previewkit::ReportRun& run) {
    TakeListingParameterLines(run);
    ForEachListedVendor(true, [&] {
      AddressEntry e;
      e.name = APV.VendorName.str();
      e.id = static_cast<Long>(APV.VendorID);
      e.address1 = APV.Address.str();
      e.address2 = APV.Address2.str();
      e.city = APV.City.str();
      e.state = APV.State.str();
      e.zip = APV.Zip.str();
      e.phone = APV.Phone.str();
      e.fax = APV.Fax.str();
      e.extension = APV.Extension.str();
      run.export_row(std::to_string(e.id) + "\t" + clip(e.name) + "\t" + clip(e.address1) + "\t" + clip(e.address2) +
                     "\t" + clip(e.city) + "\t" + clip(e.state) + "\t" + clip(e.zip) + "\t" + clip(e.phone) + "\t" +
                     clip(e.fax));
      queue.push_back(std::move(e));
    });
    // By name as stored: this listing does not upper-case the names.
    SortInPrintOrder(queue, [](const AddressEntry& e) -> const std::string& { return e.name; });
    klv::report::Control* const lineControls[] = {&run.report.control("?LineOne"), &run.report.control("?LineTwo"),
                                                  &run.report.control("?LineThree")};
    PrintColumns(run, static_cast<int>(queue.size()), 7, 3, "DETAILBAND", [&](int entry) {
      current = &queue[static_cast<std::size_t>(entry - 1)];
      const std::string town = TownLine(current->city, current->state, current->zip, " ");
      lines = AddressLines(current->address1, current->address2, town);
      // The town's line is never cut: narrower than it, its box prints it smaller.
      for (std::size_t i = 0; i < lines.size(); ++i) lineControls[i]->whole = lines[i] == town;
    });
  };
  RunReport(d);
}

}  // namespace

}  // namespace reports

void PrintAPVName() { reports::RunNameListing(); }
void PrintAPVPhone() { reports::RunPhoneListing(); }
void PrintAPVAddress() { reports::RunAddressListing(); }

}  // namespace klvap
