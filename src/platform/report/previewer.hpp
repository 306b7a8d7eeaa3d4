#pragma once
// The previewer: a window that shows a run's pages, one at a time, from its page files.
//
//   PreviewOptions o;
//   o.zoom = 100;
//   o.buttons = {{"Export This Report", "export.ico", &EXPORTME},
//                {"Generate PDF File", "pdf.ico", &PdfRequested},
//                {"Email Report (pdf)", "eml.ico", &EMAILME}};
//   if (preview(pages.files(), o) == 1) print_pages(pages.files(), printer, job);
//
// The page on show is rendered to a PNG file through the engine and shown in an image
// control; the front end scales it for the page-width view. Buttons move through the
// pages (also PgUp, PgDn, Ctrl+Home, Ctrl+End), change the zoom, print, and the caller's
// own buttons set their flag to 1 (and call their function) and leave the window open.
// "Print" closes the window and preview() answers 1; the caller then prints the pages
// itself. Closing it any other way answers 0. The window is a window like any other:
// the script driver presses its buttons in tests.
#include <functional>
#include <string>
#include <vector>

#include "platform/rt/types.hpp"
#include "platform/ui/window.hpp"

namespace klv::report {

struct PreviewButton {
  std::string caption;          // "Generate PDF File"; a blank caption adds no button
  std::string icon;             // "pdf.ico"
  rt::Byte* flag = nullptr;     // set to 1 when the button is pressed
  std::function<void()> pressed;  // called when the button is pressed
};

struct PreviewOptions {
  std::string title = "Print Preview";
  int zoom = 100;               // percent of the page's real size
  bool page_width = false;      // the page fills the window's width (the front end scales)
  bool allow_print = true;      // false: no "Print" button
  bool allow_pdf = true;        // false: no "Save as PDF" button
  // The folder "Save as PDF" offers (the company's PDF folder) and where a name chosen
  // without its folder is put; blank: the current folder.
  std::string pdf_folder;
  // The printers there are (empty: CUPS's destinations); "Print" with none shows a message
  // and leaves the preview open.
  std::function<std::vector<std::string>()> printers;
  // Where the window stands: a width of 0 keeps the default place and size; a size below
  // the default is raised to it. The place the user left the window in is written back.
  ui::Placement place;
  bool thumbnails = false;      // a list of small page images beside the page
  double screen_dpi = 96;       // pixels per inch of the page image at 100%
  std::vector<PreviewButton> buttons;
};

// Equates of the previewer window's controls. The caller's buttons are
// "?Preview:Button1", "?Preview:Button2"... in the order given (blank ones skipped).
namespace preview_equates {
inline constexpr const char* IMAGE = "?Preview:Image";        // text: the page PNG's path
inline constexpr const char* PAGE_TEXT = "?Preview:PageText"; // "Page 2 of 5"
inline constexpr const char* FIRST = "?Preview:First";
inline constexpr const char* PREVIOUS = "?Preview:Previous";
inline constexpr const char* NEXT = "?Preview:Next";
inline constexpr const char* LAST = "?Preview:Last";
inline constexpr const char* GO_TO = "?Preview:GoTo";         // page number entry
inline constexpr const char* ZOOM_IN = "?Preview:ZoomIn";
inline constexpr const char* ZOOM_OUT = "?Preview:ZoomOut";
inline constexpr const char* PAGE_WIDTH = "?Preview:PageWidth";
inline constexpr const char* ZOOM_TEXT = "?Preview:ZoomText"; // "100%" or "Page Width"
inline constexpr const char* THUMBNAILS = "?Preview:Thumbnails";
inline constexpr const char* PRINT = "?Preview:Print";
inline constexpr const char* SAVE_PDF = "?Preview:SavePdf";
inline constexpr const char* EXIT = "?Preview:Exit";
}  // namespace preview_equates

// The zoom steps of the zoom buttons, in percent.
inline constexpr int PREVIEW_ZOOMS[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// Shows the pages; answers 1 when the user chose to print, 0 otherwise. An empty list
// shows nothing and answers 0. A page file that cannot be read shows as a blank page of
// letter size. The page images live in a temporary folder removed before returning.
int preview(const std::vector<std::string>& page_files, PreviewOptions& options);

}  // namespace klv::report
