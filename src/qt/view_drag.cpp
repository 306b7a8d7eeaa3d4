// Drag and drop in the Qt window view: what a drag out of a control carries (between the
// application's windows, or files and text to other programs), the pointers shown, and a
// drop given to the procedure with the control and row it fell on.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;
namespace Key = ui::Key;

// ---- drag and drop -------------------------------------------------------------------------

namespace {
const char* const kDragType = "application/x-klv-drag";
}

std::string WindowView::drag_id_of(const QMimeData* mime, const Item** source) const {
  if (source) *source = nullptr;
  if (!mime) return {};
  if (mime->hasFormat(kDragType)) {
    // "<view>\n<control number>\n<drag id>": drags move between controls of one window.
    const QStringList parts = QString::fromUtf8(mime->data(kDragType)).split('\n');
    if (parts.size() != 3 || parts[0] != QString::number(reinterpret_cast<quintptr>(this))) return {};
    const int number = parts[1].toInt();
    if (number < 1 || number > static_cast<int>(items_.size())) return {};
    if (source) *source = items_[static_cast<std::size_t>(number - 1)].get();
    return parts[2].toStdString();
  }
  if (mime->hasUrls()) return "~FILE";
  return {};
}

WindowView::Item* WindowView::item_at(const QPoint& pos) const {
  QWidget* w = childAt(pos);
  return w ? item_of(w) : nullptr;
}

bool WindowView::accepts_drop(const Item* target, const std::string& id) const {
  if (id.empty()) return false;
  const auto has = [&](const std::vector<std::string>& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  return (target && has(target->drop_ids)) || has(window_drops_);
}

QMimeData* WindowView::drag_data(std::string_view equate) const {
  const Item* source = item_for(window_.find(equate));
  if (!source || source->drag_id.empty()) return nullptr;
  auto* mime = new QMimeData();
  mime->setData(kDragType, QString("%1\n%2\n%3")
                               .arg(reinterpret_cast<quintptr>(this))
                               .arg(source->control->number())
                               .arg(QString::fromStdString(source->drag_id))
                               .toUtf8());
  return mime;
}

QCursor pointer(const std::string& name, Icons& icons) {
  std::string n;
  for (char ch : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (n.find("hand") != std::string::npos) return QCursor(Qt::PointingHandCursor);
  const QPixmap pm = icons.picture(name);
  if (pm.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(pm, 0, 0);
}

QMimeData* outgoing_mime(const ui::OutgoingDrag& drag) {
  auto* mime = new QMimeData();
  QList<QUrl> urls;
  for (const std::string& f : drag.files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
  if (!urls.isEmpty()) mime->setUrls(urls);
  mime->setText(QString::fromStdString(drag.text));
  return mime;
}

void WindowView::start_drag(Item& source) {
  auto* drag = new QDrag(this);
  drag->setMimeData(drag_data(source.control->equate()));
  if (!source.drag_cursor.empty()) {
    // Over a place that takes the drag; elsewhere Qt's no-drop pointer.
    const QPixmap pm = driver_.gui().icons().picture(source.drag_cursor);
    if (!pm.isNull()) {
      drag->setDragCursor(pm, Qt::MoveAction);
      drag->setDragCursor(pm, Qt::CopyAction);
    }
  }
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

void WindowView::dragEnterEvent(QDragEnterEvent* e) {
  const Item* source = nullptr;
  const std::string id = drag_id_of(e->mimeData(), &source);
  if (id.empty()) {
    e->ignore();
    return;
  }
  // The target is decided as the drag moves; a window that takes nothing refuses it here.
  e->acceptProposedAction();
}

void WindowView::dragMoveEvent(QDragMoveEvent* e) {
  const Item* source = nullptr;
  const std::string id = drag_id_of(e->mimeData(), &source);
  if (accepts_drop(item_at(e->position().toPoint()), id)) e->acceptProposedAction();
  else e->ignore();
}

void WindowView::dropEvent(QDropEvent* e) {
  const Item* source = nullptr;
  const std::string id = drag_id_of(e->mimeData(), &source);
  Item* target = item_at(e->position().toPoint());
  if (!accepts_drop(target, id)) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  ui::Control* to = target ? target->control : nullptr;
  if (id == "~FILE" && !source) {
    // Files from the desktop: their full paths, separated by commas.
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls()) paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    act([to, text = paths.join(',').toStdString()](ui::Window& w) {
      ui::Control* c = to ? to : w.focus();
      if (c) w.input_drop(*c, "~FILE", text);
    });
    return;
  }
  if (!source || !to) return;
  long row = 0;
  if (target->table) {
    const QPoint at = target->table->viewport()->mapFrom(this, e->position().toPoint());
    const QModelIndex index = target->table->indexAt(at);
    row = index.isValid() ? index.row() + 1 : 0;
  }
  const int code = (e->modifiers() & Qt::ControlModifier) ? Key::Ctrl : 0;
  ui::Control* from = source->control;
  act([from, to, row, code](ui::Window& w) { w.input_drag(*from, *to, row, code); });
}

} // namespace klv::qt
