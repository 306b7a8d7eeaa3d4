#pragma once
// What the files of the Qt window view share among themselves (not for use outside
// src/qt): the widgets the view builds its controls of (its own spin box, tab bar, sheet,
// entry, list, focus ring, page scroller, the row under a list's columns), the small rules
// of the automatic form layout about kinds of control and pictures, the conversion of the
// program's Windows-1252 texts, and what the view keeps of each control (WindowView::Item).
#include "qt/window_view.hpp"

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
#include <QMouseEvent>
#include <QStringListModel>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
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
#include <QToolTip>
#include <QKeyEvent>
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
namespace view {

using ui::ControlKind;

// The program's texts are Windows-1252; Qt's are Unicode.
inline QString q(const std::string& s) { return QString::fromStdString(rt::cp1252_to_utf8(s)); }
inline std::string text_of(const QString& s) { return rt::utf8_to_cp1252(s.toStdString()); }

// A click on `target` takes what was typed into the entry being edited first, as Tab
// does; false when that entry refused its text (its message shown), and the click then
// does nothing. `focus_sent`: the click also gave `target` the focus, which the view sent
// to the window before it (a check box, a combo, a list, a spin box): that move completed
// the entry already, or was refused, and is not tried again (a second message). Without
// it (a radio, a tab, a list's heading, a picture, a link) the entry is completed here.
// (A click on a radio left the typing on the screen only, and the redisplay that followed
// showed what the entry held before: "GM-7804-B" typed, "Open" clicked, "GM-7804" saved.)
inline bool typing_taken(ui::Window& w, const ui::Control& target, bool focus_sent) {
  ui::Control* f = w.focus();
  if (!f || f == &target || !f->touched) return true;
  if (focus_sent) return false;
  return w.input_complete(*f);
}

// An entry's line shows the start of its text while the person is not in it, as a form's
// entry shows a value it displays: Qt leaves the caret, and with it the view, where a text
// set or typed ends, so an invoice number or a description longer than its box showed its
// last characters ("WWWWWWWWWWWWWW" for "WMW-2026-12-0001-WWW...", "ntworth-Mahoney ...").
// Called when the procedure sets the text; the focus counted is the window's own, which it
// keeps while a box over it is up.
inline void show_start(QLineEdit* e) {
  const QWidget* f = e->window()->focusWidget();
  if (f && (f == e || f->isAncestorOf(e))) return;
  if (e->cursorPosition() != 0) e->setCursorPosition(0);
}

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
  // A number entry selects its whole figure on a double-click, as Windows programs do: Qt
  // selects a word, which in "0.00000" is the "0" before the point, and what was typed
  // then went in front of the rest ("2.37.00000").
  bool whole_on_double_click = false;
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    if (whole_on_double_click && e->button() == Qt::LeftButton) selectAll();
  }
  // A character typed into a full entry is not taken, and the entry says why under it: the
  // field holds no more (typing stopped without a word at a batch description's 25th).
  void keyPressEvent(QKeyEvent* e) override {
    const bool full = maxLength() < 32767 && text().size() >= maxLength() && !hasSelectedText() && !isReadOnly();
    if (full && !e->text().isEmpty() && e->text().at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      QToolTip::showText(mapToGlobal(QPoint(0, height())), limit_words(maxLength()), this);
    QLineEdit::keyPressEvent(e);
  }
  static QString limit_words(int n) {
    return QStringLiteral("This field holds at most %1 characters.").arg(n);
  }
  // Left for another control of its window (Tab, a click, an access key, the window's focus
  // moved by its procedure), the entry shows the start of its text (see show_start); a box,
  // a pop-up list (the suggestions offered as the person types) or another window taking
  // the keyboard leaves the caret as it was.
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    const Qt::FocusReason r = e->reason();
    if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && !QApplication::activePopupWidget())
      setCursorPosition(0);
  }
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
    const int rows = rows_asked();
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
  // The rows it would show with room enough; the most it asks for while its window is
  // shorter than what every list asks together (-1: as many as it wishes, see
  // WindowView::fit_list_rows); and so the rows it asks room for.
  int wished_rows() const { return std::clamp(layout_rows(), kFewest, kMost); }
  int room_rows = -1;
  int rows_asked() const { return room_rows >= 0 ? std::min(wished_rows(), room_rows) : wished_rows(); }
  // Per column: the width given (dialog units widened to the texts), the texts' width, the
  // least a column may be cut to when the list is too narrow for its texts (a column of
  // words under which totals stand: its heading; any other: its texts), and whether the person sized it (its width
  // is then its section's).
  std::vector<int> given, need, cut_to;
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
    if (cut_to.size() != n) cut_to.assign(n, std::numeric_limits<int>::max());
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
    // Gives up `excess` from the columns wider than `floor`, in proportion to their spare
    // room; false (nothing changed) when they cannot give that much.
    const auto give_up = [&](int excess, const auto& floor) {
      int spare = 0;
      for (int i = 0; i < columns; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (width[k] > 0 && !sized[k]) spare += std::max(0, width[k] - floor(k));
      }
      if (room <= 0 || spare < excess) return false;
      for (int i = 0; i < columns && spare > 0 && excess > 0; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (width[k] == 0 || sized[k]) continue;
        const int own = std::max(0, width[k] - floor(k));
        const int cut = std::min({own, excess, static_cast<int>((static_cast<long long>(excess) * own + spare - 1) / spare)});
        width[k] -= cut;
        used -= cut;
        excess -= cut;
        spare -= own;
      }
      return true;
    };
    // Only a list that then shows all its columns gives up room: first down to every text;
    // failing that, in a list with totals under its columns, a column of words (a
    // description) is cut to its heading so that the figures and their totals show rather
    // than lie out of sight. The other columns then first come down to their texts, and
    // the words are cut only by what is still missing, so a cut description shows as much
    // as the figures leave it. One that scrolls sideways anyway keeps its columns as given.
    const int last_need = stretch && last >= 0 ? least(static_cast<std::size_t>(last)) : 0;
    const int last_cut = stretch && last >= 0 ? cut_least(static_cast<std::size_t>(last)) : 0;
    int last_floor = last_need;
    bool fits = give_up(used + last_need - room, [&](std::size_t k) { return least(k); });
    bool cut = false;
    if (!fits) {
      const std::vector<int> as_given = width;
      const int used_as_given = used;
      for (int i = 0; i < columns; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (width[k] == 0 || sized[k] || width[k] <= least(k)) continue;
        used -= width[k] - least(k);
        width[k] = least(k);
      }
      cut = give_up(used + last_cut - room, [&](std::size_t k) { return cut_least(k); });
      if (!cut) {
        width = as_given;
        used = used_as_given;
      }
    }
    if (cut) {
      fits = true;
      last_floor = last_cut;
    }
    // Whether its words are cut to show its figures (what the window's layout checks read).
    if (property("wordsCut").toBool() != cut) setProperty("wordsCut", cut);
    fitting = true;
    for (int i = 0; i < columns; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (width[k] > 0 && h->sectionSize(i) != width[k]) h->resizeSection(i, width[k]);
    }
    if (stretch && last >= 0) {
      // Stretched, it is never narrower than the size it was given last: give it its
      // texts' width, or its wish while the list has room for it.
      const int wish = fits ? std::max(last_floor, std::min(last_wish, room - used)) : last_wish;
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
  int cut_least(std::size_t k) const {
    return k < cut_to.size() ? std::max(std::min(cut_to[k], need[k]), horizontalHeader()->minimumSectionSize()) : least(k);
  }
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
// its text as far in from that edge as the cells' texts above it (a total's digits end
// where the amounts' digits end), and follows the columns as they are sized or scrolled.
// A control wider than its column reaches into the one before (right-aligned) or after it.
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
    if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      // The margin the list's cells keep between their text and the column's edge.
      const int margin = table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1;
      l->setContentsMargins(right ? 0 : margin, 0, right ? margin : 0, 0);
    }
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
inline constexpr int kTakesSpareHeight = 1000;
inline void spare_height_below(QGridLayout* grid) { grid->setRowStretch(grid->rowCount(), 1); }

inline bool beside_prompt(ControlKind k) {
  switch (k) {
    case ControlKind::Entry: case ControlKind::Spin: case ControlKind::DropList: case ControlKind::DropCombo:
    case ControlKind::Combo: case ControlKind::List: case ControlKind::Text: case ControlKind::String:
      return true;
    default:
      return false;
  }
}

// The button of an entry's lookup or calendar: "..." or a picture without a text.
inline bool lookup_button(const ui::Control* c) {
  return c->kind() == ControlKind::Button && (c->text == "..." || (c->text.empty() && !c->icon.empty()));
}

inline bool tall(ControlKind k) { return k == ControlKind::List || k == ControlKind::Text; }

// A container holding a list, a text or a sheet takes the full width like them.
inline bool holds_tall(const ui::Control* c) {
  for (const ui::Control* k : c->children())
    if (tall(k->kind()) || k->kind() == ControlKind::Sheet || holds_tall(k)) return true;
  return false;
}

// The number of characters an "@s50" picture allows; 0 when the picture sets no limit.
inline int picture_length(const std::string& picture) {
  if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S')) return 0;
  int n = 0;
  for (std::size_t i = 2; i < picture.size() && std::isdigit(static_cast<unsigned char>(picture[i])); ++i)
    n = n * 10 + (picture[i] - '0');
  return n;
}

// The characters an entry shows: its picture's width ("@s2" two, "@n-15.2" fifteen,
// "@d2" ten); 0 (the usual width) without a picture.
inline int entry_chars(const std::string& picture) {
  if (picture.empty()) return 0;
  const int n = picture_length(picture);
  return n > 0 ? n : rt::picture_width(picture);
}

// Pictures shown in digits: numbers, dates, times and patterns.
inline bool digits_picture(const std::string& picture) {
  return picture.size() >= 2 && picture[0] == '@' && std::string_view("nNdDtTpPeE").find(picture[1]) != std::string_view::npos;
}

inline bool numeric_picture(const std::string& picture) {
  return picture.size() >= 2 && picture[0] == '@' && (picture[1] == 'n' || picture[1] == 'N');
}

// A picture that pads what it formats with blanks to its width: a number's, a date's or a
// time's ("@n_10b" shows 18 as eight blanks and "18", "@d1b" 6/14/25 as " 6/14/25").
inline bool padded_picture(const std::string& picture) {
  return numeric_picture(picture) ||
         (picture.size() >= 2 && picture[0] == '@' && std::string("dDtT").find(picture[1]) != std::string::npos);
}

// How far an entry's text stands from its right edge: its frame and text margin.
inline int entry_text_margin(const QWidget& w) {
  return w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w) + 2;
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

}  // namespace view

struct WindowView::Item {
  ui::Control* control = nullptr;
  // The person's changes of this control's value (typing, a tick, a choice) sent and
  // applied: while they differ the control shows what the person left in it.
  int changes_sent = 0;
  std::shared_ptr<std::atomic<int>> changes_applied = std::make_shared<std::atomic<int>>(0);
  ui::ControlKind kind = ui::ControlKind::Entry;
  QWidget* widget = nullptr;
  QLineEdit* edit = nullptr;
  QPlainTextEdit* text = nullptr;
  QComboBox* combo = nullptr;
  QTableView* table = nullptr;
  ListModel* list = nullptr;
  view::Sheet* sheet = nullptr;
  QButtonGroup* radios = nullptr;
  Item* owner = nullptr;        // a tab's sheet, a radio's option
  bool placed = true;           // the layout shows it
  // At given positions: the place (dialog units) its widget was last put at; a procedure
  // moving or sizing the control while its window shows moves the widget with it.
  QRect placed_at;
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
  // A string whose picture pads its figure or date with blanks, standing in a column of
  // texts (it shows at the column's left like them) or an amount among amounts (right-
  // aligned at their common edge): it shows without those blanks.
  bool unpadded = false;
  // An amount among amounts: the room, from its box's left, of its column's widest figure;
  // its label is that wide, the figure at its right (0: the box's own width).
  int figure_room = 0;
};

}  // namespace klv::qt
