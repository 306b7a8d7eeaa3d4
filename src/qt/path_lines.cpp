// Paths broken only after a "/", messages laid out around the paths they name, and the
// message boxes that show such a message's lines as they are, with the labels and values a
// message lines up by blanks set in two columns.
#include "qt/path_lines.hpp"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <vector>

namespace klv::qt {

QString path_in_lines(const QString& path, const QFontMetrics& metrics, int width) {
  QStringList parts;
  for (qsizetype from = 0; from < path.size();) {
    const qsizetype slash = path.indexOf('/', from);
    const qsizetype end = slash < 0 ? path.size() : slash + 1;
    parts << path.mid(from, end - from);
    from = end;
  }
  QStringList lines;
  QString line;
  for (QString part : parts) {
    if (!line.isEmpty() && metrics.horizontalAdvance(line + part) > width) {
      lines << line;
      line.clear();
    }
    while (metrics.horizontalAdvance(line + part) > width && part.size() > 1) {
      qsizetype fits = 1;
      while (fits < part.size() && metrics.horizontalAdvance(line + part.left(fits + 1)) <= width) ++fits;
      lines << line + part.left(fits);
      line.clear();
      part = part.mid(fits);
    }
    line += part;
  }
  if (!line.isEmpty()) lines << line;
  return lines.join('\n');
}

namespace {

// A line of a message cut into words, each with the spaces before it; a word that starts
// with one of `paths` runs to the space after that path's end.
struct Word {
  QString spaces;
  QString text;
};

std::vector<Word> words_of(const QString& line, const QStringList& paths) {
  std::vector<Word> words;
  qsizetype i = 0;
  while (i < line.size()) {
    Word w;
    while (i < line.size() && line[i] == ' ') w.spaces += line[i++];
    if (i == line.size()) break;
    qsizetype end = i;
    for (const QString& p : paths)
      if (!p.isEmpty() && QStringView(line).mid(i).startsWith(p)) end = std::max(end, i + p.size());
    while (end < line.size() && line[end] != ' ') ++end;
    w.text = line.mid(i, end - i);
    words.push_back(w);
    i = end;
  }
  // A path not given whole (one from the library's words) runs on over the names with
  // spaces of its folders: up to its last word holding a "/", ending before a word that
  // starts another path and after one ending in punctuation.
  std::vector<Word> joined;
  for (std::size_t k = 0; k < words.size(); ++k) {
    Word w = words[k];
    if (w.text.startsWith('/') || w.text.startsWith("~/")) {
      std::size_t last = k;
      for (std::size_t j = k + 1; j < words.size(); ++j) {
        const QString& before = words[j - 1].text;
        if (before.endsWith(',') || before.endsWith(';') || before.endsWith(':') || before.endsWith('.') ||
            words[j].spaces != " " || words[j].text.startsWith('/'))
          break;
        if (words[j].text.contains('/')) last = j;
      }
      for (std::size_t j = k + 1; j <= last; ++j) w.text += words[j].spaces + words[j].text;
      k = last;
    }
    joined.push_back(w);
  }
  return joined;
}

// A word that reads as a folder's or file's path: one starting with "/" or "~/", or one of
// two "/" or more and a letter (not a date, not "and/or").
bool looks_like_path(const QString& word) {
  if (word.startsWith('/') || word.startsWith("~/")) return true;
  return word.count('/') >= 2 && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

// A word that reads as a server's or file's name with a hyphen in it: a "." and a "-" each
// between two letters or digits ("db-server.office.example-contractor.com",
// "check-run-2026.pdf"). A box's own word wrapping breaks such a name after its hyphen
// ("example-" at a line's end, "contractor.com" on the next), which no one reads as one name.
bool looks_like_hyphened_name(const QString& word) {
  static const QRegularExpression dot("[\\p{L}\\p{N}]\\.[\\p{L}\\p{N}]");
  static const QRegularExpression hyphen("[\\p{L}\\p{N}]-[\\p{L}\\p{N}]");
  return word.contains(dot) && word.contains(hyphen);
}

// Whether the text is laid out in lines of its own: it names a path, or a name its hyphen
// must not break.
bool keeps_its_own_lines(const QString& text, const QStringList& paths) {
  for (const QString& p : paths)
    if (!p.isEmpty() && text.contains(p)) return true;
  for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
    QString w = word;
    while (!w.isEmpty() && QString("(\"'").contains(w.front())) w.remove(0, 1);
    if (looks_like_path(w) || looks_like_hyphened_name(w)) return true;
  }
  return false;
}

// A line of a label and its value that the message lines up with the lines around it by
// blanks ("Check Number:      10615"): the label, to its colon, and the value.
struct LabelLine {
  QString label, value;
  qsizetype blanks = 0;
};

std::optional<LabelLine> label_line(const QString& line) {
  static const QRegularExpression form("^(\\p{L}[^:]{0,38}:)( +)(\\S.*)$");
  const QRegularExpressionMatch m = form.match(line);
  if (!m.hasMatch() || m.captured(1).contains("  ")) return std::nullopt;
  return LabelLine{m.captured(1), m.captured(3), m.capturedLength(2)};
}

// Per line, whether it stands in a column of labels and values: two such lines or more one
// after another, one of them at least with two blanks or more before its value (the blanks
// meant to line the values up, which they do only in a font of one width).
std::vector<char> in_columns(const QStringList& lines) {
  std::vector<char> out(static_cast<std::size_t>(lines.size()), 0);
  for (qsizetype i = 0; i < lines.size();) {
    qsizetype end = i;
    bool aligned = false;
    for (; end < lines.size(); ++end) {
      const auto l = label_line(lines[end]);
      if (!l) break;
      aligned = aligned || l->blanks >= 2;
    }
    if (end - i >= 2 && aligned)
      for (qsizetype k = i; k < end; ++k) out[static_cast<std::size_t>(k)] = 1;
    i = std::max(end, i + 1);
  }
  return out;
}

} // namespace

QString text_in_lines(const QString& text, const QStringList& paths, const QFontMetrics& metrics, int width) {
  QStringList out;
  for (const QString& given : text.split('\n')) {
    const std::vector<Word> words = words_of(given, paths);
    // The line's indentation stays, on the lines it wraps onto too.
    const QString indent = words.empty() ? given : words.front().spaces;
    QString line = indent;
    bool started = false;
    for (const Word& w : words) {
      if (started && metrics.horizontalAdvance(line + w.spaces + w.text) <= width) {
        line += w.spaces + w.text;
        continue;
      }
      if (started) {
        out << line;
        line = indent;
      }
      started = true;
      const int room = std::max(1, width - metrics.horizontalAdvance(indent));
      const QStringList parts = path_in_lines(w.text, metrics, room).split('\n');
      for (qsizetype k = 0; k + 1 < parts.size(); ++k) out << indent + parts[k];
      line = indent + parts.last();
    }
    out << line;
  }
  return out.join('\n');
}

void set_message_text(QMessageBox& box, const QString& text, const QStringList& paths) {
  // A line ended the Windows way ("\r\n", as the shell's refusal naming its file) is a line.
  QString given = text;
  given.replace("\r\n", "\n").replace('\r', '\n');
  const bool own_lines = keeps_its_own_lines(given, paths);
  const QStringList lines = given.split('\n');
  const std::vector<char> columns = in_columns(lines);
  if (!own_lines && std::find(columns.begin(), columns.end(), 1) == columns.end()) {
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    return;
  }
  const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  const QFontMetrics metrics(label ? label->font() : box.font());
  const QWidget* near = box.parentWidget() ? box.parentWidget() : &box;
  const QScreen* screen = near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  const int screen_width = screen ? screen->availableGeometry().width() : 1280;
  const int width = std::min(screen_width / 2, 80 * metrics.averageCharWidth());
  // Lines that never wrap again when they name a path: the box grows to the widest of them
  // (half the screen at most, well within the width at which it would clip its text);
  // others wrap as the box wraps a plain text. Labels and their values stand in two
  // columns, each value at the left of its column.
  QString html;
  QStringList text_lines;
  const auto end_text = [&] {
    if (text_lines.isEmpty()) return;
    QString part = text_lines.join('\n');
    if (own_lines) part = text_in_lines(part, paths, metrics, width);
    part = part.toHtmlEscaped();
    part.replace('\n', "<br>");
    html += QString("<p style=\"white-space:%1\">").arg(own_lines ? "pre" : "pre-wrap") + part + "</p>";
    text_lines.clear();
  };
  const int gap = metrics.averageCharWidth() * 2;
  bool table = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!columns[static_cast<std::size_t>(i)]) {
      if (table) html += "</table>";
      table = false;
      text_lines << lines[i];
      continue;
    }
    end_text();
    if (!table) html += "<table cellspacing=\"0\" cellpadding=\"0\">";
    table = true;
    const LabelLine l = *label_line(lines[i]);
    html += QString("<tr><td style=\"white-space:pre; padding-right:%1px\">%2</td><td style=\"white-space:pre\">%3</td></tr>")
                .arg(gap)
                .arg(l.label.toHtmlEscaped(), l.value.toHtmlEscaped());
  }
  if (table) html += "</table>";
  end_text();
  box.setTextFormat(Qt::RichText);
  box.setText(html);
}

QMessageBox* message_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                         QMessageBox::StandardButtons buttons, QWidget* parent, const QStringList& paths) {
  auto* box = new QMessageBox(icon, title, QString(), buttons, parent);
  set_message_text(*box, text, paths);
  return box;
}

} // namespace klv::qt
