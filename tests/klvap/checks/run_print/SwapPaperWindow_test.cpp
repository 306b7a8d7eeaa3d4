// The paper windows of the check run: what each asks for, the cancel question, and the
// voucher paper's answers through the check module's values.
#include "klvap/checks/run/SwapPaperWindow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klvap/checks/CheckModule.hpp"
#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvdata/globals.hpp"
#include "platform/ui/script_driver.hpp"

namespace {

namespace ck = klvap::checks;
using klv::ui::ScriptDriver;
using klv::ui::Window;

std::vector<std::string> shown_prompts(Window& w) {
  std::vector<std::string> out;
  for (const char* e : {"?Prompt4", "?Prompt5", "?Prompt6", "?Prompt7", "?Prompt8", "?Prompt9", "?Prompt10",
                        "?PreviewPrompt1", "?PreviewPrompt2"})
    if (w.control(e).visible()) out.push_back(e);
  return out;
}

TEST(SwapPaperWindow, AsksForThePaperTheCallerNames) {
  const struct {
    const char* kind;
    int alignment;
    int preview_only;  // a preview run that cannot print
    const char* title;
    std::vector<std::string> prompts;
    bool cancel_button, print_setup;
  } cases[] = {
      {"C", 0, 0, "Switch to Check Stock!", {"?Prompt4", "?Prompt5", "?Prompt7"}, true, true},
      {"C", 1, 0, "Switch to Check Stock!", {"?Prompt4", "?Prompt5", "?Prompt7"}, false, true},
      {"P", 0, 0, "Switch to Plain Paper!", {"?Prompt8", "?Prompt9", "?Prompt10"}, true, true},
      {"P", 1, 0, "Switch to Plain Paper?", {"?Prompt6", "?Prompt9", "?Prompt10"}, false, true},
      {"X", 0, 0, "Swap Paper", {}, true, true},
      {"C", 0, 1, "Preview Checks", {"?PreviewPrompt1", "?PreviewPrompt2"}, true, false},
      {"P", 0, 1, "Preview Closed", {"?PreviewPrompt1", "?PreviewPrompt2"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + std::to_string(c.alignment) + std::to_string(c.preview_only));
    ck::PaperKind = c.kind;
    ck::AlignmentMode = static_cast<klv::rt::Byte>(c.alignment);
    ck::PreviewOnly = static_cast<klv::rt::Byte>(c.preview_only);
    ck::CancelRun = 0;
    ScriptDriver s;
    s.then([&](Window& w) {
       EXPECT_EQ(w.title, c.title);
       EXPECT_EQ(shown_prompts(w), c.prompts);
       EXPECT_EQ(w.control("?CancelRun").visible(), c.cancel_button);
       EXPECT_EQ(w.control("?PrintSetup").visible(), c.print_setup);
       if (c.preview_only) {
         EXPECT_EQ(w.control("?PreviewPrompt2").text,
                   "Nothing is posted: the payments and the check numbers stay as they are.");
       }
     }).press("?Continue");
    ck::SwapPaperWindow();
    s.verify_done();
    EXPECT_EQ(ck::CancelRun, 0);
  }
  ck::AlignmentMode = 0;
  ck::PreviewOnly = 0;
}

TEST(SwapPaperWindow, CancelRunOnlyWhenConfirmed) {
  ck::PaperKind = "C";
  ck::AlignmentMode = 0;
  ck::CancelRun = 0;
  ScriptDriver s;
  s.press("?CancelRun")
      .answer("&No", "Do you really want to cancel the check run?")
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Switch to Check Stock!");  // still open
        EXPECT_EQ(ck::CancelRun, 0);
      })
      .press("?CancelRun")
      .answer("&Yes");
  ck::SwapPaperWindow();
  s.verify_done();
  ASSERT_EQ(s.messages().size(), 2u);
  EXPECT_EQ(s.messages()[0].title, "Confirm Cancel");
  EXPECT_EQ(ck::CancelRun, 1);
  ck::CancelRun = 0;
}

TEST(EFTPaperWindow, BlankPaperNeedsAVoucherNumberAndStartsTheNumbering) {
  ck::VoucherPaper = "Check";
  ck::VoucherNumber = 0;
  ck::VoucherCompanyAddress = 0;
  ck::VoucherPaperMark = "";
  ck::FirstCheck = 1011;
  ScriptDriver s;
  s.then([](Window& w) {
     EXPECT_EQ(w.title, "Electronic Funds Transfer Vouchers");
     for (const char* e : {"?VoucherNumber", "?VoucherNumber:Prompt", "?EFTPrefix", "?VoucherCompanyAddress"})
       EXPECT_FALSE(w.control(e).visible()) << e;
   })
      .choose("?VoucherPaper", "Print on Blank Paper")
      .then([](Window& w) {
        for (const char* e : {"?VoucherNumber", "?VoucherNumber:Prompt", "?EFTPrefix", "?VoucherCompanyAddress"})
          EXPECT_TRUE(w.control(e).visible()) << e;
      })
      .press("?Continue")  // no number: stays open, on the number
      .then([](Window& w) {
        EXPECT_EQ(w.title, "Electronic Funds Transfer Vouchers");
        ASSERT_NE(w.focus(), nullptr);
        EXPECT_EQ(w.focus()->equate(), "?VoucherNumber");
        EXPECT_EQ(ck::FirstCheck.to_string(), "1011");
      })
      .close_window()  // nor by the close box
      .type("?VoucherNumber", "5001")
      .tick("?VoucherCompanyAddress")
      .press("?Continue");
  ck::EFTPaperWindow();
  s.verify_done();
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(klv::rt::clip(ck::VoucherPaperMark.str()), "EFT");
  EXPECT_EQ(ck::FirstCheck.to_string(), "5001");
  EXPECT_EQ(ck::VoucherCompanyAddress, 1);

  // The next run: the paper starts at check stock again, the address box keeps its tick;
  // switching back to check stock hides the number and keeps the numbering.
  ck::VoucherPaper = "Check";
  ck::FirstCheck = 2001;
  ScriptDriver again;
  again.choose("?VoucherPaper", "Print on Blank Paper")
      .then([](Window& w) { EXPECT_EQ(w.control("?VoucherCompanyAddress").use->get().as_int(), 1); })
      .choose("?VoucherPaper", "Print on Check Stock")
      .then([](Window& w) { EXPECT_FALSE(w.control("?VoucherNumber").visible()); })
      .press("?Continue");
  ck::EFTPaperWindow();
  again.verify_done();
  EXPECT_EQ(klv::rt::clip(ck::VoucherPaperMark.str()), "");
  EXPECT_EQ(ck::FirstCheck.to_string(), "2001");
  EXPECT_EQ(ck::VoucherCompanyAddress, 1);
}

// The voucher window says what becomes of the vouchers (printed, or shown in the preview
// first, or only shown), and opens on "Continue": Enter goes on with the vouchers.
TEST(EFTPaperWindow, SaysWhatTheRunDoesAndEnterGoesOn) {
  const struct {
    int preview_checks, preview_only;
    const char* first_prompt;
    bool printer_prompts;
  } cases[] = {
      {0, 0,
       "The system will now print Electronic Funds Transfer Vouchers. To print on plain paper, do one of the "
       "following:",
       true},
      {1, 0,
       "The system will now preview Electronic Funds Transfer Vouchers. To print on plain paper, do one of the "
       "following:",
       true},
      {1, 1, "The system will now preview Electronic Funds Transfer Vouchers.", false},
  };
  const klv::rt::Byte was = klvdata::PREVIEWCHECKS;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.preview_checks) + std::to_string(c.preview_only));
    klvdata::PREVIEWCHECKS = static_cast<klv::rt::Byte>(c.preview_checks);
    ck::PreviewOnly = static_cast<klv::rt::Byte>(c.preview_only);
    ck::VoucherPaper = "Check";
    ck::VoucherPaperMark = "x";
    ck::FirstCheck = 1011;
    ScriptDriver s;
    s.then([&](Window& w) {
       EXPECT_EQ(w.control("?Prompt1").text, c.first_prompt);
       for (const char* e : {"?PrintSetup", "?Prompt10"}) EXPECT_EQ(w.control(e).visible(), c.printer_prompts) << e;
       EXPECT_EQ(w.control("?Prompt9").text,
                 c.printer_prompts
                     ? "Remove checks from the printer and replace them with plain paper for vouchers."
                     : "Nothing is printed; the paper chosen below decides the vouchers' numbers.");
       ASSERT_NE(w.focus(), nullptr);
       EXPECT_EQ(w.focus()->equate(), "?Continue");
     }).key(klv::ui::Key::Enter);
    ck::EFTPaperWindow();
    s.verify_done();
    EXPECT_TRUE(s.messages().empty()) << "no printer set-up";
    EXPECT_EQ(klv::rt::clip(ck::VoucherPaperMark.str()), "") << "closed by Continue, on check stock";
    EXPECT_EQ(ck::FirstCheck.to_string(), "1011");
  }
  klvdata::PREVIEWCHECKS = was;
  ck::PreviewOnly = 0;
}

}  // namespace
