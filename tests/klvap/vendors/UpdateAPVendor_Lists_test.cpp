// The vendor form's small lists: the amounts paid per year edited in place with its 1099
// preview, the icon columns, the note tag click and the attachment preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "klvap/frame/OpenWithShell.hpp"
#include "klvap/linked.hpp"
#include "klvap/vendors/UpdateAPVendor.hpp"
#include "klvdata/files/APHIST.hpp"
#include "klvdata/files/ARSHIPTO.hpp"
#include "klvdata/files/CONTACT.hpp"
#include "klvdata/files/EXPIRE.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/event.hpp"
#include "siblings/klvmisc/STOREIMAGEFILE.hpp"
#include "vendors_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace vendors_UpdateAPVendor_Lists_test {

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

const char* const PreviewNames[] = {"Preview1099Misc", "Preview1099Int", "Preview1099Nec", "Preview1099Div"};

class UpdateAPVendorListsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    INIPATH = root.string();
    GLO::ListBoxGreenBar = -1;
  }
  void TearDown() override {
    for (const char* name : PreviewNames) klvap::Link(name, {});
    GLO::ListBoxGreenBar = -1;
    FormTest::TearDown();
  }
};

int run(int request) {
  GLOBALREQUEST = request;
  klvap::UpdateAPVendor();
  return GLOBALRESPONSE;
}

void add_year(klv::rt::ULong vendor, int year, const char* amount) {
  klv::abc::access(APHIST).UseFile();
  APHIST.clear();
  APH.VendorID = vendor;
  APH.Year = static_cast<klv::rt::Short>(year);
  APH.Amount = std::string_view(amount);
  ASSERT_EQ(APHIST.add(), 0);
}

// Every row of APHIST as "vendor year amount", in record order.
std::vector<std::string> years_on_file() {
  std::vector<std::string> out;
  APHIST.set(APHIST.KeyRecordID);
  while (APHIST.next() == 0)
    out.push_back(std::to_string(APH.VendorID) + " " + std::to_string(APH.Year) + " " + APH.Amount.to_string());
  return out;
}

std::vector<std::string> rows(Window& w, const char* list) {
  std::vector<std::string> out;
  auto& c = w.control(list);
  for (long r = 1; r <= c.row_count(); ++r) out.push_back(c.row_text(r));
  return out;
}

TEST_F(UpdateAPVendorListsTest, AmountsPaidAreAddedChangedAndDeletedInPlace) {
  add_vendor(7, "Acme");
  add_vendor(8, "Other");
  add_year(7, 2023, "100.00");
  add_year(8, 2024, "5.00");
  ASSERT_TRUE(read_vendor(7));
  using Rows = std::vector<std::string>;
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .then([](Window& w) { EXPECT_EQ(rows(w, "?LIST:6"), Rows{"2023 | 100.00"}); })
      .press("?INSERT:7")
      .type("?EIP", "2024")
      .key("?EIP", Key::Tab)
      .type("?EIP", "1,234.50")
      .key("?EIP", Key::Enter)
      .then([](Window& w) {
        EXPECT_EQ(rows(w, "?LIST:6"), (Rows{"2024 | 1,234.50", "2023 | 100.00"}));  // latest year first
        EXPECT_EQ(w.control("?LIST:6").selected, 1);
      })
      .select_row("?LIST:6", 2)
      .press("?CHANGE:7")
      .key("?EIP", Key::Tab)
      .type("?EIP", "99.99")
      .key("?EIP", Key::Enter)
      .then([](Window& w) { EXPECT_EQ(rows(w, "?LIST:6"), (Rows{"2024 | 1,234.50", "2023 | 99.99"})); })
      .press("?DELETE:7")
      .answer("&No", "Are you sure you want to delete |the highlighted record?")
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST:6").row_count(), 2); })
      .press("?DELETE:7")
      .answer("&Yes", "the highlighted record?")
      .then([](Window& w) { EXPECT_EQ(rows(w, "?LIST:6"), Rows{"2024 | 1,234.50"}); })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
  // The new year belongs to the vendor on the form; the other vendor's row is untouched.
  EXPECT_EQ(years_on_file(), (Rows{"8 2024 5", "7 2024 1234.5"}));
}

TEST_F(UpdateAPVendorListsTest, ViewingTheVendorEditsNoYear) {
  add_vendor(7, "Acme");
  add_year(7, 2023, "100.00");
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .press("?INSERT:7")
      .press("?CHANGE:7")
      .press("?DELETE:7")  // no question, nothing deleted
      .key("?LIST:6", Key::Delete)
      .then([](Window& w) {
        EXPECT_TRUE(w.find("?EIP") == nullptr || w.control("?EIP").hidden);
        EXPECT_EQ(w.control("?LIST:6").row_count(), 1);
      })
      .press("?Cancel");
  run(ViewRecord);
  script.verify_done();
  EXPECT_EQ(years_on_file(), std::vector<std::string>{"7 2023 100"});
}

TEST_F(UpdateAPVendorListsTest, Preview1099NeedsATypeAndHandsOverTheHighlightedYear) {
  add_vendor(7, "Acme");
  add_year(7, 2023, "100.00");
  add_year(7, 2024, "200.00");
  ASSERT_TRUE(read_vendor(7));
  std::vector<std::string> seen;  // preview, request and year it saw
  for (const char* name : PreviewNames)
    klvap::Link(name, [&seen, name] {
      seen.push_back(std::string(name) + " " + std::to_string(GLOBALREQUEST) + " " + std::to_string(APH.Year));
      // The preview saves the year it showed.
      APH.Amount = std::string_view("222.22");
      ASSERT_EQ(APHIST.put(), 0);
      GLOBALRESPONSE = RequestCompleted;
    });
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .choose("?APV:Print1099", 1)
      .press("?CHANGE:APHIST")
      .answer("&OK", "You have selected not to print 1099s for this|vendor. If you wish to preview 1099 "
                     "information,|you must first specify the type of 1099 above.")
      .then([&](Window&) { EXPECT_TRUE(seen.empty()); })
      .select_row("?LIST:6", 2);
  for (int type = 1; type <= 4; ++type)
    script.choose("?APV:Print1099", static_cast<long>(type) + 1).press("?CHANGE:APHIST");
  script.then([&](Window& w) {
          EXPECT_EQ(seen, (std::vector<std::string>{"Preview1099Misc 2 2023", "Preview1099Int 2 2023",
                                                    "Preview1099Nec 2 2023", "Preview1099Div 2 2023"}));
          EXPECT_EQ(w.control("?LIST:6").row_text(2), "2023 | 222.22");  // reloaded
          seen.clear();
        })
      .double_click("?LIST:6", 1)  // previews the year double-clicked
      .then([&](Window&) { EXPECT_EQ(seen, std::vector<std::string>{"Preview1099Div 2 2024"}); })
      .then([](Window&) { klvap::Link("Preview1099Div", {}); })
      .press("?CHANGE:APHIST")
      .answer("&OK", "The 1099 preview is not available in this version.")
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(UpdateAPVendorListsTest, IconColumnsShowFlagsTagsRemindersAndTheDefaultRemitTo) {
  add_vendor(7, "Acme");
  klv::abc::access(EXPIRE).UseFile();
  EXPIRE.clear();
  EXP.VendorID = 7;
  EXP.Document = "Bond";
  EXP.Certificate = 1;
  EXP.WaiverOfSubrogation = 1;
  ASSERT_EQ(EXPIRE.add(), 0);
  klv::abc::access(NOTES).UseFile();
  for (int i = 0; i < 3; ++i) {
    NOTES.clear();
    NOTE.VendorID = 7;
    NOTE.Heading = "Note " + std::to_string(i + 1);
    NOTE.RemindType = i == 0 ? 1 : 0;
    ASSERT_EQ(NOTES.add(), 0);
  }
  klv::abc::access(ARSHIPTO).UseFile();
  for (const char* name : {"Main yard", "Branch"}) {
    ARSHIPTO.clear();
    ARS.VendorID = 7;
    ARS.Name = name;
    ASSERT_EQ(ARSHIPTO.add(), 0);
  }
  const auto branch = ARS.RecordID;
  ASSERT_TRUE(read_vendor(7));  // no default remit-to address
  GLO::ListBoxGreenBar = 0xCCFFCC;
  auto remit_icons = [](Window& w) {
    auto& l = w.control("?LIST:5");
    return std::vector<std::string>{l.cell_icon(1, 1), l.cell_icon(2, 1)};
  };
  ScriptDriver script;
  script.then([](Window& w) {
          auto& l = w.control("?LIST:3");
          EXPECT_EQ(l.format.columns[1].header.value_or(""), "C");
          EXPECT_EQ(l.cell_icon(1, 2), "~checkon.ico");
          EXPECT_EQ(l.cell_icon(1, 3), "~checkoff.ico");
          EXPECT_EQ(l.cell_icon(1, 4), "~checkon.ico");
        })
      .then([&](Window& w) { EXPECT_EQ(remit_icons(w), (std::vector<std::string>{"~checkoff.ico", "~checkoff.ico"})); })
      .choose("?CURRENTTAB", 10)
      .click("?LIST:4", Key::MouseLeft, 2, 3)
      .press("?DASTAG")
      .then([](Window& w) {
        auto& l = w.control("?LIST:4");
        EXPECT_EQ(l.cell_icon(1, 1), "~Checkoff.ico");
        EXPECT_EQ(l.cell_icon(2, 1), "~Checkon.ico");
        EXPECT_EQ(l.cell_icon(1, 2), "~bell.ico");
        EXPECT_EQ(l.cell_icon(2, 2), "~checkoff.ico");
        EXPECT_EQ(l.selected, 2);  // stays highlighted
        // The stripes stay on the odd rows, the tag cells included.
        EXPECT_EQ(l.cell_colour(2, 1, 1), -1);
        EXPECT_EQ(l.cell_colour(3, 1, 1), 0xCCFFCC);
        EXPECT_EQ(l.cell_colour(1, 5, 1), 0xCCFFCC);
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();

  ASSERT_TRUE(read_vendor(7));
  APV.DefaultRemitTo = std::to_string(branch);
  ASSERT_EQ(APVENDOR.put(), 0);
  ScriptDriver second;
  second.then([&](Window& w) { EXPECT_EQ(remit_icons(w), (std::vector<std::string>{"~checkoff.ico", "~FULL.ICO"})); })
      .press("?Cancel");
  run(ChangeRecord);
  second.verify_done();
}

TEST_F(UpdateAPVendorListsTest, ClickInTheTagColumnTagsTheRowClicked) {
  add_vendor(7, "Acme");
  klv::abc::access(NOTES).UseFile();
  std::vector<klv::rt::ULong> ids;
  for (const char* heading : {"First", "Second"}) {
    NOTES.clear();
    NOTE.VendorID = 7;
    NOTE.Heading = heading;
    ASSERT_EQ(NOTES.add(), 0);
    ids.push_back(NOTE.RecordID);
  }
  ASSERT_TRUE(read_vendor(7));
  auto tagged = [] {
    std::vector<klv::rt::ULong> out;
    for (long i = 1; i <= TAGQUE2.records(); ++i) out.push_back(static_cast<klv::rt::ULong>(TAGQUE2.at(i).TAGID));
    return out;
  };
  ScriptDriver script;
  script.choose("?CURRENTTAB", 10)
      .click("?LIST:4", Key::MouseLeft, 2, 1)
      .then([&](Window& w) {
        EXPECT_EQ(tagged(), std::vector<klv::rt::ULong>{ids[1]});
        EXPECT_EQ(w.control("?LIST:4").selected, 2);
      })
      .click("?LIST:4", Key::MouseLeft, 1, 4)  // elsewhere in a row: only highlights it
      .then([&](Window& w) {
        EXPECT_EQ(tagged(), std::vector<klv::rt::ULong>{ids[1]});
        EXPECT_EQ(w.control("?LIST:4").selected, 1);
      })
      .click("?LIST:4", Key::MouseLeft, 2, 1)  // again: untags
      .then([&](Window&) { EXPECT_TRUE(tagged().empty()); })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

// Attachments of the vendor, each an IMAGES row naming a file.
class AttachmentPreviewTest : public UpdateAPVendorListsTest {
 protected:
  void attach(const char* caption, const char* type, const std::string& file) {
    klv::abc::access(IMAGES).UseFile();
    IMAGES.clear();
    IMG.Type = "APVendor";
    IMG.NumericID = 7;
    IMG.Caption = caption;
    IMG.ImageType = type;
    IMG.FileName = file;
    ASSERT_EQ(IMAGES.add(), 0);
  }
  // A PNG file of the given size in pixels.
  std::string png(const char* name, int width, int height) {
    auto be32 = [](int v) {
      return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
    };
    const std::string path = (root / name).string();
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << be32(13) << "IHDR"
                                          << be32(width) << be32(height) << std::string(5, '\0');
    return path;
  }
};

std::string place(const klv::ui::Control& c) {
  return std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
         std::to_string(c.height);
}

TEST_F(AttachmentPreviewTest, PictureIsChosenByTypeOrFromTheFileOrItsStoredCopy) {
  add_vendor(7, "Acme");
  const struct {
    const char* type;
    const char* picture;
  } named[] = {{"PDF", "~pdf.png"},     {"DOC", "~worddoc.png"}, {"XL", "~xldoc.png"},        {"PPT", "~ppdoc.png"},
               {"TXT", "~textfile.png"}, {"WebPage", "~web.png"}, {"Other", "~OtherFile.png"}};
  for (const auto& n : named) attach(n.type, n.type, (root / "gone.any").string());
  const std::string here = png("here.png", 30, 26);
  attach("Here", "Bitmap", here);
  // A picture whose file is gone shows its stored copy, or the no-photo picture.
  const std::string kept = png("kept.jpg", 30, 26);
  attach("Kept", "JPG", kept);
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  std::filesystem::remove(kept);
  attach("Lost", "JPG", (root / "lost.jpg").string());
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 9);
  for (const auto& n : named)
    script.select_row("?IMAGELIST", n.type).then([&n](Window& w) {
      EXPECT_EQ(w.control("?ATTACHMENTIMAGE").icon, n.picture) << n.type;
      EXPECT_TRUE(w.control("?ATTACHMENTCLICKREGION").visible());
    });
  script.select_row("?IMAGELIST", "Here")
      .then([&](Window& w) { EXPECT_EQ(w.control("?ATTACHMENTIMAGE").icon, here); })
      .select_row("?IMAGELIST", "Kept")
      .then([&](Window& w) {
        const std::string shown = w.control("?ATTACHMENTIMAGE").icon;
        EXPECT_NE(shown, kept);
        EXPECT_EQ(std::filesystem::path(shown).filename(), "kept.jpg");
        EXPECT_TRUE(std::filesystem::exists(shown));
      })
      .select_row("?IMAGELIST", "Lost")
      .then([](Window& w) { EXPECT_EQ(w.control("?ATTACHMENTIMAGE").icon, "~nophoto.gif"); })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

TEST_F(AttachmentPreviewTest, PictureIsFittedIntoTheBoxAndRefittedWhenTheWindowIsResized) {
  add_vendor(7, "Acme");
  // 552 x 104 pixels are 368 x 64 units: wider than the box (184) but lower than the
  // maximum height (176 at the designed window height).
  attach("Wide", "Bitmap", png("wide.png", 552, 104));
  // 150 x 520 pixels are 100 x 320 units: taller than the maximum height.
  attach("Tall", "Bitmap", png("tall.png", 150, 520));
  ASSERT_TRUE(klvmisc::STOREIMAGEFILE());
  // An opener that notes the file it was given.
  const std::string opener = (root / "opener.sh").string(), opened = (root / "opened.txt").string();
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > '" << opened << "'\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  klvap::SetShellOpener(opener);
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 9)
      .then([](Window& w) {
        EXPECT_EQ(GLO::ImageX, 232);
        EXPECT_EQ(GLO::ImageY, 36);
        EXPECT_EQ(GLO::ImageWidth, 184);
        EXPECT_EQ(GLO::ImageHeight, 176);
        // Scaled to the box width (height 64 / 2), centred vertically: 176 / 2 + 36 - 16.
        EXPECT_EQ(place(w.control("?ATTACHMENTIMAGE")), "232,108 184x32");
        EXPECT_EQ(place(w.control("?ATTACHMENTCLICKREGION")), "232,108 184x32");
      })
      .resize(600, 300)  // the maximum height grows by 50
      .then([](Window& w) { EXPECT_EQ(place(w.control("?ATTACHMENTIMAGE")), "232,133 184x32"); })
      .resize(600, 250)
      .select_row("?IMAGELIST", "Tall")
      .then([](Window& w) {
        // The maximum height (176), the width by the aspect (55), centred across the box.
        EXPECT_EQ(place(w.control("?ATTACHMENTIMAGE")), "297,36 55x176");
      })
      .click("?ATTACHMENTCLICKREGION")  // opens the attachment
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
  klvap::SetShellOpener("xdg-open");
  std::string line;
  std::getline(std::ifstream(opened), line);
  EXPECT_EQ(std::filesystem::path(line).filename(), "tall.png");
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;
namespace Key = klv::ui::Key;

TEST_F(UpdateAPVendorListsTest, HeaderClicksSortTheSmallListsButNotTheYears) {
  add_vendor(7, "Acme");
  klv::abc::access(CONTACT).UseFile();
  for (auto [first, initial, last] : {std::tuple{"Zoe", "", "Adams"}, std::tuple{"Al", "B", "Young"},
                                      std::tuple{"Mia", "", "baker"}}) {
    CONTACT.clear();
    CON.VendorID = 7;
    CON.FirstName = first;
    CON.MiddleInitial = initial;
    CON.LastName = last;
    ASSERT_EQ(CONTACT.add(), 0);
  }
  add_year(7, 2023, "1.00");
  add_year(7, 2024, "2.00");
  ASSERT_TRUE(read_vendor(7));
  using Rows = std::vector<std::string>;
  auto names = [](Window& w) {
    Rows out;
    auto& l = w.control("?LIST:2");
    for (long r = 1; r <= l.row_count(); ++r) out.push_back(klv::rt::clip(l.cell(r, 1)));
    return out;
  };
  ScriptDriver script;
  script.click("?LIST:2", Key::MouseLeft, 0, 1)
      .then([&](Window& w) { EXPECT_EQ(names(w), (Rows{"Zoe Adams", "Mia baker", "Al B. Young"})); })
      .click("?LIST:2", Key::MouseLeft, 0, 1)
      .then([&](Window& w) { EXPECT_EQ(names(w), (Rows{"Al B. Young", "Mia baker", "Zoe Adams"})); })
      .choose("?CURRENTTAB", 2)
      .click("?LIST:6", Key::MouseLeft, 0, 1)
      .then([](Window& w) {
        EXPECT_EQ(rows(w, "?LIST:6"), (Rows{"2024 | 2.00", "2023 | 1.00"}));
        EXPECT_EQ(w.control("?LIST:6").format.columns[0].header.value_or(""), "Year");
      })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

}  // namespace

namespace {

using namespace v2test;
using klv::ui::ScriptDriver;
using klv::ui::Window;

TEST_F(UpdateAPVendorListsTest, RecalculatedAmountsShowInTheYearsAtOnce) {
  add_vendor(7, "Acme");
  add_year(7, 2023, "100.00");  // typed by hand, no payment behind it
  ASSERT_TRUE(read_vendor(7));
  ScriptDriver script;
  script.choose("?CURRENTTAB", 2)
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST:6").row_count(), 1); })
      .press("?RECALC")
      .answer("&Proceed")
      .answer(1, "Figures have been recalculated.")
      .then([](Window& w) { EXPECT_EQ(w.control("?LIST:6").row_count(), 0); })
      .press("?Cancel");
  run(ChangeRecord);
  script.verify_done();
}

}  // namespace

}  // namespace vendors_UpdateAPVendor_Lists_test
