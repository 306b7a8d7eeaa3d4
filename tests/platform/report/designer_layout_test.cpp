// Layout files (round trip, damaged files refused with their line and reason, saves that
// leave no part behind), the path helpers, the caption rule, dictionaries and the designer
// lock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/report/designer_runtime.hpp"
#include "platform/report/dictionary.hpp"
#include "platform/report/layout.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klv::report;
namespace fs = std::filesystem;
namespace rt = klv::rt;

namespace {

// A layout with each kind of setting, band and control that the first test checks. Quotes inside a
// text are doubled. Adding or removing a line before the total field moves the line number that
// test expects.
const char* kFull =
    "KLVLAYOUT 1\n"
    "# a comment\n"
    "type \"PrintVendorListFM\"\n"
    "name \"Vendors \"\"A\"\" to Z\"\n"
    "paper 210 297 mm\n"
    "orientation landscape\n"
    "margins 250 300 350 400\n"
    "font \"Times\" 9 bold color 128\n"
    "filter \"APV:Active = 1\"\n"
    "order \"+APV:VendorName\"\n"
    "printer \"Office\"\n"
    "copies 2\n"
    "band title height 600 fill 12632256 break\n"
    "  text 0 0 3000 250 \"Vendor List\" font \"Arial\" 14 bold italic underline align center\n"
    "band groupheader on \"APV:State\" height 300\n"
    "band detail height 200\n"
    "  field 0 0 2000 200 \"APV:VendorName\" picture \"@s40\" align left\n"
    "  field 2000 0 1000 200 \"APV:PaidThisYear\" picture \"@n-14.2\" align decimal total sum reset group once "
    "\"APV:VendorID\"\n"
    "  line 0 190 7500 0 width 5 border 255\n"
    "  box 0 0 100 100 border -1 fill 255\n"
    "  picture 7000 0 500 200 \"=LOGO\"\n"
    "band groupfooter on \"APV:State\" height 300\n"
    "band pagefooter height 250\n"
    "band summary height 250\n"
    "end\n";

}  // namespace

TEST(DesignerLayout, ReadsEveryPartAndWritesItBackUnchanged) {
  const Layout l = parse_layout(kFull);
  EXPECT_EQ(l.type, "PrintVendorListFM");
  EXPECT_EQ(l.name, "Vendors \"A\" to Z");
  // A size given in measures is kept with paper code 0.
  EXPECT_EQ(l.paper, (LayoutPaper{0, PaperUnit::Millimetres, 210, 297}));
  EXPECT_TRUE(l.landscape);
  EXPECT_EQ(l.margin_right, 350);
  EXPECT_EQ(l.font.face, "Times");
  EXPECT_TRUE(l.font.bold());
  EXPECT_EQ(l.font.color, 128);
  EXPECT_EQ(l.copies, 2);
  ASSERT_EQ(l.bands.size(), 6u);
  EXPECT_TRUE(l.bands[0].page_break);
  EXPECT_EQ(l.bands[1].on, "APV:State");
  // The second control of the detail band, the one with a total.
  const auto& total = l.bands[2].controls[1];
  EXPECT_EQ(total.total, TotalKind::Sum);
  EXPECT_EQ(total.reset, TotalReset::Group);
  EXPECT_EQ(total.once, "APV:VendorID");
  EXPECT_EQ(total.align, Justify::Decimal);
  // Lines are counted from 1 and the comment line counts too. The field is split over two string
  // literals here but is one line of the layout.
  EXPECT_EQ(total.source_line, 18);
  EXPECT_EQ(l.bands[2].controls[4].text, "=LOGO");
  const std::string written = write_layout(l);
  EXPECT_EQ(parse_layout(written), l);
  // The second round is compared with the writer's own text and not with kFull, whose spacing need
  // not survive; writing must be stable from the first write on.
  EXPECT_EQ(write_layout(parse_layout(written)), written);
  Long w = 0, h = 0;
  paper_size_thousandths(l.paper, w, h);
  // In thousandths of an inch: 210 / 25.4 = 8.268 and 297 / 25.4 = 11.693. Only the paper is
  // passed in, so the landscape setting does not swap the sides.
  EXPECT_EQ(w, 8268);
  EXPECT_EQ(h, 11693);
}

TEST(DesignerLayout, DamagedFilesAreRefusedWithLineAndReason) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  // The line is the one where reading stopped: for a file cut short its last line, for an empty
  // file 0. Each text has a single fault, so the reason does not depend on which check runs first.
  const Case cases[] = {
      {"KLVLAYOUT 1\ntype \"X\"\nband detail\n", 3, "file ends early (truncated): no 'end'"},
      {"KLVLAYOUT 2\nend\n", 1, "wrong version 2 (this program reads version 1)"},
      {"KLVLAYOUT 1\nband detail\n  sparkle 0 0 1 1\nend\n", 3, "unknown word 'sparkle'"},
      {"KLVLAYOUT 1\nband detail height 2x0\nend\n", 2, "bad number '2x0'"},
      {"KLVLAYOUT 1\nname \"Open\nend\n", 2, "open quote"},
      {"KLVLAYOUT 1\nband detail\n  text 0 0 1 1 \"a\" total sum\nend\n", 3, "a total on a control that is not a field"},
      {"KLVLAYOUT 1\nband detail\n  field 0 0 1 1 \"a\" once \"b\"\nend\n", 3, "once on a field without a total"},
      {"KLVLAYOUT 1\ntext 0 0 1 1 \"a\"\nend\n", 2, "a control before the first band"},
      {"KLVLAYOUT 1\nband groupheader height 5\nend\n", 2, "missing 'on' and the group's expression"},
      {"KLVLAYOUT 1\npaper 99\nend\n", 2, "unknown paper code 99"},
      {"KLVLAYOUT 1\nname \"" + std::string(65, 'n') + "\"\nend\n", 2, "name longer than 64 characters"},
      {"KLVLAYOUT 1\nend\ntype \"X\"\n", 3, "text after 'end'"},
      {"Hello\n", 1, "not a layout file"},
      {"", 0, "empty file: not a layout file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_layout(c.text, "bad.klf");
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const LayoutError& e) {
      EXPECT_EQ(e.file(), "bad.klf");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
}

TEST(DesignerLayout, ARefusedLoadKeepsTheLayoutAndASaveReplacesTheFileWhole) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("klvlayout" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = (dir / "good.klf").string(), bad = (dir / "bad.klf").string();
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(bad) << "KLVLAYOUT 1\nband detail\n";  // cut short
  CRuntimeReport r;
  r.layout() = parse_layout(kFull);
  r.REPORTTYPE = "PrintVendorListFM";
  // Differs from the name inside kFull. The load at the end of the test expects this one, which
  // shows that SaveAs writes the host's fields and not just the layout it was given.
  r.REPORTNAME = "Vendors";
  ASSERT_TRUE(r.SaveAs(good));
  const Layout before = r.layout();
  r.FILENAME = bad;
  klv::ui::ScriptDriver script;
  // Queued before the load, because the refusal puts up a message that has to be answered;
  // verify_done() then checks that the answer was used.
  script.answer("&OK", "file ends early");
  EXPECT_FALSE(r.LoadReport());
  script.verify_done();
  EXPECT_EQ(r.last_error(), bad + ", line 2: file ends early (truncated): no 'end'");
  EXPECT_EQ(r.layout(), before);
  EXPECT_EQ(r.REPORTTYPE, "");  // a host's type check refuses to run it
  // Only the saved file is in the folder: the save left no temporary file behind.
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
  // The two are bad.klf, written above, and good.klf; a leftover of the save would make three.
  EXPECT_EQ(files, 2);
  // A save that cannot be written leaves the old file as it was.
  const std::string before_text = write_layout(load_layout(good));
  EXPECT_THROW(save_layout(before, (dir / "no such folder" / "x.klf").string()), LayoutError);
  EXPECT_EQ(write_layout(load_layout(good)), before_text);
  r.FILENAME = good;
  ASSERT_TRUE(r.LoadReport());
  EXPECT_EQ(r.REPORTNAME, "Vendors");
  // A load counts as a fresh start, even after the refused one before it.
  EXPECT_FALSE(r.modified());
  fs::remove_all(dir);
}

TEST(DesignerPaths, SplitAndJoin) {
  struct Join {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // The separator follows the folder: a slash if the folder uses slashes, otherwise a backslash,
  // and none if it already ends in one. Trailing spaces are dropped, a blank folder gives the bare
  // name and an empty name gives an empty result.
  const Join joins[] = {
      {"C:\\Forms", "Checks.klf", "C:\\Forms\\Checks.klf"},
      {"C:\\Forms\\", "Checks.klf", "C:\\Forms\\Checks.klf"},
      {"forms/", "Checks.klf", "forms/Checks.klf"},
      {"/srv/co/forms", "Checks.klf", "/srv/co/forms/Checks.klf"},
      {"forms   ", "Checks.klf  ", "forms\\Checks.klf"},
      {"", "Checks.klf", "Checks.klf"},
      {"C:\\Forms", "", ""},
      {"   ", "Checks.klf", "Checks.klf"},
  };
  for (const auto& j : joins) EXPECT_EQ(layout_file_name(j.folder, j.name), j.joined) << j.folder << " + " << j.name;
  struct Split {
    const char* path;
    const char* folder;
    const char* name;
  };
  // The cut is at the last separator of either kind, which belongs to neither part. A path ending
  // in one has an empty name.
  const Split splits[] = {
      {"C:\\Forms\\Checks.klf", "C:\\Forms", "Checks.klf"},
      {"forms/sub\\Lien.klf", "forms/sub", "Lien.klf"},
      {"Lien.klf", "", "Lien.klf"},
      {"C:\\Forms\\", "C:\\Forms", ""},
  };
  for (const auto& s : splits) {
    const PathParts p = split_path(s.path);
    EXPECT_EQ(p.folder, s.folder) << s.path;
    EXPECT_EQ(p.name, s.name) << s.path;
  }
  // Too long: refused with its name, never cut.
  EXPECT_THROW(layout_file_name(std::string(129, 'f'), "a.klf"), PathTooLong);
  EXPECT_THROW(layout_file_name("f", std::string(81, 'n')), PathTooLong);
  // Both parts are shorter than the lengths refused above, so the joined path has to be checked
  // too: 100 + 1 + 60 = 161 characters.
  EXPECT_THROW(layout_file_name(std::string(100, 'f'), std::string(60, 'n')), PathTooLong);
  try {
    layout_file_name("f", std::string(81, 'n'));
  } catch (const PathTooLong& e) {
    EXPECT_NE(std::string(e.what()).find(std::string(81, 'n')), std::string::npos);
  }
  // Backslashes become slashes and a relative path goes under the base folder; an absolute path
  // ignores the base.
  EXPECT_EQ(native_path("forms\\Checks.klf", "/srv/co"), "/srv/co/forms/Checks.klf");
  EXPECT_EQ(native_path("/abs/Checks.klf", "/srv/co"), "/abs/Checks.klf");
}

TEST(DesignerDictionary, CaptionRuleBuilderParserTreeAndBinding) {
  // The prefix up to the colon goes, and a space is put where small letters, capitals and digits
  // meet. One capital stays with the small letters after it, but a run of capitals is kept whole,
  // so "ABARouting" becomes "ABAR outing". These captions are the rule's real results and must not
  // be tidied.
  const std::pair<const char*, const char*> captions[] = {
      {"APCP:ABARouting", "ABAR outing"}, {"APV:DBAName", "DBAN ame"},   {"APV:WCompFile", "WC omp File"},
      {"APV:UD11", "UD 11"},              {"PON:PONumber", "PON umber"}, {"APV:Print1099Box", "Print 1099 Box"},
      {"APV:VendorID", "Vendor ID"},      {"APV:CoPayeeVendorID", "Co Payee Vendor ID"},
      {"APCP:MICRLine", "MICRL ine"},     {"JCH:AIAPrintArchitect", "AIAP rint Architect"},
      {"CompanyName", "Company Name"},    {"JCH:FBPaidToPlan", "FBP aid To Plan"},
  };
  for (auto [name, caption] : captions) EXPECT_EQ(field_caption(name), caption) << name;

  // Captions given by name take the place of the rule's: without this entry APV:DBA would read
  // "DBA".
  DictionaryBuilder b(std::map<std::string, std::string>{{"APV:DBA", "Vendor is an individual"}});
  // The calls depend on their order: each field goes under the table opened last, and others()
  // starts a second root.
  b.processed_files("Test").primary("APVendor").field("APV:VendorID", "@n6_").field("APV:DBA", "@n3");
  b.lookup("JCHeader", 2).field("JCH:JobID", "@s10", 3).others().field("CompanyName", "@s50");
  const std::string text = b.text();
  // Each entry is five values, each closed by a bar: caption, kind, level, name and picture.
  // Tables carry their level as a negative number and fields lie one below their table: JCHeader
  // is -2 and its JCH:JobID is 3.
  EXPECT_EQ(text,
            "@ProcessedFiles|1|0|Test||'APVendor'|2|-1|APVendor||Vendor ID|5|2|APV:VendorID|@n6_|"
            "Vendor is an individual|5|2|APV:DBA|@n3|'JCHeader'|3|-2|JCHeader||Job ID|5|3|JCH:JobID|@s10|"
            "@Others|1|0| ||@Data|2|-1| ||Company Name|5|2|CompanyName|@s50|");
  const auto entries = parse_dictionary(text);
  EXPECT_EQ(entries, b.entries());
  const auto tree = dictionary_tree(entries);
  ASSERT_EQ(tree.size(), 2u);
  ASSERT_EQ(tree[0].children.size(), 1u);
  EXPECT_EQ(tree[0].children[0].fields.size(), 2u);
  // The lookup table is nested in the primary one because its level is one deeper.
  ASSERT_EQ(tree[0].children[0].children.size(), 1u);
  EXPECT_EQ(tree[0].children[0].children[0].fields[0].name, "JCH:JobID");
  EXPECT_EQ(tree[1].children[0].fields[0].name, "CompanyName");
  // Refused in turn: four values where five are needed, an unknown kind, and a level that is not a
  // number.
  EXPECT_THROW(parse_dictionary("a|5|2|b|"), DictionaryError);
  EXPECT_THROW(parse_dictionary("a|9|2|b||"), DictionaryError);
  EXPECT_THROW(parse_dictionary("a|5|x|b||"), DictionaryError);

  // Binding: host variables first, then the lookup; an unbound name binds nothing.
  rt::Bindings bindings;
  rt::Text<50> company("Acme");
  rt::Long id = 7, dba = 1;
  rt::Text<10> job("J1");
  const std::map<std::string, rt::Ref> vars = {{"CompanyName", rt::ref(company)}};
  auto lookup = [&](std::string_view n) -> rt::Ref {
    if (n == "APV:VendorID") return rt::ref(id);
    if (n == "APV:DBA") return rt::ref(dba);
    if (n == "JCH:JobID") return rt::ref(job);
    return {};
  };
  bind_dictionary(entries, vars, lookup, bindings);
  // Names are found whatever their case.
  EXPECT_NE(bindings.find("apv:vendorid"), nullptr);
  EXPECT_NE(bindings.find("CompanyName"), nullptr);
  rt::Bindings other;
  auto partial = entries;
  partial.push_back({"Phone", EntryKind::Field, 2, "APV:Phone", "@s20"});
  try {
    bind_dictionary(partial, vars, lookup, other);
    ADD_FAILURE() << "an unbound name was accepted";
  } catch (const DictionaryError& e) {
    EXPECT_EQ(std::string(e.what()), "the name 'APV:Phone' is bound to nothing");
  }
  // The unbound name is last in the list, yet the names before it were not bound either: binding
  // is all or nothing.
  EXPECT_EQ(other.find("APV:VendorID"), nullptr);
}

TEST(DesignerLock, OneThreadGetsTheDesignerAndTheOtherIsRefused) {
  // The counter `ready` has two uses. Each thread adds one when it starts, and at 2 the main
  // thread lets both go; the main thread adds the third once both have an answer.
  std::atomic<int> taken{0}, refused{0};
  std::atomic<bool> go{false};
  std::atomic<int> ready{0};
  auto ask = [&] {
    ++ready;
    while (!go) std::this_thread::yield();
    // Held until the thread's function ends. The wait below keeps it held until the other thread
    // has asked too; otherwise the first could release it early and both would get it.
    DesignerLock lock;
    (lock.taken() ? taken : refused)++;
    while (ready < 3) std::this_thread::yield();  // hold it until both have asked
  };
  std::thread a(ask), b(ask);
  while (ready < 2) std::this_thread::yield();
  go = true;
  while (taken + refused < 2) std::this_thread::yield();
  // Lets both threads end. Before the joins, or they would wait for ever.
  ++ready;
  a.join();
  b.join();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(FRB::DESKTOPTHREAD.load(), 0u);  // released when the holder ended
  DesignerLock again;
  EXPECT_TRUE(again.taken());
}

TEST(DesignerLayout, EverySampleLoadsAndRoundTrips) {
  const char* data = std::getenv("KLV_TEST_DATA");
  if (!data) GTEST_SKIP() << "KLV_TEST_DATA is not set (run through ctest)";
  // The samples lie two levels up from the data path: /a/b/c leads to /a/forms.
  const fs::path forms = fs::path(data).parent_path().parent_path() / "forms";
  int samples = 0;
  for (const auto& e : fs::directory_iterator(forms)) {
    if (e.path().extension() != ".klf") continue;
    SCOPED_TRACE(e.path().string());
    ++samples;
    const Layout l = load_layout(e.path().string());
    EXPECT_FALSE(l.type.empty());
    EXPECT_FALSE(l.bands.empty());
    EXPECT_EQ(parse_layout(write_layout(l)), l);
  }
  // Without a minimum, a folder with no layouts in it would pass.
  EXPECT_GE(samples, 2);
}
