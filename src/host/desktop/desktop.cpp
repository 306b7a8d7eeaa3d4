// The desktop host's Qt windows: the sign-in dialog, the demo company's password dialog,
// and the main window whose menus offer the library's procedures by group, with access
// letters that do not clash, the window size kept between runs and the procedures' windows
// closed before the program.
#include "host/desktop/desktop.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "qt/gui.hpp"
#include "qt/path_lines.hpp"

namespace klv::host {

namespace {
// Puts the program's Qt windows around two collaborators: Accounts, which opens companies and
// signs users in, and qt::Gui, which runs the registered procedures. The sign-in and demo password
// dialogs check their own input and accept only when it passes, so a caller reads user() or
// password() after acceptance. The main window builds its toolbar, menus and list from one
// registry, and they all lead by name to MainWindow::run. The Gui reports a procedure's end to a
// callback made there, which refreshes the status bar and completes a close that closeEvent put
// off.
QString q(const std::string& s) { return QString::fromStdString(s); }
// The library's words with its line breaks ("|") as lines.
QString lines(const std::string& s) { return q(s).replace('|', '\n'); }
}  // namespace

// ---- signing in ---------------------------------------------------------------------------

SignInDialog::SignInDialog(Accounts& accounts, const QString& company, const QString& user, QWidget* parent)
    : QDialog(parent), accounts_(accounts) {
  setWindowTitle(tr("Sign In"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(company, this);
  QFont f = heading->font();
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading);
  auto* form = new QFormLayout();
  user_ = new QLineEdit(user, this);
  user_->setObjectName("user");
  // Qt also cuts a text already in the field to this limit, so a longer `user` handed to the
  // constructor shows just its first three characters.
  user_->setMaxLength(3);
  password_ = new QLineEdit(this);
  password_->setObjectName("password");
  password_->setEchoMode(QLineEdit::Password);
  form->addRow(tr("&User:"), user_);
  form->addRow(tr("&Password:"), password_);
  layout->addLayout(form);
  error_ = new QLabel(this);
  error_->setObjectName("error");
  error_->setStyleSheet("color: #b00000");
  error_->setWordWrap(true);
  error_->hide();
  layout->addWidget(error_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("&Sign In"));
  layout->addWidget(buttons);
  // OK leads to the check, not straight to accept(), so the dialog cannot close as accepted with a
  // refused password.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { try_sign_in(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  (user.isEmpty() ? user_ : password_)->setFocus();
}

// Spaces around the id are dropped both for the check and for the caller; the password is passed
// on exactly as typed.
QString SignInDialog::user() const { return user_->text().trimmed(); }

void SignInDialog::try_sign_in() {
  // The check runs on this thread and holds up the window until it answers. Qt stacks override
  // cursors, so this one needs its matching restore before the result is shown.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const AccountResult r = accounts_.sign_in(user().toStdString(), password_->text().toStdString());
  QApplication::restoreOverrideCursor();
  if (r.ok) {
    accept();
    return;
  }
  error_->setText(lines(r.message));  // a damaged file's postings a line each
  // A long message (a damaged file's: the backup to put back and the postings after it)
  // reads in lines of a box's width, and the dialog grows to hold it whole.
  const int chars = error_->fontMetrics().averageCharWidth();
  // The length is counted in bytes of the std::string. With an average character 7 pixels wide, a
  // message of 81 bytes or more gets at least 490 pixels; a shorter one sets the minimum back to
  // 0, so an earlier long message does not keep the label wide.
  error_->setMinimumWidth(r.message.size() > 80 ? 70 * chars : 0);
  error_->show();
  // Comes after show(), because a layout leaves hidden widgets out of the size it asks for.
  adjustSize();
  password_->clear();
  password_->setFocus();
}

// ---- the demo company's password -----------------------------------------------------------

DemoPasswordDialog::DemoPasswordDialog(const QString& folder, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Create the Demo Company"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("The demo company will be created in the folder"), this));
  // The folder on lines of its own, never wrapped inside a name: lines of up to 80
  // characters (less on a narrow screen), broken after a "/". (Word wrapping broke it
  // after its first "/".)
  auto* path = new QLabel(this);
  path->setObjectName("folder");
  // Plain text is forced because a label otherwise guesses the format, and a folder name that
  // looks like markup would be rendered instead of shown.
  path->setTextFormat(Qt::PlainText);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = path->font();
  bold.setBold(true);
  path->setFont(bold);
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // Measured with the bold font, the one the label draws with; the regular font's widths would
  // break the lines in the wrong places.
  const QFontMetrics metrics(bold);
  // With characters 8 pixels wide, a 1920 pixel screen gives min(1800, 640) = 640, and a 700 pixel
  // one min(580, 640) = 580. When Qt reports no screen, a width of 1280 is assumed.
  const int room = std::min((screen ? screen->availableGeometry().width() : 1280) - 120, 80 * metrics.averageCharWidth());
  path->setText(qt::path_in_lines(folder, metrics, room));
  layout->addWidget(path);
  layout->addWidget(new QLabel(tr("Its users ADM and CLK sign in with this password:"), this));
  auto* form = new QFormLayout();
  first_ = new QLineEdit(this);
  first_->setObjectName("password");
  first_->setEchoMode(QLineEdit::Password);
  second_ = new QLineEdit(this);
  second_->setObjectName("again");
  second_->setEchoMode(QLineEdit::Password);
  form->addRow(tr("&Password:"), first_);
  form->addRow(tr("&Again:"), second_);
  layout->addLayout(form);
  error_ = new QLabel(this);
  error_->setStyleSheet("color: #b00000");
  error_->hide();
  layout->addWidget(error_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  // As in the sign-in dialog, OK runs the check, and only the check accepts.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { check(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString DemoPasswordDialog::password() const { return first_->text(); }

void DemoPasswordDialog::check() {
  // The tests run from the most basic to the last, and only the first failure is shown. The
  // library's password rule is asked about the first field alone, which is enough because
  // acceptance also requires the second to equal it. After a failure both fields keep their text
  // for correcting.
  if (first_->text().isEmpty()) {
    error_->setText(tr("Please type a password."));
  } else if (const std::string why = klvdata::password_problem(first_->text().toStdString()); !why.empty()) {
    error_->setText(QString::fromStdString(why));
  } else if (first_->text() != second_->text()) {
    error_->setText(tr("The two passwords differ."));
  } else {
    accept();
    return;
  }
  error_->show();
}

// ---- the main window -----------------------------------------------------------------------

namespace {

// Access letters for the menu bar: File and Help keep theirs, each area takes the first
// letter of its name that no menu before it took.
QString with_access_letter(const QString& name, QString& taken) {
  // With "fh" taken, a name such as "Fixed" skips its F and becomes "F&ixed", and `taken` grows to
  // "fhi" for the next menu. Letters are compared in lower case, and spaces and punctuation are
  // passed over. A name with no free letter comes back without a mark.
  for (int i = 0; i < name.size(); ++i) {
    const QChar ch = name[i].toLower();
    if (!ch.isLetterOrNumber() || taken.contains(ch)) continue;
    taken += ch;
    return name.left(i) + '&' + name.mid(i);
  }
  return name;
}

}  // namespace

QString schema_problems_warning(const std::vector<std::string>& problems) {
  // The empty text is the caller's sign that there is nothing to warn about.
  if (problems.empty()) return {};
  QString text = QObject::tr("Some of the company's files do not match their definitions. Their records "
                             "cannot be read or written until they are repaired:");
  for (const std::string& p : problems) text += "\n\n" + q(p);
  return text;
}

void warn_when_damaged(Accounts& accounts, QObject* context) {
  // This outer function may run on the check's thread, so it touches no widget and only posts the
  // work on.
  accounts.when_damaged([context, &accounts](const std::string& words) {
    // Queued even if the caller is already on the context's thread, so the check never waits for
    // the person to dismiss the box. The words are captured by value because the call outlives the
    // reference. Qt drops the posted call if `context` is destroyed first.
    QMetaObject::invokeMethod(
        context,
        [&accounts, words] {
          // Made again here, on the thread of the windows: the words then name the postings
          // that putting the backup back would undo, whatever the check has found since.
          const std::string full = accounts.damage();
          // The words sent with the finding are the fallback when the fresh reading is empty, as
          // it is once no company is open.
          const QString text = lines(full.empty() ? words : full);
          std::unique_ptr<QMessageBox> box(
              qt::message_box(QMessageBox::Warning, program_name(), text, QMessageBox::Ok));
          box->exec();
        },
        Qt::QueuedConnection);
  });
}

QMessageBox* no_company_question(const QString& folder) {
  auto* box = qt::message_box(QMessageBox::Question, program_name(),
                              QObject::tr("There is no company in %1.\n\nCreate the demo company there?").arg(folder),
                              QMessageBox::Yes | QMessageBox::No, nullptr, {folder});
  return box;
}

// ---- the person's settings ---------------------------------------------------------------

namespace {
// The settings of each user who signs in on this computer: "Users/<user id>/...".
QString user_key(const QString& user, const char* name) {
  // User " ADM " with "ConfirmCancel" gives "Users/ADM/ConfirmCancel"; a blank user gives
  // "Users/-/ConfirmCancel", so the path has no empty part. Both values go into one arg() call,
  // which fills the places in a single pass, so a "%2" inside a user id is not replaced.
  return QStringLiteral("Users/%1/%2").arg(user.trimmed().isEmpty() ? QStringLiteral("-") : user.trimmed(),
                                            QString::fromLatin1(name));
}
}  // namespace

Preferences Preferences::load(const QString& settings_file, const QString& user) {
  Preferences p;
  if (settings_file.isEmpty()) return p;
  QSettings settings(settings_file, QSettings::IniFormat);
  // The member's own initial value serves as the default, so a user with no stored entry gets the
  // same setting as a run without a file.
  p.confirm_cancel = settings.value(user_key(user, "ConfirmCancel"), p.confirm_cancel).toBool();
  return p;
}

void Preferences::save(const QString& settings_file, const QString& user) const {
  if (settings_file.isEmpty()) return;
  QSettings settings(settings_file, QSettings::IniFormat);
  // The key has to match the one load() reads. QSettings writes the change out at the latest when
  // it is destroyed at the end of this function.
  settings.setValue(user_key(user, "ConfirmCancel"), confirm_cancel);
}

// Loading or changing a Preferences object does not affect the forms by itself; this assignment
// does, with the flag as 1 or 0.
void Preferences::apply() const { klvdata::GLO::ConfirmCancel = confirm_cancel ? 1 : 0; }

OptionsDialog::OptionsDialog(const Preferences& now, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Options"));
  setObjectName("options");
  auto* layout = new QVBoxLayout(this);
  confirm_cancel_ = new QCheckBox(tr("&Ask before Cancel or Esc throws away what was typed into a form"), this);
  confirm_cancel_->setObjectName("confirm_cancel");
  // The dialog works on this copy of the setting and neither applies nor saves anything;
  // MainWindow::open_options() does both after OK.
  confirm_cancel_->setChecked(now.confirm_cancel);
  layout->addWidget(confirm_cancel_);
  auto* note = new QLabel(tr("Cancel, Esc and the close box then ask \"Are you sure you want to cancel?\" before a "
                             "changed invoice, line, vendor or order is closed unsaved. Windows opened from now on "
                             "follow the setting."),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A check box does not wrap its caption, so its width decides the dialog's, with 40 pixels added
  // for the margins. The note below wraps within that.
  setMinimumWidth(confirm_cancel_->sizeHint().width() + 40);
}

Preferences OptionsDialog::chosen() const {
  // Starts from the defaults, not from the settings the dialog was opened with, so a new member of
  // Preferences must be filled in here too or OK would reset it.
  Preferences p;
  p.confirm_cancel = confirm_cancel_->isChecked();
  return p;
}

QString program_name() { return QObject::tr("Accounts Payable"); }
// QStringLiteral accepts only a literal, so the build must define this macro as a quoted string.
QString program_version() { return QStringLiteral(KLV_PROGRAM_VERSION); }

MainWindow::MainWindow(qt::Gui& gui, const ProcedureRegistry& registry, QString company, QString user, QWidget* parent,
                       QString settings_file)
    : QMainWindow(parent),
      gui_(gui),
      registry_(registry),
      company_(std::move(company)),
      user_(std::move(user)),
      settings_file_(std::move(settings_file)) {
  setWindowTitle(tr("%1 - %2").arg(program_name(), company_));
  QMenu* file = menuBar()->addMenu(tr("&File"));
  // Leaves closing_ untouched, unlike Exit, which goes through closeEvent().
  QAction* close_windows = file->addAction(tr("&Close All Windows"), this, [this] { gui_.close_down(); });
  close_windows->setStatusTip(tr("Closes the open windows; the program stays open"));
  QAction* options = file->addAction(tr("&Options..."), this, [this] { open_options(); });
  options->setStatusTip(tr("Your settings: whether Cancel asks before typing is thrown away"));
  file->addSeparator();
  QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
  exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  // Help is added after the area menus, so its letter has to be set aside here before they choose
  // theirs.
  QString taken = "fh";

  QToolBar* tools = addToolBar(tr("Windows"));
  tools->setObjectName("tools");
  tools->setMovable(false);
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The toolbar: a clerk's daily work, in the order of a month's work, short labels (the
  // menus carry the full captions); those of them this build registers.
  static constexpr std::pair<const char*, const char*> kDaily[] = {
      {"BrowseAPBatch", "Invoice Batches"},   {"APPaySelect", "Payment Selection"},
      {"CheckOptions", "Print Checks"},       {"BrowseAPVendor", "Vendors"},
      {"BrowsePOMaster", "Purchase Orders"},  {"BrowsePOReconcile", "Receiving"},
      {"BrowseAPVoid", "Check Voiding"},      {"BrowseAPAgingLimits", "Invoice Analysis"},
  };
  for (const auto& [name, label] : kDaily) {
    // A name the registry does not know gets no button, so the table may list more than is
    // registered.
    const ExportedProcedure* p = registry_.find(name);
    if (!p) continue;
    // The button keeps a copy of the name and run() looks it up again at each click.
    QAction* tool = tools->addAction(tr(label), this, [this, n = p->name] { run(n); });
    // The access mark is removed because a tooltip would show it: caption "&Vendors" in a group
    // "Payables" reads "Vendors (Payables menu)".
    tool->setToolTip(tr("%1 (%2 menu)").arg(q(p->caption).remove('&'), q(p->group)));
  }
  if (tools->actions().isEmpty()) tools->hide();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* heading = new QLabel(company_, central);
  heading->setObjectName("company");
  QFont f = heading->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading);
  tree_ = new QTreeWidget(central);
  tree_->setObjectName("procedures");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  layout->addWidget(tree_);

  bool any = false;
  // The order of groups() is the order of both the menus and the list's headings; a group with
  // nothing registered appears in neither.
  for (const std::string& group : ProcedureRegistry::groups()) {
    const auto procedures = registry_.in_group(group);
    if (procedures.empty()) continue;
    any = true;
    // `taken` is carried from one group to the next, so earlier menus have first choice of
    // letters.
    QMenu* menu = menuBar()->addMenu(with_access_letter(q(group), taken));
    auto* node = new QTreeWidgetItem(tree_, {q(group)});
    QFont bold = node->font(0);
    bold.setBold(true);
    node->setFont(0, bold);
    for (const ExportedProcedure& p : procedures) {
      // The name is copied into the action, which lives on long after `procedures` has gone out of
      // scope.
      QAction* action = menu->addAction(q(p.caption), this, [this, name = p.name] { run(name); });
      const QString plain = q(p.caption).remove('&');
      action->setStatusTip(tr("Opens %1").arg(plain));
      auto* item = new QTreeWidgetItem(node, {plain});
      // The name kept here is what activation runs; the visible text is only the caption. Group
      // headings carry no such data, which is how the handler below tells them apart.
      item->setData(0, Qt::UserRole, q(p.name));
      item->setToolTip(0, tr("Opens %1 (double-click or Enter)").arg(plain));
    }
    node->setExpanded(true);
  }
  if (!any) {
    auto* none = new QTreeWidgetItem(tree_, {tr("No windows are available yet.")});
    none->setDisabled(true);
    tools->hide();
  }
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Missing data reads as an empty string, so activating a heading starts nothing.
    const QString name = item->data(0, Qt::UserRole).toString();
    if (!name.isEmpty()) run(name.toStdString());
  });
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  // The contents page of the help pages; F1 here, as in every window.
  QAction* contents = help->addAction(tr("&Help Contents"));
  contents->setShortcut(QKeySequence(Qt::Key_F1));
  connect(contents, &QAction::triggered, this, [this] {
    // An empty answer means the page opened; otherwise it is the reason, with "|" for line breaks.
    const std::string problem = gui_.open_help("index.htm");
    if (!problem.empty()) QMessageBox::information(this, tr("Help"), q(problem).replace('|', '\n'));
  });
  help->addAction(tr("&About %1").arg(program_name()), this,
                  [this] { QMessageBox::about(this, tr("About %1").arg(program_name()), about_text()); });
  setCentralWidget(central);
  status_ = new QLabel(this);
  status_->setObjectName("status");
  statusBar()->addWidget(status_);
  update_status();

  // The size it had when it last closed, else one that fits: at least 1000 x 700 within
  // the screen.
  QSize size = sizeHint().expandedTo(QSize(1000, 700));
  // The screen limit wins over the minimum: an available area of 1024 x 600 allows 1008 x 552, so
  // a 1000 x 700 window opens at 1000 x 552.
  if (QScreen* s = QGuiApplication::primaryScreen()) size = size.boundedTo(s->availableGeometry().size() - QSize(16, 48));
  resize(size);
  if (!settings_file_.isEmpty()) {
    QSettings settings(settings_file_, QSettings::IniFormat);
    const QByteArray saved = settings.value("MainWindow/Geometry").toByteArray();
    // Has to follow resize() to override the fitted size, which stands when nothing was saved yet.
    if (!saved.isEmpty()) restoreGeometry(saved);
    preferences_ = Preferences::load(settings_file_, user_);
    // Done while the window is built, before it can start a procedure, so the first form already
    // follows the user's setting.
    preferences_.apply();
  }
}

void MainWindow::open_options() {
  auto* dialog = new OptionsDialog(preferences_, this);
  // open() returns at once, so the dialog must outlive this function and deletes itself when
  // closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  // Cancel does not emit accepted, so the old settings then stay in memory, in the library and in
  // the file. The dialog still exists while this handler runs, which makes reading chosen() from
  // it valid.
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    preferences_ = dialog->chosen();
    preferences_.apply();
    preferences_.save(settings_file_, user_);
  });
  dialog->open();
}

QString MainWindow::about_text() const {
  // The box shows this as rich text, so the company and user are escaped; a name containing "<" or
  // "&" would otherwise be taken for markup.
  return tr("<b>%1</b><br>Version %2<br><br>Accounts payable for construction contractors.<br><br>"
            "Company open: %3<br>Signed in as: %4")
      .arg(program_name(), program_version(), company_.toHtmlEscaped(), user_.toHtmlEscaped());
}

void MainWindow::save_geometry() {
  if (settings_file_.isEmpty()) return;
  QSettings settings(settings_file_, QSettings::IniFormat);
  // Qt's own byte format for size and position, readable only by restoreGeometry(); the
  // constructor reads it under the same key.
  settings.setValue("MainWindow/Geometry", saveGeometry());
}

bool MainWindow::run(const std::string& name) {
  const ExportedProcedure* p = registry_.find(name);
  if (!p) return false;
  // The callback runs when the procedure has ended, with an empty text for a normal end. The title
  // is copied into it because the end may come long after this function has returned.
  gui_.start(p->name, p->run, [this, title = q(p->caption).remove('&')](const std::string& error) {
    if (!error.empty()) {
      // Shown without a nested event loop: other procedures' windows keep working.
      auto* box = qt::message_box(QMessageBox::Critical, title, tr("%1 stopped: %2").arg(title, q(error)),
                                  QMessageBox::Ok, this);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->open();
    }
    update_status();
    // Finishes what closeEvent() began: when the last procedure ends, close() raises a second
    // close event, which now finds none running and is accepted. This needs running() to have
    // stopped counting the ended procedure by the time the callback is called.
    if (closing_ && gui_.running() == 0) close();
  });
  // Refreshed straight after the start so that the new procedure is counted.
  update_status();
  return true;
}

void MainWindow::update_status() {
  const int n = gui_.running();
  // The date is read on each call, and calls come when the window is built and when a procedure
  // starts or ends. With two running the last part reads "2 window(s) open" unless a translation
  // supplies plural forms.
  status_->setText(tr("Company: %1    User: %2    Date: %3    %4")
                       .arg(company_, user_, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat),
                            n == 0 ? tr("Ready") : tr("%n window(s) open", "", n)));
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (gui_.running() == 0) {
    // Saved only on the close that goes through, while the window still has its final size and
    // place.
    save_geometry();
    e->accept();
    return;
  }
  // The procedures' windows close first; a window that refuses keeps the program open.
  closing_ = true;
  gui_.close_down();
  // This event is turned down so that the window stays up until its procedures have ended; the
  // callback in run() then asks again.
  e->ignore();
}

} // namespace klv::host
