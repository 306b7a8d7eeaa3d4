#pragma once
// The preview of an attachment on a form's attachment tab: the picture, at its natural size
// in dialog units, fitted into the preview box (GLO:ImageX, GLO:ImageY, GLO:ImageWidth and
// GLO:ImageHeight, as the form set them for its designed height). The box grows down with
// the window: a window `window_height` high, designed `designed_height` high, gives the
// box that many units more. A picture larger than the box is scaled down keeping its
// shape; one smaller than the box keeps its size; either is centred in the box.
namespace klvap {

struct PreviewPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PreviewPlace&) const = default;
};

// Where the picture stands; a picture without a size gets the box's corner and no size.
PreviewPlace FitAttachmentPreview(int picture_width, int picture_height, int window_height, int designed_height);

// The box itself on a window of that height (for a driver that lays a form out itself).
PreviewPlace AttachmentPreviewBox(int window_height, int designed_height);

}  // namespace klvap
