// Dialog units from a font's average character width and line height.
#include "qt/units.hpp"

#include <QFontMetricsF>
#include <cmath>

namespace klv::qt {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetricsF fm(font);
  const double width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // A font that measures zero keeps the default bases, 6 and 13, so to_x and to_y never divide by
  // zero.
  if (width > 0) base_x_ = width / 52.0;
  if (fm.height() > 0) base_y_ = fm.height();
}

// Halves round away from zero: at base 6, 3 units make 4.5 pixels, so 5.
int DialogUnits::x(int units) const { return static_cast<int>(std::lround(units * base_x_ / 4.0)); }
int DialogUnits::y(int units) const { return static_cast<int>(std::lround(units * base_y_ / 8.0)); }
// Pixels may not survive a round trip: at base 6, 1 pixel becomes 1 unit, which x turns into 2.
int DialogUnits::to_x(int pixels) const { return static_cast<int>(std::lround(pixels * 4.0 / base_x_)); }
int DialogUnits::to_y(int pixels) const { return static_cast<int>(std::lround(pixels * 8.0 / base_y_)); }

} // namespace klv::qt
