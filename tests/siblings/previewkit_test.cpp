// The previewer kit: copies, page-of-pages, the previewer's zoom, buttons and kept
// settings, and the PDF e-mailer against a loopback mail server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "../klvap/printer_fixture.hpp"
#include "platform/report/smtp_listener.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/rt/ini.hpp"
#include "siblings/previewkit/previewkit.hpp"
#include "siblings_fixture.hpp"

namespace {

using namespace siblings_test;
using klv::ui::Window;
namespace rpt = klv::report;
namespace peq = klv::report::preview_equates;
namespace meq = previewkit::emailer_equates;

// Page files whose pages carry the given numbers and a "Page n of m" text.
struct Pages {
  // Each object gets a folder of its own, so one test can hold two sets of pages, as the
  // page-of-pages test does, without their "p1.klvpage" names colliding.
  fs::path dir;
  // The order here is the sheet order, with position 0 holding sheet 1. The copies test relies on
  // this to turn a file name back into a sheet number.
  previewkit::PageQueue files;
  // The sheet number counts positions while the page number is whatever the caller gives, so {1,
  // 2, 1} ends with "Sheet 3 Page 1 of " followed by the page-count mark. The mark stays in the
  // file so that a test can see whether ASSGNPGOFPG replaced it.
  explicit Pages(std::vector<int> numbers) {
    // mkdtemp writes the generated name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/klvkitXXXXXX";
    dir = ::mkdtemp(tmpl);
    int i = 0;
    for (int n : numbers) {
      rpt::Page p;
      p.number = n;
      std::string text = "Sheet " + std::to_string(++i) + " Page " + std::to_string(n) + " of ";
      text += rpt::PAGE_COUNT_MARK;
      p.items.push_back(rpt::TextRun{500, 1000, 6000, 300, text, rpt::Font{}, rpt::Justify::Left, 0});
      // The path is queued before the page is written because the write takes its target from
      // files.back().
      files.push_back((dir / ("p" + std::to_string(i) + ".klvpage")).string());
      rpt::write_page_file(files.back(), p);
    }
  }
  ~Pages() { fs::remove_all(dir); }
};

std::string pdf_text(const std::string& path) { return klv_test::pdf_layout_text(path); }

// The process printer on a FilePrinter folder for one test, put back after it.
struct FileDevice {
  fs::path dir;
  klv_test::PrintedToFiles printed;
  std::shared_ptr<rpt::FilePrinter> printer;
  // Installs the folder printer first and only then sets collate and copies, since both are set on
  // the process-wide printer that the tests go on to use. One copy is the baseline that the copies
  // test expects to find again after its run.
  FileDevice(bool makes_copies, bool collate) {
    char tmpl[] = "/tmp/klvkitprnXXXXXX";
    dir = ::mkdtemp(tmpl);
    printed.install(dir, makes_copies);
    printer = printed.printer;
    auto& p = previewkit::process_printer();
    p.collate = collate;
    p.copies = 1;
  }
  // The earlier printer is put back before the folder goes, so the process printer is not left
  // pointing at a deleted folder.
  ~FileDevice() {
    printed.restore();
    fs::remove_all(dir);
  }
};

}  // namespace

// Covers both ways of making copies. A printer that can repeat a job gets the three sheets once
// and a count of 2; one that cannot gets a longer queue and a count of 1. Collating decides
// whether the longer queue reads 1 2 3 1 2 3 or 1 1 2 2 3 3, and a request for 0 copies prints one
// set.
TEST(PreviewKitCopies, APrinterWithoutCopiesGetsThePagesRepeated) {
  struct Case {
    bool makes_copies, collate;
    int copies;
    std::vector<int> order;  // sheets in the printed queue
    int printer_copies;
  } cases[] = {
      {false, true, 2, {1, 2, 3, 1, 2, 3}, 1},
      {false, false, 2, {1, 1, 2, 2, 3, 3}, 1},
      {true, true, 2, {1, 2, 3}, 2},
      {false, true, 0, {1, 2, 3}, 1},
  };
  for (const auto& c : cases) {
    Pages pages({1, 2, 3});
    FileDevice device(c.makes_copies, c.collate);
    {
      // Must be constructed while the printer still holds the baseline of 1. The 5 set next is a
      // leftover value that HANDLECOPIES has to overwrite, and the end of this block has to bring
      // back the 1.
      previewkit::KeptPrinterCopies kept;
      previewkit::process_printer().copies = 5;
      // HANDLECOPIES changes the queue it is given, so it works on a copy and pages.files stays
      // intact as the reference for the lookup below.
      auto queue = pages.files;
      EXPECT_EQ(previewkit::SUPPORTED(previewkit::process_printer()), c.makes_copies);
      previewkit::HANDLECOPIES(queue, c.copies);
      EXPECT_EQ(previewkit::process_printer().copies, c.printer_copies);
      std::vector<int> order;
      // The position in the untouched list plus one is the sheet number, so a second copy of
      // p2.klvpage gives 2 again.
      for (const auto& f : queue) order.push_back(int(std::find(pages.files.begin(), pages.files.end(), f) - pages.files.begin()) + 1);
      EXPECT_EQ(order, c.order) << c.makes_copies << c.collate << c.copies;
      ASSERT_GT(previewkit::print_queue(queue, "Vendor Listing"), 0);
    }
    // The copies are given back when the run ends.
    EXPECT_EQ(previewkit::process_printer().copies, 1);
    // Repeated sheets still have to arrive as a single print job, not one job per copy.
    ASSERT_EQ(device.printer->jobs().size(), 1u);
    EXPECT_EQ(device.printer->jobs()[0].job.copies, c.printer_copies);
    // The printed file holds the sheets in that order.
    const std::string text = pdf_text(device.printer->jobs()[0].path);
    // The search only moves forward. For 1 1 2 2 3 3 the step past each hit forces the second
    // "Sheet 1 " to be a separate, later occurrence, so a missing copy or a wrong order fails.
    std::size_t at = 0;
    for (int sheet : c.order) {
      at = text.find("Sheet " + std::to_string(sheet) + " ", at);
      ASSERT_NE(at, std::string::npos) << text;
      ++at;
    }
  }
}

TEST(PreviewKitPageOfPages, EachNumberingRunCountsItsOwnPages) {
  // The numbers fall back to 1 twice, which splits the six files into runs of 2, 3 and 1 pages.
  // The expected totals follow those runs and not the 6 files in the queue.
  Pages pages({1, 2, 1, 2, 3, 1});  // three purchase orders
  previewkit::ASSGNPGOFPG(pages.files);
  const char* expected[] = {"Page 1 of 2", "Page 2 of 2", "Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Page 1 of 1"};
  for (std::size_t i = 0; i < pages.files.size(); ++i) {
    const auto page = rpt::read_page_file(pages.files[i]);
    const auto& run = std::get<rpt::TextRun>(page.items.at(0));
    EXPECT_NE(run.text.find(expected[i]), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find(rpt::PAGE_COUNT_MARK), std::string::npos);
  }
  Pages broken({1});
  // The temporary stream closes at the end of this statement, so the damaged content is on disk
  // before the next line reads the file.
  std::ofstream(broken.files[0], std::ios::trunc) << "damaged";
  EXPECT_THROW(previewkit::ASSGNPGOFPG(broken.files), rpt::PageFileError);
}

// The setting goes in and comes out through the same variable. A setting of 2 gives zoom 100 with
// bit 8h and is itself rewritten to 100, while 150 is used as the zoom and stays 150. Withholding
// print adds 40h to whatever bits the setting gave.
TEST(PreviewKitZoom, TheUsersSettingGivesZoomAndBits) {
  struct Case {
    int setting;
    bool no_print;
    int zoom;
    long bits;
    int setting_after;
  } cases[] = {
      {0, false, 100, 0, 0},
      {1, false, 100, 0x10, 1},
      {2, false, 100, 0x08, 100},
      {150, true, 150, 0x08 | 0x40, 150},
      {0, true, 100, 0x40, 0},
  };
  for (const auto& c : cases) {
    // A named Byte is needed because the call may change it, and the last check of the loop reads
    // the changed value.
    klv::rt::Byte setting = static_cast<klv::rt::Byte>(c.setting);
    const auto [zoom, bits] = previewkit::preview_zoom(setting, c.no_print);
    EXPECT_EQ(zoom, c.zoom) << c.setting;
    EXPECT_EQ(bits, c.bits) << c.setting;
    EXPECT_EQ(setting, c.setting_after) << c.setting;
  }
}

// Holds what a preview call needs and outlives each call, so a test can run several previews in a
// row and change only the bits or the section in between. The printer list is replaced by a single
// fixed name.
class PreviewKit : public CompanyTest {
 protected:
  rpt::Report report;
  previewkit::PreviewCall call;
  previewkit::PageQueue work;
  void SetUp() override {
    CompanyTest::SetUp();
    report.title = "Vendor Name Listing";
    call.section = "~KLVAP.TXT";
    call.printers = [] { return std::vector<std::string>{"File"}; };
  }
  // Builds a new IniFile for each check, so the values compared are looked up after the preview
  // has run.
  klv::rt::IniFile ini() const { return klv::rt::IniFile(klv::rt::resolve_ini_path("CPCSRPTS.INI")); }
};

// Uses no fixture because it needs the state in which no company is open. It changes the working
// folder and an environment variable, both shared by the whole process, so both are put back
// before the results are checked.
TEST(PreviewKitSettings, WithNoCompanyOpenTheSettingsGoToThePersonsFolderNotTheCurrentOne) {
  ASSERT_FALSE(klvdata::company_is_open());
  const fs::path work = klv_test::make_temp_folder("klvkit_cwd");
  const fs::path config = klv_test::make_temp_folder("klvkit_cfg");
  const fs::path before = fs::current_path();
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  // Copied at once because the pointer from getenv may no longer be valid after setenv changes the
  // same variable.
  const std::string kept = old_config ? old_config : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  fs::current_path(work);
  {
    Pages pages({1});
    rpt::Report report;
    report.title = "Vendor Name Listing";
    previewkit::PreviewCall call;
    call.section = "~KLVAP.TXT";
    call.printers = [] { return std::vector<std::string>{"File"}; };
    previewkit::PageQueue taken;
    BoxDriver script;
    // Steps are queued before the call, since PRINTPREVIEW does not return until its window
    // closes. verify_done afterwards shows that no step was left unplayed.
    script.press(peq::ZOOM_IN).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, taken, call);
    script.verify_done();
  }
  // Leaves the temporary folder before it is inspected and deleted, so the process does not stay
  // in a folder that no longer exists.
  fs::current_path(before);
  if (old_config) ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(fs::is_empty(work));
  EXPECT_FALSE(klv::rt::IniFile((config / "klvap" / "CPCSRPTS.INI").string()).get("~KLVAP.TXT", "Width").empty());
  fs::remove_all(work);
  fs::remove_all(config);
}

TEST_F(PreviewKit, BitsChooseTheOpeningViewAndWithholdPrint) {
  Pages pages({1, 2});
  struct Case {
    long bits;
    int zoom;
    const char* zoom_text;
    bool print_shown;
  } cases[] = {
      {0x08, 150, "150%", true},
      {0x10, 150, "Page Width", true},
      {0x08 | 0x40, 75, "75%", false},
  };
  for (const auto& c : cases) {
    call.bits = c.bits;
    // With no section nothing is kept, so one case cannot influence how the next one opens.
    call.section.clear();
    BoxDriver script;
    script.then([&](Window& w) {
            EXPECT_EQ(w.title, "Vendor Name Listing");
            EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, c.zoom_text);
            EXPECT_EQ(!w.control(peq::PRINT).hidden, c.print_shown);
          })
        .press(peq::EXIT);
    // Leaving by Exit answers 0 and hands over no pages, which is why the work queue is still
    // empty after all three cases.
    EXPECT_EQ(previewkit::PRINTPREVIEW(pages.files, c.zoom, report, work, call), 0);
    script.verify_done();
  }
  EXPECT_TRUE(work.empty());
}

TEST_F(PreviewKit, ButtonsWithoutFlagOrCaptionAreLeftOutAndPrintAnswersOne) {
  Pages pages({1, 2});
  // Each button reports through its own byte. Pressing the second one sets only pdf to 1, and the
  // preview stays open, since the script can still press Print afterwards.
  klv::rt::Byte email = 0, pdf = 0, exportme = 0;
  call.buttons = {{"Email Report (pdf)", "eml.ico", &email},
                  {"Generate PDF File", "pdf.ico", &pdf},
                  {"Export This Report", "export.ico", nullptr},  // the labels pass no export flag
                  {"", "export.ico", &exportme}};
  BoxDriver script;
  script.then([](Window& w) {
          EXPECT_EQ(w.control("?Preview:Button1").text, "Email Report (pdf)");
          EXPECT_EQ(w.control("?Preview:Button2").text, "Generate PDF File");
          EXPECT_EQ(w.find("?Preview:Button3"), nullptr);
        })
      .press("?Preview:Button2")
      .press(peq::PRINT);
  EXPECT_EQ(previewkit::PRINTPREVIEW(pages.files, 100, report, work, call), 1);
  script.verify_done();
  EXPECT_EQ(pdf, 1);
  EXPECT_EQ(email, 0);
  EXPECT_EQ(exportme, 0);
  // Print answers 1 and leaves the pages to print in the caller's work queue, in their original
  // order.
  EXPECT_EQ(work, pages.files);
}

// The section keeps the window's place, not the zoom: a zoom chosen in one preview (the
// continuation sheets') opened every later preview of the library at it.
TEST_F(PreviewKit, ItsSectionKeepsThePlaceNotTheZoomAndAnEmptySectionKeepsNothing) {
  Pages pages({1});
  {
    BoxDriver script;
    script.resize(600, 400).press(peq::ZOOM_OUT).press(peq::ZOOM_OUT).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
    script.verify_done();
  }
  EXPECT_EQ(ini().get("~KLVAP.TXT", "Width"), "600");
  EXPECT_EQ(ini().get("~KLVAP.TXT", "Height"), "400");
  {
    // No bit: the zoom passed, in the place kept; bit 8h: the zoom passed; bit 10h: page width.
    BoxDriver script;
    script.then([](Window& w) {
            EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, "100%");
            EXPECT_EQ(w.place.width, 600);
            EXPECT_EQ(w.place.height, 400);
          })
        .press(peq::ZOOM_IN)
        .press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
    // The script and the call object are reused for several previews. Each round queues its own
    // steps, ending in Exit, just before its call, and the changed bits stay in force until they
    // are set again.
    call.bits = previewkit::PREVIEW_AT_ZOOM;
    script.then([](Window& w) { EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, "50%"); }).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 50, report, work, call);
    call.bits = previewkit::PREVIEW_PAGE_WIDTH;
    script.press(peq::ZOOM_OUT).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
    call.bits = 0;
    // Comes after one preview was zoomed in and another zoomed out, so 100% here shows that
    // neither change was carried over.
    script.then([](Window& w) { EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, "100%"); }).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
    script.verify_done();
  }
  // The purchase orders keep their own section; an empty section writes nothing.
  call.section = "~KLVPO.TXT";
  {
    BoxDriver script;
    script.resize(700, 450).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
    call.section = "";
    script.resize(800, 500).press(peq::EXIT);
    previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
    script.verify_done();
  }
  // Still 700 although the last window was resized to 800 under an empty section, and the other
  // section still holds its 600.
  EXPECT_EQ(ini().get("~KLVPO.TXT", "Width"), "700");
  EXPECT_EQ(ini().get("~KLVAP.TXT", "Width"), "600");
  // Nothing to show: no window, nothing kept.
  EXPECT_EQ(previewkit::PRINTPREVIEW({}, 100, report, work, call), 0);
}

// Enter in the page box of a one-page preview (its next-page buttons disabled) shows the
// page and leaves the focus there; Enter on a zoom button does not zoom.
TEST_F(PreviewKit, EnterNeverChangesTheZoom) {
  Pages pages({1});
  BoxDriver script;
  // The ASSERT comes before the focused control is read because a null focus would otherwise be
  // dereferenced. It leaves only this lambda, so the later steps still run.
  const auto unchanged = [](Window& w) {
    EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, "100%");
    ASSERT_NE(w.focus(), nullptr);
    EXPECT_EQ(w.focus()->equate(), peq::GO_TO);
  };
  script.key(klv::ui::Key::Enter).then(unchanged).key(klv::ui::Key::Enter).then(unchanged).key(klv::ui::Key::Enter).then(unchanged);
  script.key(peq::ZOOM_OUT, klv::ui::Key::Enter).key(peq::ZOOM_IN, klv::ui::Key::Enter).key(peq::PAGE_WIDTH, klv::ui::Key::Enter);
  script.then([](Window& w) { EXPECT_EQ(w.control(peq::ZOOM_TEXT).text, "100%"); }).press(peq::EXIT);
  previewkit::PRINTPREVIEW(pages.files, 100, report, work, call);
  script.verify_done();
}

// ---- the e-mailer

namespace {

using klv_test::SmtpListener;

}  // namespace

// A loopback port nobody listens on.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the system to pick a free one. getsockname
  // then reads back the number, and closing the socket leaves nobody listening there.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Gives each test a small file that starts like a PDF, placed in the company's pdf folder. Tests
// that get as far as sending must call mail_server first.
class PdfEmailer : public CompanyTest {
 protected:
  fs::path pdf;
  void SetUp() override {
    CompanyTest::SetUp();
    pdf = root / "co" / "pdf" / "Vendor Listing.pdf";
    std::ofstream(pdf, std::ios::binary) << "%PDF-1.4\n% a report\n%%EOF\n";
  }
  // Writes the mail settings to the company's own ini file, so it has to run before the e-mailer
  // is called. It returns void because the ASSERT macros need that.
  void mail_server(int port) {
    klv::rt::IniFile ini((root / "co" / klvdata::CompanyIniName).string());
    ASSERT_TRUE(ini.put("Mail", "Server", "127.0.0.1"));
    ASSERT_TRUE(ini.put("Mail", "Port", std::to_string(port)));
    ASSERT_TRUE(ini.put("Mail", "Security", "None"));
    ASSERT_TRUE(ini.put("Mail", "Sender", "ap@builders.example"));
  }
};

TEST_F(PdfEmailer, ShowsTheRecipientToConfirmOrChangeAndSendsToWhatIsShown) {
  SmtpListener server;
  mail_server(server.port);
  BoxDriver script;
  // Checks the values offered before typing over them. They are clipped because screen text can
  // carry trailing blanks.
  script.then([](Window& w) {
          EXPECT_EQ(w.title, "Email Report");
          EXPECT_EQ(klv::rt::clip(w.control(meq::TO).screen), "old@vendor.example");
          EXPECT_EQ(klv::rt::clip(w.control(meq::TO_NAME).screen), "Old Name");
          EXPECT_EQ(klv::rt::clip(w.control(meq::SUBJECT).screen), "Vendor Listing");
        })
      .type(meq::TO, "pat@vendor.example")
      .type(meq::TO_NAME, "Pat Lee")
      .type(meq::SUBJECT, "Your listing")
      .press(meq::SEND);
  // The path and the name are padded on purpose. The message must still carry the file name
  // "Vendor Listing.pdf" without blanks, and the typed recipient replaces the one passed here.
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, pdf.string() + "   ", "old@vendor.example", "Old Name   ", "Vendor Listing",
                                       "Regards"),
            1);
  script.verify_done();
  ASSERT_EQ(server.rcpt.size(), 1u);
  EXPECT_EQ(server.rcpt[0], "RCPT TO:<pat@vendor.example>");
  EXPECT_NE(server.data.find("To: \"Pat Lee\" <pat@vendor.example>"), std::string::npos) << server.data;
  EXPECT_NE(server.data.find("Subject: Your listing"), std::string::npos);
  EXPECT_NE(server.data.find("filename=\"Vendor Listing.pdf\""), std::string::npos);
  EXPECT_TRUE(script.boxes.empty());
}

TEST_F(PdfEmailer, AQueueSendsToTheTaggedRecipientsListed) {
  SmtpListener server;
  mail_server(server.port);
  const std::vector<previewkit::EmailRecipient> queue = {
      {"orders@acme.example", "Acme Supply", true},
      {"old@acme.example", "Former Buyer", false},
      {"", "No Address", true},
      {"pat@acme.example", "Pat Lee", true},
  };
  BoxDriver script;
  script.then([](Window& w) {
          const auto& list = w.control(meq::RECIPIENTS);
          // Of the four recipients only two are listed: the second is not tagged and the third has
          // no address. Pat Lee is therefore row 2 here although fourth in the queue.
          ASSERT_EQ(list.source->records(), 2);
          EXPECT_EQ(list.source->field(1, 1).as_text(), "orders@acme.example");
          EXPECT_EQ(list.source->field(2, 2).as_text(), "Pat Lee");
        })
      .press(meq::SEND);
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, pdf.string(), "PO 1044", "Please confirm.", queue), 1);
  script.verify_done();
  EXPECT_EQ(server.rcpt, (std::vector<std::string>{"RCPT TO:<orders@acme.example>", "RCPT TO:<pat@acme.example>"}));
}

TEST_F(PdfEmailer, NothingIsSentWithoutAWrittenPdfOrAfterCancelAndAFailureIsShown) {
  BoxDriver script;
  // Not a PDF the report wrote.
  const fs::path text = root / "notes.pdf";
  // The name ends in .pdf but the content does not start like one, so the refusal cannot rest on
  // the extension.
  std::ofstream(text) << "plain text";
  script.answer(1, "There is no PDF file to send: " + text.string());
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, text.string(), "a@b.example", "", "", ""), 0);
  script.answer(1, "There is no PDF file to send: " + (root / "missing.pdf").string());
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, (root / "missing.pdf").string(), "a@b.example", "", "", ""), 0);
  // No tagged recipient with an address.
  script.answer(1, "No recipient with an e-mail address is chosen.");
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, pdf.string(), "", "", std::vector<previewkit::EmailRecipient>{{"x@y.example", "", false}}), 0);
  // A server that cannot be reached: the failure is shown and the window stays for Cancel.
  mail_server(free_port());
  // The window must survive the failure message so that the user can try again or cancel. Cancel
  // then makes the call answer 0.
  script.press(meq::SEND).close_message().then([](Window& w) { EXPECT_TRUE(w.is_open()); }).press(meq::CANCEL);
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, pdf.string(), "a@b.example", "", "Listing", ""), 0);
  script.verify_done();
  ASSERT_FALSE(script.boxes.empty());
  // rfind with position 0 tests for a prefix only, since what follows the colon depends on the
  // failure.
  EXPECT_EQ(script.boxes.back().text.rfind("The report could not be sent: ", 0), 0u) << script.boxes.back().text;
  // A blank address is asked for rather than sent.
  script.type(meq::TO, "").press(meq::SEND).answer(1, "Enter the address to send the report to.").press(meq::CANCEL);
  EXPECT_EQ(previewkit::CPCSPDFEmailer(2, pdf.string(), "a@b.example", "", "Listing", ""), 0);
  script.verify_done();
}
