// What a list shows copied from the window model (values, colours, icons, styles,
// alignment), so that the view paints without touching the procedure's data.
#include "qt/list_model.hpp"

#include <QFont>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

#include "platform/rt/encoding.hpp"
#include "platform/ui/window.hpp"
#include "qt/icons.hpp"

namespace klv::qt {

namespace {

// The program's texts are Windows-1252; Qt's are Unicode.
QString unicode(const std::string& s) { return QString::fromStdString(rt::cp1252_to_utf8(s)); }
QString trimmed(const std::string& s) { return unicode(s).trimmed(); }

Qt::Alignment alignment(char a) {
  switch (a) {
    case 'R': case 'r': case 'D': case 'd': return Qt::AlignRight | Qt::AlignVCenter;
    case 'C': case 'c': return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Whether a column with an icon leaves room for its text after the icon: the column's
// width less the icon and the text's indent must hold at least a character (4 dialog units).
// A tag column is only as wide as its box ("10L(2)", "12C") or puts its text out of sight
// with an indent past its width ("12L(33)"): its cells show the box alone, never the tag's
// 0/1. A wider column (an id, a page's name) shows its text after the icon.
bool text_beside_icon(const ui::ListColumn& c, int icon_units) {
  return c.width - icon_units - c.indent.value_or(0) >= 4;
}

} // namespace

QColor colour(long value) {
  if (value < 0) return {};
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

RowSpan rows_to_copy(long total, long selected, bool moved, long top, long shown) {
  if (total <= kWholeList) return {1, std::max(total, 0L)};
  shown = std::clamp(shown, 20L, 1000L);
  long first = top >= 1 ? top - shown : 1 - shown;
  long last = (top >= 1 ? top : 1) + 2 * shown;
  if (selected >= 1 && (moved || top < 1) && (selected < first + shown || selected > last - shown)) {
    first = selected - shown - 1;
    last = selected + shown + 1;
  }
  first = std::max(first, 1L);
  last = std::min(last, total);
  return {first, last - first + 1};
}

SourceSnapshot take_snapshot(const ui::Control& c) {
  return take_snapshot(c, 1, c.kind() == ui::ControlKind::List ? c.row_count() : 0);
}

SourceSnapshot take_snapshot(const ui::Control& c, long first, long count) {
  SourceSnapshot s;
  if (c.kind() == ui::ControlKind::List) {
    const auto& format = c.format;
    s.rows = c.row_count();
    s.first = std::max(first, 1L);
    s.held = std::clamp(count, 0L, std::max(s.rows - s.first + 1, 0L));
    s.columns = format.columns.empty() ? 1 : static_cast<int>(format.columns.size());
    const std::size_t cells = static_cast<std::size_t>(s.held) * static_cast<std::size_t>(s.columns);
    s.text.resize(cells);
    s.fg.assign(cells, -1);
    s.bg.assign(cells, -1);
    s.sfg.assign(cells, -1);
    s.sbg.assign(cells, -1);
    s.icon.resize(cells);
    s.style.assign(cells, 0);
    for (long r = s.first; r < s.first + s.held; ++r)
      for (int col = 1; col <= s.columns; ++col) {
        const std::size_t at = static_cast<std::size_t>((r - s.first) * s.columns + (col - 1));
        s.text[at] = c.cell(r, col);
        if (format.columns.empty()) continue;
        const ui::ListColumn& lc = format.columns[static_cast<std::size_t>(col - 1)];
        if (lc.colour_field) {
          s.fg[at] = c.cell_colour(r, col, 0);
          s.bg[at] = c.cell_colour(r, col, 1);
          s.sfg[at] = c.cell_colour(r, col, 2);
          s.sbg[at] = c.cell_colour(r, col, 3);
        }
        if (lc.icon_field) s.icon[at] = c.cell_icon(r, col);
        if (lc.style_field) s.style[at] = c.cell_style(r, col);
      }
    return s;
  }
  // Drop lists and combos: the choices, and the row colours of a source with colours.
  s.rows = c.choice_count();
  s.choices.reserve(static_cast<std::size_t>(s.rows));
  for (long i = 1; i <= s.rows; ++i) s.choices.push_back(c.choice_text(i));
  if (c.source && !c.format.columns.empty() && c.format.columns[0].colour_field) {
    s.columns = 1;
    for (long i = 1; i <= s.rows; ++i) {
      s.fg.push_back(c.cell_colour(i, 1, 0));
      s.bg.push_back(c.cell_colour(i, 1, 1));
    }
  }
  return s;
}

bool ListModel::read(const ui::Control& list, const SourceSnapshot& rows_in, Icons& icons, int icon_units) {
  std::vector<ListColumnView> cols;
  const auto& format = list.format;
  if (format.columns.empty()) {
    cols.push_back({});
  } else {
    const bool grouped = !format.groups.empty();
    for (std::size_t i = 0; i < format.columns.size(); ++i) {
      const ui::ListColumn& c = format.columns[i];
      ListColumnView v;
      v.header = unicode(c.header.value_or(""));
      if (grouped) {
        if (c.group >= 0 && static_cast<std::size_t>(c.group) < format.groups.size()) {
          const ui::ListGroup& g = format.groups[static_cast<std::size_t>(c.group)];
          v.group = c.group;
          v.group_header = unicode(g.header.value_or(""));
          v.group_align = alignment(g.header_align);
        }
      }
      v.align = alignment(c.align);
      v.header_align = c.header_align ? alignment(c.header_align) : v.align;
      v.width = c.width;
      v.resizable = c.has_flag('M');
      cols.push_back(v);
    }
  }
  // Columns whose cells show their icon alone.
  std::vector<char> icon_alone(cols.size(), 0);
  for (std::size_t i = 0; i < format.columns.size() && i < icon_alone.size(); ++i)
    icon_alone[i] = format.columns[i].icon_field != 0 && !text_beside_icon(format.columns[i], icon_units);
  const long n = rows_in.held;
  std::vector<std::vector<ListCell>> rows;
  rows.reserve(static_cast<std::size_t>(n));
  const int ncols = static_cast<int>(cols.size());
  for (long r = 1; r <= n; ++r) {
    std::vector<ListCell> row;
    row.reserve(cols.size());
    for (int c = 1; c <= ncols; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * rows_in.columns + (c - 1));
      ListCell cell;
      if (c <= rows_in.columns && !icon_alone[static_cast<std::size_t>(c - 1)]) cell.text = trimmed(rows_in.text[at]);
      if (!format.columns.empty() && c <= rows_in.columns) {
        const ui::ListColumn& col = format.columns[static_cast<std::size_t>(c - 1)];
        if (col.colour_field) {
          cell.fg = colour(rows_in.fg[at]);
          cell.bg = colour(rows_in.bg[at]);
          cell.selected_fg = colour(rows_in.sfg[at]);
          cell.selected_bg = colour(rows_in.sbg[at]);
        }
        if (col.icon_field) cell.icon = icons.icon(rows_in.icon[at]);
        if (col.style_field) cell.style = static_cast<int>(rows_in.style[at]);
      }
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  const bool columns_changed = cols != columns_;
  const int total = static_cast<int>(rows_in.rows);
  const int first = static_cast<int>(rows_in.first - 1);
  if (columns_changed || total != total_) {
    beginResetModel();
    columns_ = std::move(cols);
    rows_ = std::move(rows);
    first_ = first;
    total_ = total;
    endResetModel();
    return columns_changed;
  }
  if (first != first_ || rows != rows_) {
    rows_ = std::move(rows);
    first_ = first;
    if (total_ > 0) emit dataChanged(index(0, 0), index(total_ - 1, columnCount() - 1));
  }
  return false;
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : total_; }

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const ListCell* ListModel::cell(int row, int column) const {
  if (row < first_ || row >= first_ + held() || column < 0 || column >= columnCount()) return nullptr;
  return &rows_[static_cast<std::size_t>(row - first_)][static_cast<std::size_t>(column)];
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  const ListCell* c = cell(index.row(), index.column());
  if (!c) return {};
  switch (role) {
    case Qt::DisplayRole: return c->text;
    case Qt::TextAlignmentRole: return QVariant::fromValue(columns_[static_cast<std::size_t>(index.column())].align);
    case Qt::ForegroundRole: return c->fg.isValid() ? QVariant(c->fg) : QVariant();
    case Qt::BackgroundRole: return c->bg.isValid() ? QVariant(c->bg) : QVariant();
    case Qt::DecorationRole: return c->icon.isNull() ? QVariant() : QVariant(c->icon);
    case Qt::FontRole:
      if (c->style == 2) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case SelectedFg: return c->selected_fg.isValid() ? QVariant(c->selected_fg) : QVariant();
    case SelectedBg: return c->selected_bg.isValid() ? QVariant(c->selected_bg) : QVariant();
    default: return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ListColumnView& c = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return c.header;
  if (role == Qt::TextAlignmentRole) {
    // Under group headers every column's heading stands in the lower row.
    if (!two_header_rows()) return QVariant::fromValue(c.header_align);
    return QVariant::fromValue((c.header_align & Qt::AlignHorizontal_Mask) | Qt::AlignBottom);
  }
  return {};
}

bool ListModel::two_header_rows() const {
  return std::any_of(columns_.begin(), columns_.end(), [](const auto& v) { return v.group >= 0 && !v.header.isEmpty(); });
}

const ListModel* ListHeader::list() const { return dynamic_cast<const ListModel*>(model()); }

bool ListHeader::grouped() const {
  const ListModel* m = list();
  return m && std::any_of(m->columns().begin(), m->columns().end(), [](const auto& v) { return v.group >= 0; });
}

QSize ListHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  const ListModel* m = list();
  if (m && m->two_header_rows()) s.setHeight(s.height() + fontMetrics().height() + 2);  // the row of group headings
  return s;
}

void ListHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
  const ListModel* m = list();
  if (!m || !grouped() || section < 0 || section >= m->columnCount()) {
    QHeaderView::paintSection(painter, rect, section);
    return;
  }
  const auto& cols = m->columns();
  const ListColumnView& c = cols[static_cast<std::size_t>(section)];
  if (c.group < 0) {
    QHeaderView::paintSection(painter, rect, section);
    return;
  }
  // The group's columns, and the stretch of header they cover (the group's heading is
  // painted once across it, each section painting its own part).
  int first = section, last = section;
  while (first > 0 && cols[static_cast<std::size_t>(first - 1)].group == c.group) --first;
  while (last + 1 < static_cast<int>(cols.size()) && cols[static_cast<std::size_t>(last + 1)].group == c.group) ++last;
  int left = rect.left(), right = rect.right();
  bool own_headings = false;
  for (int i = first; i <= last; ++i) {
    own_headings = own_headings || !cols[static_cast<std::size_t>(i)].header.isEmpty();
    if (isSectionHidden(i)) continue;
    left = std::min(left, rect.left() + sectionViewportPosition(i) - sectionViewportPosition(section));
    right = std::max(right, rect.left() + sectionViewportPosition(i) - sectionViewportPosition(section) + sectionSize(i) - 1);
  }
  // The lower row is as high as a header of one row.
  const int band = own_headings ? std::max(1, rect.height() - QHeaderView::sizeHint().height()) : rect.height();
  if (own_headings) {
    QHeaderView::paintSection(painter, rect.adjusted(0, band, 0, 0), section);
  }
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = QRect(left, rect.top(), right - left + 1, band);
  opt.section = section;
  opt.text = c.group_header;
  opt.textAlignment = (c.group_align & Qt::AlignHorizontal_Mask) | (own_headings || !m->two_header_rows() ? Qt::AlignVCenter : Qt::AlignBottom);
  opt.position = QStyleOptionHeader::Middle;
  if (isEnabled()) opt.state |= QStyle::State_Enabled;
  if (window()->isActiveWindow()) opt.state |= QStyle::State_Active;
  painter->save();
  painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), band), Qt::IntersectClip);
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  painter->restore();
}

void ListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!(option->state & QStyle::State_Selected)) return;
  const QVariant fg = index.data(ListModel::SelectedFg);
  const QVariant bg = index.data(ListModel::SelectedBg);
  // A row's own selected text colour goes with its own selected fill; on the desktop's
  // highlight the text takes the highlight's text colour, so that it always reads (a light
  // colour meant for a white list would vanish on the blue bar).
  if (!bg.isValid()) return;
  option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
  if (fg.isValid()) option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
}

} // namespace klv::qt
