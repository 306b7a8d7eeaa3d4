#pragma once
// What the read-only record viewers share: a window of prompts beside shown values, the
// vendor's name read without disturbing the caller's vendor buffer, and a Close button.
#include <memory>
#include <string>

#include "platform/abc/form.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/list_source.hpp"
#include "platform/ui/window.hpp"

namespace klvmisc {

class ViewerWindow : public klv::abc::WindowManager {
 public:
  explicit ViewerWindow(const char* title) : w{title} {}

 protected:
  klv::ui::Window w;
  klv::rt::Text<50> VendorName;

  // A prompt and the value beside it.
  void field(const char* prompt, const char* equate, klv::rt::Ref use, const char* picture);
  // A captioned list of rows read into `rows`.
  void list(const char* caption, const char* equate, const char* format,
            const std::shared_ptr<klv::ui::RowsSource>& rows);
  // The vendor's name through the alias buffer.
  void ReadVendorName(unsigned long vendor);
  // The Close button; the window is opened.
  void Finish();
};

}  // namespace klvmisc
