#pragma once
// What a list shows, copied from the window model while the procedure waits, so that the
// view can paint at any time without touching the procedure's data.
#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>
#include <vector>

namespace klv::ui {
class Control;
}

namespace klv::qt {

class Icons;

struct ListCell {
  QString text;
  QColor fg, bg, selected_fg, selected_bg;  // invalid: the list's own
  QIcon icon;
  int style = 0;                             // 2: bold
  bool operator==(const ListCell& o) const {
    return text == o.text && fg == o.fg && bg == o.bg && selected_fg == o.selected_fg &&
           selected_bg == o.selected_bg && icon.cacheKey() == o.icon.cacheKey() && style == o.style;
  }
};

struct ListColumnView {
  QString header;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  Qt::Alignment header_align = Qt::AlignLeft | Qt::AlignVCenter;
  int width = 0;       // dialog units; 0 hides the column
  bool resizable = false;
  bool operator==(const ListColumnView& o) const {
    return header == o.header && align == o.align && header_align == o.header_align && width == o.width &&
           resizable == o.resizable;
  }
};

// A colour of the window system (red + 256 green + 65536 blue); -1 (or below 0): none.
QColor colour(long value);

class ListModel : public QAbstractTableModel {
 public:
  enum Role { SelectedFg = Qt::UserRole + 1, SelectedBg };
  using QAbstractTableModel::QAbstractTableModel;

  // Copies the list's columns and rows from the control. Only while the procedure waits.
  // Answers whether the columns changed.
  bool read(const ui::Control& list, Icons& icons);

  const std::vector<ListColumnView>& columns() const { return columns_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  const ListCell* cell(int row, int column) const;

 private:
  std::vector<ListColumnView> columns_;
  std::vector<std::vector<ListCell>> rows_;
};

// Paints a selected cell with the row's own selected colours when it carries them.
class ListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace klv::qt
