// The check form's field dictionary: its items and entries, the first and last entries,
// the structure entries, the caption rule and its exceptions, and the binding of every
// field name.
#include <gtest/gtest.h>

#include <map>

#include "klvap/checks/CheckDictionary.hpp"
#include "klvap/checks/CheckModule.hpp"
#include "klvdata/files/APCPRINT.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "platform/rt/expr.hpp"

namespace {

namespace ck = klvap::checks;

// The dictionary is one long text of items parted by bars, which ParseDictionary cuts into entries
// of five: caption, kind, level, name and picture. The tests pin its size, its two ends and chosen
// positions, then the rule that makes captions from names, and last the binding of the field names
// to live values. Kind 5 marks a field; the other entries give the structure that the fields hang
// under. Since entries are checked by position, adding or moving one shifts the numbers expected
// here.
TEST(CheckDictionary, ItemsEntriesAndStructure) {
  const std::string& text = ck::CheckFormDictionary();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '|');
  std::size_t bars = 0;
  for (char c : text) bars += c == '|';
  // 468 entries of five items give 2,340 bars, and one more item than bars makes 2,341.
  EXPECT_EQ(bars + 1, 2341u);  // 468 entries of five items and the empty item after the last bar
  const auto entries = ck::ParseDictionary(text);
  ASSERT_EQ(entries.size(), 468u);
  int fields = 0;
  for (const auto& e : entries) fields += e.kind == 5;
  // The other seven entries are the structure entries listed below.
  EXPECT_EQ(fields, 461);

  // An empty item still keeps its bar, so an entry without a picture ends in two bars.
  const std::string head = "@ProcessedFiles|1|0|PrintAPCheckFM||'APCPrint'|2|-1|APCPrint||";
  const std::string tail = "|Company Phone|5|2|CompanyPhone|@s14|Stub Continued Note|5|2|StubContinued|@s60|";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  const auto& last = entries.back();
  EXPECT_EQ(last.caption, "Stub Continued Note");
  EXPECT_EQ(last.picture, "@s60");

  struct Structure {
    std::size_t position;
    const char* caption;
    int kind, level;
    const char* name;
  };
  // Positions count from 0. The headings have level 0, the main file and @Data -1, and the related
  // files -2.
  const Structure s[] = {{0, "@ProcessedFiles", 1, 0, "PrintAPCheckFM"}, {1, "'APCPrint'", 2, -1, "APCPrint"},
                         {217, "'JCCost'", 3, -2, "JCCost"},             {229, "'APVendor'", 3, -2, "APVendor"},
                         {300, "'JCHeader'", 3, -2, "JCHeader"},         {458, "@Others", 1, 0, " "},
                         {459, "@Data", 2, -1, " "}};
  for (const auto& x : s) {
    SCOPED_TRACE(x.caption);
    const auto& e = entries[x.position];
    EXPECT_EQ(e.caption, x.caption);
    EXPECT_EQ(e.kind, x.kind);
    EXPECT_EQ(e.level, x.level);
    EXPECT_EQ(e.name, x.name);
    EXPECT_EQ(e.picture, "");
  }
  // Fields carry their owner's depth plus one; no APCPrint field after the first related file.
  int owner = 0;
  // Entry 0 is a heading, so the walk starts after it. A structure entry sets the owner's depth
  // for the fields that follow: under APCPrint (-1) they have level 2, under JCCost (-2) level 3.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].kind != 5) {
      owner = -entries[i].level;
      continue;
    }
    EXPECT_EQ(entries[i].level, owner + 1) << entries[i].name;
    if (i > 217) {
      // Position 217 is JCCost, the first related file. rfind with start 0 returns 0 only when the
      // name begins with the prefix.
      EXPECT_NE(entries[i].name.rfind("APCP:", 0), 0u) << entries[i].name;
    }
  }
  // A few fields with their captions and pictures.
  struct Field {
    std::size_t position;
    const char* caption;
    const char* name;
    const char* picture;
  };
  // The numbered invoice fields come in groups of 17 from position 47: Gross 15 is at 47 + 51 + 14
  // = 112, and Net Amount 17 at 216 closes the tenth group, right before JCCost.
  const Field f[] = {{2, "Check No", "APCP:CheckNumber", "@s15"},
                     {4, "Paid Date", "APCP:CheckDate", "@d17"},
                     {9, "ABAR outing", "APCP:ABARouting", "@s20"},
                     {11, "MICRL ine", "APCP:MICRLine", "@s100"},
                     {47, "Invoice No 1", "APCP:Invoice1", "@s30"},
                     {47 + 3 * 17 + 14, "Gross 15", "APCP:Gross15", "@n-21.2"},
                     {47 + 7 * 17 + 4, "Discount 5", "APCP:Discount5", "@n-17.2"},
                     {216, "Net Amount 17", "APCP:NetAmount17", "@n-21.2"},
                     {221, "Change Order Total", "JCC:ChangeOrders", "@n-21.2"},
                     {230, "Vendor ID", "APV:VendorID", "@n6_"}};
  for (const auto& x : f) {
    SCOPED_TRACE(x.name);
    ASSERT_LT(x.position, entries.size());
    EXPECT_EQ(entries[x.position].caption, x.caption);
    EXPECT_EQ(entries[x.position].name, x.name);
    EXPECT_EQ(entries[x.position].picture, x.picture);
  }
}

TEST(CheckDictionary, CaptionRuleAndExceptions) {
  // The part up to the colon is dropped. A single capital starts a word, but a run of capitals
  // stays whole and the space follows it, so ABARouting breaks after the R. Digits are set off as
  // well.
  const std::pair<const char*, const char*> rule[] = {
      {"APCP:ABARouting", "ABAR outing"}, {"APV:DBAName", "DBAN ame"},      {"APV:WCompFile", "WC omp File"},
      {"JCH:FBPaidToPlan", "FBP aid To Plan"}, {"APV:UD11", "UD 11"},        {"APCP:MICRLine", "MICRL ine"},
      {"JCH:AIAPrintArchitect", "AIAP rint Architect"}, {"APCP:JobID", "Job ID"}, {"APV:Print1099", "Print 1099"},
      {"JCH:SquareFootage2", "Square Footage 2"}};
  for (auto [name, caption] : rule) EXPECT_EQ(ck::DictionaryCaption(name), caption) << name;
  const auto entries = ck::ParseDictionary(ck::CheckFormDictionary());
  std::map<std::string, std::string> captions;
  for (const auto& e : entries) captions[e.name] = e.caption;
  // These captions differ from what the rule would give, except UD11: the user defined fields have
  // a caption of their own up to 10 here, and 11 falls back to the rule. A name absent from the
  // map would yield an empty caption and fail.
  EXPECT_EQ(captions["APV:UD10"], "User Defined Field 10");
  EXPECT_EQ(captions["APV:UD11"], "UD 11");
  EXPECT_EQ(captions["JCH:UD3"], "User Defined Field 3");
  EXPECT_EQ(captions["JCH:Closed"], "Job is Closed");
  EXPECT_EQ(captions["JCH:DefaultAIARetainage"], "Default AIA Retainage");
  EXPECT_EQ(captions["APV:DBA"], "Vendor is an individual Doing Business As a company name");
  EXPECT_EQ(captions["APV:WarnAdvance"], "Warn 30 Days in Advance of Expiration");
}

TEST(CheckDictionary, EveryNameIsBound) {
  auto& b = klv::rt::Bindings::current();
  klv::rt::Bindings::Scope scope(b);
  // Cleared first, so that a name found below can only come from this binding call.
  b.clear_all();
  EXPECT_EQ(ck::BindCheckFormDictionary(), 461);
  for (const auto& e : ck::ParseDictionary(ck::CheckFormDictionary()))
    if (e.kind == 5) {
      EXPECT_NE(b.find(e.name), nullptr) << e.name;
    }
  // The names reach the values: a field of the check record and a company variable.
  klvdata::APCP.CheckNumber = "1001";
  // Values are set after the binding, so the lookups pass only if a name refers to the variable
  // itself and not to a copy taken when it was bound.
  ck::CoName = "TEST BUILDERS";
  // Only the leading characters are compared, because the text may be longer than the value
  // assigned.
  EXPECT_EQ(b.find("APCP:CheckNumber")->ref.text().substr(0, 4), "1001");
  EXPECT_EQ(b.find("CompanyName")->ref.text().substr(0, 13), "TEST BUILDERS");
  ASSERT_NE(b.find("StubContinued"), nullptr);
  ck::MOD::StubContinued = "Continued on the Stub Continuation Sheet.";
  EXPECT_EQ(b.find("StubContinued")->ref.text().substr(0, 41), "Continued on the Stub Continuation Sheet.");
}

}  // namespace
