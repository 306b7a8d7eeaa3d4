// The longest values a vendor takes (whole words, capitals, hyphens, a long city with a
// nine-digit ZIP, a Canadian postal code, a 30-character city, 60-character e-mails) on
// every listing and label, the listings in every user font, read back from the printed PDF:
// no word printed cut (a start of one of the vendor's words that is not itself one of
// them), every town whole on its line ("Truth or" is no town), every ZIP whole and as often
// as the vendors it belongs to, every e-mail whole and broken only at its marks, each
// field's first word there, a date never run into the amount after it, and no word past
// its label's cell or the frame it begins in.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "support/pdf_words.hpp"
#include "vendor_lists_fixture.hpp"

namespace vendor_lists_test {
namespace long_fields {
namespace {

struct LongVendor {
  const char *name, *address, *address2, *city, *state, *zip, *contact, *email, *phone, *fax;
};

const LongVendor long_vendors[] = {
    {"Consolidated Structural Steel Fabricators Company", "440 Northwest Industrial Parkway East Suite 120 B",
     "Building Seven Receiving Dock North Lumber Yard", "Truth or Consequences", "NM", "87901-1234",
     "Maximilian Bartholomew-Fitzgerald Junior", "accounts.payable.department@harborridgebuildersandsupply.com",
     "+1 (949) 555-0100 x9", "+1 (949) 555-0199 x2"},
    {"WMW HEAVY EQUIPMENT RENTALS AND MAINTENANCE WWMM", "12500 EAST FOOTHILL BOULEVARD WAREHOUSE ENTRANCE",
     "", "Rancho Cucamonga", "CA", "91730-1234", "WOLFGANG MAXIMILIAN WADSWORTH", "ap@wmw.example",
     "909-555-0142", ""},
    {"Saint-Laurent Precast-Concrete Wall-Panels Ltd.", "1234 Boulevard du Seminaire-Nord Entrepot-Ouest",
     "Porte-Arriere", "Saint-Jean-sur-Richelieu", "QC", "J3B 1A1", "Marie-Eve Gagnon-Tremblay",
     "comptes@precast-concrete.example", "450-555-0100", "450-555-0101"},
    {"Peninsula Landscaping", "28 Crest Road", "", "Rancho Palos Verdes Peninsular", "CA", "90275-0001", "Dana Lee",
     "", "310-555-0100", ""},
    {"Margarita Tile", "30 Avenida de las Banderas", "", "Rancho Santa Margarita", "CA", "92688-2650", "", "",
     "949-555-0100", ""},
    {"Cucamonga Rebar", "9 Arrow Route", "", "Rancho Cucamonga", "CA", "91730", "",
     "accounts.payables.department@northwestern-concrete-works.com", "909-555-0177", ""},
    {"NORTHWEST CONCRETE WORKS", "1 GEORGE WASHINGTON WAY", "", "WEST RICHLAND", "WA", "98999-9999", "", "",
     "509-555-0100", ""},
};
constexpr int copies = 3;  // each vendor three times, so that each takes every column of a sheet

std::string bare(std::string w) {
  while (!w.empty() && std::string(",.;:").find(w.back()) != std::string::npos) w.pop_back();
  return w;
}

std::vector<std::string> words_of(const std::string& s) { return klv_test::blank_parted_words(s); }

enum Field { Name, Address, Address2, City, Zip, Contact, Email, Phone, Fax };
const char* field_of(const LongVendor& v, Field f) {
  switch (f) {
    case Name: return v.name;
    case Address: return v.address;
    case Address2: return v.address2;
    case City: return v.city;
    case Zip: return v.zip;
    case Contact: return v.contact;
    case Email: return v.email;
    case Phone: return v.phone;
    case Fax: return v.fax;
  }
  return "";
}

class LongFieldsTest : public VendorListTest {
 protected:
  void SetUp() override {
    VendorListTest::SetUp();
    USERFILE.clear();
    USR.UserID = "TST";
    ASSERT_EQ(USERFILE.get(USERFILE.KeyUserID), 0);
    USR.ReportFontName = "Arial";
    USR.ReportFontSize = 8;
    ASSERT_EQ(USERFILE.put(), 0);
    int n = 0;
    for (int copy = 0; copy < copies; ++copy)
      for (const auto& v : long_vendors)
        add_vendor(static_cast<klv::rt::ULong>(++n), v.name, [&v](APVENDOR_Record& r) {
          r.Address = v.address;
          r.Address2 = v.address2;
          r.City = v.city;
          r.State = v.state;
          r.Zip = v.zip;
          r.Contact = v.contact;
          r.Email = v.email;
          r.Phone = v.phone;
          r.Fax = v.fax;
          // A liability certificate whose date fills its box, its coverage beside it.
          r.LiabFile = 1;
          r.LiabExpire = klv::rt::date(11, 3, 2027);
          r.LiabCoverage = 12000000;
        });
    add_vendor(ordinary, "Able Concrete");
  }
  static constexpr klv::rt::ULong ordinary = 999;  // a vendor of short values: the printout's own words

  // Runs the format and answers its PDF's words; the pages as the preview had them in `pages`.
  // `ordinary_only`: the vendor of short values alone.
  std::vector<klv_test::PdfWord> print(const char* report, const char* stock, const char* title,
                                       std::vector<klv::report::Page>* pages = nullptr, const char* orientation = "P",
                                       bool ordinary_only = false) {
    format(report);
    APL.LabelFormat = stock;
    APL.Orientation = orientation;
    APL.SelectedVendors = 1;
    APL.VendorFrom = ordinary_only ? ordinary : 1;
    APL.VendorTo = ordinary_only ? ordinary : copies * std::size(long_vendors);
    save_format();
    DECIMALVARIABLE = static_cast<double>(APL.LimitID);
    if (pages) *pages = preview_pages(title, [] { klvap::PrintAPVendorServer(); });
    klvap::reports::VendorListModule() = {};
    const auto jobs = printed.printer->jobs().size();
    klv::ui::ScriptDriver s;
    klvap::PrintAPVendorServer();
    s.verify_done();
    EXPECT_EQ(printed.printer->jobs().size(), jobs + 1);
    if (printed.printer->jobs().size() != jobs + 1) return {};
    const fs::path pdf = printed.printer->jobs().back().path;
    // Kept to be looked at (KLV_KEEP_PICTURES/long-fields).
    if (const char* keep = std::getenv("KLV_KEEP_PICTURES"); keep && !ordinary_only) {
      std::error_code ec;
      fs::create_directories(fs::path(keep) / "long-fields", ec);
      fs::copy_file(pdf, fs::path(keep) / "long-fields" / (std::string(report) + stock + orientation + " " +
                                                          clip(USR.ReportFontName.str()) + ".pdf"),
                    fs::copy_options::overwrite_existing, ec);
    }
    return klv_test::pdf_word_boxes(pdf);
  }

  // The checks every printout takes: no word cut, each ZIP whole `copies` times, each field's
  // first word there. `own`: the printout's words for the ordinary vendor (its captions and
  // the like); page numbers are not looked at.
  static void expect_whole(const std::vector<klv_test::PdfWord>& words, const std::vector<klv_test::PdfWord>& own,
                           const std::vector<Field>& fields) {
    std::set<std::string> captions;
    for (const auto& w : own) captions.insert(bare(w.text));
    std::set<std::string> vocabulary;
    for (const auto& v : long_vendors) {
      vocabulary.insert(v.state);
      for (Field f : {Name, Address, Address2, City, Zip, Contact, Email, Phone, Fax})
        for (const auto& w : words_of(field_of(v, f))) vocabulary.insert(bare(w));
    }
    // An e-mail address may take two lines: a part and the word under it read as one word.
    std::vector<std::string> texts;
    std::vector<bool> taken(words.size(), false);
    auto email_start = [](const std::string& t) {
      for (const auto& v : long_vendors)
        if (*v.email && t.size() < std::string(v.email).size() && std::string(v.email).rfind(t, 0) == 0) return true;
      return false;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (taken[i]) continue;
      std::string text = words[i].text;
      for (std::size_t at = i; email_start(text);) {
        const auto& w = words[at];
        std::size_t below = words.size();
        for (std::size_t j = 0; j < words.size(); ++j)
          if (!taken[j] && j != at && words[j].page == w.page && std::abs(words[j].x0 - w.x0) < 1 &&
              words[j].y0 > w.y0 && words[j].y0 < w.y1 + (w.y1 - w.y0))
            below = j;
        if (below == words.size()) break;
        // Broken at its marks only: after "@" or "/", or before ".", "-" or "_".
        const std::string joined = text + words[below].text;
        EXPECT_TRUE(text.back() == '@' || text.back() == '/' || std::string(".-_").find(words[below].text[0]) != std::string::npos)
            << "\"" << joined << "\" broken after \"" << text << "\"";
        taken[below] = true;
        text = joined;
        at = below;
      }
      texts.push_back(text);
    }
    std::map<std::string, int> seen;
    std::string all;
    for (const auto& text : texts) {
      const klv_test::PdfWord w{text};
      const std::string b = bare(w.text);
      ++seen[b];
      all += " " + w.text;
      if (b.empty() || vocabulary.count(b) || captions.count(b)) continue;
      if (b.size() <= 2 && b.find_first_not_of("0123456789") == std::string::npos) continue;
      const auto whole = vocabulary.lower_bound(b);  // the first word that begins with it, if any
      EXPECT_FALSE(whole != vocabulary.end() && whole->compare(0, b.size(), b) == 0)
          << "\"" << w.text << "\" is cut from \"" << *whole << "\"";
    }
    for (const auto& v : long_vendors)
      for (Field f : fields) {
        const auto ws = words_of(field_of(v, f));
        if (ws.empty()) continue;
        if (f == Zip) {
          for (const auto& w : ws) EXPECT_EQ(seen[w], copies) << "ZIP " << v.zip << " of " << v.name << ":" << all;
        } else if (f == Email) {
          EXPECT_EQ(seen[v.email], copies) << v.email << ":" << all;
        } else if (f == City) {
          const std::string town = std::string(v.city) + ", " + v.state;
          const auto sharing = std::count_if(std::begin(long_vendors), std::end(long_vendors), [&](const LongVendor& o) {
            return std::string(o.city) + ", " + o.state == town;
          });
          EXPECT_EQ(towns(words, town), copies * sharing) << town << ":" << all;
        } else {
          EXPECT_GE(seen[bare(ws.front())], copies) << field_of(v, f) << ":" << all;
        }
      }
  }

  // How often the words of `town` ("Truth or Consequences, NM") print one after the other on
  // one line: a town whole.
  static int towns(const std::vector<klv_test::PdfWord>& words, const std::string& town) {
    const auto parts = words_of(town);
    int n = 0;
    for (const auto& first : words) {
      if (first.text != parts.front()) continue;
      const klv_test::PdfWord* at = &first;
      std::size_t k = 1;
      for (; k < parts.size(); ++k) {
        const klv_test::PdfWord* next = nullptr;
        const double mid = (at->y0 + at->y1) / 2, height = at->y1 - at->y0;
        for (const auto& w : words)
          if (w.page == at->page && std::abs((w.y0 + w.y1) / 2 - mid) < height / 2 && w.x0 >= at->x1 - 0.5 &&
              w.x0 < at->x1 + height && (!next || w.x0 < next->x0))
            next = &w;
        if (!next || next->text != parts[k]) break;
        at = next;
      }
      if (k == parts.size()) ++n;
    }
    return n;
  }

  // The dates ("11/03/27") with the word after them on their line less than a point and a
  // half away, or run into it as one word ("11/03/272,000,000.00").
  static std::vector<std::string> dates_run_into_figures(const std::vector<klv_test::PdfWord>& words) {
    const auto date_start = [](const std::string& t) {
      return t.size() >= 8 && std::isdigit(static_cast<unsigned char>(t[0])) && t[2] == '/' && t[5] == '/';
    };
    std::vector<std::string> out;
    for (const auto& d : words) {
      if (!date_start(d.text)) continue;
      if (d.text.size() > 8) out.push_back(d.text);
      const double mid = (d.y0 + d.y1) / 2;
      for (const auto& w : words)
        if (&w != &d && w.page == d.page && std::abs((w.y0 + w.y1) / 2 - mid) < (d.y1 - d.y0) / 2 && w.x0 >= d.x1 - 0.5 &&
            w.x0 < d.x1 + 1.5)
          out.push_back(d.text + " " + w.text);
    }
    return out;
  }
};

constexpr double pt(klv::rt::Long thousandths) { return static_cast<double>(thousandths) * 72.0 / 1000.0; }

TEST_F(LongFieldsTest, LabelsKeepEveryWordTownAndZipWholeInsideTheirCells) {
  struct Case {
    const char* stock;
    std::vector<Field> fields;
  } cases[] = {{"5160", {Name, Address, Address2, City, Zip}},
               {"5161", {Name, Address, Address2, City, Zip}},
               {"5366", {Name}},
               {"5385", {Name, Address, Address2, City, Zip, Contact, Email, Phone, Fax}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock);
    const auto words = print("Ma", c.stock, "Vendor Labels");
    ASSERT_FALSE(words.empty());
    expect_whole(words, print("Ma", c.stock, "Vendor Labels", nullptr, "P", true), c.fields);
    const auto& s = klvap::reports::LabelStockOf(c.stock);
    for (const auto& w : words) {
      const double x = w.x0 * 1000.0 / 72.0;
      const auto column = static_cast<klv::rt::Long>((x - static_cast<double>(s.x)) / static_cast<double>(s.cell_width));
      EXPECT_LE(w.x1, pt(s.x + column * s.cell_width + s.label_width) + 0.01)
          << "\"" << w.text << "\" past its label in column " << column + 1;
    }
  }
}

TEST_F(LongFieldsTest, ListingsKeepEveryWordTownZipAndEmailWholeInsideTheirFramesInEveryFont) {
  struct Case {
    const char* report;
    const char* title;
    const char* orientation;
    std::vector<Field> fields;
  } cases[] = {{"Na", "Vendor Listing", "P", {Name}},
               {"Ph", "Vendor Listing", "P", {Name, Phone}},
               {"Ad", "Vendor Address Listing", "P", {Name, Address, Address2, City, Zip, Phone, Fax}},
               {"De", "Vendor Detail Listing", "P", {Name, Address, Address2, City, Zip, Contact, Email, Phone, Fax}},
               {"De", "Vendor Detail Listing", "L", {Name, Address, Address2, City, Zip, Contact, Email, Phone, Fax}}};
  for (const auto& font : klv_test::user_report_fonts())
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " " + c.orientation + " in " + (*font.face ? font.face : "the layout's font") +
                 " " + std::to_string(font.size));
    klv_test::use_report_font("TST", font);
    std::vector<klv::report::Page> pages;
    const auto words = print(c.report, "", c.title, &pages, c.orientation);
    ASSERT_FALSE(words.empty());
    expect_whole(words, print(c.report, "", c.title, nullptr, c.orientation, true), c.fields);
    EXPECT_EQ(dates_run_into_figures(words), std::vector<std::string>{});
    // A word that begins inside a frame ends inside it.
    for (const auto& w : words) {
      ASSERT_LE(static_cast<std::size_t>(w.page), pages.size());
      for (const auto& item : pages[static_cast<std::size_t>(w.page - 1)].items) {
        const auto* r = std::get_if<klv::report::RectItem>(&item);
        if (!r || r->border_color == klv::report::COLOR_NONE) continue;
        const double mid = (w.y0 + w.y1) / 2;
        if (w.x0 >= pt(r->x) && w.x0 < pt(r->x + r->width) && mid > pt(r->y) && mid < pt(r->y + r->height)) {
          EXPECT_LE(w.x1, pt(r->x + r->width) + 0.01) << "\"" << w.text << "\" past its frame on page " << w.page;
        }
      }
    }
  }
}

}  // namespace
}  // namespace long_fields
}  // namespace vendor_lists_test
