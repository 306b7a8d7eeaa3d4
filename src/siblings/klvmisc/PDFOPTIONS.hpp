#pragma once
// The PDF options of a report about to be written as a PDF: shows the file's name and
// asks whether it opens once created. Answers 1 to open it, 0 otherwise (also when the
// window is closed); the PDF is made either way.
#include <string>

#include "platform/rt/types.hpp"

namespace klvmisc {
klv::rt::Byte PDFOPTIONS(const std::string& fileName);
}
