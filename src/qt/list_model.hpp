#pragma once
// What a list shows, copied from the window model while the procedure waits, so that the
// view can paint at any time without touching the procedure's data.
#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QStyledItemDelegate>
#include <string>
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
  // A column under a group header: the group's number (-1: none), its heading and the
  // heading's alignment. Every column of the group carries them.
  int group = -1;
  QString group_header;
  Qt::Alignment group_align = Qt::AlignLeft | Qt::AlignVCenter;
  bool operator==(const ListColumnView& o) const {
    return header == o.header && align == o.align && header_align == o.header_align && width == o.width &&
           resizable == o.resizable && group == o.group && group_header == o.group_header &&
           group_align == o.group_align;
  }
};

// A colour of the window system (red + 256 green + 65536 blue); -1 (or below 0): none.
QColor colour(long value);

// What a list's or drop list's rows hold, read on the procedure's thread: a row source
// may read records into that thread's own record buffers, so the GUI thread never reads
// a source itself. Plain data; the GUI thread turns it into cells.
struct SourceSnapshot {
  long rows = 0;                         // every row of the list
  long first = 1, held = 0;              // lists: the rows copied, from `first` (1-based)
  int columns = 0;                       // cells per row (lists)
  std::vector<std::string> text;         // held rows x columns, formatted
  std::vector<long> fg, bg, sfg, sbg;    // rows x columns, where a column has colours
  std::vector<std::string> icon;         // rows x columns, where a column has an icon
  std::vector<long> style;               // rows x columns, where a column has a style
  std::vector<std::string> choices;      // drop lists: the text of each choice
};

// Reads a list, drop list or combo's rows on the calling thread.
SourceSnapshot take_snapshot(const ui::Control& c);
// Reads `count` rows of a list from row `first` (1-based).
SourceSnapshot take_snapshot(const ui::Control& c, long first, long count);

// Which rows of a list of `total` rows a sync copies: every row of a list of up to
// kWholeList rows; of a longer one, the rows a screenful above and below those it shows
// (`top`, `shown`; 0 when not known yet), or around the highlighted row when it moved
// (`moved`: the view then scrolls to it) to a row away from them.
inline constexpr long kWholeList = 500;
struct RowSpan {
  long first = 1, count = 0;
};
RowSpan rows_to_copy(long total, long selected, bool moved, long top, long shown);

class ListModel : public QAbstractTableModel {
 public:
  enum Role { SelectedFg = Qt::UserRole + 1, SelectedBg };
  using QAbstractTableModel::QAbstractTableModel;

  // Copies the list's columns and rows from the control. Only while the procedure waits.
  // Answers whether the columns changed. `icon_units`: an icon's width in dialog units (a
  // column with an icon and no room after it for text shows the icon alone).
  bool read(const ui::Control& list, const SourceSnapshot& rows, Icons& icons, int icon_units = 0);

  const std::vector<ListColumnView>& columns() const { return columns_; }
  // Whether the header has a row of group headings above the columns' own: some column
  // under a group has a heading of its own (otherwise the group's heading stands in the
  // one row, across its columns).
  bool two_header_rows() const;
  // The rows held (a long list holds those around the ones shown): from row `held_first()`
  // (0-based), `held()` of them. A row not held shows blank until the procedure sends it.
  int held_first() const { return first_; }
  int held() const { return static_cast<int>(rows_.size()); }
  bool holds(int first, int last) const { return first >= first_ && last < first_ + held(); }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  const ListCell* cell(int row, int column) const;

 private:
  std::vector<ListColumnView> columns_;
  std::vector<std::vector<ListCell>> rows_;  // the rows held, from first_
  int first_ = 0;
  int total_ = 0;
};

// The header of a list whose columns stand under group headers: a group's heading spans the
// columns of its group, above their own headings when they have any (the header then has
// two rows, and the headings of the columns outside any group, and of a group whose
// columns have none of their own, stand in the lower row, in line with the group's column
// headings). Other lists' headers are painted as Qt's own.
class ListHeader : public QHeaderView {
 public:
  explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int section) const override;

 private:
  const ListModel* list() const;
  bool grouped() const;
};

// Paints a selected cell with the row's own selected colours when it carries them.
class ListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace klv::qt
