// The attachment preview's fitting, shared by the vendor and invoice forms.
#include <gtest/gtest.h>

#include "klvap/frame/AttachmentPreview.hpp"
#include "klvdata/globals.hpp"

namespace {

using klvap::FitAttachmentPreview;
using klvap::PreviewPlace;
namespace GLO = klvdata::GLO;

TEST(AttachmentPreview, FittedIntoTheBoxAndCentred) {
  GLO::ImageX = 242;
  GLO::ImageY = 158;
  GLO::ImageWidth = 136;
  GLO::ImageHeight = 132;
  struct Case {
    int w, h, window, designed;
    PreviewPlace at;
  } cases[] = {
      {272, 40, 346, 346, {242, 214, 136, 20}},  // very wide: box width, centred vertically
      {32, 32, 346, 346, {294, 208, 32, 32}},    // small: its own size, centred both ways
      {66, 264, 346, 346, {294, 158, 33, 132}},  // tall: the box height, centred across
      {66, 264, 396, 346, {287, 158, 46, 182}},  // a higher window gives a higher box
      {66, 264, 300, 250, {287, 158, 46, 182}},  // the same 50 more on a form designed 250 high
      {0, 32, 346, 346, {242, 158, 0, 0}},       // no size: nothing to show
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitAttachmentPreview(c.w, c.h, c.window, c.designed), c.at)
        << c.w << "x" << c.h << " in " << c.window << " of " << c.designed;
  EXPECT_EQ(klvap::AttachmentPreviewBox(300, 250), (PreviewPlace{242, 158, 136, 182}));
}

}  // namespace
