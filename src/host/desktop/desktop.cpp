#include "host/desktop/desktop.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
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
#include "qt/gui.hpp"

namespace klv::host {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}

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
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { try_sign_in(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  (user.isEmpty() ? user_ : password_)->setFocus();
}

QString SignInDialog::user() const { return user_->text().trimmed(); }

void SignInDialog::try_sign_in() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const AccountResult r = accounts_.sign_in(user().toStdString(), password_->text().toStdString());
  QApplication::restoreOverrideCursor();
  if (r.ok) {
    accept();
    return;
  }
  error_->setText(q(r.message));
  error_->show();
  password_->clear();
  password_->setFocus();
}

// ---- the demo company's password -----------------------------------------------------------

DemoPasswordDialog::DemoPasswordDialog(const QString& folder, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Create the Demo Company"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(tr("The demo company will be created in %1.\nIts users ADM and CLK sign in with this password:")
                              .arg(folder),
                          this);
  text->setWordWrap(true);
  layout->addWidget(text);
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
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { check(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString DemoPasswordDialog::password() const { return first_->text(); }

void DemoPasswordDialog::check() {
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

MainWindow::MainWindow(qt::Gui& gui, const ProcedureRegistry& registry, QString company, QString user, QWidget* parent)
    : QMainWindow(parent), gui_(gui), registry_(registry), company_(std::move(company)), user_(std::move(user)) {
  setWindowTitle(tr("Accounts Payable - %1").arg(company_));
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("E&xit"), this, &QWidget::close);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* heading = new QLabel(tr("%1\nSigned in as %2").arg(company_, user_), central);
  QFont f = heading->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  f.setBold(true);
  heading->setFont(f);
  layout->addWidget(heading);
  tree_ = new QTreeWidget(central);
  tree_->setObjectName("procedures");
  tree_->setHeaderLabels({tr("Task"), tr("Procedure")});
  tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tree_->header()->setStretchLastSection(false);
  tree_->setColumnWidth(1, 200);
  layout->addWidget(tree_);

  bool any = false;
  for (const std::string& group : ProcedureRegistry::groups()) {
    const auto procedures = registry_.in_group(group);
    if (procedures.empty()) continue;
    any = true;
    QMenu* menu = menuBar()->addMenu(q(group));
    auto* node = new QTreeWidgetItem(tree_, {q(group)});
    QFont bold = node->font(0);
    bold.setBold(true);
    node->setFont(0, bold);
    for (const ExportedProcedure& p : procedures) {
      menu->addAction(q(p.caption), this, [this, name = p.name] { run(name); });
      auto* item = new QTreeWidgetItem(node, {q(p.caption).remove('&'), q(p.name)});
      item->setData(0, Qt::UserRole, q(p.name));
    }
    node->setExpanded(true);
  }
  if (!any) {
    auto* none = new QTreeWidgetItem(tree_, {tr("No procedures are available yet.")});
    none->setDisabled(true);
  }
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const QString name = item->data(0, Qt::UserRole).toString();
    if (!name.isEmpty()) run(name.toStdString());
  });
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About"), this, [this] {
    QMessageBox::about(this, tr("About"), tr("Accounts payable for construction contractors."));
  });
  setCentralWidget(central);
  status_ = new QLabel(this);
  statusBar()->addWidget(status_);
  update_status();
  resize(560, 420);
}

bool MainWindow::run(const std::string& name) {
  const ExportedProcedure* p = registry_.find(name);
  if (!p) return false;
  gui_.start(p->name, p->run, [this, title = p->name](const std::string& error) {
    if (!error.empty()) {
      // Shown without a nested event loop: other procedures' windows keep working.
      auto* box = new QMessageBox(QMessageBox::Critical, q(title), tr("%1 stopped: %2").arg(q(title), q(error)),
                                  QMessageBox::Ok, this);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->open();
    }
    update_status();
    if (closing_ && gui_.running() == 0) close();
  });
  update_status();
  return true;
}

void MainWindow::update_status() {
  const int n = gui_.running();
  status_->setText(tr("Company: %1    User: %2    %3").arg(company_, user_, n == 0 ? tr("Ready") : tr("%n task(s) open", "", n)));
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (gui_.running() == 0) {
    e->accept();
    return;
  }
  // The procedures' windows close first; a window that refuses keeps the program open.
  closing_ = true;
  gui_.close_down();
  e->ignore();
}

} // namespace klv::host
