#pragma once
// Folder and file paths shown whole in labels and message boxes: a path broken into lines
// only after a "/" (word wrapping breaks a path wherever a line ends, after its first
// "/" as readily as inside a name), and a message's text laid out around the paths it
// names, each message box showing those lines as they are.
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QWidget;

namespace klv::qt {

// A folder's or file's path in lines no wider than `width` pixels, broken only after a "/"
// (a name longer than the width alone is broken where it must): the whole path shows, to
// its last letter.
QString path_in_lines(const QString& path, const QFontMetrics& metrics, int width);

// A message's text in lines no wider than `width`: each line of the text ("\n") wrapped at
// its spaces (its indentation kept), and each path in it broken only after a "/", starting
// a line of its own when it does not fit after the words before it. The paths are those of
// `paths` (which may hold spaces, as may a path under one of them) and any other word
// holding a "/"; a word starting with "/" runs on over the following words up to the last
// that holds a "/" (folder names with spaces), not past punctuation or another path. The
// words are the text's own; only the line breaks differ.
QString text_in_lines(const QString& text, const QStringList& paths, const QFontMetrics& metrics, int width);

// Sets a message box's text: as it is when it names no path and no hyphened name (the box
// wraps it as usual; a path is one of `paths`, a word starting with "/" or "~/" or one
// holding two "/" or more and a letter; a hyphened name a server's or file's name, a word
// holding a "." and a "-" between letters or digits), else laid out by text_in_lines in
// lines up to 80 characters wide (or half the screen's width) and shown with those lines
// unchanged, so the box's own word wrapping cannot break a path where a line ends, nor a
// name after its hyphen.
void set_message_text(QMessageBox& box, const QString& text, const QStringList& paths = {});

// A message box of the desktop's own, its text set by set_message_text; the caller shows
// it (exec() or open()) and owns it.
QMessageBox* message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent = nullptr,
                         const QStringList& paths = {});

} // namespace klv::qt
