#pragma once
// Pictures as PDF image objects, for the PDF tools (watermarks, a signature's look). Only
// the sources built with qpdf include this.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace klv::report {

// An image XObject of the picture file (PNG or JPEG, within the limits of image.hpp): its
// RGB pixels (compressed when the document is written) with its transparency, if it has
// any, as a soft mask. `page` is the picture's page counted from 0; a PNG or JPEG has only 0.
// Sets the picture's size in pixels. Throws PdfError when the file gives no picture.
QPDFObjectHandle pdf_image(QPDF& pdf, const std::string& path, int page, int& width, int& height);

}  // namespace klv::report
