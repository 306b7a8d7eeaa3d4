// klvap-desktop: opens a company, signs a user in and offers the library's procedures.
//
//   klvap-desktop [--company DIR] [--user U] [--run ProcName]
#include <CLI/CLI.hpp>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <exception>
#include <memory>

#include "host/desktop/desktop.hpp"
#include "qt/gui.hpp"
#include "qt/path_lines.hpp"

#include "klvdata/company.hpp"
#include "klvdata/globals.hpp"
#include "siblings/klvdata/server_silence.hpp"
#include "platform/abc/ini_class.hpp"
#include "platform/ui/window_manager.hpp"

#include <cstdio>

#include "demo/demo_history.hpp"
#include "klvap/exports.hpp"
#include "klvap/frame/EditPopupMenu.hpp"
#include "klvap/KLVAP_INIT.hpp"
#include "klvap/vendors/ToggleEasyAutoEntryAP.hpp"
#include "platform/abc/calculator.hpp"
#include "platform/abc/spell.hpp"
#include "platform/ui/clipboard.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("klvap-desktop");

  CLI::App cli{"Accounts payable for construction contractors: the desktop"};
  std::string company = "companies/demo";
  std::string user;
  std::string run;
  cli.add_option("-c,--company", company, "company folder to open");
  cli.add_option("-u,--user", user, "user to sign in (the password is asked for)");
  cli.add_option("-r,--run", run, "procedure to start at once");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }

  klv::qt::Gui gui;
  // A database server that keeps the opening waiting is asked about in a box from the
  // start (the library installs the same question again when it starts).
  klvdata_lib::InstallServerSilenceQuestion(true);
  // The demo company a person asks for comes with its posted history.
  auto accounts = klv::host::company_accounts(
      [](const klvdata::demo::DemoOptions& options) { klvap::post_demo_history(options); });
  const QString folder = QDir(QString::fromStdString(company)).absolutePath();
  gui.icons().add_folder(folder);
  gui.icons().add_folder(QDir(QApplication::applicationDirPath()).filePath("pictures"));

  if (!accounts->is_company(folder.toStdString())) {
    const std::unique_ptr<QMessageBox> question(klv::host::no_company_question(folder));
    if (question->exec() != QMessageBox::Yes) return 0;
    klv::host::DemoPasswordDialog ask(folder);
    if (ask.exec() != QDialog::Accepted) return 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto made = accounts->create_demo(folder.toStdString(), ask.password().toStdString());
    QApplication::restoreOverrideCursor();
    if (!made.ok) {
      const std::unique_ptr<QMessageBox> failed(klv::qt::message_box(
          QMessageBox::Critical, "Accounts Payable", QString::fromStdString(made.message), QMessageBox::Ok, nullptr,
          {folder}));
      failed->exec();
      return 1;
    }
  } else if (const auto opened = accounts->open(folder.toStdString()); !opened.ok) {
    const std::unique_ptr<QMessageBox> failed(klv::qt::message_box(
        QMessageBox::Critical, "Accounts Payable", QString::fromStdString(opened.message), QMessageBox::Ok, nullptr,
        {folder}));
    failed->exec();
    return 1;
  }

  if (const QString warning = klv::host::schema_problems_warning(accounts->schema_problems()); !warning.isEmpty())
    QMessageBox::warning(nullptr, "Accounts Payable", warning);
  // The check of the company file runs behind the windows (seconds on a large company):
  // its word about damage comes when it has found it.
  klv::host::warn_when_damaged(*accounts, &app);

  const QString company_name = QString::fromStdString(accounts->company_name()).trimmed();
  klv::host::SignInDialog sign_in(*accounts, company_name, QString::fromStdString(user));
  if (sign_in.exec() != QDialog::Accepted) {
    accounts->close();
    return 0;
  }

  // Windows without a place of their own keep it in the company's ini file; they go back
  // to it when they open only while the company's setting to preserve window locations
  // is on.
  klv::abc::INIClass window_places(QDir(folder).filePath(klvdata::CompanyIniName).toStdString());
  klv::ui::set_default_positions(&window_places);
  klv::ui::set_preserve_window_locations(klvdata::PRESERVEWINDOWLOCATIONS != 0);
  struct ForgetWindowPlaces {
    ~ForgetWindowPlaces() { klv::ui::set_default_positions(nullptr); }
  } forget_window_places;
  // The library adopts no managers of the host's: it keeps its own error and ini managers.
  KLVAP_INIT(nullptr, nullptr);
  // The edit menu works on the desktop's clipboard and the mouse's place; F7 checks the
  // spelling with the dictionaries under the control folder; the auto-entry aid keeps the
  // signed-in user's own values.
  klvap::SetDesktopServices({klv::ui::clipboard_text, klv::ui::set_clipboard_text,
                             [](const klv::ui::Window& w) -> std::optional<klvap::MousePosition> {
                               const auto p = klv::ui::mouse_position(w);
                               if (!p) return std::nullopt;
                               return klvap::MousePosition{p->x, p->y};
                             }});
  static klv::abc::SpellCheckClass spelling;
  if (spelling.Init(klvdata::CONTROLPATH.c_str())) spelling.Install();
  klv::abc::GCalc().Install();
  klvap::ToggleEasyAutoEntryAP();
  klvap::EasyAutoEntry().SetUser(klvdata::USERID.clipped());
  auto& registry = klv::host::ProcedureRegistry::instance();
  for (const klvap::ExportedProcedure& p : klvap::ExportedProcedures()) {
    try {
      registry.add({p.name, p.group, p.caption, p.run});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "klvap-desktop: %s\n", e.what());
    }
  }
  // The main window's size and place are the person's, kept with their settings.
  const QString settings_folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(settings_folder);
  klv::host::MainWindow window(gui, registry, company_name, QString::fromStdString(accounts->user_id()).trimmed(),
                               nullptr, QDir(settings_folder).filePath("desktop.ini"));
  window.show();
  if (!run.empty() && !window.run(run)) {
    QMessageBox::warning(&window, "Accounts Payable",
                         QString("There is no procedure named %1.").arg(QString::fromStdString(run)));
  }
  const int result = app.exec();
  KLVAP_KILL();
  accounts->close();
  return result;
}
