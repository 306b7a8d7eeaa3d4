// Icons and pictures the window model names: the library's own pictures drawn here (check
// boxes, envelopes and the rest) and files found ignoring case in the icon folders.
#include "qt/icons.hpp"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

namespace klv::qt {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

QPixmap check_box(bool on) {
  const int size = 16;
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QStyleOptionButton opt;
  opt.rect = QRect(0, 0, size, size);
  opt.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
  QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p);
  return pm;
}

// A closed envelope, for the mail and envelope buttons; `stamp` adds a stamp's corner.
QPixmap envelope(bool stamp) {
  const int size = 16;
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(QColor(250, 250, 240));
  p.drawRect(QRectF(1.5, 3.5, 13, 9));
  p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
  p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
  if (stamp) p.fillRect(QRectF(11, 5, 3, 3), QColor(190, 40, 40));
  return pm;
}

// A page with a folded corner and a short label: the stand-in of the pictures that name a
// kind of document ("~pdf.png", "~worddoc.png"...).
QPixmap document(const char* label, QColor colour) {
  const int size = 32;
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath page;
  page.moveTo(5, 1);
  page.lineTo(21, 1);
  page.lineTo(27, 7);
  page.lineTo(27, 31);
  page.lineTo(5, 31);
  page.closeSubpath();
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.drawLine(21, 1, 21, 7);
  p.drawLine(21, 7, 27, 7);
  p.fillRect(QRect(2, 14, 28, 11), colour);
  QFont f = p.font();
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(2, 14, 28, 11), Qt::AlignCenter, QString::fromLatin1(label));
  return pm;
}

// The pointer of a drag over a place that takes it: an arrow with a page under it.
QPixmap drop_pointer() {
  const int size = 24;
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9.5, 11.5, 12, 10));
  QPainterPath arrow;
  arrow.moveTo(1, 1);
  arrow.lineTo(1, 15);
  arrow.lineTo(4.5, 11.5);
  arrow.lineTo(7, 17);
  arrow.lineTo(9, 16);
  arrow.lineTo(6.5, 10.5);
  arrow.lineTo(11, 10.5);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPath(arrow);
  return pm;
}

} // namespace

void Icons::add_folder(const QString& folder) {
  folders_.push_back(folder);
  cache_.clear();
}

QString Icons::find_file(const std::string& name) const {
  std::string file = name;
  if (!file.empty() && file[0] == '~') file.erase(0, 1);
  if (file.empty()) return {};
  const QString wanted = QString::fromStdString(file);
  for (const QString& folder : folders_) {
    QDir dir(folder);
    if (!dir.exists()) continue;
    const QString direct = dir.filePath(wanted);
    if (QFileInfo::exists(direct)) return direct;
    for (const QString& entry : dir.entryList(QDir::Files))
      if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  if (name[0] != '~' && QFileInfo::exists(wanted)) return wanted;
  return {};
}

QIcon Icons::built_in(const std::string& name) const {
  const std::string n = lower(name[0] == '~' ? name.substr(1) : name);
  QStyle* style = QApplication::style();
  if (n == "checkon.ico") return QIcon(check_box(true));
  if (n == "checkoff.ico") return QIcon(check_box(false));
  if (n == "bell.ico" || n == "redlist.ico" || n == "void.ico" || n == "voider.ico")
    return style->standardIcon(QStyle::SP_MessageBoxWarning);
  if (n == "cross.ico") return style->standardIcon(QStyle::SP_DialogCancelButton);
  // The pictures of the message boxes, on windows that show them beside a text.
  if (n == "exclamation.ico") return style->standardIcon(QStyle::SP_MessageBoxWarning);
  if (n == "information.ico") return style->standardIcon(QStyle::SP_MessageBoxInformation);
  if (n == "print.ico" || n == "preview.ico") return style->standardIcon(QStyle::SP_FileDialogContentsView);
  if (n == "lookup.ico") return style->standardIcon(QStyle::SP_FileDialogDetailedView);
  if (n == "calendar.ico") return style->standardIcon(QStyle::SP_FileDialogInfoView);
  if (n == "email.ico") return QIcon(envelope(false));
  if (n == "envelope.ico") return QIcon(envelope(true));
  if (n == "training.ico" || n == "video.ico") return style->standardIcon(QStyle::SP_MediaPlay);
  if (n == "sendto.ico") return style->standardIcon(QStyle::SP_ArrowForward);
  if (n == "map.ico") return QIcon(document("MAP", QColor(40, 130, 70)));
  if (n == "dollar.ico") return QIcon(document("$", QColor(0, 120, 60)));
  if (n == "backup.ico") return style->standardIcon(QStyle::SP_DialogSaveButton);
  // The manual order's move buttons and the list reset.
  if (n == "up.ico") return style->standardIcon(QStyle::SP_ArrowUp);
  if (n == "down.ico") return style->standardIcon(QStyle::SP_ArrowDown);
  if (n == "top.ico") return style->standardIcon(QStyle::SP_MediaSkipBackward);
  if (n == "bottom.ico") return style->standardIcon(QStyle::SP_MediaSkipForward);
  if (n == "resetlist.ico" || n == "reset.ico") return style->standardIcon(QStyle::SP_BrowserReload);
  if (n == "attach.ico" || n == "pdf.ico" || n == "copy.ico") return style->standardIcon(QStyle::SP_FileIcon);
  // Taking an invoice off its payment hold (the hold itself is the warning sign).
  if (n == "full.ico" || n == "fullg.ico" || n == "grnlist.ico") return QIcon(tick(16));
  if (n == "partial.ico" || n == "partialg.ico") return style->standardIcon(QStyle::SP_MediaPause);
  // The payment selection's payment kinds: electronic transfer, handwritten check, credit
  // card and several partial payments.
  if (n == "eft.ico") return QIcon(document("EFT", QColor(30, 110, 170)));
  if (n == "fulleft.ico") return QIcon(document("EFT", QColor(0, 140, 0)));
  if (n == "check.ico") return QIcon(document("CHK", QColor(90, 90, 90)));
  if (n == "cc.ico") return QIcon(document("CC", QColor(150, 60, 150)));
  // A report format's "Add to Favorite Reports".
  if (n == "fave.ico" || n == "favorite.ico") return QIcon(document("FAV", QColor(200, 150, 0)));
  if (n == "multiple.ico") return QIcon(document("1+2", QColor(200, 120, 20)));
  // The attachment preview's pictures of the kinds of file that are no picture.
  if (n == "pdf.png") return QIcon(document("PDF", QColor(190, 30, 30)));
  if (n == "worddoc.png") return QIcon(document("DOC", QColor(40, 80, 170)));
  if (n == "xldoc.png") return QIcon(document("XLS", QColor(30, 120, 60)));
  if (n == "ppdoc.png") return QIcon(document("PPT", QColor(200, 90, 30)));
  if (n == "textfile.png") return QIcon(document("TXT", QColor(100, 100, 100)));
  if (n == "web.png") return QIcon(document("WEB", QColor(30, 130, 170)));
  if (n == "otherfile.png") return QIcon(document("FILE", QColor(120, 120, 120)));
  if (n == "nophoto.gif") return QIcon(document("?", QColor(160, 160, 160)));
  if (n == "drop.cur") return QIcon(drop_pointer());
  return {};
}

QIcon Icons::icon(const std::string& name) {
  if (name.empty()) return {};
  const auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  QIcon out;
  const QString file = find_file(name);
  if (!file.isEmpty()) out = QIcon(file);
  if (out.isNull()) out = built_in(name);
  cache_[name] = out;
  return out;
}

QPixmap Icons::picture(const std::string& name) {
  if (name.empty()) return {};
  const QString file = find_file(name);
  if (!file.isEmpty()) {
    QPixmap pm(file);
    if (!pm.isNull()) return pm;
  }
  const QIcon i = built_in(name);
  return i.isNull() ? QPixmap() : i.pixmap(32, 32);
}

QPixmap Icons::tick(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(0, 140, 0));
  pen.setWidthF(size / 7.0);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath path;
  path.moveTo(size * 0.18, size * 0.55);
  path.lineTo(size * 0.42, size * 0.78);
  path.lineTo(size * 0.84, size * 0.24);
  p.drawPath(path);
  return pm;
}

} // namespace klv::qt
