// A spreadsheet column number as its letters.
#include "siblings/klvmisc/GETCOLUMNNAME.hpp"

#include <algorithm>

namespace klvmisc {

std::string GETCOLUMNNAME(long column) {
  std::string letters;
  while (column > 0) {
    --column;
    letters += static_cast<char>('A' + column % 26);
    column /= 26;
  }
  std::reverse(letters.begin(), letters.end());
  return letters;
}

}  // namespace klvmisc
