// The amount in words is a check's legal amount: the longest words any amount the check can
// carry spells print whole on every check face of every layout (laser at the top, middle and
// bottom of the sheet, plain stubs, preprinted and custom forms), smaller where they must,
// and their line lies clear of every other mark of the face (the date and amount boxes and
// their captions, the payee, the number). Read back from the run PDF: the words in order,
// and, on a second page printing the same check without its words, no ink where they stood.
// The amount in figures alike: the largest amount on the face and on the stubs' lines and
// totals (gross, discount, net) prints whole in its picture's grouped form, never "#", clear
// of the face's rules, boxes and other texts; an ordinary amount where it always printed.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "check_fixture.hpp"
#include "klvap/checks/CustomLayouts.hpp"
#include "klvap/checks/LaserLayout.hpp"
#include "klvap/checks/OtherPreprintedLayouts.hpp"
#include "klvap/checks/PlainStubLayout.hpp"
#include "klvap/checks/PreprintedLayout.hpp"
#include "klvap/checks/PrintAP9020.hpp"
#include "klvap/checks/PrintAPCheckFM.hpp"
#include "klvap/checks/PrintAPCkCustom.hpp"
#include "klvap/checks/PrintAPLaser.hpp"
#include "platform/report/designer_runtime.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/text.hpp"
#include "platform/rt/picture.hpp"

namespace {

using namespace checks_test;
namespace ck = klvap::checks;

// The widest words of any amount up to the largest a check carries (its net amount's
// decimal: 13 whole digits), measured in the faces' font: the words are the scale groups'
// words one after the other, so the widest spelling takes the widest group of three digits
// in every group and the widest single digit for the trillions.
std::string widest_amount() {
  rpt::TextMeasure m;
  rpt::Font f;
  f.face = "Arial";
  f.size = 10;
  const auto wide = [&](int n) { return m.width(klvap::DollarAmountInWords(klv::rt::Dec(n), 0), f); };
  int group = 1, digit = 1;
  for (int n = 1; n < 1000; ++n)
    if (wide(n) > wide(group)) group = n;
  for (int n = 1; n < 10; ++n)
    if (wide(n) > wide(digit)) digit = n;
  char three[4];
  std::snprintf(three, sizeof three, "%03d", group);
  std::string amount = std::to_string(digit);
  for (int i = 0; i < 4; ++i) amount += three;
  return amount + ".77";
}

std::vector<std::string> split_words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The words of a page that print `text` word by word, one after the other; none when the
// page does not hold them whole.
std::vector<const Word*> printed(const PdfWords& w, int page, const std::string& text) {
  const std::vector<std::string> expected = split_words(text);
  std::vector<const Word*> words;
  for (const Word& wd : w.words)
    if (wd.page == page) words.push_back(&wd);
  for (std::size_t i = 0; i + expected.size() <= words.size(); ++i) {
    std::size_t k = 0;
    while (k < expected.size() && words[i + k]->text == expected[k]) ++k;
    if (k == expected.size())
      return {words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(i + k)};
  }
  return {};
}

// What a page prints from the first of the words on (a cut text, for the message).
std::string printed_from(const PdfWords& w, int page, const std::string& first) {
  std::string seen;
  for (const Word& wd : w.words)
    if (wd.page == page && (wd.text == first || !seen.empty())) seen += wd.text + " ";
  return seen.substr(0, 300);
}

// Whether two word boxes share ink room: across by more than a sliver and down by more than
// a third of the lower one's height (the lines of a stub are closer than their fonts' boxes).
bool overlap(const Word& a, const Word& b) {
  const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return across > 5 && down > std::min(a.y1 - a.y0, b.y1 - b.y0) / 3;
}

// A figure of the largest amount ("$7,777,777,777,777.77", "############"), not "77/100".
bool amount_figure(const std::string& text) {
  return text.find_first_not_of("0123456789,.$#*-") == std::string::npos &&
         (text.find("##") != std::string::npos || text.find("77") != std::string::npos);
}

// Page 1 prints the check of the largest amount (face, stub lines and totals), page 3 the
// same check of $67,923.68 and page 4 of $1.00. Every figure of the largest amount reads
// as the amount grouped in thousands (with or without its "$"), no other text shares its
// room, and where it stands the $1.00 page of the same face shows no rule, box or caption
// (only that page's own texts). The check's figure keeps its column: the largest amount,
// $67,923.68 and $1.00 end at one right edge, the two shorter at the face's own size.
void expect_figures_whole_and_clear(const PdfWords& w, const klv::rt::Dec& largest, const fs::path& pdf,
                                     const fs::path& work) {
  const std::string grouped = klv::rt::format_text(klv::rt::Value(largest), "@n-21.2");
  std::vector<const Word*> figures;
  for (const Word& wd : w.words)
    if (wd.page == 1 && amount_figure(wd.text)) figures.push_back(&wd);
  ASSERT_GE(figures.size(), 2u) << "the face's and the stub's figures";
  for (const Word* f : figures) {
    EXPECT_TRUE(f->text == grouped || f->text == "$" + grouped) << f->text << " at " << f->x0 << ", " << f->y0;
    for (const Word& o : w.words)
      if (o.page == 1 && &o != f && overlap(*f, o))
        ADD_FAILURE() << f->text << " at " << f->x0 << ", " << f->y0 << " over \"" << o.text << "\" at " << o.x0;
  }
  // Where each stands on the $1.00 page, drawn a line of figures at a time.
  for (const Word* f : figures) {
    const int first_row = static_cast<int>(f->y0 * 0.6) - 2, rows = static_cast<int>((f->y1 - f->y0) * 0.6) + 6;
    const Bitmap face = rasterise(pdf, 4, work, first_row, rows);
    ASSERT_GT(face.width, 0);
    // The $1.00 page's own texts, which may stand there (its amount, a caption beside).
    const auto in_a_text = [&](int px, int py) {
      for (const Word& o : w.words)
        if (o.page == 4 && px >= o.x0 * 0.6 - 1 && px <= o.x1 * 0.6 + 1 && py >= o.y0 * 0.6 - 1 && py <= o.y1 * 0.6 + 1)
          return true;
      return false;
    };
    int ink = 0;
    for (int py = static_cast<int>(f->y0 * 0.6) + 1; py < static_cast<int>(f->y1 * 0.6); ++py)
      for (int px = static_cast<int>(f->x0 * 0.6) + 1; px < static_cast<int>(f->x1 * 0.6); ++px)
        ink += face.at(px, py) && !in_a_text(px, py);
    EXPECT_EQ(ink, 0) << f->text << " at " << f->x0 << ", " << f->y0 << " over a rule or box of the face";
  }
  // Each keeps its column: $67,923.68 of the same control ends where it ends (begins, left-
  // aligned), at the size $1.00 prints at (the ordinary amounts as they always printed).
  const std::string middling = klv::rt::format_text(klv::rt::Value(klv::rt::Dec::parse("67923.68").value()), "@n-21.2");
  const auto same_column = [&](const Word& f, int page, const std::string& text) -> const Word* {
    for (const Word& o : w.words)
      if (o.page == page && (o.text == text || o.text == "$" + text) &&
          (std::abs(o.x1 - f.x1) < 3 || std::abs(o.x0 - f.x0) < 3) && o.y0 < f.y1 && f.y0 < o.y1)
        return &o;
    return nullptr;
  };
  for (const Word* f : figures) {
    const Word* same = same_column(*f, 3, middling);
    const Word* one = same_column(*f, 4, "1.00");
    if (!same || !one) {
      ADD_FAILURE() << f->text << " at " << f->x0 << ", " << f->y0 << ": no " << middling << " or 1.00 ends where it ends";
      continue;
    }
    EXPECT_NEAR(same->y1 - same->y0, one->y1 - one->y0, 0.5) << middling << " at " << same->x0 << ", " << same->y0;
  }
}

// A check layout and the pass that prints it.
struct Layout {
  const char* format;
  ck::PassResult (*print)();
  const char* name;  // the test's own name for it
};

const Layout kLayouts[] = {
    {"Magnetic", ck::PrintAPLaser, "Magnetic"},
    {"Magnetic-C", ck::PrintAPLaser, "MagneticC"},
    {"Magnetic-B", ck::PrintAPLaser, "MagneticB"},
    {"9085", ck::PrintAPLaser, "L9085"},
    {"9209", ck::PrintAPLaser, "L9209"},
    {"9039", ck::PrintAPLaser, "L9039"},
    {"9039L", ck::PrintAPLaser, "L9039L"},
    {"9099", ck::PrintAPLaser, "L9099"},
    {"9085(b)", ck::PrintAPLaserBlank, "L9085b"},
    {"9039(b)", ck::PrintAPLaserBlank, "L9039b"},
    {"9099(b)", ck::PrintAPLaserBlank, "L9099b"},
    {"9020", ck::PrintAP9020, "P9020"},
    {"9021", ck::PrintAP9021, "P9021"},
    {"9022", ck::PrintAP9022, "P9022"},
    {"9022W", ck::PrintAP9022W, "P9022W"},
    {"9024", ck::PrintAP9024, "P9024"},
    {"9025", ck::PrintAP9025, "P9025"},
    {"Custom", ck::PrintAPCkCustom, "Custom"},
    {"Custom", ck::PrintAPCkCustomQV, "CustomQV"},
    {"FormMaker", ck::PrintAPCheckFM, "FormMaker"},  // the shipped sample form, "Laser Check.klf"
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.format; }

// One layout a test, so that the layouts' printouts spread over the executable's shards.
class AmountWordsTest : public CheckTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(AmountWordsTest, TheLongestAmountInWordsPrintsWholeAndClearOfTheFace) {
  const Layout& l = GetParam();
  const std::string amount = widest_amount();
  ASSERT_EQ(amount.size(), 16u) << "13 whole digits: " << amount;
  const klv::rt::Dec largest = klv::rt::Dec::parse(amount).value();
  {
    // The check run's record keeps the words whole.
    klvdata::APCPRINT.clear();
    klvap::checks::PayQueue.buf.PayAmount = largest;
    klvap::checks::CheckAmountInWords();
    EXPECT_EQ(klv::rt::clip(klvap::checks::CheckWork.AmountInWords.str()), klvap::DollarAmountInWords(largest, 1));
  }
  // The user-designed check form: the sample the company starts with.
  fs::create_directories(root / "co" / "forms");
  fs::copy_file(fs::path(std::getenv("KLV_TEST_DATA")).parent_path().parent_path() / "forms" / "Laser Check.klf",
                root / "co" / "forms" / "Laser Check.klf", fs::copy_options::overwrite_existing);
  rpt::FRB::REPORTSEARCHPATH = "forms\\";
  rpt::FRB::REPORTFILENAME = "Laser Check.klf";
  rpt::FRB::REPORTEDITACTION = 0;
  for (const char* type : {"T", "S"}) {
    SCOPED_TRACE(std::string(l.format) + " stub " + type);
    ck::APCPrintRunID = ck::NewAPCPrintRunID();
    // The stub's discount as much as the check (its gross and net are the check's).
    const auto discount = [](const char* a) {
      return [a] {
        klvdata::APCP.Discount1 = a;
        klvdata::APCP.TotalDiscount = a;
      };
    };
    add_check("1001", amount.c_str(), type, "Acme Concrete Supply", 0, discount(amount.c_str()));
    const std::string words = klv::rt::clip(klvdata::APCP.AmountInWords.str());
    ASSERT_EQ(words, klvap::DollarAmountInWords(largest, 1));
    add_check("1001", amount.c_str(), type, "Acme Concrete Supply", 0, [] { klvdata::APCP.AmountInWords = ""; });
    // A check whose words stopped at the top check's "DATE" caption, and a short one.
    add_check("1002", "67923.68", type, "Acme Concrete Supply", 0, discount("67923.68"));
    const std::string middling = klv::rt::clip(klvdata::APCP.AmountInWords.str());
    add_check("1003", "1.00", type, "Acme Concrete Supply", 0, discount("1.00"));
    const std::string short_words = klv::rt::clip(klvdata::APCP.AmountInWords.str());
    ck::CheckFormat = l.format;
    ck::PrintPass = "Checks";
    (void)rpt::take_text_clips();
    if (std::string(l.format) == "FormMaker") ui->press(klv::report::preview_equates::EXIT);  // its previewer
    const auto result = l.print();
    ASSERT_EQ(result.outcome, ck::PassOutcome::Completed);
    ASSERT_EQ(result.pages, 4);
    for (const auto& clip : rpt::take_text_clips())
      if (clip.text == words) ADD_FAILURE() << "the words wider than their box even at the smallest size";
    const PdfWords w = read_words(run_pdf());
    ASSERT_EQ(w.pages.size(), 4u);
    // With KLV_KEEP_PICTURES set, each printout is kept there to look at.
    if (const char* keep = std::getenv("KLV_KEEP_PICTURES"); keep && *keep) {
      std::error_code made;
      fs::create_directories(keep, made);
      fs::copy_file(run_pdf(), fs::path(keep) / (std::string("words-") + l.name + "-" + type + ".pdf"),
                    fs::copy_options::overwrite_existing, made);
    }

    // The shorter words whole too, and at the face's own size: only words that need it
    // print smaller.
    const auto middle = printed(w, 3, middling), small = printed(w, 4, short_words);
    EXPECT_FALSE(middle.empty()) << printed_from(w, 3, "Sixty");
    ASSERT_FALSE(small.empty()) << printed_from(w, 4, "One");
    if (!middle.empty()) {
      EXPECT_NEAR(middle.front()->y1 - middle.front()->y0, small.front()->y1 - small.front()->y0, 0.5);
    }

    // The longest words whole and in order, one after the other on page 1.
    const auto found = printed(w, 1, words);
    if (found.empty()) {
      ADD_FAILURE() << "the words not whole: " << printed_from(w, 1, "Trillion");
      continue;
    }
    // On one line, inside the printed area (0.194 inch from the paper's edges).
    const double width = w.pages[0].first;
    for (const Word* wd : found) {
      EXPECT_NEAR(wd->y1, found.front()->y1, 1) << wd->text;
      EXPECT_GE(wd->x0, 194) << wd->text;
      EXPECT_LE(wd->x1, width - 194) << wd->text;
    }
    // Where the words stood (each word's box: its font's ascent to descent), the same
    // check without them shows nothing: no box, rule, caption or value under their line.
    double top = found.front()->y0, bottom = found.front()->y1;
    for (const Word* wd : found) top = std::min(top, wd->y0), bottom = std::max(bottom, wd->y1);
    const int first_row = static_cast<int>(top * 0.6) - 2;
    const Bitmap without = rasterise(run_pdf(), 2, root, first_row, static_cast<int>((bottom - top) * 0.6) + 6);
    ASSERT_GT(without.width, 0);
    std::string under;
    for (const Word* wd : found) {
      int ink = 0;
      for (int py = static_cast<int>(wd->y0 * 0.6); py <= static_cast<int>(wd->y1 * 0.6); ++py)
        for (int px = static_cast<int>(wd->x0 * 0.6); px <= static_cast<int>(wd->x1 * 0.6); ++px)
          ink += without.at(px, py);
      if (ink > 0) under += "\"" + wd->text + "\" (" + std::to_string(ink) + ") ";
    }
    EXPECT_EQ(under, "") << "marks of the face under the words";

    expect_figures_whole_and_clear(w, largest, run_pdf(), root);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, AmountWordsTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Every layout's words box: kept whole, as wide as the record's words, and apart from every
// box and rule of its face (the "Magnetic" date and amount boxes included: the top check's
// box reached 114 into them, the middle check's 21).
TEST(CheckLayoutWords, TheWordsBoxKeepsClearOfTheFacesBoxes) {
  const std::pair<const char*, const ck::LayoutDef*> layouts[] = {
      {"laser", &ck::LaserLayout()},          {"plain stub", &ck::PlainStubLayout()}, {"9020", &ck::Layout9020()},
      {"9021", &ck::PreprintedLayout("9021")}, {"9022", &ck::PreprintedLayout("9022")},
      {"9022W", &ck::PreprintedLayout("9022W")}, {"9024", &ck::PreprintedLayout("9024")},
      {"9025", &ck::PreprintedLayout("9025")}, {"custom", &ck::CustomLayout()},  {"custom QV", &ck::CustomQVLayout()}};
  int boxes = 0;
  for (const auto& [name, layout] : layouts)
    for (const ck::BandDef& b : layout->bands)
      for (const ck::ControlDef& words : b.controls) {
        if (words.name != "APCP:AmountInWords") continue;
        SCOPED_TRACE(std::string(name) + " " + b.name);
        EXPECT_TRUE(words.whole);
        EXPECT_EQ(words.picture, "@s200");
        for (const ck::ControlDef& c : b.controls) {
          if (c.item != ck::Item::Box && c.item != ck::Item::Shade && c.item != ck::Item::Line) continue;
          ++boxes;
          // A box's lines are 10 thick, half of it outside the box.
          const auto end = [](ck::Long at, ck::Long size) { return at + (size == rpt::DEFAULT_SIZE ? 0 : size); };
          const bool across = c.x - 5 < words.x + words.width && words.x < end(c.x, c.width) + 5;
          const bool down = c.y - 5 < words.y + words.height && words.y < end(c.y, c.height) + 5;
          EXPECT_FALSE(across && down) << "the words' box over the box at " << c.x << ", " << c.y;
        }
      }
  EXPECT_GT(boxes, 0) << "the magnetic faces' boxes";
}

}  // namespace
