// The Attachments and Notes tabs of the purchase order form and the subcontract commitment
// form: the notes listed are the order's "POMaster" notes only, a note added on the tab is
// filed under the order, and files dropped on the Attachments tab become the order's
// "POMaster" rows, captioned by their names.
#include <filesystem>
#include <fstream>

#include "klvap/purchasing/UpdatePOMaster.hpp"
#include "klvap/purchasing/UpdatePOMasterCommitment.hpp"
#include "klvdata/files/IMAGES.hpp"
#include "klvdata/files/NOTES.hpp"
#include "platform/db/key_range.hpp"
#include "po_fixture.hpp"

// This file's tests and helpers, apart from the other files' in the executable's batches.
namespace purchasing_po_tabs_test {
using namespace ::po_test;

namespace po_test {
namespace {

using klv::ui::ScriptDriver;
using klv::ui::Window;

class OrderTabsTest : public POTest {
 protected:
  static void note(const char* file, const char* entity, const char* heading) {
    NOTES.clear();
    NOTE.FileName = file;
    NOTE.EntityID = entity;
    NOTE.Heading = heading;
    NOTE.Date = date(4, 2, 2025);
    ASSERT_EQ(NOTES.add(), 0) << NOTES.error();
  }
};

TEST_F(OrderTabsTest, BothFormsListTheOrdersNotesAndFileNewNotesAndDroppedFilesUnderIt) {
  const fs::path folder = root / "scans";
  fs::create_directories(folder);
  const std::string quote = (folder / "Quote 17.JPG").string();
  std::ofstream(quote) << "not really a picture";
  struct Case {
    const char* form;
    void (*run)();
    klv::rt::Byte commitment;
  } cases[] = {{"purchase order", &klvap::UpdatePOMaster, 0},
               {"subcontract commitment", &klvap::UpdatePOMasterCommitment, 1}};
  klv::rt::Long id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ++id;
    po(id, ("10" + std::to_string(id)).c_str());
    POM.SubCommitment = c.commitment;
    add_po();
    const std::string own = std::to_string(id);
    note("POMaster", own.c_str(), "Delivery");
    note("POMaster", own.c_str(), "Price");
    note("APInvB", own.c_str(), "An invoice's");          // an invoice of the same number
    note("POMaster", "99", "Another order's");
    ScriptDriver script;
    script.choose("?CurrentTab", "Notes")
        .then([](Window& w) { EXPECT_EQ(w.control("?LIST:2").row_count(), 2); })
        .press("?INSERT")
        .type("?NOTE:Heading", "Call back")
        .type("?NOTE:Note", "Ask for the revised quote.")
        .press("?OK")
        .then([](Window& w) {
          EXPECT_EQ(w.control("?LIST:2").row_count(), 3);
          EXPECT_EQ(w.control("?Tab:Notes").font_weight, 700);
        })
        .choose("?CurrentTab", "Attachments")
        .then([](Window& w) { EXPECT_EQ(std::count(w.drop_ids.begin(), w.drop_ids.end(), "~FILE"), 1); })
        .drop("?IMAGELIST", "~FILE", quote)
        .answer("&Yes", "Would you like to attach this file|to this Purchase Order?")
        .then([](Window& w) {
          ASSERT_EQ(w.control("?IMAGELIST").row_count(), 1);
          EXPECT_EQ(clip(w.control("?IMAGELIST").cell(1, 1)), "Quote 17.JPG");
          EXPECT_EQ(clip(w.control("?IMAGELIST").cell(1, 3)), "Bitmap");
        })
        .press("?Cancel");
    read_po(id);
    GLOBALREQUEST = ChangeRecord;
    c.run();
    script.verify_done();
    const auto notes = klv::db::rows(NOTES, NOTES.KeyEntityID, std::string("POMaster"), own);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(clip(notes.back().Heading), "Call back");
    const auto images = klv::db::rows(IMAGES, IMAGES.KeyTypeNumericID, std::string("POMaster"),
                                      static_cast<klv::rt::ULong>(id));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(clip(images[0].FileName), quote);
  }
}

}  // namespace
}  // namespace po_test

}  // namespace purchasing_po_tabs_test
