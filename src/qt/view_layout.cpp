// The layout of the Qt window view: the automatic form of a window whose controls have no
// positions (prompts beside their fields, buttons in a row, lists and texts across the
// window, what stands under a list's columns, groups, sheets and their pages, long pages
// in two columns), the places of controls given positions in dialog units (a caption wider
// than its box moving what follows on its line), and the share of spare height each row
// takes.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

namespace {

// An entry, spin, drop list or combo keeps its own width in an automatic form.
bool keeps_width(ControlKind k) {
  return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::DropList ||
         k == ControlKind::DropCombo || k == ControlKind::Combo;
}

}  // namespace

// The rows a run of controls takes in an automatic form (as lay_out places them).
int form_rows(const std::vector<ui::Control*>& kids, std::vector<std::size_t>* starts = nullptr) {
  int rows = 0;
  const auto is = [&](std::size_t i, std::initializer_list<ControlKind> kinds) {
    return i < kids.size() && std::find(kinds.begin(), kinds.end(), kids[i]->kind()) != kinds.end();
  };
  const std::initializer_list<ControlKind> fields = {ControlKind::Entry, ControlKind::Spin, ControlKind::DropList,
                                                     ControlKind::DropCombo, ControlKind::Combo};
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const ControlKind k = kids[i]->kind();
    if (k == ControlKind::Box || k == ControlKind::Region || k == ControlKind::Tab || k == ControlKind::Radio) continue;
    if (starts) starts->push_back(i);
    if (k == ControlKind::Prompt && i + 1 < kids.size() && beside_prompt(kids[i + 1]->kind())) {
      ++i;
      if (i + 1 < kids.size() && lookup_button(kids[i + 1])) ++i;
    } else if (is(i, fields)) {
      if (i + 1 < kids.size() && lookup_button(kids[i + 1])) ++i;
    } else if (k == ControlKind::Button) {
      while (is(i + 1, {ControlKind::Button})) ++i;
    } else if (k == ControlKind::String && is(i + 1, fields)) {
      while (is(i + 1, fields)) ++i;
    } else if (k == ControlKind::String || k == ControlKind::Image) {
      while (is(i + 1, {ControlKind::String, ControlKind::Image})) ++i;
    } else if (k == ControlKind::Option) {
      rows += static_cast<int>(kids[i]->radios().size());
    } else if (k == ControlKind::Group || k == ControlKind::Panel) {
      rows += form_rows(kids[i]->children());
    }
    ++rows;
  }
  return rows;
}

// A page whose fields (the rows before its first list or text) are longer than this flows
// into two columns side by side, so that a window of such pages need not be as tall as the
// screen (and scroll) while its other pages are short.
constexpr int kLongestColumn = 18;

void WindowView::lay_out_page(ui::Control* tab, QWidget* page) {
  const std::vector<ui::Control*> kids = tab->children();
  std::vector<std::size_t> starts;
  (void)form_rows(kids, &starts);
  // Only a long run of fields flows: a page whose lists come after a few fields (a name and
  // address, then contacts) keeps its one column.
  auto first_tall = std::find_if(kids.begin(), kids.end(), [](const ui::Control* k) { return tall(k->kind()); });
  // A list's prompt stays with it.
  if (first_tall != kids.begin() && first_tall != kids.end() && (*(first_tall - 1))->kind() == ControlKind::Prompt)
    --first_tall;
  const int fields = form_rows(std::vector<ui::Control*>(kids.begin(), first_tall));
  const bool footers = std::any_of(kids.begin(), kids.end(), [](const ui::Control* k) { return !k->under_list.empty(); });
  const std::size_t end_of_fields = static_cast<std::size_t>(first_tall - kids.begin());
  std::size_t split = 0;
  if (fields > kLongestColumn && !footers) {
    // Split the fields where a row starts, the one nearest half of their rows.
    int best = fields;
    for (std::size_t s : starts) {
      if (s == 0 || s >= end_of_fields) continue;
      const std::vector<ui::Control*> head(kids.begin(), kids.begin() + static_cast<std::ptrdiff_t>(s));
      const int off = std::abs(form_rows(head) * 2 - fields);
      if (off < best) {
        best = off;
        split = s;
      }
    }
  }
  if (split == 0) {
    auto* inner = new QGridLayout(page);
    inner->setColumnStretch(1, 1);
    lay_out(kids, false, page, inner);
    spare_height_below(inner);
    return;
  }
  // The fields in two columns, each a form of its own (the person reads, and tabs, down the
  // first, then down the second); the lists and texts after them across the page below.
  auto* outer = new QVBoxLayout(page);
  auto* columns = new QHBoxLayout();
  outer->addLayout(columns);
  const auto at = [&](std::size_t n) { return kids.begin() + static_cast<std::ptrdiff_t>(n); };
  for (const auto& [from, to] : {std::pair{at(0), at(split)}, std::pair{at(split), at(end_of_fields)}}) {
    auto* column = new QWidget(page);
    auto* inner = new QGridLayout(column);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setColumnStretch(1, 1);
    lay_out(std::vector<ui::Control*>(from, to), false, column, inner);
    spare_height_below(inner);
    columns->addWidget(column, 1, Qt::AlignTop);
  }
  auto* rest = new QGridLayout();
  rest->setContentsMargins(0, 0, 0, 0);
  rest->setColumnStretch(1, 1);
  outer->addLayout(rest, 1);
  if (end_of_fields < kids.size()) lay_out(std::vector<ui::Control*>(at(end_of_fields), kids.end()), false, page, rest);
  spare_height_below(rest);
}

void WindowView::lay_out(ui::Control* container, QWidget* host, QGridLayout* grid) {
  std::vector<ui::Control*> kids;
  if (container) {
    kids = container->children();
  } else {
    for (const auto& c : window_.controls())
      if (!c->parent()) kids.push_back(c.get());
  }
  lay_out(kids, container == nullptr, host, grid);
}

void WindowView::lay_out(const std::vector<ui::Control*>& kids, bool top, QWidget* host, QGridLayout* grid) {
  int row = grid->rowCount();
  if (row == 1 && grid->count() == 0) row = 0;
  const auto span = [&](QWidget* w, bool stretch = false, Qt::Alignment align = {}) {
    grid->addWidget(w, row, 0, 1, 3, align);
    if (stretch) {
      grid->setRowStretch(row, kTakesSpareHeight);
      if (auto it = by_widget_.find(w); it != by_widget_.end()) {
        it->second->stretch_grid = grid;
        it->second->stretch_row = row;
      }
    }
    ++row;
  };
  // An entry, spin, drop list or combo keeps its own width, left in its column; a lookup or
  // calendar button ("..." or a picture) right after it stands at its end.
  const auto field = [&](Item& f, std::size_t& at) {
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(f.widget);
    if (at + 1 < kids.size() && lookup_button(kids[at + 1])) {
      Item& b = *item_for(kids[++at]);
      build_widget(b, host);
      line->addWidget(b.widget);
    }
    line->addStretch(1);
    grid->addLayout(line, row, 1, 1, 2);
  };
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Item& it = *item_for(kids[i]);
    if (it.in_footer) continue;  // laid out already, under a list's columns
    switch (it.kind) {
      case ControlKind::Prompt: {
        build_widget(it, host);
        if (i + 1 < kids.size() && beside_prompt(kids[i + 1]->kind())) {
          Item& next = *item_for(kids[++i]);
          build_widget(next, host);
          if (tall(next.kind)) {
            span(it.widget);
            span(next.widget, true);
            if (next.kind == ControlKind::List && !top) next.stretch_when_full = true;
          } else {
            // Prompts stand right-aligned in their column, next to what they name.
            if (auto* l = qobject_cast<QLabel*>(it.widget)) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(it.widget, row, 0);
            if (keeps_width(next.kind)) {
              field(next, i);
            } else if (auto* figure = qobject_cast<QLabel*>(next.widget);
                       figure && next.kind == ControlKind::String && numeric_picture(next.control->picture)) {
              // A figure shown as text beside its prompt takes the width of an entry of its
              // picture and stands at its right, as that entry's figure does: the figures
              // under an amount entry line up with it, not at the left of the column.
              Entry measure(entry_chars(next.control->picture), true, nullptr);
              measure.setFont(figure->font());
              figure->setFixedWidth(measure.sizeHint().width());
              figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
              figure->setContentsMargins(0, 0, entry_text_margin(*figure), 0);
              field(next, i);
            } else {
              grid->addWidget(next.widget, row, 1, 1, 2);
            }
            ++row;
          }
        } else {
          span(it.widget);
        }
        break;
      }
      case ControlKind::Button: {
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        for (; i < kids.size() && kids[i]->kind() == ControlKind::Button; ++i) {
          Item& b = *item_for(kids[i]);
          build_widget(b, host);
          buttons->addWidget(b.widget);
        }
        --i;
        grid->addLayout(buttons, row++, 0, 1, 3);
        break;
      }
      case ControlKind::Entry: case ControlKind::Spin: case ControlKind::DropList: case ControlKind::DropCombo:
      case ControlKind::Combo:
        build_widget(it, host);
        field(it, i);
        ++row;
        break;
      case ControlKind::List: case ControlKind::Text:
        build_widget(it, host);
        span(it.widget, true);
        if (it.kind == ControlKind::List && !top) it.stretch_when_full = true;
        if (it.kind == ControlKind::List)
          if (QWidget* footer = lay_out_footer(kids, i, it, host)) span(footer);
        break;
      case ControlKind::Option: {
        build_widget(it, host);
        auto* box = new QVBoxLayout(it.widget);
        for (ui::Control* r : kids[i]->radios()) {
          Item& radio = *item_for(r);
          build_widget(radio, it.widget);
          box->addWidget(radio.widget);
        }
        // Boxes of radios, and groups of fields, are as wide as what they hold.
        span(it.widget, false, Qt::AlignLeft);
        break;
      }
      case ControlKind::Group: case ControlKind::Panel: {
        build_widget(it, host);
        auto* inner = new QGridLayout(it.widget);
        inner->setColumnStretch(1, 1);
        lay_out(kids[i], it.widget, inner);
        span(it.widget, group_takes_spare_height(kids[i], top), holds_tall(kids[i]) ? Qt::Alignment() : Qt::AlignLeft);
        break;
      }
      case ControlKind::Sheet: {
        build_widget(it, host);
        span(it.widget, lay_out_tabs(kids[i], it, top));
        break;
      }
      case ControlKind::String: case ControlKind::Image: {
        build_widget(it, host);
        // A string before entries is their prompt (a caption the company sets up): it stands
        // in the prompt column and the entries after it (one of them usually hidden) beside.
        if (it.kind == ControlKind::String && i + 1 < kids.size() && keeps_width(kids[i + 1]->kind())) {
          if (auto* l = qobject_cast<QLabel*>(it.widget)) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          grid->addWidget(it.widget, row, 0);
          grid->addLayout(line_of_fields(kids, i, host), row++, 1, 1, 2);
          break;
        }
        // Strings and icons one after another (a legend, figures under a list) share a row.
        std::size_t last = i;
        while (last + 1 < kids.size() &&
               (kids[last + 1]->kind() == ControlKind::String || kids[last + 1]->kind() == ControlKind::Image))
          ++last;
        if (last == i) {
          // A picture fitted into a box stands at its place in the box: its row takes spare
          // height while it has a box (share_spare_height).
          if (it.kind == ControlKind::Image) {
            it.stretch_grid = grid;
            it.stretch_row = row;
          }
          span(it.widget);
          break;
        }
        grid->addLayout(line_of_strings(kids, i, last, host), row++, 0, 1, 3);
        break;
      }
      case ControlKind::Box: case ControlKind::Region: case ControlKind::Tab: case ControlKind::Radio:
        // Frames and click areas only mean something at given positions.
        build_widget(it, host);
        it.placed = false;
        break;
      default:
        build_widget(it, host);
        span(it.widget);
        break;
    }
  }
}

// A group of the window holding a list takes the window's spare height, and gives it to
// its lists.
bool WindowView::group_takes_spare_height(ui::Control* group, bool top) {
  const bool spare = top && std::any_of(group->children().begin(), group->children().end(),
                                        [](const ui::Control* k) { return k->kind() == ControlKind::List; });
  if (spare)
    for (ui::Control* k : group->children())
      if (k->kind() == ControlKind::List) item_for(k)->stretch_when_full = false;
  return spare;
}

// The entries after a string that is their prompt, side by side; `at` moves to the last.
QHBoxLayout* WindowView::line_of_fields(const std::vector<ui::Control*>& kids, std::size_t& at, QWidget* host) {
  auto* line = new QHBoxLayout();
  line->setContentsMargins(0, 0, 0, 0);
  for (; at + 1 < kids.size() && keeps_width(kids[at + 1]->kind()); ++at) {
    Item& f = *item_for(kids[at + 1]);
    build_widget(f, host);
    line->addWidget(f.widget);
  }
  line->addStretch(1);
  return line;
}

// Strings and icons from `at` to `last` in one row (the first one built already); `at`
// moves to the last.
QHBoxLayout* WindowView::line_of_strings(const std::vector<ui::Control*>& kids, std::size_t& at, std::size_t last,
                                         QWidget* host) {
  auto* line = new QHBoxLayout();
  line->addWidget(item_for(kids[at])->widget);
  for (++at; at <= last; ++at) {
    Item& next = *item_for(kids[at]);
    build_widget(next, host);
    line->addWidget(next.widget);
  }
  --at;
  line->addStretch(1);
  return line;
}

// What the procedure set under a list's columns stands in a row right below it: that row
// (nullptr when nothing stands there). `at` is the list's place among `kids`.
QWidget* WindowView::lay_out_footer(const std::vector<ui::Control*>& kids, std::size_t at, Item& list, QWidget* host) {
  ListFooter* footer = nullptr;
  const auto& cols = kids[at]->format.columns;
  for (ui::Control* k : kids) {
    if (k->under_list != kids[at]->equate() || k->under_column < 1 ||
        static_cast<std::size_t>(k->under_column) > cols.size())
      continue;
    if (!footer) {
      footer = new ListFooter(list.table, host);
      footers_.push_back(footer);
    }
    Item& f = *item_for(k);
    build_widget(f, footer);
    const std::size_t col = static_cast<std::size_t>(k->under_column - 1);
    into_footer(footer, f, static_cast<int>(col), cols[col].align == 'R');
  }
  return footer;
}

// A control goes into the row under a list's column. A figure there stands by its column
// (at its right end under amounts), so it shows without its picture's padding blanks:
// they would only ask the column for room a clerk sees as empty.
void WindowView::into_footer(QWidget* footer, Item& item, int section, bool right) {
  item.in_footer = true;
  if (item.kind == ControlKind::String) {
    item.unpadded = true;
    if (auto* l = qobject_cast<QLabel*>(item.widget); l && l->text() != l->text().trimmed()) l->setText(l->text().trimmed());
  }
  static_cast<ListFooter*>(footer)->add(item.widget, section, right);
}

// Builds and lays out a sheet's pages; answers whether any holds controls (the sheet then
// takes spare height). Tabs that hold nothing choose what the controls after them show:
// the sheet is then its tab bar alone.
bool WindowView::lay_out_tabs(ui::Control* sheet, Item& item, bool top) {
  for (ui::Control* t : sheet->tabs()) {
    Item& tab = *item_for(t);
    build_widget(tab, item.widget);
    // The window's own pages scroll when the screen is smaller than they are.
    QWidget* page = tab.widget;
    if (top && !t->children().empty()) {
      auto* outer = new QVBoxLayout(tab.widget);
      outer->setContentsMargins(0, 0, 0, 0);
      auto* scroller = new PageScroller(tab.widget);
      page = new QWidget(scroller);
      scroller->setWidget(page);
      outer->addWidget(scroller);
    }
    lay_out_page(t, page);
  }
  bool empty = true;
  for (ui::Control* t : sheet->tabs()) empty = empty && t->children().empty();
  if (auto* tabs = qobject_cast<QTabWidget*>(item.widget); tabs && empty) {
    tabs->setMaximumHeight(tabs->tabBar()->sizeHint().height());
    tabs->setDocumentMode(true);
  }
  return !empty;
}

// At given positions, a one-line caption, string or button whose text is wider than its box
// (a longer text, a larger font) takes the room its text needs, and what stands after it on
// its line moves right as far: nothing is cut, and the line keeps its order and gaps.
void WindowView::widen_on_line(Item& item) {
  QWidget* w = item.widget;
  if (!absolute_ || !w || item.kind == ControlKind::Tab || item.in_footer) return;
  const auto one_line = [](const QWidget* x) {
    if (auto* l = qobject_cast<const QLabel*>(x); l && l->wordWrap()) return false;
    return x->height() <= 2 * x->fontMetrics().lineSpacing() + 8;
  };
  if (!one_line(w)) return;
  int need = w->width();
  if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull())
    need = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2;
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    // Its caption (the access key's "&" takes no room) and its icon, with a little margin.
    need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 12 +
           (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
  const int over = need - w->width();
  if (over <= 0) return;
  const int end = w->x() + w->width();
  const int top = w->y(), bottom = w->y() + w->height();
  w->resize(need, w->height());
  for (auto& other : items_) {
    QWidget* o = other->widget;
    if (!o || o == w || other->kind == ControlKind::Tab || !one_line(o)) continue;
    const int mid = o->y() + o->height() / 2;
    if (mid >= top && mid <= bottom && o->x() >= end) o->move(o->x() + over, o->y());
  }
  // A window already shown grows to hold the line (one not shown yet opens so: present()).
  if (presented_ && !isMaximized())
    if (const int wide = width_for_widened(); wide > width()) take_size(QSize(wide, height()));
}

int WindowView::width_for_widened() const {
  const DialogUnits& u = driver_.gui().units();
  int wide = 0;
  for (const auto& item : items_) {
    const QWidget* w = item->widget;
    const ui::Control& c = *item->control;
    if (!w || !item->placed || item->in_footer || item->kind == ControlKind::Tab || c.width <= 0 || w->isHidden())
      continue;
    if (w->width() <= u.x(c.width)) continue;  // as its box: within the window as placed
    const int gap = std::max(0, window_.place.width - c.x - c.width);
    wide = std::max(wide, w->x() + w->width() + u.x(gap));
  }
  return wide;
}

void WindowView::place_absolute() {
  for (auto& item : items_) place_at_position(*item);
  place_footers();
  for (auto& item : items_) widen_on_line(*item);
}

// At given positions, what the procedure set under a list's columns stands in one row where
// it was placed below the list, as wide as the list: each total ends where its column ends
// and moves with the columns and the list's sideways scroll, as in a window that flows.
void WindowView::place_footers() {
  for (auto& list : items_) {
    if (list->kind != ControlKind::List || !list->table || !list->widget) continue;
    const auto& cols = list->control->format.columns;
    ListFooter* footer = nullptr;
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    for (auto& f : items_) {
      const ui::Control& c = *f->control;
      if (!f->widget || f->in_footer || c.under_list != list->control->equate() || c.under_column < 1 ||
          static_cast<std::size_t>(c.under_column) > cols.size())
        continue;
      if (!footer) {
        footer = new ListFooter(list->table, list->widget->parentWidget());
        footers_.push_back(footer);
      }
      top = std::min(top, f->widget->y());
      bottom = std::max(bottom, f->widget->y() + f->widget->height());
      const std::size_t col = static_cast<std::size_t>(c.under_column - 1);
      into_footer(footer, *f, static_cast<int>(col), cols[col].align == 'R');
    }
    if (!footer) continue;
    footer->setGeometry(list->widget->x(), top, list->widget->width(), bottom - top);
    footer->show();
  }
}

void WindowView::place_at_position(Item& item) {
  const DialogUnits& u = driver_.gui().units();
  const ui::Control& c = *item.control;
  if (!item.widget || item.kind == ControlKind::Tab || item.in_footer) return;  // a footer places its own
  const QSize hint = item.widget->sizeHint();
  const int w = item.figure_room > 0 ? item.figure_room : c.width > 0 ? u.x(c.width) : hint.width();
  const int h = c.height > 0 ? u.y(c.height) : hint.height();
  item.widget->setGeometry(u.x(c.x), u.y(c.y), w, h);
  item.placed_at = QRect(c.x, c.y, c.width, c.height);
}

// A hidden list gives up its share of the spare height; a list on a page that shows all its
// rows needs none (the page's spare room stays below its controls, not as empty rows), one
// that asks for fewer rows than it has (at most 25, fewer where its window is short) does.
void WindowView::share_spare_height(Item& item) {
  if (!item.stretch_grid) return;
  // (a list hidden after its window took its size keeps its room, and its share)
  bool takes = item.widget && (!item.widget->isHidden() || item.widget->sizePolicy().retainSizeWhenHidden());
  if (item.kind == ControlKind::Image) takes = takes && item.control->frame.width > 0 && item.control->frame.height > 0;
  if (takes && item.stretch_when_full) {
    const QAbstractItemModel* m = item.table ? item.table->model() : nullptr;
    takes = m && static_cast<const Table*>(item.table)->layout_rows() > static_cast<const Table*>(item.table)->rows_asked();
  }
  int share = takes ? kTakesSpareHeight : 0;
  // Groups holding lists share the window's height in proportion to the room they ask for
  // (a group's lists asking for more rows get more of it, as they would at their own size).
  if (takes && (item.kind == ControlKind::Group || item.kind == ControlKind::Panel))
    share = std::max(kTakesSpareHeight, 10 * item.widget->sizeHint().height());
  if (item.stretch_grid->rowStretch(item.stretch_row) != share) item.stretch_grid->setRowStretch(item.stretch_row, share);
}

} // namespace klv::qt
