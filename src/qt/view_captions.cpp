// The controls of the Qt window view that show a caption: buttons (a lookup's "..." small
// beside its entry), prompts and strings (a string in a box of two lines wraps), and links;
// how each is built and shows the model's caption, picture and default.
#include "qt/window_view_parts.hpp"

namespace klv::qt {

using namespace view;

QWidget* WindowView::build_button(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  const QString text = q(c->text);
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
  return b;
}

// A prompt or a string.
QWidget* WindowView::build_label(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* l = new QLabel(q(c->caption()), parent);
  l->setTextFormat(Qt::PlainText);
  // A string in a box of its own wraps its words only when the box holds two lines.
  if (absolute_ && driver_.gui().units().y(c->height) >= 2 * l->fontMetrics().lineSpacing()) l->setWordWrap(true);
  // A figure in a box that ends where a figure entry of the window ends stands at the box's
  // right, as the entry's figure does (its text as far from the edge), so the figures above
  // each other line up; left-aligned, a proportional font's padding blanks put it anywhere.
  if (absolute_ && item.kind == ControlKind::String && c->width > 0 && numeric_picture(c->picture)) {
    const bool under_entry = std::any_of(window_.controls().begin(), window_.controls().end(), [c](const auto& e) {
      return e->kind() == ControlKind::Entry && numeric_picture(e->picture) && e->width > 0 &&
             e->x + e->width == c->x + c->width;
    });
    if (under_entry) {
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->setContentsMargins(0, 0, entry_text_margin(*l), 0);
    }
  }
  // A figure or date among texts, each in a box of the same left edge (a form's values
  // beside their prompts: "Reference Number", "GL Account", "Amount", "Description"), is
  // read as one of them: it starts where they start, not after its picture's blanks.
  // Amounts one under another in boxes of that left edge ("Current Budget", "Cost to
  // Date", "Total") stand right-aligned at one edge, as a clerk reads money: where the
  // widest of their pictures' figures would end (its digits), within the narrowest box.
  // Left-aligned, their padding blanks, narrower than digits in a proportional font, put
  // each figure's end elsewhere.
  const auto column = [&](const auto& is) {
    return std::any_of(window_.controls().begin(), window_.controls().end(), [&](const auto& t) {
      return t.get() != c && t->kind() == ControlKind::String && t->width > 0 && t->x == c->x && is(*t);
    });
  };
  const auto amount = [](const ui::Control& t) {
    return numeric_picture(t.picture) && t.picture.find('.') != std::string::npos;
  };
  if (absolute_ && item.kind == ControlKind::String && c->width > 0 && padded_picture(c->picture) &&
      l->alignment() == (Qt::AlignLeft | Qt::AlignVCenter)) {
    if (amount(*c) && column(amount)) {
      int chars = 0, box = c->width;
      for (const auto& t : window_.controls())
        if (t->kind() == ControlKind::String && t->width > 0 && t->x == c->x && amount(*t)) {
          chars = std::max(chars, rt::picture_width(t->picture));
          box = std::min(box, t->width);
        }
      const int figure = l->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
      item.figure_room = std::min(driver_.gui().units().x(box), figure);
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      item.unpadded = true;
    } else {
      item.unpadded = column([](const ui::Control& t) { return !padded_picture(t.picture); });
    }
  }
  return l;
}

QWidget* WindowView::build_link(Item& item, QWidget* parent) {
  ui::Control* c = item.control;
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::RichText);
  connect(l, &QLabel::linkActivated, this, [this, c] {
    act([c](ui::Window& win) {
      if (typing_taken(win, *c, false)) win.input_press(*c);
    });
  });
  return l;
}

void WindowView::sync_button(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* b = static_cast<QPushButton*>(item.widget);
  if (b->text() != q(c.text)) b->setText(q(c.text));
  b->setIcon(driver_.gui().icons().icon(c.icon));
  if (b->isDefault() != c.is_default) b->setDefault(c.is_default);
}

void WindowView::sync_prompt(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* l = static_cast<QLabel*>(item.widget);
  const QString t = l->buddy() ? q(c.text) : q(c.caption());
  if (l->text() != t) l->setText(t);
}

void WindowView::sync_string(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* l = static_cast<QLabel*>(item.widget);
  QString text = q(c.caption());
  if (item.unpadded) text = text.trimmed();
  if (l->text() != text) {
    l->setText(text);
    widen_on_line(item);
  }
}

void WindowView::sync_link(Item& item, bool) {
  const ui::Control& c = *item.control;
  auto* l = static_cast<QLabel*>(item.widget);
  const QString t = "<a href=\"#\">" + q(c.caption()).toHtmlEscaped() + "</a>";
  if (l->text() != t) l->setText(t);
}

} // namespace klv::qt
