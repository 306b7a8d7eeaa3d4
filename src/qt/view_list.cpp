// Lists in the Qt window view: the table built for a list (its header's clicks and sizing
// given to the procedure), its rows, columns and highlight copied from the model, the rows
// it shows told to the driver (and asked for when it does not hold them), and its columns
// fitted to their headings and texts.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

QWidget* WindowView::build_list(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* t = new Table(parent);
  auto* header = new ListHeader(t);
  header->setSectionsClickable(true);
  t->setHorizontalHeader(header);
  auto* m = new ListModel(t);
  t->setModel(m);
  t->setItemDelegate(new ListDelegate(t));
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setTabKeyNavigation(false);
  t->setShowGrid(false);
  t->setWordWrap(false);
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
  t->horizontalHeader()->setHighlightSections(false);
  t->horizontalHeader()->setStretchLastSection(true);
  t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, c](int section) {
    const int code = mouse_code(Qt::LeftButton, QApplication::keyboardModifiers(), false);
    act([c, code, section](ui::Window& win) {
      if (typing_taken(win, *c, false)) win.input_mouse(*c, code, 0, section + 1);
    });
  });
  connect(t->horizontalHeader(), &QHeaderView::sectionResized, this, [this, c, t, &item](int section, int, int size) {
    if (syncing_ || t->fitting) return;
    // The stretched last column takes what the others leave (Qt sizes it as they change, or
    // as a list on a page first shows): never the person's sizing, its texts still count.
    const bool stretched = t->horizontalHeader()->stretchLastSection() && section == t->last_shown();
    if (!stretched && section < static_cast<int>(item.fitted.size())) item.fitted[static_cast<std::size_t>(section)] = -1;
    if (!stretched && section < static_cast<int>(t->sized.size())) t->sized[static_cast<std::size_t>(section)] = 1;
    const int units = driver_.gui().units().to_x(size);
    act([c, section, units](ui::Window&) {
      if (section < static_cast<int>(c->format.columns.size()) && units > 0)
        c->format.columns[static_cast<std::size_t>(section)].width = units;
    });
  });
  connect(t->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, t,
          [t](int section) { t->resizeColumnToContents(section); });
  // The rows shown follow the scroll bar and the list's height.
  connect(t->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, &item] { note_shown_rows(item); });
  connect(t->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, &item] { note_shown_rows(item); });
  item.table = t;
  item.list = m;
  return t;
}

// The rows and columns are shown in any case; the highlight only while no input of the
// person is on its way.
void WindowView::sync_list(Item& item, bool) {
  const ui::Control& c = *item.control;
  const SourceSnapshot rows = driver_.snapshot(c);
  const std::vector<ListColumnView> before = item.list->columns();
  QTableView* t = item.table;
  const int icon = t->iconSize().isValid() ? t->iconSize().width() : t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t);
  QItemSelectionModel* sel = t->selectionModel();
  const int had = sel->hasSelection() ? sel->currentIndex().row() : -1;
  const bool columns_changed = item.list->read(c, rows, driver_.gui().icons(), driver_.gui().units().to_x(icon));
  // The format taking the widths the person gave columns by sizing them (and the width the
  // stretched last column took meanwhile) changes nothing here: those columns stay as they
  // sized them, the others as they were fitted.
  bool own_widths = columns_changed && item.list_columns_set && before.size() == item.list->columns().size();
  if (own_widths) {
    const auto* table = static_cast<const Table*>(t);
    const std::size_t last = static_cast<std::size_t>(std::max(0, table->last_shown()));
    const bool stretches = t->horizontalHeader()->stretchLastSection();
    for (std::size_t i = 0; i < before.size() && own_widths; ++i) {
      ListColumnView was = before[i];
      const ListColumnView& now = item.list->columns()[i];
      const bool theirs = (i < table->sized.size() && table->sized[i]) || (stretches && i == last);
      if (was.width != now.width && was.width > 0 && now.width > 0 && theirs) was.width = now.width;
      own_widths = was == now;
    }
  }
  if ((columns_changed && !own_widths) || !item.list_columns_set) {
    item.list_columns_set = true;
    const DialogUnits& u = driver_.gui().units();
    QHeaderView* h = t->horizontalHeader();
    const auto& cols = item.list->columns();
    t->horizontalHeader()->setVisible(std::any_of(cols.begin(), cols.end(), [](const auto& col) { return !col.header.isEmpty(); }));
    int last_shown = static_cast<int>(cols.size()) - 1;
    while (last_shown > 0 && cols[static_cast<std::size_t>(last_shown)].width == 0) --last_shown;
    auto* table = static_cast<Table*>(t);
    table->given.assign(cols.size(), 0);
    table->need.assign(cols.size(), 0);
    table->sized.assign(cols.size(), 0);
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
      const ListColumnView& col = cols[static_cast<std::size_t>(i)];
      if (c.format.columns.empty()) break;
      t->setColumnHidden(i, col.width == 0);
      h->setSectionResizeMode(i, col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
      // The last column stretches over what is left; its width would only make the list scroll.
      const bool stretched = h->stretchLastSection() && i == last_shown;
      if (col.width > 0) table->given[static_cast<std::size_t>(i)] = u.x(col.width);
      if (col.width > 0 && !stretched) h->resizeSection(i, u.x(col.width));
    }
    item.fitted.clear();
  }
  fit_columns(item);
  if (auto* table = static_cast<Table*>(t); waited_ && grow_ && table->asked_rows < item.list->rowCount()) {
    table->asked_rows = item.list->rowCount();  // more rows arrived: the window grows to show them
    table->updateGeometry();
  }
  share_spare_height(item);
  item.rows_asked = false;
  if (sent_ != applied_->load()) {
    // The highlight stays where the person left it, also when the rows were read anew (new
    // columns reset the model, and Qt's selection with it): a window opened by the click on
    // its way (the invoice type asked after Add) would otherwise stand over lists that show
    // no highlighted row until it closes.
    if (had >= 0 && had < item.list->rowCount() && !sel->hasSelection())
      sel->setCurrentIndex(item.list->index(had, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    note_shown_rows(item);
    return;
  }
  const long row = c.selected;
  if (row >= 1 && row <= item.list->rowCount()) {
    const QModelIndex index = item.list->index(static_cast<int>(row - 1), 0);
    if (!sel->isRowSelected(static_cast<int>(row - 1), {}) || sel->currentIndex().row() != index.row()) {
      sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Scrolled to when it moved (or the rows changed): a list the person scrolled away
    // from its highlight stays where they scrolled it.
    if (row != item.shown_selected || item.list->rowCount() != item.shown_total) t->scrollTo(index);
  } else if (sel->hasSelection()) {
    sel->clearSelection();
  }
  item.shown_selected = row;
  item.shown_total = item.list->rowCount();
  note_shown_rows(item);
}

void WindowView::note_shown_rows(Item& item) {
  if (!item.table || !item.list) return;
  auto* t = static_cast<Table*>(item.table);
  const int at = t->rowAt(0);
  const int shown = t->page_rows() + 1;
  driver_.show_rows(item.control, at < 0 ? 0 : at + 1, shown);
  const int total = item.list->rowCount();
  if (total == 0 || at < 0 || item.rows_asked) return;
  if (item.list->holds(at, std::min(total - 1, at + shown - 1))) return;
  // Scrolled to rows the view does not hold: the procedure sends them.
  item.rows_asked = true;
  act([d = &driver_](ui::Window&) { d->want_rows(); });
}

// A column is at least as wide as its heading and the texts it shows (the first few hundred
// rows), so that no heading or cell is cut; it only ever grows, and a column the person
// has sized is left as they sized it.
void WindowView::fit_columns(Item& item) {
  QTableView* t = item.table;
  QHeaderView* h = t->horizontalHeader();
  const ListModel* m = item.list;
  const int columns = m->columnCount();
  if (static_cast<int>(item.fitted.size()) != columns) item.fitted.assign(static_cast<std::size_t>(columns), 0);
  const QFontMetrics fm = t->fontMetrics();
  QFont bold = t->font();
  bold.setBold(true);
  const QFontMetrics bfm(bold);
  const int pad = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 6;
  // The rows held (a long list holds those around the ones shown), up to 300 of them.
  const int first_row = m->held_first();
  const int rows = first_row + std::min(m->held(), 300);
  const int icon = t->iconSize().isValid() ? t->iconSize().width() : t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t);
  const int icon_margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 2;
  const bool last_stretches = h->stretchLastSection();
  int last_shown = columns - 1;
  while (last_shown > 0 && t->isColumnHidden(last_shown)) --last_shown;
  for (int col = 0; col < columns; ++col) {
    if (t->isColumnHidden(col) || item.fitted[static_cast<std::size_t>(col)] < 0) continue;
    int need = 0;
    if (!h->isHidden()) {
      // A heading on two lines needs its longer line.
      const QString heading = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
      const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      const int mark = h->isSortIndicatorShown() ? h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin : 0;
      int line = 0;
      for (const QString& l : heading.split(QLatin1Char('\n'))) line = std::max(line, h->fontMetrics().horizontalAdvance(l));
      need = line + 2 * margin + mark + 4;
    }
    const int heading_need = need;
    for (int r = first_row; r < rows; ++r) {
      const ListCell* cell = m->cell(r, col);
      if (!cell) continue;
      if (cell->text.isEmpty()) {
        // An icon alone (a tag's box): the column need only hold the icon.
        if (!cell->icon.isNull()) need = std::max(need, icon + icon_margin);
        continue;
      }
      int w = (cell->style == 2 ? bfm : fm).horizontalAdvance(cell->text.trimmed()) + pad;
      if (!cell->icon.isNull()) w += icon + 4;
      need = std::max(need, w);
    }
    // A total under the column shows whole, apart from its neighbours.
    int footer_need = 0;
    bool totalled = false;
    for (QWidget* f : footers_)
      if (static_cast<ListFooter*>(f)->table() == t) {
        totalled = true;
        footer_need = std::max(footer_need, static_cast<ListFooter*>(f)->wants(col));
      }
    need = std::max(need, footer_need);
    const bool last = last_stretches && col == last_shown;
    auto* table = static_cast<Table*>(t);
    if (static_cast<int>(table->need.size()) == columns) {
      const std::size_t k = static_cast<std::size_t>(col);
      table->need[k] = std::max(table->need[k], need);  // a column never gets narrower than its texts were
      table->given[k] = std::max(table->given[k], need);
      // Under a list with totals, a column of words may be cut to its heading (and what
      // stands under it) where the list is too narrow for its texts, so that the totalled
      // figures show; figures never are, nor the words of a list without totals (it scrolls).
      const auto& cols = item.control->format.columns;
      const bool words = totalled && k < cols.size() && cols[k].align == 'L';
      if (table->cut_to.size() == table->need.size())
        table->cut_to[k] = words ? std::max(heading_need, footer_need) : table->need[k];
    }
    if (last) {
      // The stretched column takes what is left. It asks for its texts' width, not for the
      // room a wide column was given.
      const auto& cols = m->columns();
      const int given = col < static_cast<int>(cols.size()) ? driver_.gui().units().x(cols[static_cast<std::size_t>(col)].width) : 0;
      table->last_wish = std::max(need, std::min(given, 120));
    }
    item.fitted[static_cast<std::size_t>(col)] = std::max(need, h->sectionSize(col));
  }
  // A column the person sized keeps its width.
  auto* table = static_cast<Table*>(t);
  for (int col = 0; col < columns && static_cast<int>(table->sized.size()) == columns; ++col)
    if (item.fitted[static_cast<std::size_t>(col)] < 0) table->sized[static_cast<std::size_t>(col)] = 1;
  table->fit_width();
  t->updateGeometry();
}

} // namespace klv::qt
