// Message boxes that name a folder or a file: the path shows whole, its lines broken only
// after a "/", every line within the box, the message's words as they were.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <memory>

#include "host/desktop/desktop.hpp"
#include "qt/dialog_boxes.hpp"
#include "qt/gui.hpp"
#include "qt/path_lines.hpp"
#include "qt_helpers.hpp"

namespace klv::host {
namespace {

// The lines a label shows, laid out as the label lays them out: its text (plain or rich)
// in its font, wrapped at its width when it wraps its words.
QStringList shown_lines(const QLabel& label) {
  QTextDocument doc;
  doc.setDefaultFont(label.font());
  doc.setDocumentMargin(0);
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (rich) {
    doc.setHtml(label.text());
  } else {
    doc.setPlainText(label.text());
  }
  QTextOption option = doc.defaultTextOption();
  option.setWrapMode(label.wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  doc.setDefaultTextOption(option);
  doc.setTextWidth(label.wordWrap() ? label.contentsRect().width() : -1);
  doc.documentLayout()->documentSize();
  QStringList lines;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QString text = QString(b.text()).replace(QChar::LineSeparator, ' ');
    for (int i = 0; i < b.layout()->lineCount(); ++i) {
      const QTextLine line = b.layout()->lineAt(i);
      QString shown = text.mid(line.textStart(), line.textLength());
      while (shown.endsWith(' ')) shown.chop(1);
      lines << shown;
    }
  }
  return lines;
}

// The text without its spaces and line breaks: the same for the same words.
QString words_of(QString text) { return text.remove(QRegularExpression("\\s+")); }

// The box's text shows every word of `text`, each line within the label, and `path` whole:
// where its lines break, they break after a "/" that follows a name.
void expect_path_whole(QMessageBox& box, const QString& text, const QString& path, const QString& screenshot) {
  SCOPED_TRACE(screenshot.toStdString());
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  qt::test::pump(20);
  const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  const QStringList lines = shown_lines(*label);
  const QString joined = lines.join('\n');
  EXPECT_EQ(words_of(joined).toStdString(), words_of(text).toStdString());
  const QFontMetrics metrics(label->font());
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
  QString pattern;
  for (qsizetype i = 0; i < path.size(); ++i) {
    pattern += QRegularExpression::escape(QString(path[i]));
    if (path[i] == '/' && i > 0) pattern += "(\\n *)?";
  }
  EXPECT_TRUE(joined.contains(QRegularExpression(pattern))) << joined.toStdString();
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(box.frameGeometry()));
  EXPECT_TRUE(box.grab().save(qt::test::screenshot_path(screenshot)));
  box.hide();
}

// Accounts whose company reports damage at once, naming its newest backup file.
class DamagedAccounts : public Accounts {
 public:
  explicit DamagedAccounts(std::string words) : words_(std::move(words)) {}
  bool is_company(const std::string&) override { return true; }
  AccountResult open(const std::string&) override { return {true, {}}; }
  AccountResult create_demo(const std::string&, const std::string&) override { return {false, "no"}; }
  AccountResult sign_in(const std::string&, const std::string&) override { return {true, {}}; }
  void when_damaged(std::function<void(const std::string& words)> tell) override { tell(words_); }
  std::string company_name() override { return "Demo Construction"; }
  std::string user_id() override { return "ADM"; }
  void close() override {}

 private:
  std::string words_;
};

// A company folder's path as a clerk's desktop gives it: several folders deep, names with
// spaces, longer than a box's line.
const QString kFolder =
    "/home/maria.gonzalez/Documents/Accounts Payable/Companies/Gonzalez Brothers Construction 2026/"
    "shared-with-the-office/demo";

TEST(PathBoxes, TheNoCompanyQuestionShowsTheWholeFolder) {
  QString longest = "/srv/accounts-payable/shared-companies";
  for (int i = 0; i < 12; ++i) longest += QString("/construction-division-%1-archive").arg(i);
  longest += "/demo";
  for (const QString& folder : {QString("/home/clerk/companies/demo"), kFolder, longest}) {
    std::unique_ptr<QMessageBox> box(no_company_question(folder));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    expect_path_whole(*box, QString("There is no company in %1.\n\nCreate the demo company there?").arg(folder),
                      folder,
                      folder == kFolder    ? "desktop_no_company.png"
                      : folder == longest ? "desktop_no_company_longest.png"
                                          : "desktop_no_company_short.png");
  }
}

TEST(PathBoxes, TheOpeningFailureAndTheDamageWarningShowTheirPathsWhole) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("Gonzalez Brothers Construction 2026/shared-with-the-office/companies/demo");
  ASSERT_TRUE(QDir().mkpath(folder));
  auto accounts = company_accounts({});
  const AccountResult opened = accounts->open(folder.toStdString());
  ASSERT_FALSE(opened.ok);
  const QString failure = QString::fromStdString(opened.message);
  ASSERT_TRUE(failure.contains(folder)) << opened.message;
  std::unique_ptr<QMessageBox> failed(
      qt::message_box(QMessageBox::Critical, program_name(), failure, QMessageBox::Ok, nullptr, {folder}));
  expect_path_whole(*failed, failure, folder, "desktop_open_failure.png");

  const QString backup = kFolder + "/backups/company-2026-12-16-0455.db";
  const QString words = "The company's data is damaged and cannot be written safely. Postings are refused until "
                        "it is repaired. Close the program on every station, keep a copy of the company folder, and "
                        "put the newest backup, " +
                        backup + ", in place of company.db.";
  // The warning waits for its answer in a loop of its own: it is read from a timer, and
  // closes as it is hidden.
  DamagedAccounts damaged(words.toStdString());
  QObject context;
  bool seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (seen || !box || !box->isVisible()) continue;
      seen = true;
      watch.stop();
      expect_path_whole(*box, words, backup, "desktop_damage_backup.png");
    }
  });
  watch.start(20);
  warn_when_damaged(damaged, &context);
  EXPECT_TRUE(qt::test::pump_until([&] { return seen; })) << "no warning";
  qt::test::pump(50);
}

// The library's message boxes: a file's path on a line of its own (the 1099 export's, the
// shell's refusal after a Windows line end) or inside a sentence.
TEST(PathBoxes, TheLibrarysMessagesShowTheirPathsWhole) {
  const std::string file = kFolder.toStdString() + "/exports/1099-NEC-2026-for-the-IRS-portal-part-1-of-3.txt";
  struct Case {
    std::string text;
    const char* screenshot;
  } cases[] = {
      {"A text file has been created for uploading 1099-NEC information to the|IRS website. The filename is:|     " +
           file,
       "message_export_file.png"},
      {"The setting could not be written to " + file + ".", "message_setting_file.png"},
      {"File not found\r\n" + file, "message_shell_refused.png"},
  };
  for (Case& c : cases) {
    ui::MessageBox message;
    message.text = c.text;
    message.title = "Text File Created";
    message.buttons = {"&OK"};
    message.answers = {1};
    int answer = 0;
    QWidget* shown = qt::show_message(nullptr, message, qt::Gui::instance()->icons(), [&](int a) { answer = a; });
    auto* box = qobject_cast<QMessageBox*>(shown);
    ASSERT_NE(box, nullptr);
    QString expected = QString::fromStdString(c.text).replace('|', '\n');
    expect_path_whole(*box, expected, QString::fromStdString(file), c.screenshot);
    box->show();
    box->buttons().front()->click();
    EXPECT_TRUE(qt::test::pump_until([&] { return answer == 1; }));
  }
}

// A server's name with hyphens (the check run undone when its connection was lost, with
// the twenty numbers it printed) shows on one line: the box's own wrapping broke it after a
// hyphen ("example-" at a line's end, "contractor.com" on the next).
TEST(PathBoxes, AServersNameIsNeverBrokenAfterItsHyphen) {
  const std::string host = "db-server.office.example-contractor.com";
  std::string printed;
  for (int i = 0; i < 20; ++i) printed += (i ? ", " : "") + std::to_string(1000012345 + i);
  ui::MessageBox message;
  message.text = "The connection to the database server " + host +
                 " port 6432 was lost, so this check run was undone: no payment was marked or posted, and the check and "
                 "voucher numbers stay as they were.|These numbers printed: " +
                 printed + "||Void or destroy these checks before printing checks again.";
  message.title = "Check Run Undone";
  message.icon = ui::MessageIcon::Exclamation;
  message.buttons = {"&OK"};
  message.answers = {1};
  int answer = 0;
  auto* box = qobject_cast<QMessageBox*>(
      qt::show_message(nullptr, message, qt::Gui::instance()->icons(), [&](int a) { answer = a; }));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  expect_path_whole(*box, QString::fromStdString(message.text).replace('|', '\n'), QString::fromStdString(host),
                    "message_check_run_undone.png");
  box->show();
  box->buttons().front()->click();
  EXPECT_TRUE(qt::test::pump_until([&] { return answer == 1; }));
}

} // namespace
} // namespace klv::host
