// The invoice import on the desktop as a clerk starts it from the batch browse: a source
// whose file is not where it was asks for it once, in one file dialog, and the preview and
// the import then read what was chosen; the next import from the browse asks for nothing.
// The two-file source's files chosen on its form ("..." and F2) are each asked for once and
// read by the preview without a question. Each file dialog opens where the import finds the
// file, in the company folder. The 1280x800 desktop is kept as a picture at each box on the
// way.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <string>

#include "klvap/invoices/BrowseAPBatch.hpp"
#include "klvdata/demo/demo_imports.hpp"
#include "klvdata/files/APINVB.hpp"
#include "klvdata/files/JCLIMITS.hpp"
#include "clerk_clicks.hpp"
#include "qt_helpers.hpp"
#include "window_procedures.hpp"

namespace klv::qt::test {
namespace {

namespace fs = std::filesystem;

// The visible file dialogs.
int file_dialogs_shown() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QFileDialog*>(w) && w->isVisible()) ++n;
  return n;
}

// Names `file` as the demo's two-file source's header file.
void name_header_file(const char* file) {
  using namespace klvdata;
  JCLIMITS.clear();
  JCLIMITS.set();
  while (JCLIMITS.next() == 0)
    if (JCL.ReportTitle.clipped() == klvdata::demo::DemoTwoFileSource) {
      JCL.NameFrom = file;
      ASSERT_EQ(JCLIMITS.put(), 0);
      break;
    }
}

TEST(InvoiceImportFile, AFileNoLongerThereIsAskedForOnceAndKeptForThePreviewAndTheImport) {
  DemoDesk desk(3, 20);
  ASSERT_TRUE(desk.signed_in());
  const std::string folder = desk.file("demo");
  const std::string header = (fs::path(folder) / "import" / "supplier-invoices.csv").string();
  ASSERT_TRUE(fs::exists(header));
  std::atomic<bool> ready{false};
  std::atomic<long> imported{-1};
  Procedure p([&] {
    using namespace klvdata;
    // The two-file source's header file named where it no longer is.
    name_header_file("import/moved-away.csv");
    ready = true;
    klvap::BrowseAPBatch();
    long n = 0;
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0) n += APIB.InvoiceNo.clipped().rfind("SUP-", 0) == 0;
    imported = n;
  });
  ASSERT_NE(view("Accounts Payable Invoices"), nullptr);
  ASSERT_TRUE(ready.load());
  ASSERT_TRUE(select_row("Accounts Payable Invoices", "?BROWSEAPBATCH", "Prepaid and billed"));
  ASSERT_TRUE(press("Accounts Payable Invoices", "?IMPORT"));
  ASSERT_TRUE(select_row("Import AP Invoices", "?SourceList", klvdata::demo::DemoTwoFileSource));
  picture("import_file_source.png");
  ASSERT_TRUE(press("Import AP Invoices", "?Preview"));
  pump(200);
  picture("import_file_question.png");
  ASSERT_TRUE(answer_box("does not exist", "&Yes"));
  auto* files = top_level<QFileDialog>();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->windowTitle(), "Select An Import File");
  // Opened where the import looked for the file: the company folder's import folder.
  EXPECT_EQ(files->directory().absolutePath().toStdString(), fs::path(header).parent_path().string());
  pump(200);
  picture("import_file_dialog.png");
  auto* typed = files->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(typed, nullptr);
  typed->clear();
  QTest::keyClicks(typed, QString::fromStdString(header));
  QTest::keyClick(typed, Qt::Key_Return);
  ASSERT_TRUE(pump_until([] { return file_dialogs_shown() == 0; }, 5000));
  // The preview reads the chosen file: its bad line is listed; no second file dialog.
  WindowView* errors = view("Errors Were Encountered");
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(file_dialogs_shown(), 0);
  pump(200);
  picture("import_file_errors.png");
  ASSERT_TRUE(press("Errors Were Encountered", "?Proceed"));
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  EXPECT_EQ(file_dialogs_shown(), 0);
  picture("import_file_preview.png");
  ASSERT_TRUE(press("Import AP Invoices", "?Import"));
  ASSERT_NE(view("Cost Codes that will be Pushed Over Budget"), nullptr);
  EXPECT_EQ(file_dialogs_shown(), 0);
  pump(200);
  picture("import_file_over_budget.png");
  ASSERT_TRUE(press("Cost Codes that will be Pushed Over Budget", "?OK"));
  // The next import from the browse reads the file chosen: no question, no dialog.
  ASSERT_TRUE(press("Accounts Payable Invoices", "?IMPORT"));
  ASSERT_TRUE(select_row("Import AP Invoices", "?SourceList", klvdata::demo::DemoTwoFileSource));
  ASSERT_TRUE(press("Import AP Invoices", "?Preview"));
  ASSERT_NE(view("Errors Were Encountered"), nullptr);
  EXPECT_EQ(file_dialogs_shown(), 0);
  pump(200);
  picture("import_file_again.png");
  ASSERT_TRUE(press("Errors Were Encountered", "?Proceed"));
  ASSERT_TRUE(press("Import AP Invoices", "?Close"));
  ASSERT_TRUE(press("Accounts Payable Invoices", "?CLOSE"));
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(imported.load(), 2) << "the two invoices of the file, once each";
}

// Answers the file dialog that shows with `file`; false when none came.
bool choose_file(const std::string& file) {
  auto* files = top_level<QFileDialog>();
  if (files == nullptr) return false;
  pump(200);  // the dialog reads its folder in the background
  auto* typed = files->findChild<QLineEdit*>("fileNameEdit");
  if (typed == nullptr) return false;
  typed->clear();
  QTest::keyClicks(typed, QString::fromStdString(file));
  QTest::keyClick(typed, Qt::Key_Return);
  return pump_until([] { return file_dialogs_shown() == 0; }, 5000);
}

// A source that names no file yet: the preview asks for one, and the dialog opens in the
// company folder, where the import looks for a name without its folder, not in the folder
// the program was started in. Cancel imports nothing.
TEST(InvoiceImportFile, ASourceWithNoFileOpensThePickerInTheCompanyFolder) {
  DemoDesk desk(3, 20);
  ASSERT_TRUE(desk.signed_in());
  const fs::path company = desk.file("demo");
  ASSERT_NE(fs::current_path(), company);
  Procedure p([&] {
    name_header_file("");
    klvap::BrowseAPBatch();
  });
  ASSERT_TRUE(select_row("Accounts Payable Invoices", "?BROWSEAPBATCH", "Prepaid and billed"));
  ASSERT_TRUE(press("Accounts Payable Invoices", "?IMPORT"));
  ASSERT_TRUE(select_row("Import AP Invoices", "?SourceList", klvdata::demo::DemoTwoFileSource));
  ASSERT_TRUE(press("Import AP Invoices", "?Preview"));
  pump(200);
  ASSERT_TRUE(answer_box("No import file has been selected.  Do you wish to select one?", "&Yes"));
  auto* files = top_level<QFileDialog>();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->windowTitle(), "Select An Import File");
  EXPECT_EQ(files->directory().absolutePath().toStdString(), company.string());
  pump(200);
  picture("import_file_none_named_dialog.png");
  files->reject();
  ASSERT_TRUE(pump_until([] { return file_dialogs_shown() == 0; }, 5000));
  ASSERT_TRUE(press("Import AP Invoices", "?Close"));
  ASSERT_TRUE(press("Accounts Payable Invoices", "?CLOSE"));
  ASSERT_TRUE(p.wait_end());
}

TEST(InvoiceImportFile, EachFileChosenOnTheSourceFormIsAskedForOnce) {
  DemoDesk desk(3, 20);
  ASSERT_TRUE(desk.signed_in());
  const fs::path folder = fs::path(desk.file("demo")) / "import";
  const std::string header = (folder / "supplier-invoices.csv").string(),
                    lines = (folder / "supplier-invoice-lines.csv").string();
  std::atomic<long> imported{-1};
  std::string kept_from, kept_to;
  Procedure p([&] {
    using namespace klvdata;
    klvap::BrowseAPBatch();
    long n = 0;
    APINVB.clear();
    APINVB.set();
    while (APINVB.next() == 0) n += APIB.InvoiceNo.clipped().rfind("SUP-", 0) == 0;
    imported = n;
    JCLIMITS.clear();
    JCLIMITS.set();
    while (JCLIMITS.next() == 0)
      if (JCL.ReportTitle.clipped() == klvdata::demo::DemoTwoFileSource) {
        kept_from = JCL.NameFrom.clipped();
        kept_to = JCL.NameTo.clipped();
      }
  });
  ASSERT_TRUE(select_row("Accounts Payable Invoices", "?BROWSEAPBATCH", "Prepaid and billed"));
  ASSERT_TRUE(press("Accounts Payable Invoices", "?IMPORT"));
  ASSERT_TRUE(select_row("Import AP Invoices", "?SourceList", klvdata::demo::DemoTwoFileSource));
  ASSERT_TRUE(press("Import AP Invoices", "?Change"));
  const char* form_title = "Changing an AP Invoice Import Source  (Supplier invoices (two files))";
  WindowView* form = view(form_title);
  ASSERT_NE(form, nullptr);
  // "..." beside the header file's name.
  ASSERT_TRUE(press(form_title, "?LookupNameFrom"));
  ASSERT_NE(top_level<QFileDialog>(), nullptr);
  EXPECT_EQ(top_level<QFileDialog>()->windowTitle(), "Select a Filename");
  // On the file the source names (in the company folder), chosen as it stands.
  EXPECT_EQ(top_level<QFileDialog>()->directory().absolutePath().toStdString(), folder.string());
  EXPECT_EQ(top_level<QFileDialog>()->selectedFiles().value(0).toStdString(), header);
  pump(200);
  picture("import_file_form_header_dialog.png");
  ASSERT_TRUE(choose_file(header));
  pump(300);
  EXPECT_EQ(file_dialogs_shown(), 0) << "the header file asked for again";
  // F2 in the detail file's name, on its tab.
  auto* sheet = form->findChild<QTabWidget*>();
  ASSERT_NE(sheet, nullptr);
  sheet->setCurrentIndex(1);
  form->activateWindow();  // the desktop gives the keyboard back to the form
  auto* detail_name = form->findChild<QLineEdit*>("?JCL:NameTo");
  ASSERT_NE(detail_name, nullptr);
  ASSERT_TRUE(take_focus(detail_name));
  QTest::keyClick(detail_name, Qt::Key_F2);
  ASSERT_NE(top_level<QFileDialog>(), nullptr);
  pump(200);
  picture("import_file_form_detail_dialog.png");
  ASSERT_TRUE(choose_file(lines));
  pump(300);
  EXPECT_EQ(file_dialogs_shown(), 0) << "the detail file asked for again";
  ASSERT_TRUE(pump_until([] { return Gui::instance()->caught_up(); }));
  picture("import_file_form_chosen.png");
  ASSERT_TRUE(press(form_title, "?OK"));
  // The preview reads both files without a question.
  ASSERT_TRUE(press("Import AP Invoices", "?Preview"));
  ASSERT_NE(view("Errors Were Encountered"), nullptr);
  EXPECT_EQ(file_dialogs_shown(), 0);
  ASSERT_TRUE(press("Errors Were Encountered", "?Proceed"));
  ASSERT_TRUE(press("Import AP Invoices", "?Import"));
  ASSERT_TRUE(press("Cost Codes that will be Pushed Over Budget", "?OK"));
  ASSERT_TRUE(press("Accounts Payable Invoices", "?CLOSE"));
  ASSERT_TRUE(p.wait_end());
  EXPECT_EQ(file_dialogs_shown(), 0);
  EXPECT_EQ(imported.load(), 2);
  EXPECT_EQ(kept_from, header);
  EXPECT_EQ(kept_to, lines);
}

}  // namespace
}  // namespace klv::qt::test
