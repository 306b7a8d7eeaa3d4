// A pick list over the caller's job rows in RXQUEUE, opened at the place GLO:Increment
// gives.
#include "siblings/klvjc/SELECTJOBBYNAME.hpp"

#include <cmath>

#include "klvdata/globals.hpp"
#include "siblings/picker.hpp"

namespace klvjc {

void SELECTJOBBYNAME() {
  using namespace klvdata;
  siblings::RowPicker p;
  p.title = "Select a Job";
  p.columns = {{"Job", "", "@s80", 240}};
  for (Long i = 1; i <= RXQUEUE.records(); ++i) p.rows.push_back({klv::rt::Value(RXQUEUE.at(i).RXLINE.clipped())});
  const double at = static_cast<double>(GLO::Increment);
  if (at > 0) {
    const double x = std::floor(at);
    p.x = static_cast<int>(x);
    p.y = static_cast<int>(std::lround((at - x) * 1000));
  }
  const long row = siblings::RunRowPicker(p, true);
  RXQUEUE.clear();
  if (row) RXQUEUE.get(row);
}

}  // namespace klvjc
