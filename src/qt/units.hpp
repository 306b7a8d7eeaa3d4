#pragma once
// Dialog units: how window and control positions of the window model become pixels.
//
// A horizontal dialog unit is a quarter of the font's average character width, a vertical
// one an eighth of its line height (the average width is taken over the 52 letters, as the
// classic dialog systems do). With the usual 9-point sans serif at 96 dpi that is about
// 1.5 by 2 pixels, so a window 300 units wide is about 450 pixels wide.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace klv::qt {

class DialogUnits {
 public:
  DialogUnits() = default;
  explicit DialogUnits(const QFont& font);
  // Units per character: (average character width, line height) in pixels.
  double base_x() const { return base_x_; }
  double base_y() const { return base_y_; }

  int x(int units) const;        // horizontal units to pixels
  int y(int units) const;        // vertical units to pixels
  int to_x(int pixels) const;    // pixels to horizontal units (rounded)
  int to_y(int pixels) const;
  QRect rect(int x, int y, int w, int h) const { return QRect(this->x(x), this->y(y), this->x(w), this->y(h)); }

 private:
  double base_x_ = 6.0;
  double base_y_ = 13.0;
};

} // namespace klv::qt
