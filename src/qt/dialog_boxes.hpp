#pragma once
// Message boxes, pop-up menus and the standard dialogs on the GUI thread. Each is shown
// window-modal over `parent` without a nested event loop and calls `answer` once when the
// person has answered it.
#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui/driver.hpp"

namespace klv::qt {

class Icons;

// Gives `dialog` (a box or dialog just shown) the keyboard: raised over its parent and
// made the active window, so that Enter answers its default button and the keys never go
// to the window behind it.
void take_keyboard(QWidget* dialog);

// Answers an entry of box.answers, or box.closed_answer when closed without a button.
QWidget* show_message(QWidget* parent, const ui::MessageBox& box, Icons& icons, std::function<void(int)> answer);
// Answers the chosen item's number, or 0 when the menu is dismissed.
QWidget* show_popup(QWidget* parent, QPoint at, const ui::PopupMenu& menu, std::function<void(int)> answer);
// Answers whether a choice was made, and the choice: one full path, or for several files
// "folder|name|name".
QWidget* show_file_dialog(QWidget* parent, const ui::FileDialog& dialog,
                          std::function<void(bool, std::string)> answer);
QWidget* show_calendar(QWidget* parent, const ui::CalendarDialog& dialog, std::function<void(bool, rt::Date)> answer);
QWidget* show_printer_dialog(QWidget* parent, const ui::PrinterDialog& dialog,
                             std::function<void(bool, std::string)> answer);

} // namespace klv::qt
