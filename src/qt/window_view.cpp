// One window of the model as a Qt window: a widget per control laid out in dialog units,
// its own spin box and tab bar, the model's changes shown, and the person's typing, clicks
// and keys given back to the procedure as events.
#include "qt/window_view.hpp"

#include "platform/ui/suggestions.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <functional>

#include "platform/ui/dialogs.hpp"
#include "platform/ui/help.hpp"
#include "qt/gui.hpp"
#include "qt/keys.hpp"
#include "qt/list_model.hpp"
#include "platform/rt/encoding.hpp"
#include "platform/rt/picture.hpp"

namespace klv::qt {

using ui::ControlKind;
namespace Key = ui::Key;

namespace {

// The program's texts are Windows-1252; Qt's are Unicode.
QString q(const std::string& s) { return QString::fromStdString(rt::cp1252_to_utf8(s)); }
std::string text_of(const QString& s) { return rt::utf8_to_cp1252(s.toStdString()); }

// A spin box whose arrows step the model's variable: the steps go to the procedure.
class SpinBox : public QAbstractSpinBox {
 public:
  using QAbstractSpinBox::QAbstractSpinBox;
  std::function<void(int)> on_step;
  int chars = 0;  // the picture's width: the box shows that many digits
  QSize sizeHint() const override {
    QSize s = QAbstractSpinBox::sizeHint();
    if (chars > 0) s.rwidth() += fontMetrics().horizontalAdvance(QLatin1Char('0')) * (std::min(chars, 30) + 1);
    return s;
  }
  void stepBy(int steps) override {
    if (on_step) on_step(steps);
  }
  QLineEdit* edit() const { return lineEdit(); }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// A tab bar that can show single tab captions in bold.
class TabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;
  void set_bold(int index, bool on) {
    if (index < 0) return;
    if (static_cast<int>(bold_.size()) <= index) bold_.resize(static_cast<std::size_t>(index) + 1, false);
    if (bold_[static_cast<std::size_t>(index)] == on) return;
    bold_[static_cast<std::size_t>(index)] = on;
    // Setting the caption again lays the tabs out anew, with the bold one's width.
    setTabText(index, tabText(index));
    updateGeometry();
    update();
  }
  QSize tab_size(int index) const { return tabSizeHint(index); }
  bool bold(int index) const {
    return index >= 0 && index < static_cast<int>(bold_.size()) && bold_[static_cast<std::size_t>(index)];
  }

 protected:
  QSize tabSizeHint(int index) const override {
    QSize s = QTabBar::tabSizeHint(index);
    if (bold(index)) {
      QFont f = font();
      f.setBold(true);
      s.rwidth() += QFontMetrics(f).horizontalAdvance(tabText(index)) - fontMetrics().horizontalAdvance(tabText(index));
    }
    return s;
  }
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    auto draw = [&](int i) {
      if (!isTabVisible(i)) return;
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      p.save();
      if (bold(i)) {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
      }
      p.drawControl(QStyle::CE_TabBarTab, opt);
      p.restore();
    };
    for (int i = 0; i < count(); ++i)
      if (i != currentIndex()) draw(i);
    if (currentIndex() >= 0) draw(currentIndex());
  }

 private:
  std::vector<bool> bold_;
};

// A sheet asks for the width its whole tab bar needs, so that a window opens wide enough to
// show every tab caption; narrower, the captions shrink (elided) before the bar scrolls.
class Sheet : public QTabWidget {
 public:
  explicit Sheet(QWidget* parent) : QTabWidget(parent), bar(new TabBar(this)) {
    setTabBar(bar);
    bar->setElideMode(Qt::ElideRight);
  }
  QSize sizeHint() const override {
    QSize s = QTabWidget::sizeHint();
    if (!bar->isHidden()) {
      int tabs = 0;
      for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) tabs += bar->tab_size(i).width();
      s.setWidth(std::max(s.width(), tabs + 2 * style()->pixelMetric(QStyle::PM_TabBarBaseOverlap) + 4));
    }
    return s;
  }
  TabBar* bar;
};

// An entry as wide as its picture allows (a State two characters, an amount its picture's
// width), never wider than a long line.
class Entry : public QLineEdit {
 public:
  Entry(int chars, bool digits, QWidget* parent) : QLineEdit(parent), chars_(chars), digits_(digits) {}
  QSize sizeHint() const override {
    QSize s = QLineEdit::sizeHint();
    if (chars_ <= 0) return s;
    const QFontMetrics fm = fontMetrics();
    const int x17 = fm.horizontalAdvance(QLatin1Char('x')) * 17;
    // Digits and date pictures are measured in digits, texts in average capitals and letters.
    const int per = digits_ ? fm.horizontalAdvance(QLatin1Char('0')) : (fm.averageCharWidth() + fm.horizontalAdvance(QLatin1Char('W'))) / 2;
    s.setWidth(s.width() - x17 + per * (std::clamp(chars_, 1, kLongest) + 1));
    return s;
  }
  QSize minimumSizeHint() const override {
    QSize s = QLineEdit::minimumSizeHint();
    s.setWidth(std::max(s.width(), std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 12)));
    return s;
  }

 private:
  static constexpr int kLongest = 60;
  int chars_;
  bool digits_;
};

// A list asks for its columns' width and a useful number of rows: its rows up to a screenful,
// never fewer than a few; a window made larger gives it the spare height.
//
// Its columns fit its width: each shown column has the width it was given (dialog units,
// widened to its heading and texts) and the last one stretches over what is left. When
// the given widths add up to more than the list shows, the columns wider than their texts
// give up the difference first (in proportion to their spare room, never below their
// texts), so that a list whose texts fit shows no horizontal scroll bar; only what really
// does not fit scrolls sideways. A column the person sized keeps its width. They are
// fitted again whenever the list's visible width changes (a resized window, a vertical
// scroll bar coming or going).
class Table : public QTableView {
 public:
  using QTableView::QTableView;
  static constexpr int kFewest = 4, kMost = 25;
  QSize sizeHint() const override {
    const int rows = std::clamp(layout_rows(), kFewest, kMost);
    int width = 0;
    const int columns = model() ? model()->columnCount() : 0;
    const int last = last_shown();
    for (int i = 0; i < columns; ++i) {
      if (isColumnHidden(i)) continue;
      // What the columns were given, not what they were fitted into: the list asks for
      // the room it would like, whatever it has now.
      const bool stretched = i == last && horizontalHeader()->stretchLastSection();
      width += stretched ? last_wish : std::max(given_of(i), horizontalHeader()->sectionSize(i) * sized_of(i));
    }
    const int frame = 2 * frameWidth();
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    // Room for the scroll bars too: a list wider than the window scrolls sideways.
    return QSize(std::max(width, 120) + verticalScrollBar()->sizeHint().width() + frame,
                 header + rows * verticalHeader()->defaultSectionSize() + horizontalScrollBar()->sizeHint().height() + frame);
  }
  QSize minimumSizeHint() const override {
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    return QSize(120, header + 2 * verticalHeader()->defaultSectionSize() + 2 * frameWidth());
  }
  int last_wish = 0;  // the width the last (stretched) column wants
  // The rows the list asks room for: those it has until its window first waits for the
  // person; from then on the most it has had while the window still grows to its content,
  // and none more once the person has sized it. Rows going (another batch highlighted)
  // thus move nothing in the window.
  int asked_rows = -1;
  int layout_rows() const { return asked_rows >= 0 ? asked_rows : (model() ? model()->rowCount() : 0); }
  // Per column: the width given (dialog units widened to the texts), the texts' width, and
  // whether the person sized it (its width is then its section's).
  std::vector<int> given, need;
  std::vector<char> sized;
  bool fitting = false;  // the columns are being fitted (not sized by the person)
  // The rows shown at once: what PgUp and PgDn move by.
  int page_rows() const {
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
  }
  int last_shown() const {
    int last = model() ? model()->columnCount() - 1 : -1;
    while (last > 0 && isColumnHidden(last)) --last;
    return last;
  }
  // Sizes the columns to the list's visible width (see above).
  void fit_width() {
    QHeaderView* h = horizontalHeader();
    const int columns = model() ? model()->columnCount() : 0;
    if (columns == 0) return;
    const std::size_t n = static_cast<std::size_t>(columns);
    if (given.size() != n) given.assign(n, 0);
    if (need.size() != n) need.assign(n, 0);
    if (sized.size() != n) sized.assign(n, 0);
    const int last = last_shown();
    const bool stretch = h->stretchLastSection();
    std::vector<int> width(n, 0);
    int used = 0;
    for (int i = 0; i < columns; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (isColumnHidden(i) || (stretch && i == last)) continue;
      width[k] = sized[k] ? h->sectionSize(i) : std::max({given[k], need[k], h->minimumSectionSize()});
      used += width[k];
    }
    const int room = viewport()->width();
    const int last_need = stretch && last >= 0 ? least(static_cast<std::size_t>(last)) : 0;
    int excess = used + last_need - room;
    int spare = 0;
    for (int i = 0; i < columns; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (width[k] > 0 && !sized[k]) spare += std::max(0, width[k] - least(k));
    }
    // Only a list that then shows all its columns gives up room: one that scrolls sideways
    // anyway keeps its columns as given.
    const bool fits = room > 0 && spare >= excess;
    if (fits && excess > 0) {
      for (int i = 0; i < columns && spare > 0 && excess > 0; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (width[k] == 0 || sized[k]) continue;
        const int own = std::max(0, width[k] - least(k));
        const int cut = std::min({own, excess, static_cast<int>((static_cast<long long>(excess) * own + spare - 1) / spare)});
        width[k] -= cut;
        used -= cut;
        excess -= cut;
        spare -= own;
      }
    }
    fitting = true;
    for (int i = 0; i < columns; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (width[k] > 0 && h->sectionSize(i) != width[k]) h->resizeSection(i, width[k]);
    }
    if (stretch && last >= 0) {
      // Stretched, it is never narrower than the size it was given last: give it its
      // texts' width, or its wish while the list has room for it.
      const int wish = fits ? std::max(last_need, std::min(last_wish, room - used)) : last_wish;
      if (h->sectionSize(last) < wish || last_fitted != wish) h->resizeSection(last, wish);
      last_fitted = wish;
    }
    fitting = false;
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QTableView::resizeEvent(e);
    fit_width();
  }

 private:
  int last_fitted = -1;
  // The narrowest a column may be: its texts, and never below the header's least section.
  int least(std::size_t k) const { return std::max(need[k], horizontalHeader()->minimumSectionSize()); }
  int given_of(int i) const {
    const std::size_t k = static_cast<std::size_t>(i);
    if (k >= given.size()) return horizontalHeader()->sectionSize(i);
    return sized[k] ? 0 : std::max({given[k], need[k], horizontalHeader()->minimumSectionSize()});
  }
  int sized_of(int i) const {
    const std::size_t k = static_cast<std::size_t>(i);
    return k < sized.size() && sized[k] ? 1 : 0;
  }
};

// The focus frame: a ring drawn around whichever control of the window has the keyboard
// focus (a button, a check box, the current tab as much as an entry), above its neighbours
// and transparent to the mouse.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* window) : QWidget(window) {
    setObjectName("focusFrame");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }
  // Rings `frame` while `focused` (it or a part of it) has the focus.
  void follow(QWidget* frame, QWidget* focused) {
    if (target_ == frame && focused_ == focused) return place();
    if (target_) target_->removeEventFilter(this);
    if (focused_) focused_->removeEventFilter(this);
    target_ = frame;
    focused_ = focused;
    if (target_) target_->installEventFilter(this);
    if (focused_) focused_->installEventFilter(this);
    disconnect(tab_changed_);
    if (auto* bar = qobject_cast<QTabBar*>(target_))
      tab_changed_ = connect(bar, &QTabBar::currentChanged, this, [this] { place(); });
    place();
  }
  QWidget* target() const { return target_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == target_ || o == focused_) {
      switch (e->type()) {
        case QEvent::Move: case QEvent::Resize: case QEvent::Show: case QEvent::Hide: case QEvent::FocusOut:
        case QEvent::FocusIn:
          QTimer::singleShot(0, this, [this] { place(); });
          break;
        default:
          break;
      }
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kWidth);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0), 3, 3);
  }

 private:
  static constexpr int kWidth = 2;
  void place() {
    QWidget* t = target_;
    if (!t || !focused_ || !focused_->hasFocus() || !t->isVisible()) {
      hide();
      return;
    }
    QRect r = t->rect();
    if (auto* bar = qobject_cast<QTabBar*>(t); bar && bar->currentIndex() >= 0) r = bar->tabRect(bar->currentIndex());
    // A check box or radio stretched along its row: the ring goes round its box and text.
    if (qobject_cast<QCheckBox*>(t) || qobject_cast<QRadioButton*>(t)) r.setWidth(std::min(r.width(), t->sizeHint().width()));
    // Only what shows of it: a control half scrolled out of its page has half a ring.
    r &= t->visibleRegion().boundingRect();
    if (r.isEmpty()) {
      hide();
      return;
    }
    const QPoint at = t->mapTo(parentWidget(), r.topLeft());
    setGeometry(QRect(at, r.size()).adjusted(-kWidth, -kWidth, kWidth, kWidth));
    raise();
    show();
    update();
  }
  QPointer<QWidget> target_, focused_;
  QMetaObject::Connection tab_changed_;
};

// A tab page's scroller that asks for the whole page's size: the window opens as large as
// its pages want (within the screen) and scrolls only when it is smaller.
class PageScroller : public QScrollArea {
 public:
  explicit PageScroller(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
  }
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    const QSize page = widget()->sizeHint();
    return page + QSize(2 * frameWidth() + verticalScrollBar()->sizeHint().width(), 2 * frameWidth());
  }
};

// The controls set under a list's columns (totals and their label): each stands at its
// column, at the column's right end when the column is right-aligned, else at its left,
// and follows the columns as they are sized or scrolled. A control wider than its column
// reaches into the one before (right-aligned) or after it.
class ListFooter : public QWidget {
 public:
  ListFooter(QTableView* table, QWidget* parent) : QWidget(parent), table_(table) {
    QHeaderView* h = table->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, [this] { arrange(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { arrange(); });
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { arrange(); });
  }
  void add(QWidget* w, int section, bool right) {
    w->setParent(this);
    if (auto* l = qobject_cast<QLabel*>(w)) l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    cells_.push_back({w, section, right});
  }
  // Two figures side by side must never read as one: this much room stays between them.
  static constexpr int kGap = 8;
  QTableView* table() const { return table_; }
  // The width a column needs to hold what stands under it (0: nothing shown there).
  int wants(int section) const {
    int want = 0;
    for (const Cell& c : cells_)
      if (c.section == section && !c.widget->isHidden()) want = std::max(want, c.widget->sizeHint().width() + kGap);
    return want;
  }
  // Whether something under a column is wider than the column leaves it room for (a column
  // the person sized keeps its width: what stands under it moves aside instead).
  bool cramped() const {
    QHeaderView* h = table_->horizontalHeader();
    const auto& sized = static_cast<const Table*>(table_)->sized;
    return std::any_of(cells_.begin(), cells_.end(), [&](const Cell& c) {
      const auto k = static_cast<std::size_t>(c.section);
      return !c.widget->isHidden() && !(k < sized.size() && sized[k]) && wants(c.section) > h->sectionSize(c.section);
    });
  }
  void arrange() {
    QHeaderView* h = table_->horizontalHeader();
    // The columns start where the header does, in this widget's coordinates.
    const int left = h->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    // From the leftmost column on; a figure wider than its column (one the person narrowed)
    // moves right rather than run into the one before it.
    std::vector<const Cell*> order;
    for (const Cell& c : cells_) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(), [&](const Cell* a, const Cell* b) {
      return h->sectionViewportPosition(a->section) < h->sectionViewportPosition(b->section);
    });
    int end = std::numeric_limits<int>::min();
    for (const Cell* c : order) {
      const int at = left + h->sectionViewportPosition(c->section);
      const int size = h->sectionSize(c->section);
      const int want = std::max(c->widget->sizeHint().width(), size);
      int x = c->right ? at + size - want : at;
      if (c->widget->isHidden()) {
        c->widget->setGeometry(x, 0, want, height());
        continue;
      }
      // Where its text stands in its box: at the right end of a total, the left of a label.
      const int text = std::min(want, c->widget->sizeHint().width());
      const int text_left = c->right ? x + want - text : x;
      if (end != std::numeric_limits<int>::min() && text_left < end + kGap) x += end + kGap - text_left;
      c->widget->setGeometry(x, 0, want, height());
      end = c->right ? x + want : x + text;
    }
  }
  QSize sizeHint() const override {
    int tall = 0;
    for (const Cell& c : cells_) tall = std::max(tall, c.widget->sizeHint().height());
    return {0, tall};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // After a sync: shown while any of its controls is, and lined up with the columns again
  // (a total's width changes with its figure).
  void refresh() {
    const bool any = std::any_of(cells_.begin(), cells_.end(), [](const Cell& c) { return !c.widget->isHidden(); });
    if (isHidden() == any) setVisible(any);
    arrange();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    arrange();
  }

 private:
  struct Cell {
    QWidget* widget;
    int section;
    bool right;
  };
  QTableView* table_;
  std::vector<Cell> cells_;
};

// Spare height goes to the rows that take it (lists, sheets) while they are shown, else
// below the controls: the row after the last has a share too small to matter beside theirs.
constexpr int kTakesSpareHeight = 1000;
void spare_height_below(QGridLayout* grid) { grid->setRowStretch(grid->rowCount(), 1); }

bool beside_prompt(ControlKind k) {
  switch (k) {
    case ControlKind::Entry: case ControlKind::Spin: case ControlKind::DropList: case ControlKind::DropCombo:
    case ControlKind::Combo: case ControlKind::List: case ControlKind::Text: case ControlKind::String:
      return true;
    default:
      return false;
  }
}

// The button of an entry's lookup or calendar: "..." or a picture without a text.
bool lookup_button(const ui::Control* c) {
  return c->kind() == ControlKind::Button && (c->text == "..." || (c->text.empty() && !c->icon.empty()));
}

bool tall(ControlKind k) { return k == ControlKind::List || k == ControlKind::Text; }

// A container holding a list, a text or a sheet takes the full width like them.
bool holds_tall(const ui::Control* c) {
  for (const ui::Control* k : c->children())
    if (tall(k->kind()) || k->kind() == ControlKind::Sheet || holds_tall(k)) return true;
  return false;
}

// The number of characters an "@s50" picture allows; 0 when the picture sets no limit.
int picture_length(const std::string& picture) {
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S')) return 0;
  int n = 0;
  for (std::size_t i = 2; i < picture.size() && std::isdigit(static_cast<unsigned char>(picture[i])); ++i)
    n = n * 10 + (picture[i] - '0');
  return n;
}

// The characters an entry shows: its picture's width ("@s2" two, "@n-15.2" fifteen,
// "@d2" ten); 0 (the usual width) without a picture.
int entry_chars(const std::string& picture) {
  if (picture.empty()) return 0;
  const int n = picture_length(picture);
  return n > 0 ? n : rt::picture_width(picture);
}

// Pictures shown in digits: numbers, dates, times and patterns.
bool digits_picture(const std::string& picture) {
  return picture.size() >= 2 && picture[0] == '@' && std::string_view("nNdDtTpPeE").find(picture[1]) != std::string_view::npos;
}

bool numeric_picture(const std::string& picture) {
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == 'n' || picture[1] == 'N');
}

// Tells when a combo's list pops up: its view is shown.
class PopupWatcher : public QObject {
 public:
  PopupWatcher(QObject* parent, std::function<void()> shown) : QObject(parent), shown_(std::move(shown)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) shown_();
    return false;
  }

 private:
  std::function<void()> shown_;
};

} // namespace

struct WindowView::Item {
  ui::Control* control = nullptr;
  ControlKind kind = ControlKind::Entry;
  QWidget* widget = nullptr;
  QLineEdit* edit = nullptr;
  QPlainTextEdit* text = nullptr;
  QComboBox* combo = nullptr;
  QTableView* table = nullptr;
  ListModel* list = nullptr;
  Sheet* sheet = nullptr;
  QButtonGroup* radios = nullptr;
  Item* owner = nullptr;        // a tab's sheet, a radio's option
  bool placed = true;           // the layout shows it
  bool focusable = false;       // copied at each sync
  ui::TextCase text_case = ui::TextCase::AsTyped;
  bool list_columns_set = false;
  std::vector<int> fitted;      // a list's columns: the width fitted to them; -1 sized by the person
  std::set<int> alerts;
  std::vector<std::string> drop_ids;
  std::string drag_id;
  std::string drag_cursor;
  std::string cursor;           // the pointer shown over it, as last set
  std::vector<std::string> choices;
  std::string image;
  // A picture scrolling in its box: as loaded, and whether it is fitted to the box's width;
  // the margins its box keeps to the window's right and bottom edges as the window is sized.
  QPixmap scrolled;
  bool fit_width = false;
  QSize margins{-1, -1};
  bool in_footer = false;  // stands under a list's column
  long fg = -2, bg = -2;
  // The layout row that gives its spare height to this widget while it is shown.
  QGridLayout* stretch_grid = nullptr;
  int stretch_row = -1;
  // A list on a page: it takes spare height only while it has more rows than it asks to show.
  bool stretch_when_full = false;
  // A picture standing in the box it was fitted into, and its alignment before.
  bool framed = false;
  Qt::Alignment unframed_alignment;
  // A list: the highlighted row and the row count the view last showed (it scrolls to the
  // highlight only when that moved), and whether rows it scrolled to were asked for.
  long shown_selected = -1;
  int shown_total = -1;
  bool rows_asked = false;
};

WindowView::WindowView(QtDriver& driver, ui::Window& window, WindowView* parent_view)
    // A window over another is a dialog: a title and a close box, no minimise or maximise.
    : QWidget(parent_view, parent_view ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                       : Qt::Window),
      driver_(driver),
      window_(window),
      parent_view_(parent_view),
      applied_(std::make_shared<std::atomic<int>>(0)) {
  setObjectName(q(window.title));
  if (parent_view) setWindowModality(Qt::WindowModal);
  geometry_timer_ = new QTimer(this);
  geometry_timer_->setSingleShot(true);
  connect(geometry_timer_, &QTimer::timeout, this, [this] { send_geometry(); });
  // Building raises signals of its own (a sheet's first tab): they are not the person's.
  syncing_ = true;
  build();
  focus_ring_ = new FocusRing(this);
  syncing_ = false;
  driver_.gui().add_view(this);
}

WindowView::~WindowView() {
  if (Gui* g = Gui::instance()) g->remove_view(this);
}

void WindowView::act(std::function<void(ui::Window&)> action) {
  ++sent_;
  // The counter moves when the action has run or been dropped.
  std::shared_ptr<void> done(nullptr, [applied = applied_](void*) { applied->fetch_add(1); });
  driver_.push_input(&window_, [action = std::move(action), done](ui::Window& w) { action(w); });
}

WindowView::Item* WindowView::item_of(const QObject* o) const {
  for (; o && o != this; o = o->parent()) {
    const auto it = by_widget_.find(o);
    if (it != by_widget_.end()) return it->second;
  }
  return nullptr;
}

WindowView::Item* WindowView::item_for(const ui::Control* c) const {
  if (!c) return nullptr;
  const std::size_t i = static_cast<std::size_t>(c->number() - 1);
  return i < items_.size() ? items_[i].get() : nullptr;
}

QWidget* WindowView::widget(std::string_view equate) const {
  const ui::Control* c = window_.find(equate);
  const Item* it = item_for(c);
  return it ? it->widget : nullptr;
}

// ---- building ---------------------------------------------------------------------------

void WindowView::build() {
  for (const auto& c : window_.controls()) {
    auto item = std::make_unique<Item>();
    item->control = c.get();
    item->kind = c->kind();
    items_.push_back(std::move(item));
  }
  absolute_ = std::any_of(window_.controls().begin(), window_.controls().end(),
                          [](const auto& c) { return c->width > 0 || c->height > 0; });
  if (absolute_) {
    for (auto& item : items_) build_widget(*item, this);
    place_absolute();
  } else {
    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    lay_out(nullptr, this, grid);
    spare_height_below(grid);
  }
  // A prompt's access key moves to the control that follows it.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->kind != ControlKind::Prompt) continue;
    auto* label = qobject_cast<QLabel*>(items_[i]->widget);
    for (std::size_t j = i + 1; label && j < items_.size(); ++j) {
      if (items_[j]->control->is_input() && items_[j]->widget) {
        label->setBuddy(items_[j]->widget);
        label->setText(q(items_[i]->control->text));
        break;
      }
    }
  }
  for (auto& item : items_)
    if (!item->placed && item->widget) item->widget->hide();
}

void WindowView::offer_suggestions(ui::Control* c, QLineEdit* e) {
  // Values the auto-entry aid remembers for a registered entry, offered as the user types.
  if (!ui::offers_suggestions(window_, *c)) return;
  QCompleter* comp = e->completer();
  if (!comp) {
    comp = new QCompleter(new QStringListModel(e), e);
    comp->setCaseSensitivity(Qt::CaseInsensitive);
    comp->setCompletionMode(QCompleter::PopupCompletion);
    e->setCompleter(comp);
    connect(comp, qOverload<const QString&>(&QCompleter::activated), this, [this, c](const QString& chosen) {
      act([c, s = chosen.toStdString()](ui::Window& win) { win.input_text_utf8(*c, s); });
    });
  }
  QStringList values;
  for (const auto& v : ui::suggestions(window_, *c, text_of(e->text()))) values << q(v);
  static_cast<QStringListModel*>(comp->model())->setStringList(values);
  if (!values.isEmpty()) comp->complete();
}

void WindowView::build_widget(Item& item, QWidget* parent) {
  if (item.widget) return;
  ui::Control* c = item.control;
  const QString text = q(c->text);
  QWidget* w = nullptr;
  switch (item.kind) {
    case ControlKind::Entry: {
      auto* e = new Entry(entry_chars(c->picture), digits_picture(c->picture), parent);
      if (const int n = c->max_length()) e->setMaxLength(n);  // typing stops at the field's width
      if (numeric_picture(c->picture)) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      item.edit = e;
      w = e;
      break;
    }
    case ControlKind::Text: {
      auto* t = new QPlainTextEdit(parent);
      t->setTabChangesFocus(true);
      connect(t, &QPlainTextEdit::textChanged, this, [this, t, c] {
        if (syncing_) return;
        if (const int n = c->max_length(); n > 0 && t->toPlainText().size() > n) {
          // The text stops at the field's width, as an entry's maximum length stops a line.
          const QSignalBlocker quiet(t);
          t->setPlainText(t->toPlainText().left(n));
          t->moveCursor(QTextCursor::End);
        }
        act([c, s = t->toPlainText().toStdString()](ui::Window& win) { win.input_text_utf8(*c, s); });
      });
      item.text = t;
      w = t;
      break;
    }
    case ControlKind::Spin: {
      auto* s = new SpinBox(parent);
      s->chars = entry_chars(c->picture);
      s->on_step = [this, c](int steps) {
        act([c, steps](ui::Window& win) {
          for (int i = 0; i < std::abs(steps); ++i) win.input_key(*c, steps > 0 ? Key::Up : Key::Down);
        });
      };
      item.edit = s->edit();
      w = s;
      break;
    }
    case ControlKind::Check: {
      auto* b = new QCheckBox(text, parent);
      connect(b, &QCheckBox::clicked, this, [this, c](bool on) { act([c, on](ui::Window& win) { win.input_check(*c, on); }); });
      w = b;
      break;
    }
    case ControlKind::Option: {
      auto* g = new QGroupBox(q(c->text), parent);  // "&&" is a plain "&" for Qt too
      // A box of radios without a caption is only the row or column of its radios: no
      // frame tight around them (it would cross them at given positions).
      if (c->text.empty()) {
        g->setFlat(true);
        g->setProperty("bare", true);
        g->setStyleSheet("QGroupBox[bare=\"true\"] { border: none; margin: 0; padding: 0; }");
      }
      item.radios = new QButtonGroup(g);
      item.radios->setExclusive(true);
      w = g;
      break;
    }
    case ControlKind::Radio: {
      auto* r = new QRadioButton(text, parent);
      r->setAutoExclusive(false);
      Item* option = c->parent() && c->parent()->kind() == ControlKind::Option ? item_for(c->parent()) : nullptr;
      if (option && option->radios) {
        const auto radios = c->parent()->radios();
        const long n = static_cast<long>(std::find(radios.begin(), radios.end(), c) - radios.begin()) + 1;
        option->radios->addButton(r, static_cast<int>(n));
        item.owner = option;
        ui::Control* opt = option->control;
        connect(r, &QRadioButton::clicked, this, [this, opt, n] {
          act([opt, n](ui::Window& win) { win.input_choose(*opt, n); });
        });
      } else {
        connect(r, &QRadioButton::clicked, this, [this, c] { act([c](ui::Window& win) { win.input_focus(*c); }); });
      }
      w = r;
      break;
    }
    case ControlKind::DropList: case ControlKind::DropCombo: case ControlKind::Combo: {
      auto* cb = new QComboBox(parent);
      const bool editable = item.kind != ControlKind::DropList;
      cb->setEditable(editable);
      if (editable) {
        cb->setInsertPolicy(QComboBox::NoInsert);
        item.edit = cb->lineEdit();
        if (const int n = c->max_length()) item.edit->setMaxLength(n);
      }
      connect(cb, qOverload<int>(&QComboBox::activated), this, [this, c](int index) {
        act([c, n = static_cast<long>(index) + 1](ui::Window& win) { win.input_choose(*c, n); });
      });
      // The list dropped down (by the mouse or a key): the window's DroppedDown.
      cb->view()->installEventFilter(
          new PopupWatcher(cb, [this, c] { act([c](ui::Window& win) { win.input_drop_down(*c); }); }));
      item.combo = cb;
      w = cb;
      break;
    }
    case ControlKind::List: {
      auto* t = new Table(parent);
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
        act([c, code, section](ui::Window& win) { win.input_mouse(*c, code, 0, section + 1); });
      });
      connect(t->horizontalHeader(), &QHeaderView::sectionResized, this, [this, c, t, &item](int section, int, int size) {
        if (syncing_ || t->fitting) return;
        if (section < static_cast<int>(item.fitted.size())) item.fitted[static_cast<std::size_t>(section)] = -1;
        if (section < static_cast<int>(t->sized.size()) && section != t->last_shown())
          t->sized[static_cast<std::size_t>(section)] = 1;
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
      w = t;
      break;
    }
    case ControlKind::Button: {
      auto* b = new QPushButton(text, parent);
      b->setAutoDefault(false);
      // A lookup or calendar button ("...") is small, beside its entry.
      if (c->text == "..." && c->width == 0)
        b->setFixedWidth(std::max(b->fontMetrics().horizontalAdvance(text) + 16, b->sizeHint().height()));
      connect(b, &QPushButton::clicked, this, [this, c] {
        act([c](ui::Window& win) {
          if (c->focusable()) win.input_focus(*c);
          win.input_press(*c);
        });
      });
      w = b;
      break;
    }
    case ControlKind::Prompt: case ControlKind::String: {
      auto* l = new QLabel(q(c->caption()), parent);
      l->setTextFormat(Qt::PlainText);
      // A string in a box of its own wraps its words only when the box holds two lines.
      if (absolute_ && driver_.gui().units().y(c->height) >= 2 * l->fontMetrics().lineSpacing()) l->setWordWrap(true);
      w = l;
      break;
    }
    case ControlKind::Link: {
      auto* l = new QLabel(parent);
      l->setTextFormat(Qt::RichText);
      connect(l, &QLabel::linkActivated, this, [this, c] { act([c](ui::Window& win) { win.input_press(*c); }); });
      w = l;
      break;
    }
    case ControlKind::Image: {
      auto* l = new QLabel(parent);
      l->setAlignment(Qt::AlignCenter);
      w = l;
      // A picture given a box and "@scroll" or "@width" (a previewed page) scrolls in it.
      if (absolute_ && (c->picture == "@scroll" || c->picture == "@width")) {
        auto* area = new QScrollArea(parent);
        area->setAlignment(Qt::AlignCenter);
        area->setWidget(l);
        w = area;
      }
      break;
    }
    case ControlKind::Region: {
      w = new QWidget(parent);
      w->setCursor(Qt::PointingHandCursor);
      break;
    }
    case ControlKind::Box: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::Box);
      f->setFrameShadow(QFrame::Plain);
      w = f;
      break;
    }
    case ControlKind::Line: {
      auto* f = new QFrame(parent);
      f->setFrameShape(c->height > c->width ? QFrame::VLine : QFrame::HLine);
      f->setFrameShadow(QFrame::Sunken);
      w = f;
      break;
    }
    case ControlKind::Progress: {
      auto* p = new QProgressBar(parent);
      p->setTextVisible(false);
      w = p;
      break;
    }
    case ControlKind::Group: {
      auto* g = new QGroupBox(q(c->text), parent);
      // A group without a caption only gathers its controls: no frame.
      if (c->text.empty()) {
        g->setProperty("bare", true);
        g->setStyleSheet("QGroupBox[bare=\"true\"] { border: none; margin: 0; padding: 0; }");
      }
      w = g;
      break;
    }
    case ControlKind::Panel: {
      auto* f = new QFrame(parent);
      f->setFrameShape(QFrame::StyledPanel);
      f->setFrameShadow(QFrame::Raised);
      w = f;
      break;
    }
    case ControlKind::Sheet: {
      auto* s = new Sheet(parent);
      connect(s, &QTabWidget::currentChanged, this, [this, c](int index) {
        if (syncing_) return;
        act([c, n = static_cast<long>(index) + 1](ui::Window& win) { win.input_choose(*c, n); });
      });
      item.sheet = s;
      w = s;
      break;
    }
    case ControlKind::Tab: {
      Item* sheet = c->parent() && c->parent()->kind() == ControlKind::Sheet ? item_for(c->parent()) : nullptr;
      auto* page = new QWidget();
      if (sheet && sheet->sheet) {
        sheet->sheet->addTab(page, text);
        item.owner = sheet;
      } else {
        page->setParent(parent);
      }
      w = page;
      break;
    }
  }
  item.widget = w;
  if (!w) return;
  if (QLineEdit* e = item.edit) {
    Item* ip = &item;
    connect(e, &QLineEdit::textEdited, this, [this, c, e, ip](const QString& typed) {
      if (ip->text_case == ui::TextCase::Upper && typed != typed.toUpper()) {
        const int at = e->cursorPosition();
        e->setText(typed.toUpper());
        e->setCursorPosition(at);
      }
      act([c, s = e->text().toStdString()](ui::Window& win) { win.input_text_utf8(*c, s); });
      offer_suggestions(c, e);
    });
  }
  if (!c->equate().empty()) w->setObjectName(q(c->equate()));
  by_widget_[w] = &item;
  // The list's and the combo's parts (viewport, line edit) find the item through w.
}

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
  const auto keeps_width = [](ControlKind k) {
    return k == ControlKind::Entry || k == ControlKind::Spin || k == ControlKind::DropList ||
           k == ControlKind::DropCombo || k == ControlKind::Combo;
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
            if (keeps_width(next.kind)) field(next, i);
            else grid->addWidget(next.widget, row, 1, 1, 2);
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
        if (it.kind == ControlKind::List) {
          // What the procedure set under the list's columns stands in a row right below it.
          ListFooter* footer = nullptr;
          const auto& cols = kids[i]->format.columns;
          for (ui::Control* k : kids) {
            if (k->under_list != kids[i]->equate() || k->under_column < 1 ||
                static_cast<std::size_t>(k->under_column) > cols.size())
              continue;
            if (!footer) {
              footer = new ListFooter(it.table, host);
              footers_.push_back(footer);
            }
            Item& f = *item_for(k);
            build_widget(f, footer);
            f.in_footer = true;
            const std::size_t col = static_cast<std::size_t>(k->under_column - 1);
            footer->add(f.widget, static_cast<int>(col), cols[col].align == 'R');
          }
          if (footer) span(footer);
        }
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
        // A group of the window holding a list takes the window's spare height, and gives it
        // to its lists.
        const bool spare = top && std::any_of(kids[i]->children().begin(), kids[i]->children().end(),
                                              [](const ui::Control* k) { return k->kind() == ControlKind::List; });
        if (spare)
          for (ui::Control* k : kids[i]->children())
            if (k->kind() == ControlKind::List) item_for(k)->stretch_when_full = false;
        span(it.widget, spare, holds_tall(kids[i]) ? Qt::Alignment() : Qt::AlignLeft);
        break;
      }
      case ControlKind::Sheet: {
        build_widget(it, host);
        for (ui::Control* t : kids[i]->tabs()) {
          Item& tab = *item_for(t);
          build_widget(tab, it.widget);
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
        // Tabs that hold nothing choose what the controls after them show: the tab bar alone.
        bool empty = true;
        for (ui::Control* t : kids[i]->tabs()) empty = empty && t->children().empty();
        if (auto* tabs = qobject_cast<QTabWidget*>(it.widget); tabs && empty) {
          tabs->setMaximumHeight(tabs->tabBar()->sizeHint().height());
          tabs->setDocumentMode(true);
        }
        span(it.widget, !empty);
        break;
      }
      case ControlKind::String: case ControlKind::Image: {
        build_widget(it, host);
        // A string before entries is their prompt (a caption the company sets up): it stands
        // in the prompt column and the entries after it (one of them usually hidden) beside.
        if (it.kind == ControlKind::String && i + 1 < kids.size() && keeps_width(kids[i + 1]->kind())) {
          if (auto* l = qobject_cast<QLabel*>(it.widget)) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          grid->addWidget(it.widget, row, 0);
          auto* line = new QHBoxLayout();
          line->setContentsMargins(0, 0, 0, 0);
          for (; i + 1 < kids.size() && keeps_width(kids[i + 1]->kind()); ++i) {
            Item& f = *item_for(kids[i + 1]);
            build_widget(f, host);
            line->addWidget(f.widget);
          }
          line->addStretch(1);
          grid->addLayout(line, row++, 1, 1, 2);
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
        auto* line = new QHBoxLayout();
        line->addWidget(it.widget);
        for (++i; i <= last; ++i) {
          Item& next = *item_for(kids[i]);
          build_widget(next, host);
          line->addWidget(next.widget);
        }
        --i;
        line->addStretch(1);
        grid->addLayout(line, row++, 0, 1, 3);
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

// At given positions, a one-line caption, string or button whose text is wider than its box
// (a longer text, a larger font) takes the room its text needs, and what stands after it on
// its line moves right as far: nothing is cut, and the line keeps its order and gaps.
void WindowView::widen_on_line(Item& item) {
  QWidget* w = item.widget;
  if (!absolute_ || !w || item.kind == ControlKind::Tab) return;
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
}

// A sized picture of a form laid out for itself, fitted into a box: its label stands for the
// box, and the picture stands at the x and y the procedure gave it, measured from the box's
// corner, as far as the room the label has allows (the label takes its row's spare height and
// never asks for more than the picture, so its place does not make the window grow).
void WindowView::place_in_frame(Item& item) {
  auto* l = qobject_cast<QLabel*>(item.widget);
  const ui::Control& c = *item.control;
  if (absolute_ || !l || l->pixmap().isNull()) return;
  const bool framed = c.frame.width > 0 && c.frame.height > 0 && c.width > 0 && c.height > 0;
  if (!framed) {
    if (item.framed) {  // as it was before it had a box
      item.framed = false;
      l->setAlignment(item.unframed_alignment);
      l->setContentsMargins(0, 0, 0, 0);
      l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      l->setMinimumHeight(0);
      share_spare_height(item);
    }
    return;
  }
  if (!item.framed) {
    item.framed = true;
    item.unframed_alignment = l->alignment();
  }
  const DialogUnits& u = driver_.gui().units();
  const QSize pm = l->pixmap().deviceIndependentSize().toSize();
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  l->setMinimumHeight(pm.height());
  const int left = std::clamp(u.x(c.x - c.frame.x), 0, std::max(0, l->width() - pm.width()));
  const int top = std::clamp(u.y(c.y - c.frame.y), 0, std::max(0, l->height() - pm.height()));
  const QMargins m(left, top, 0, 0);
  if (l->contentsMargins() != m) l->setContentsMargins(m);
  share_spare_height(item);
}

void WindowView::place_absolute() {
  const DialogUnits& u = driver_.gui().units();
  for (auto& item : items_) {
    const ui::Control& c = *item->control;
    if (!item->widget || item->kind == ControlKind::Tab) continue;
    const QSize hint = item->widget->sizeHint();
    const int w = c.width > 0 ? u.x(c.width) : hint.width();
    const int h = c.height > 0 ? u.y(c.height) : hint.height();
    item->widget->setGeometry(u.x(c.x), u.y(c.y), w, h);
  }
  for (auto& item : items_) widen_on_line(*item);
}

// ---- showing ---------------------------------------------------------------------------

void WindowView::present() {
  if (presented_) return;
  const DialogUnits& u = driver_.gui().units();
  const ui::Placement& p = window_.place;
  const QRect desk = desktop();
  const QSize room = desk.size() - QSize(16, 48);
  QSize size;
  if (p.width > 0 && p.height > 0) {
    size = QSize(u.x(p.width), u.y(p.height));
    if (QScreen* s = QGuiApplication::primaryScreen()) size = size.boundedTo(s->availableGeometry().size() - QSize(16, 48));
  } else if (absolute_) {
    QRect bounds;
    for (const auto& item : items_)
      if (item->widget && item->kind != ControlKind::Tab && item->placed) bounds |= item->widget->geometry();
    size = QSize(bounds.right() + u.x(6), bounds.bottom() + u.y(6));
  } else {
    // Laid out for itself, it opens as large as its content wants, within the desktop
    // (its pages scroll when the desktop is smaller).
    size = sizeHint().expandedTo(QSize(u.x(200), 0)).boundedTo(room);
    grow_ = true;
  }
  resize(size);
  size = this->size();  // no smaller than the layout's minimum
  opened_size_ = size;
  QPoint at;
  if (p.x != 0 || p.y != 0) {
    at = QPoint(u.x(p.x), u.y(p.y));
  } else {
    // Centred over its caller (or the desktop), and kept on the desktop.
    const QPoint centre = parent_view_ ? parent_view_->geometry().center() : desk.center();
    at = centre - QPoint(size.width() / 2, size.height() / 2);
    at.setX(std::clamp(at.x(), desk.left(), std::max(desk.left(), desk.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), desk.top(), std::max(desk.top(), desk.bottom() + 1 - size.height())));
  }
  move(at);
  presented_ = true;
  // Showing gives the focus to the first control that takes it: that is Qt's choice, not
  // the person's, and is not sent to the model (the model's own focus follows below).
  syncing_ = true;
  if (p.maximized) {
    showMaximized();
  } else {
    show();
    if (p.x != 0 || p.y != 0) keep_on_desktop();  // the frame is known once shown
  }
  raise();
  activateWindow();
  // The focus the model gave as the window opened: a control hidden until now (a list on a
  // tab page) could not take it before the window showed, and the window system's own
  // choice (the first tab bar) is not the model's.
  follow_model_focus();
  syncing_ = false;
  // The window system may still move the new window; what the person does comes later.
  QTimer::singleShot(400, this, [this] {
    const DialogUnits& du = driver_.gui().units();
    sent_place_ = ui::Placement{du.to_x(pos().x()), du.to_y(pos().y()), du.to_x(width()), du.to_y(height()), isMaximized()};
    tracking_ = true;
  });
}

// The desktop a window opens on: its caller's screen's, else the primary screen's.
QRect WindowView::desktop() const {
  QScreen* screen = parent_view_ && parent_view_->screen() ? parent_view_->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Rows that arrive after the window opened (a browse fills once it is open) make a window
// sized to its content grow to show them, within the desktop and about the same centre,
// until the person sizes it.
void WindowView::waiting() {
  if (waited_) return;
  waited_ = true;
  if (presented_ && !absolute_) grow_to_content(true);
  settle();
}

// From the window's first wait on, its layout changes only as it is sized or as controls
// are shown or hidden: a list asks for no fewer rows than it had then (and for more only
// while the window still grows to show what arrives), and a list shown then keeps its room
// when it is hidden, so the buttons around it stay where they are.
void WindowView::settle() {
  if (absolute_) return;
  for (auto& item : items_) {
    if (!item->table) continue;
    auto* table = static_cast<Table*>(item->table);
    table->asked_rows = table->model() ? table->model()->rowCount() : 0;
    if (!table->isHidden()) {
      QSizePolicy policy = table->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      table->setSizePolicy(policy);
    }
  }
}

void WindowView::grow_to_content(bool shrink) {
  if (!grow_ || isMaximized()) return;
  // What the controls ask for now (new rows, columns fitted to them).
  if (QLayout* l = layout()) {
    l->invalidate();
    l->activate();
  }
  const QRect desk = desktop();
  QSize want = sizeHint().boundedTo(desk.size() - QSize(16, 48));
  if (shrink) want = want.expandedTo(QSize(driver_.gui().units().x(200), 0)).expandedTo(minimumSizeHint());
  else want = want.expandedTo(size());
  if (want == size()) return;
  const QPoint centre = geometry().center();
  QPoint at = centre - QPoint(want.width() / 2, want.height() / 2);
  at.setX(std::clamp(at.x(), desk.left(), std::max(desk.left(), desk.right() + 1 - want.width())));
  at.setY(std::clamp(at.y(), desk.top(), std::max(desk.top(), desk.bottom() + 1 - want.height())));
  grown_to_ = want;
  setGeometry(QRect(at, want));
}

// A window put back at its place opens inside a screen: one whose title bar no screen shows
// any more (a screen unplugged, a smaller desktop) comes back onto the primary screen's
// desktop, and one that runs over a desktop's edge (its title bar above the top) is moved
// in, as near its place as fits.
void WindowView::keep_on_desktop() {
  const QRect r = frameGeometry();
  const QRect title(r.topLeft(), QSize(std::min(r.width(), 100), std::min(r.height(), 30)));
  QScreen* s = nullptr;
  for (QScreen* each : QGuiApplication::screens())
    if (each->availableGeometry().intersects(title)) {
      s = each;
      break;
    }
  if (!s) s = QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect a = s->availableGeometry();
  const int x = std::clamp(r.x(), a.left(), std::max(a.left(), a.right() + 1 - r.width()));
  const int y = std::clamp(r.y(), a.top(), std::max(a.top(), a.bottom() + 1 - r.height()));
  if (x != r.x() || y != r.y()) move(pos() + QPoint(x - r.x(), y - r.y()));
}

void WindowView::geometry_changed() {
  if (tracking_) geometry_timer_->start(250);
}

void WindowView::send_geometry() {
  const DialogUnits& u = driver_.gui().units();
  const bool maximized = isMaximized();
  const QRect normal = maximized ? normalGeometry() : QRect(pos(), size());
  ui::Placement p{u.to_x(normal.x()), u.to_y(normal.y()), u.to_x(normal.width()), u.to_y(normal.height()), maximized};
  const ui::Placement was = sent_place_;
  sent_place_ = p;
  // The person sized it: it keeps their size from now on.
  if (!maximized && normal.size() != grown_to_ && (p.width != was.width || p.height != was.height)) grow_ = false;
  if (p.maximized != was.maximized) act([m = p.maximized](ui::Window& w) { w.input_maximize(m); });
  if (maximized) return;
  if (p.x != was.x || p.y != was.y) act([x = p.x, y = p.y](ui::Window& w) { w.input_move(x, y); });
  if (p.width != was.width || p.height != was.height)
    act([wd = p.width, h = p.height](ui::Window& w) { w.input_resize(wd, h); });
}

void WindowView::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  geometry_changed();
}

void WindowView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (absolute_ && presented_) follow_size();
  geometry_changed();
}

// A picture scrolling in its box shows at its size, or fitted to the box's width: then the
// vertical scroll bar always stands beside it and the page takes all the width left, so it
// never scrolls sideways.
// `refit` shows it again only when its box's width has changed since.
void WindowView::show_scrolled(Item& item, bool refit) {
  auto* area = qobject_cast<QScrollArea*>(item.widget);
  if (!area) return;
  auto* l = static_cast<QLabel*>(area->widget());
  QPixmap pm = item.scrolled;
  area->setHorizontalScrollBarPolicy(item.fit_width ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(item.fit_width ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  const int room = area->viewport()->width();
  const bool fit = !pm.isNull() && item.fit_width && room > 0;
  if (refit && (!fit || l->pixmap().width() == room)) return;
  if (fit && pm.width() != room) pm = pm.scaledToWidth(room, Qt::SmoothTransformation);
  l->setPixmap(pm);
  l->adjustSize();
}

// In a window with given positions, the boxes that scroll a picture (the previewer's page)
// keep their distance to the window's right and bottom edges as it is sized, as they had
// when it opened, and a picture fitted to the width is fitted again. Only the widgets are
// touched here: the model belongs to the procedure's thread.
void WindowView::follow_size() {
  const QSize min(driver_.gui().units().x(20), driver_.gui().units().y(20));
  for (auto& item : items_) {
    auto* area = qobject_cast<QScrollArea*>(item->widget);
    if (!area || item->kind != ControlKind::Image) continue;
    const QRect r = area->geometry();
    if (item->margins.width() < 0)
      item->margins = QSize(std::max(0, opened_size_.width() - r.x() - r.width()),
                            std::max(0, opened_size_.height() - r.y() - r.height()));
    const QSize size = QSize(width() - r.x() - item->margins.width(), height() - r.y() - item->margins.height())
                           .expandedTo(min);
    if (size != r.size()) area->resize(size);
    show_scrolled(*item, true);
  }
}

void WindowView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) geometry_changed();
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    // The first activation is the opening; later ones tell the window it has the focus back.
    if (activated_once_) act([](ui::Window& w) { w.input_window_focus(true); });
    activated_once_ = true;
  }
}

void WindowView::closeEvent(QCloseEvent* e) {
  // The procedure decides: the close box asks the window to close.
  e->ignore();
  act([](ui::Window& w) { w.input_close(); });
}

// ---- reading the model ---------------------------------------------------------------------

// The rows under lists' columns, lined up again after their figures changed; a list whose
// totals outgrew their columns fits its columns again (they take the totals' width).
void WindowView::refresh_footers() {
  for (QWidget* f : footers_) {
    auto* footer = static_cast<ListFooter*>(f);
    footer->refresh();
    if (!footer->cramped()) continue;
    for (auto& item : items_)
      if (item->table == footer->table()) {
        fit_columns(*item);
        footer->arrange();
      }
  }
}

void WindowView::sync() {
  syncing_ = true;
  left_for_input_ = sent_ != applied_->load();
  const QString title = q(window_.title);
  if (windowTitle() != title) setWindowTitle(title);
  if (!window_.icon.empty()) setWindowIcon(driver_.gui().icons().icon(window_.icon));
  window_alerts_ = window_.alerts;
  window_drops_ = window_.drop_ids;
  setAcceptDrops(true);
  button_keys_.clear();
  for (const auto& c : window_.controls())
    if (c->kind() == ControlKind::Button && c->key != 0 && c->visible() && c->enabled()) button_keys_.insert(c->key);
  for (auto& item : items_) sync_item(*item);
  for (auto& item : items_)
    if (item->kind == ControlKind::Group || item->kind == ControlKind::Panel) share_spare_height(*item);
  refresh_footers();
  if (presented_ && !absolute_) grow_to_content();
  // The focus follows the model unless the person has just moved it.
  if (sent_ == applied_->load()) follow_model_focus();
  syncing_ = false;
}

// Whether a shown caption of the window (a button, check box, radio, tab or prompt) marks
// `letter` as its access key.
bool WindowView::marks_access_key(int letter) const {
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9'))) return false;
  for (const auto& c : window_.controls()) {
    switch (c->kind()) {
      case ControlKind::Button: case ControlKind::Check: case ControlKind::Radio: case ControlKind::Tab:
      case ControlKind::Prompt:
        if (c->visible() && c->enabled() && ui::access_key(c->text) == static_cast<char>(letter)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Gives the keyboard focus to the model's focused control (see sync()).
void WindowView::follow_model_focus() {
  {
    QWidget* now = QApplication::focusWidget();
    Item* f = item_for(window_.focus());
    // A window opening with its sheet (or a tab, or nothing) selected gives the focus to the
    // first entry of the tab in front, not to the tab bar; so does selecting a tab later.
    QWidget* scope = nullptr;
    if (!f) scope = this;
    else if (f->kind == ControlKind::Tab) scope = f->widget;
    else if (f->kind == ControlKind::Sheet && !presented_ && f->sheet) scope = f->sheet->currentWidget();
    if (scope) {
      const Item* at = now && scope->isAncestorOf(now) ? item_of(now) : nullptr;
      const bool typing = at && at->control->is_input() && at->kind != ControlKind::Sheet && at->kind != ControlKind::Tab;
      QWidget* first = typing ? nullptr : first_input(scope);
      if (first) {
        first->setFocus();
        // The model learns where typing now goes (once the window shows: before, the
        // procedure is still placing its own focus).
        Item* in = item_of(first);
        ui::Control* c = in ? in->control : nullptr;
        if (presented_ && c && c != window_.focus())
          act([c](ui::Window& w) {
            if (c->focusable()) w.input_focus(*c);
          });
      } else if (f && f->kind == ControlKind::Sheet) {
        f->widget->setFocus();
      }
    } else if (f->widget && f->placed) {
      QWidget* target = f->widget;
      // The model selected the whole text of its focused entry (the window opening, the
      // program's select(), Tab, a refusal): typing replaces it, even where Qt had already
      // put the focus on that entry; otherwise the caret stays where Qt put it.
      const bool whole = window_.whole_selections() != whole_selections_;
      whole_selections_ = window_.whole_selections();
      const ui::Control& c = *f->control;
      const bool selected = c.sel_start == 1 && c.sel_end > 0 && c.sel_end >= static_cast<int>(c.screen.size());
      if (now != target && !(now && target->isAncestorOf(now)) && target->isEnabled()) {
        target->setFocus();
        if (f->edit && selected) f->edit->selectAll();
      } else if (whole && f->edit && selected) {
        f->edit->selectAll();
      }
    }
  }
}

// The first control of `scope` (a tab's page, or the window) that takes typing: shown,
// usable and not read-only; nullptr when it has none.
QWidget* WindowView::first_input(QWidget* scope) const {
  for (const auto& item : items_) {
    QWidget* w = item->widget;
    if (!w || !item->placed || !item->focusable || !item->control->is_input()) continue;
    if (item->kind == ControlKind::Tab || item->kind == ControlKind::Sheet || item->kind == ControlKind::Option) continue;
    if (scope != this && !scope->isAncestorOf(w)) continue;
    if (!w->isVisibleTo(this) || !w->isEnabled() || (item->edit && item->edit->isReadOnly())) continue;
    return w;
  }
  return nullptr;
}

void WindowView::sync(ui::Control& c) {
  Item* it = item_for(&c);
  if (!it) return;
  syncing_ = true;
  left_for_input_ = left_for_input_ || sent_ != applied_->load();
  sync_item(*it);
  if (it->in_footer && it->widget) refresh_footers();
  syncing_ = false;
}

void WindowView::sync_item(Item& item) {
  const ui::Control& c = *item.control;
  QWidget* w = item.widget;
  if (!w) return;
  const bool user_busy = sent_ != applied_->load();
  item.alerts = c.alerts;
  item.focusable = c.focusable();
  item.text_case = c.text_case;
  item.drop_ids = c.drop_ids;
  item.drag_id = c.drag_id;
  item.drag_cursor = ui::drag_cursor_of(c);
  if (const std::string cursor = ui::cursor_of(c); item.cursor != cursor) {
    item.cursor = cursor;
    QWidget* over = item.table ? item.table->viewport() : w;
    if (cursor.empty()) {
      if (item.kind == ControlKind::Region) over->setCursor(Qt::PointingHandCursor);
      else over->unsetCursor();
    } else {
      over->setCursor(pointer(cursor, driver_.gui().icons()));
    }
  }

  if (item.kind == ControlKind::Tab) {
    if (item.owner && item.owner->sheet) {
      QTabWidget* s = item.owner->sheet;
      const int index = s->indexOf(w);
      if (index >= 0) {
        if (s->tabText(index) != q(c.text)) s->setTabText(index, q(c.text));
        s->setTabVisible(index, !c.hidden);
        s->setTabEnabled(index, !c.disabled);
        s->setTabToolTip(index, q(c.tip));
        s->setTabIcon(index, driver_.gui().icons().icon(c.icon));
        item.owner->sheet->bar->set_bold(index, c.font_weight >= 700);
      }
    }
    return;
  }

  // Shown and usable: at given positions every control carries its containers' state
  // itself; in the automatic layout the containers' widgets pass it down.
  const bool visible = item.placed && (absolute_ ? c.visible() : !c.hidden);
  if (w->isHidden() == visible) w->setVisible(visible);
  share_spare_height(item);
  const bool enabled = absolute_ ? c.enabled() : !c.disabled;
  if (w->isEnabled() != enabled) w->setEnabled(enabled);
  const QString tip = q(c.tip);
  if (w->toolTip() != tip) w->setToolTip(tip);

  QFont font = QApplication::font();
  if (!c.font_name.empty()) font.setFamily(q(c.font_name));
  if (c.font_size > 0) font.setPointSize(c.font_size);
  font.setBold(c.font_weight >= 700);
  if (w->font() != font) w->setFont(font);
  if (item.fg != c.font_colour || item.bg != c.background) {
    item.fg = c.font_colour;
    item.bg = c.background;
    QPalette pal = QApplication::palette(w);
    if (const QColor fg = colour(c.font_colour); fg.isValid())
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, fg);
    if (const QColor bg = colour(c.background); bg.isValid()) {
      for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) pal.setColor(role, bg);
      w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
  }

  switch (item.kind) {
    case ControlKind::Entry: case ControlKind::Spin: {
      if (item.edit->isReadOnly() != c.read_only) item.edit->setReadOnly(c.read_only);
      const QString screen = q(c.screen).trimmed();
      if (!user_busy && item.edit->text().trimmed() != screen) item.edit->setText(screen);
      break;
    }
    case ControlKind::Text: {
      if (item.text->isReadOnly() != c.read_only) item.text->setReadOnly(c.read_only);
      const QString screen = q(c.screen);
      if (!user_busy && item.text->toPlainText() != screen) item.text->setPlainText(screen);
      break;
    }
    case ControlKind::Check: {
      auto* b = static_cast<QCheckBox*>(w);
      if (b->text() != q(c.text)) b->setText(q(c.text));
      if (!user_busy && b->isChecked() != c.checked) b->setChecked(c.checked);
      break;
    }
    case ControlKind::Option: {
      auto* g = static_cast<QGroupBox*>(w);
      if (g->title() != q(c.text)) g->setTitle(q(c.text));
      if (!user_busy) {
        QAbstractButton* on = item.radios->button(static_cast<int>(c.selected));
        if (on && !on->isChecked()) on->setChecked(true);
        if (!on && item.radios->checkedButton()) {
          item.radios->setExclusive(false);
          item.radios->checkedButton()->setChecked(false);
          item.radios->setExclusive(true);
        }
      }
      break;
    }
    case ControlKind::Radio: {
      auto* r = static_cast<QRadioButton*>(w);
      if (r->text() != q(c.text)) r->setText(q(c.text));
      break;
    }
    case ControlKind::DropList: case ControlKind::DropCombo: case ControlKind::Combo:
      sync_choices(item);
      break;
    case ControlKind::List:
      sync_list(item);
      break;
    case ControlKind::Button: {
      auto* b = static_cast<QPushButton*>(w);
      if (b->text() != q(c.text)) b->setText(q(c.text));
      b->setIcon(driver_.gui().icons().icon(c.icon));
      if (b->isDefault() != c.is_default) b->setDefault(c.is_default);
      break;
    }
    case ControlKind::Prompt: {
      auto* l = static_cast<QLabel*>(w);
      const QString t = l->buddy() ? q(c.text) : q(c.caption());
      if (l->text() != t) l->setText(t);
      break;
    }
    case ControlKind::String: {
      auto* l = static_cast<QLabel*>(w);
      if (l->text() != q(c.caption())) {
        l->setText(q(c.caption()));
        widen_on_line(item);
      }
      break;
    }
    case ControlKind::Link: {
      auto* l = static_cast<QLabel*>(w);
      const QString t = "<a href=\"#\">" + q(c.caption()).toHtmlEscaped() + "</a>";
      if (l->text() != t) l->setText(t);
      break;
    }
    case ControlKind::Group: {
      auto* g = static_cast<QGroupBox*>(w);
      if (g->title() != q(c.text)) g->setTitle(q(c.text));
      break;
    }
    case ControlKind::Image: {
      const std::string name = c.icon.empty() ? c.text : c.icon;
      if (qobject_cast<QScrollArea*>(w)) {
        if (name + c.picture == item.image) break;
        item.image = name + c.picture;
        item.scrolled = driver_.gui().icons().picture(name);
        item.fit_width = c.picture == "@width";
        show_scrolled(item);
        break;
      }
      // In a form laid out for itself, a picture the procedure has given a size (a fitted
      // preview) is shown at that size, not at its natural size: at its x and y within the
      // box it was fitted into when it has one (place_in_frame), else centred in its place.
      const bool sized = !absolute_ && c.width > 0 && c.height > 0 &&
                         !QString::fromStdString(name).endsWith(".ico", Qt::CaseInsensitive);
      const DialogUnits& u = driver_.gui().units();
      const QSize fitted = sized ? QSize(u.x(c.width), u.y(c.height)) : QSize();
      const std::string key = sized ? name + "@" + std::to_string(fitted.width()) + "x" +
                                          std::to_string(fitted.height())
                                    : name;
      if (key != item.image) {
        item.image = key;
        QPixmap pm = driver_.gui().icons().picture(name);
        if (!pm.isNull() && absolute_ && c.width > 0 && c.height > 0)
          pm = pm.scaled(w->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else if (!pm.isNull() && sized)
          pm = pm.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // An icon (a legend's mark) stays icon-sized in a form laid out for itself.
        else if (!pm.isNull() && !absolute_ && QString::fromStdString(name).endsWith(".ico", Qt::CaseInsensitive))
          pm = driver_.gui().icons().icon(name).pixmap(16, 16);
        static_cast<QLabel*>(w)->setPixmap(pm);
      }
      place_in_frame(item);
      break;
    }
    case ControlKind::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      long low = static_cast<long>(c.range_low.as_int()), high = static_cast<long>(c.range_high.as_int());
      if (low >= high) {
        low = 0;
        high = 100;
      }
      p->setRange(static_cast<int>(low), static_cast<int>(high));
      p->setValue(static_cast<int>(std::clamp(c.progress, low, high)));
      break;
    }
    case ControlKind::Sheet: {
      item.sheet->tabBar()->setVisible(!c.wizard);
      // The tab in front is the one selected, or when that one is hidden the one the window
      // shows instead (`front_tab()`): the controls placed on it show and take the focus.
      const long front = c.front_tab();
      if (!user_busy && front >= 1 && item.sheet->currentIndex() != front - 1)
        item.sheet->setCurrentIndex(static_cast<int>(front - 1));
      break;
    }
    default:
      break;
  }
}

void WindowView::sync_choices(Item& item) {
  const ui::Control& c = *item.control;
  const SourceSnapshot rows = driver_.snapshot(c);
  const std::vector<std::string>& choices = rows.choices;
  QComboBox* cb = item.combo;
  if (choices != item.choices) {
    item.choices = choices;
    cb->clear();
    for (const auto& t : choices) cb->addItem(q(t));
  }
  // Row colours of a drop list fed by rows with colours.
  if (rows.columns == 1 && !rows.fg.empty()) {
    for (long i = 1; i <= rows.rows && i <= cb->count(); ++i) {
      const std::size_t at = static_cast<std::size_t>(i - 1);
      const QColor fg = colour(rows.fg[at]), bg = colour(rows.bg[at]);
      cb->setItemData(static_cast<int>(i - 1), fg.isValid() ? QVariant(fg) : QVariant(), Qt::ForegroundRole);
      cb->setItemData(static_cast<int>(i - 1), bg.isValid() ? QVariant(bg) : QVariant(), Qt::BackgroundRole);
    }
  }
  if (sent_ != applied_->load()) return;
  if (item.kind == ControlKind::DropList) {
    const int index = static_cast<int>(c.selected) - 1;
    if (cb->currentIndex() != index) cb->setCurrentIndex(index);
  } else {
    const QString screen = q(c.screen).trimmed();
    if (item.edit->text() != screen) item.edit->setText(screen);
  }
}

// A hidden list gives up its share of the spare height; a list on a page that shows all its
// rows needs none (the page's spare room stays below its controls, not as empty rows).
void WindowView::share_spare_height(Item& item) {
  if (!item.stretch_grid) return;
  // (a list hidden after its window took its size keeps its room, and its share)
  bool takes = item.widget && (!item.widget->isHidden() || item.widget->sizePolicy().retainSizeWhenHidden());
  if (item.kind == ControlKind::Image) takes = takes && item.control->frame.width > 0 && item.control->frame.height > 0;
  if (takes && item.stretch_when_full) {
    const QAbstractItemModel* m = item.table ? item.table->model() : nullptr;
    takes = m && static_cast<const Table*>(item.table)->layout_rows() > Table::kMost;
  }
  int share = takes ? kTakesSpareHeight : 0;
  // Groups holding lists share the window's height in proportion to the room they ask for
  // (a group's lists asking for more rows get more of it, as they would at their own size).
  if (takes && (item.kind == ControlKind::Group || item.kind == ControlKind::Panel))
    share = std::max(kTakesSpareHeight, 10 * item.widget->sizeHint().height());
  if (item.stretch_grid->rowStretch(item.stretch_row) != share) item.stretch_grid->setRowStretch(item.stretch_row, share);
}

void WindowView::sync_list(Item& item) {
  const ui::Control& c = *item.control;
  const SourceSnapshot rows = driver_.snapshot(c);
  const std::vector<ListColumnView> before = item.list->columns();
  QTableView* t = item.table;
  const int icon = t->iconSize().isValid() ? t->iconSize().width() : t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t);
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
    note_shown_rows(item);
    return;
  }
  const long row = c.selected;
  QItemSelectionModel* sel = t->selectionModel();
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
      const QString heading = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
      const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      const int mark = h->isSortIndicatorShown() ? h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin : 0;
      need = h->fontMetrics().horizontalAdvance(heading) + 2 * margin + mark + 4;
    }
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
    for (QWidget* f : footers_)
      if (static_cast<ListFooter*>(f)->table() == t) need = std::max(need, static_cast<ListFooter*>(f)->wants(col));
    const bool last = last_stretches && col == last_shown;
    auto* table = static_cast<Table*>(t);
    if (static_cast<int>(table->need.size()) == columns) {
      const std::size_t k = static_cast<std::size_t>(col);
      table->need[k] = std::max(table->need[k], need);  // a column never gets narrower than its texts were
      table->given[k] = std::max(table->given[k], need);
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

// ---- the person's actions ------------------------------------------------------------------

namespace {
// The keys that go on acting while held down: those that type or move.
bool repeats(int code) {
  if (Key::has_alt(code)) return false;
  switch (Key::base(code)) {
    case Key::Up: case Key::Down: case Key::Left: case Key::Right: case Key::PgUp: case Key::PgDn:
    case Key::Home: case Key::End: case Key::BackSpace: case Key::Delete: case Key::Tab:
      return true;
    default:
      return !Key::has_ctrl(code) && ui::key_char(code) != 0;
  }
}
}  // namespace

bool WindowView::wants_key(const Item* item, int code) const {
  if (window_alerts_.count(code) || (item && item->alerts.count(code)) || button_keys_.count(code)) return true;
  // Alt+letter goes to the model when a caption marks the letter: a letter two captions
  // share then reaches each in turn, and a tab's letter its first entry, as in the model.
  if (Key::has_alt(code) && !Key::has_ctrl(code) && marks_access_key(Key::base(code))) return true;
  // Help, the spelling check and the program's other keys of every window.
  if (ui::answers_window_key(code)) return true;
  const ControlKind kind = item ? item->kind : ControlKind::Region;
  switch (code) {
    case Key::Tab: case Key::ShiftTab: case Key::Esc:
      return true;
    case Key::Enter:
      return kind != ControlKind::Text;
    default:
      break;
  }
  if (!item) return false;
  if (kind == ControlKind::List) {
    switch (code) {
      case Key::Up: case Key::Down: case Key::Home: case Key::End: case Key::PgUp: case Key::PgDn:
        return true;
      default:
        // Typed characters go to the list's locator.
        return !Key::has_ctrl(code) && !Key::has_alt(code) && ui::key_char(code) != 0;
    }
  }
  if ((kind == ControlKind::DropList || kind == ControlKind::DropCombo) && code == Key::Down) return true;
  return false;
}

bool WindowView::filter(QWidget* target, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      auto* ke = static_cast<QKeyEvent*>(event);
      const int code = key_code(*ke);
      if (code == 0) return false;
      // A key held down repeats. Keys that type or move repeat as anywhere; a key that acts
      // (a function key, Enter, Esc, a button's or a caption's key) acts once for each
      // press: held a moment too long, its repeats acted again on the window its first
      // press had opened (F10 saved an order, and the blank order after it asked at once
      // whether to save it with no line items).
      if (ke->isAutoRepeat() && !repeats(code)) {
        ke->accept();
        return true;
      }
      Item* it = item_of(target);
      // An entry that takes digits only refuses any other character key, without a word.
      if (it && it->control->digits_only && !Key::has_ctrl(code) && !Key::has_alt(code)) {
        const char ch = ui::key_char(code);
        if (ch >= ' ' && (ch < '0' || ch > '9')) {
          ke->accept();
          return true;
        }
      }
      if (!wants_key(it, code)) return false;
      ke->accept();
      if (event->type() == QEvent::ShortcutOverride) return true;  // the key comes as a key press
      ui::Control* c = it ? it->control : nullptr;
      // PgUp and PgDn move a list by the rows it shows now.
      const int page = it && it->table && (code == Key::PgUp || code == Key::PgDn)
                           ? static_cast<Table*>(it->table)->page_rows()
                           : 0;
      act([c, code, page](ui::Window& w) {
        if (c && page > 0) c->page_rows = page;
        if (c) w.input_key(*c, code);
        else w.input_key(code);
      });
      const bool alerted = window_alerts_.count(code) || (it && it->alerts.count(code));
      if (it && it->combo && code == Key::Down && !alerted && !button_keys_.count(code)) it->combo->showPopup();
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      Item* it = item_of(target);
      if (!it) return false;
      const int code = mouse_code(me->button(), me->modifiers(), event->type() == QEvent::MouseButtonDblClick);
      if (code == 0) return false;
      ui::Control* c = it->control;
      if (it->table) {
        if (target != it->table->viewport()) return false;  // header and scroll bars work as they are
        const QModelIndex index = it->table->indexAt(me->position().toPoint());
        const long row = index.isValid() ? index.row() + 1 : 0;
        if (row > 0 && me->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
          // Either a drag between the window's lists (a drag id) or, when the procedure
          // asks, a drag out of the application.
          pressed_ = it;
          press_at_ = me->position().toPoint();
          driver_.press_began();
        }
        const int column = index.isValid() ? index.column() + 1 : 0;
        act([c, code, row, column](ui::Window& w) {
          if (c->focusable()) w.input_focus(*c);
          if (row > 0) w.input_mouse(*c, code, row, column);
        });
        return true;
      }
      if (it->alerts.count(code) || window_alerts_.count(code)) {
        act([c, code](ui::Window& w) { w.input_mouse(*c, code); });
        return true;
      }
      if ((it->kind == ControlKind::Region || it->kind == ControlKind::Image) && event->type() == QEvent::MouseButtonPress) {
        act([c, code](ui::Window& w) { w.input_mouse(*c, code); });
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (!pressed_ || !(me->buttons() & Qt::LeftButton)) {
        pressed_ = nullptr;
        return false;
      }
      if (target != pressed_->table->viewport()) return false;
      if ((me->position().toPoint() - press_at_).manhattanLength() < QApplication::startDragDistance()) return false;
      Item* source = pressed_;
      pressed_ = nullptr;
      if (source->drag_id.empty()) {
        driver_.press_dragged();
        return false;
      }
      driver_.press_ended();
      start_drag(*source);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (pressed_) driver_.press_ended();
      pressed_ = nullptr;
      return false;
    default:
      return false;
  }
}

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

void WindowView::focus_in(QWidget* now, bool activated) {
  Item* it = item_of(now);
  // The ring goes round the whole control (a combo, not its text part), round the tab for a tab bar.
  QWidget* frame = it && it->widget && it->kind != ControlKind::Sheet && it->kind != ControlKind::Tab ? it->widget : now;
  if (frame != this) static_cast<FocusRing*>(focus_ring_)->follow(frame, now);
  if (syncing_) return;
  if (activated && sent_ == applied_->load()) {
    // The window became active and Qt gave the focus where it chose (the first tab bar of
    // a window just shown): the model's focus holds, not Qt's choice.
    syncing_ = true;
    follow_model_focus();
    syncing_ = false;
    return;
  }
  if (!it || it->kind == ControlKind::Radio || it->kind == ControlKind::Tab || !it->focusable) return;
  ui::Control* c = it->control;
  act([c](ui::Window& w) {
    if (c->focusable()) w.input_focus(*c);
  });
}

} // namespace klv::qt
