// Message boxes, pop-up menus and the file dialog on the GUI thread, each window-modal over
// its parent without a nested event loop, answered once through its callback.
#include "qt/dialog_boxes.hpp"

#include <QCalendarWidget>
#include <QDialog>
#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QMenu>
#include <QMessageBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QScreen>
#include <QSpacerItem>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>

#include "platform/rt/date.hpp"
#include "platform/rt/encoding.hpp"
#include "platform/ui/dialogs.hpp"
#include "qt/icons.hpp"
#include "qt/path_lines.hpp"

namespace klv::qt {

namespace {

// The program's texts are Windows-1252; Qt's are Unicode.
QString q(const std::string& s) { return QString::fromStdString(rt::cp1252_to_utf8(s)); }
std::string text_of(const QString& s) { return rt::utf8_to_cp1252(s.toStdString()); }

void modal_over(QWidget* dialog, QWidget* parent) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

// Opens the box or dialog and gives it the keyboard.
void open_over(QDialog* dialog) {
  dialog->open();
  take_keyboard(dialog);
}

} // namespace

void take_keyboard(QWidget* dialog) {
  dialog->raise();
  dialog->activateWindow();
}

QWidget* show_message(QWidget* parent, const ui::MessageBox& box, Icons& icons, std::function<void(int)> answer) {
  auto* m = new QMessageBox(parent);
  modal_over(m, parent);
  m->setWindowTitle(q(box.title));
  QString text;
  const auto lines = box.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + q(lines[i]);
  set_message_text(*m, text);
  switch (box.icon) {
    case ui::MessageIcon::Information: case ui::MessageIcon::Asterisk: m->setIcon(QMessageBox::Information); break;
    case ui::MessageIcon::Question: m->setIcon(QMessageBox::Question); break;
    case ui::MessageIcon::Exclamation: m->setIcon(QMessageBox::Warning); break;
    case ui::MessageIcon::Hand: m->setIcon(QMessageBox::Critical); break;
    case ui::MessageIcon::Tick: m->setIconPixmap(Icons::tick(40)); break;
    case ui::MessageIcon::Custom: {
      const QPixmap pm = icons.picture(box.icon_name);
      if (!pm.isNull()) m->setIconPixmap(pm.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      break;
    }
    case ui::MessageIcon::None: break;
  }
  auto answers = std::make_shared<std::map<QAbstractButton*, int>>();
  std::vector<QPushButton*> buttons;
  std::vector<QPushButton*> nos;
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    QPushButton* b = m->addButton(q(box.buttons[i]), QMessageBox::ActionRole);
    const int value = i < box.answers.size() ? box.answers[i] : static_cast<int>(i) + 1;
    (*answers)[b] = value;
    buttons.push_back(b);
    if (box.closed_answer != 0 && value == box.closed_answer) m->setEscapeButton(b);
    if (ui::strip_access_key(box.buttons[i]) == "No") nos.push_back(b);
  }
  // A question without a Cancel ("&Yes|&No": "Are you sure you want to cancel?", "Confirm
  // Delete") is answered No by Escape and by the title bar's close box, as a person backing
  // out of it means; otherwise both did nothing, and the close box on the frame was dead.
  int closed = box.closed_answer;
  if (closed == 0 && nos.size() == 1) {
    m->setEscapeButton(nos.front());
    closed = (*answers)[nos.front()];
  }
  if (box.default_button >= 1 && box.default_button <= static_cast<int>(buttons.size()))
    m->setDefaultButton(buttons[static_cast<std::size_t>(box.default_button - 1)]);
  // The box is at least as wide as its title, with room for the title bar's icon and
  // buttons, so the window manager never elides it ("Accounts ... ce Export"); a message
  // box takes no minimum width of its own, a spacer across its grid does.
  if (auto* grid = qobject_cast<QGridLayout*>(m->layout())) {
    QFont bold = m->font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(m->windowTitle()) + 140;
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int width = screen ? std::min(wanted, screen->availableGeometry().width() * 3 / 4) : wanted;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  QObject::connect(m, &QDialog::finished, m, [m, answers, closed, answer](int) {
    QAbstractButton* b = m->clickedButton();
    const auto it = b ? answers->find(b) : answers->end();
    answer(it != answers->end() ? it->second : closed);
  });
  open_over(m);
  return m;
}

QWidget* show_popup(QWidget* parent, QPoint at, const ui::PopupMenu& menu, std::function<void(int)> answer) {
  auto* m = new QMenu(parent);
  m->setAttribute(Qt::WA_DeleteOnClose);
  auto answered = std::make_shared<bool>(false);
  for (const ui::PopupItem& item : menu.items) {
    if (item.separator) {
      m->addSeparator();
      continue;
    }
    QString text = q(item.text);
    if (!item.accelerator.empty()) text += "\t" + q(item.accelerator);
    QAction* a = m->addAction(text);
    a->setEnabled(!item.disabled);
    if (item.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    const int number = item.number;
    QObject::connect(a, &QAction::triggered, m, [answered, answer, number] {
      if (*answered) return;
      *answered = true;
      answer(number);
    });
  }
  QObject::connect(m, &QMenu::aboutToHide, m, [answered, answer] {
    // An item's triggered signal follows the hiding; answer 0 only when none came.
    QTimer::singleShot(0, [answered, answer] {
      if (*answered) return;
      *answered = true;
      answer(0);
    });
  });
  m->popup(at);
  return m;
}

namespace {

// The file dialog's types and pictures, told by a file's name alone. Qt's own reads the
// beginning of every file whose name says nothing of its type: the company's database
// and its "-wal" and "-shm" beside it, in the company folder where many dialogs start.
// The engine's locks on those files belong to the process, and closing any other
// descriptor of a file lets them all go: with them gone, another station may restart
// or remove the log under this station's connection, and the file is damaged.
class NamedTypes final : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (!info.isFile()) return QAbstractFileIconProvider::icon(info);
    const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    QIcon i = QIcon::fromTheme(mime.iconName());
    if (i.isNull()) i = QIcon::fromTheme(mime.genericIconName());
    return i.isNull() ? icon(File) : i;
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QAbstractFileIconProvider::type(info);
    const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QMimeDatabase mimes_;
};

}  // namespace

QWidget* show_file_dialog(QWidget* parent, const ui::FileDialog& dialog, std::function<void(bool, std::string)> answer) {
  auto* d = new QFileDialog(parent, q(dialog.title));
  modal_over(d, parent);
  d->setOption(QFileDialog::DontUseNativeDialog);
  static NamedTypes named_types;  // read from the dialogs' own threads: it keeps no state
  d->setIconProvider(&named_types);
  QStringList filters;
  for (const auto& [description, patterns] : dialog.filters()) {
    QString p = q(patterns);
    p.replace(';', ' ');
    filters << q(description) + " (" + p + ")";
  }
  if (!filters.isEmpty()) d->setNameFilters(filters);
  if (dialog.folders) {
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
  } else if (dialog.save) {
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
  } else {
    d->setFileMode(dialog.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  const QString start = q(dialog.file).trimmed();
  if (!start.isEmpty()) {
    const QFileInfo info(start);
    if (info.isDir()) {
      d->setDirectory(start);
    } else {
      if (info.dir().exists()) d->setDirectory(info.absolutePath());
      d->selectFile(info.fileName());
    }
  }
  // Large enough for its columns, the name taking what the size, type and date leave:
  // opened at its small default size every column was cut.
  if (const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QRect room = screen->availableGeometry();
    d->resize(std::min(880, room.width() * 9 / 10), std::min(520, room.height() * 8 / 10));
  }
  if (auto* tree = d->findChild<QTreeView*>("treeView")) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    for (int i = 0; i < header->count(); ++i)
      header->setSectionResizeMode(i, i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
  const bool multiple = dialog.multiple && !dialog.folders;
  QObject::connect(d, &QDialog::finished, d, [d, answer, multiple](int result) {
    const QStringList files = d->selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty()) {
      answer(false, {});
      return;
    }
    if (multiple && files.size() > 1) {
      QString out = QFileInfo(files.first()).absolutePath();
      for (const QString& f : files) out += "|" + QFileInfo(f).fileName();
      answer(true, text_of(out));
      return;
    }
    answer(true, text_of(files.first()));
  });
  open_over(d);
  return d;
}

QWidget* show_calendar(QWidget* parent, const ui::CalendarDialog& dialog, std::function<void(bool, rt::Date)> answer) {
  auto* d = new QDialog(parent);
  modal_over(d, parent);
  d->setWindowTitle(q(dialog.title));
  auto* layout = new QVBoxLayout(d);
  auto* cal = new QCalendarWidget(d);
  cal->setObjectName("calendar");
  cal->setGridVisible(true);
  const rt::Date start = dialog.date > 0 ? dialog.date : rt::today();
  cal->setSelectedDate(QDate(static_cast<int>(rt::year(start)), static_cast<int>(rt::month(start)),
                             static_cast<int>(rt::day(start))));
  layout->addWidget(cal);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  QObject::connect(cal, &QCalendarWidget::activated, d, &QDialog::accept);
  QObject::connect(d, &QDialog::finished, d, [cal, answer](int result) {
    const QDate day = cal->selectedDate();
    if (result != QDialog::Accepted || !day.isValid()) {
      answer(false, 0);
      return;
    }
    answer(true, rt::date(day.month(), day.day(), day.year()));
  });
  open_over(d);
  return d;
}

QWidget* show_printer_dialog(QWidget* parent, const ui::PrinterDialog& dialog,
                             std::function<void(bool, std::string)> answer) {
  auto* d = new QDialog(parent);
  modal_over(d, parent);
  d->setWindowTitle(q(dialog.title));
  auto* layout = new QVBoxLayout(d);
  layout->addWidget(new QLabel(QObject::tr("Printer:"), d));
  auto* list = new QListWidget(d);
  list->setObjectName("printers");
  const QStringList names = QPrinterInfo::availablePrinterNames();
  const QString current = q(dialog.printer).trimmed();
  const QString fallback = QPrinterInfo::defaultPrinterName();
  for (const QString& n : names) {
    auto* item = new QListWidgetItem(n, list);
    if (n == current || (current.isEmpty() && n == fallback)) list->setCurrentItem(item);
  }
  layout->addWidget(list);
  if (names.isEmpty()) layout->addWidget(new QLabel(QObject::tr("No printers are set up on this computer."), d));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  layout->addWidget(buttons);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(list->currentItem() != nullptr);
  QObject::connect(list, &QListWidget::currentItemChanged, ok, [ok](QListWidgetItem* now) { ok->setEnabled(now != nullptr); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  QObject::connect(d, &QDialog::finished, d, [list, answer](int result) {
    if (result != QDialog::Accepted || !list->currentItem()) {
      answer(false, {});
      return;
    }
    answer(true, text_of(list->currentItem()->text()));
  });
  open_over(d);
  return d;
}

} // namespace klv::qt
