// The attachment tab's preview box in dialog units for the window's height, and a picture
// fitted into it keeping its proportions.
#include "klvap/frame/AttachmentPreview.hpp"

#include <cmath>

#include "klvdata/globals.hpp"

namespace klvap {

namespace {

int round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

PreviewPlace AttachmentPreviewBox(int window_height, int designed_height) {
  using namespace klvdata;
  // Only the height follows the window: designed 200 high and opened 260 high, the form gives a
  // box 60 units taller, with corner and width unchanged.
  return {GLO::ImageX, GLO::ImageY, GLO::ImageWidth, window_height - designed_height + GLO::ImageHeight};
}

PreviewPlace FitAttachmentPreview(int picture_width, int picture_height, int window_height, int designed_height) {
  const PreviewPlace box = AttachmentPreviewBox(window_height, designed_height);
  if (picture_width <= 0 || picture_height <= 0) return {box.x, box.y, 0, 0};
  const double box_width = box.width, max_height = box.height;
  // The cast keeps the division from being done in whole numbers, which would turn 400 by 300 into
  // a ratio of 1.
  const double ratio = static_cast<double>(picture_width) / picture_height;
  double width = picture_width, height = picture_height;
  if (height > max_height) {
    height = max_height;
    width = height * ratio;
  }
  // Tested after the height, on the width already scaled; this step only shrinks, so the height
  // still fits. A picture of 800 by 200 in a box of 200 by 100 goes to 400 by 100, then to 200 by
  // 50, and is set 25 down.
  if (width > box_width) {
    width = box_width;
    height = width / ratio;
  }
  const double x = width < box_width ? box.x + (box_width - width) / 2 : box.x;
  const double y = height < max_height ? box.y + (max_height - height) / 2 : box.y;
  return {round(x), round(y), round(width), round(height)};
}

}  // namespace klvap
