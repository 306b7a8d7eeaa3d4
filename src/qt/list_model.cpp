#include "qt/list_model.hpp"

#include <QFont>

#include "platform/ui/window.hpp"
#include "qt/icons.hpp"

namespace klv::qt {

namespace {

QString trimmed(const std::string& s) { return QString::fromStdString(s).trimmed(); }

Qt::Alignment alignment(char a) {
  switch (a) {
    case 'R': case 'r': case 'D': case 'd': return Qt::AlignRight | Qt::AlignVCenter;
    case 'C': case 'c': return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

} // namespace

QColor colour(long value) {
  if (value < 0) return {};
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

bool ListModel::read(const ui::Control& list, Icons& icons) {
  std::vector<ListColumnView> cols;
  const auto& format = list.format;
  if (format.columns.empty()) {
    cols.push_back({});
  } else {
    const bool grouped = !format.groups.empty();
    for (std::size_t i = 0; i < format.columns.size(); ++i) {
      const ui::ListColumn& c = format.columns[i];
      ListColumnView v;
      v.header = QString::fromStdString(c.header.value_or(""));
      if (grouped) {
        QString top;
        if (c.group >= 0) {
          const ui::ListGroup& g = format.groups[static_cast<std::size_t>(c.group)];
          if (g.first == static_cast<int>(i)) top = QString::fromStdString(g.header.value_or(""));
        }
        v.header = top + "\n" + v.header;
      }
      v.align = alignment(c.align);
      v.header_align = c.header_align ? alignment(c.header_align) : v.align;
      v.width = c.width;
      v.resizable = c.has_flag('M');
      cols.push_back(v);
    }
  }
  const long n = list.row_count();
  std::vector<std::vector<ListCell>> rows;
  rows.reserve(static_cast<std::size_t>(n));
  const int ncols = static_cast<int>(cols.size());
  for (long r = 1; r <= n; ++r) {
    std::vector<ListCell> row;
    row.reserve(cols.size());
    for (int c = 1; c <= ncols; ++c) {
      ListCell cell;
      cell.text = trimmed(list.cell(r, c));
      if (!format.columns.empty()) {
        const ui::ListColumn& col = format.columns[static_cast<std::size_t>(c - 1)];
        if (col.colour_field) {
          cell.fg = colour(list.cell_colour(r, c, 0));
          cell.bg = colour(list.cell_colour(r, c, 1));
          cell.selected_fg = colour(list.cell_colour(r, c, 2));
          cell.selected_bg = colour(list.cell_colour(r, c, 3));
        }
        if (col.icon_field) cell.icon = icons.icon(list.cell_icon(r, c));
        if (col.style_field) cell.style = static_cast<int>(list.cell_style(r, c));
      }
      row.push_back(std::move(cell));
    }
    rows.push_back(std::move(row));
  }
  const bool columns_changed = cols != columns_;
  if (columns_changed || rows.size() != rows_.size()) {
    beginResetModel();
    columns_ = std::move(cols);
    rows_ = std::move(rows);
    endResetModel();
    return columns_changed;
  }
  if (rows != rows_) {
    rows_ = std::move(rows);
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
  return false;
}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const ListCell* ListModel::cell(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return &rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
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
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.header_align);
  return {};
}

void ListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!(option->state & QStyle::State_Selected)) return;
  const QVariant fg = index.data(ListModel::SelectedFg);
  const QVariant bg = index.data(ListModel::SelectedBg);
  if (fg.isValid()) option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
  if (bg.isValid()) option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
}

} // namespace klv::qt
