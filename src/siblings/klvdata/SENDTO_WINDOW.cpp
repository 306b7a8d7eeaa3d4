// "Send List Contents To...": the list's rows as it shows them (headers without their sort
// marks) written to a tab-separated or CSV file, put on the clipboard or printed as a list
// printout, with the user's last choice kept.
#include "siblings/klvdata/SENDTO_WINDOW.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "klvdata/globals.hpp"
#include "platform/abc/form.hpp"
#include "platform/report/export.hpp"
#include "platform/report/list_report.hpp"
#include "platform/report/page_file.hpp"
#include "platform/report/previewer.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/decimal.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/picture.hpp"
#include "platform/rt/text.hpp"
#include "platform/ui/clipboard.hpp"
#include "platform/ui/dialogs.hpp"

namespace klvdata_lib {

using klv::rt::trim;

namespace {

using klv::ui::ControlKind;
using klv::ui::Event;
using klv::ui::Level;

constexpr const char* Title = "Send List Contents To...";
constexpr const char* IniSection = "Send List Contents";

// A header without the sort mark a header click leaves on it.
std::string plain_header(std::string h) {
  h = trim(std::move(h));
  if (h.size() >= 3 && (h.compare(h.size() - 3, 3, "[+]") == 0 || h.compare(h.size() - 3, 3, "[-]") == 0))
    h = trim(h.substr(0, h.size() - 3));
  return h;
}

// The list's visible columns (indexes into its format).
std::vector<std::size_t> visible_columns(const klv::ui::Control& list) {
  std::vector<std::size_t> out;
  const auto& cols = list.format.columns;
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (!cols[i].hidden()) out.push_back(i);
  return out;
}

// The columns sent: the visible ones less the excluded (numbered from 1 among the visible).
std::vector<std::size_t> sent_positions(const SendToParameters& p, std::size_t visible) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < visible; ++i)
    if (std::find(p.ColumnExclusions.begin(), p.ColumnExclusions.end(), static_cast<int>(i + 1)) ==
        p.ColumnExclusions.end())
      out.push_back(i);
  return out;
}

std::string settings_file(const SendToParameters& p) {
  const std::string base = klv::rt::clip(klvdata::APPDATAFOLDER.str());
  if (base.empty() || klv::rt::clip(p.SettingsFolder).empty()) return {};
  std::string path = base + p.SettingsFolder + "\\SendTo.ini";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string joined(const SendToRows& rows, const char* sep, const char* end) {
  std::string out;
  for (const auto& line : rows) {
    for (std::size_t i = 0; i < line.size(); ++i) out += (i ? sep : "") + line[i];
    out += end;
  }
  return out;
}

struct SendToWindow : klv::abc::WindowManager {
  explicit SendToWindow(SendToParameters& p) : params(p) {}
  SendToParameters& params;
  klv::ui::Window w{Title};
  klv::rt::Byte Target = 1;
  std::string File;
  std::string ini;

  Level Init() override {
    if (auto l = WindowManager::Init(); l != Level::Benign) return l;
    ini = settings_file(params);
    if (!ini.empty()) {
      const std::string t = klv::rt::getini(IniSection, "Target", "1", ini);
      if (t.size() == 1 && t[0] >= '1' && t[0] <= '4') Target = static_cast<klv::rt::Byte>(t[0] - '0');
      File = klv::rt::getini(IniSection, "File", "", ini);
    }
    w.add(ControlKind::String, "?SendTo:Header", params.HeaderText);
    auto& option = w.add(ControlKind::Option, "?SendTo:Target", "Send To").bind(klv::rt::ref(Target));
    const char* targets[] = {"&Text File (tab separated)", "&CSV File", "C&lipboard", "&Printer"};
    for (int i = 0; i < 4; ++i)
      w.add(ControlKind::Radio, "?SendTo:Target:Radio" + std::to_string(i + 1), targets[i], &option)
          .radio_value(klv::rt::Value(i + 1));
    w.add(ControlKind::Button, "?SendTo:Send", "&Send").make_default();
    w.add(ControlKind::Button, "?SendTo:Cancel", "&Cancel");
    window = &w;
    w.help = "html/Reports.htm#send_list_contents";
    CancelControl = "?SendTo:Cancel";
    Open();
    return Level::Benign;
  }

  Level TakeAccepted() override {
    if (w.field() != "?SendTo:Send") return WindowManager::TakeAccepted();
    w.update();
    const int target = Target;
    std::string file = File;
    if (target == 1 || target == 2) {
      if (file.empty()) file = target == 1 ? "list.txt" : "list.csv";
      const char* filter = target == 1 ? "Text Files|*.txt|All Files|*.*" : "CSV Files|*.csv|All Files|*.*";
      if (!klv::ui::file_dialog(Title, file, filter, true)) return Level::Notify;
    }
    if (!SendRows(params, target, file)) return Level::Notify;
    if (!ini.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(ini).parent_path(), ec);
      klv::rt::putini(IniSection, "Target", std::to_string(target), ini);
      if (target == 1 || target == 2) klv::rt::putini(IniSection, "File", file, ini);
    }
    Response = klv::ui::RequestCompleted;
    w.post(Event::CloseWindow);
    return Level::Benign;
  }
};

}  // namespace

SendToRows ListRows(const klv::ui::Control& list) {
  SendToRows out;
  const auto cols = visible_columns(list);
  std::vector<std::string> headers;
  for (std::size_t i : cols) headers.push_back(plain_header(list.format.columns[i].header.value_or("")));
  out.push_back(std::move(headers));
  for (long r = 1; r <= list.row_count(); ++r) {
    std::vector<std::string> line;
    for (std::size_t i : cols) line.push_back(trim(list.cell(r, static_cast<int>(i) + 1)));
    out.push_back(std::move(line));
  }
  return out;
}

SendToRows RowsToSend(const SendToParameters& p) {
  SendToRows all = p.Rows ? p.Rows() : (p.List ? ListRows(*p.List) : SendToRows{});
  if (all.empty()) return all;
  const auto keep = sent_positions(p, all.front().size());
  SendToRows out;
  for (std::size_t r = 0; r < all.size(); ++r) {
    std::vector<std::string> line;
    for (std::size_t k : keep) {
      std::string cell = k < all[r].size() ? all[r][k] : std::string();
      if (r == 0 && k < p.ColumnHeaders.size() && !trim(p.ColumnHeaders[k]).empty()) cell = trim(p.ColumnHeaders[k]);
      line.push_back(std::move(cell));
    }
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string> ColumnTotals(const SendToParameters& p, const SendToRows& rows) {
  if (rows.empty()) return {};
  std::vector<std::string> out(rows.front().size());
  if (!p.Totals) return out;
  std::vector<std::size_t> visible = p.List ? visible_columns(*p.List) : std::vector<std::size_t>{};
  const auto keep = sent_positions(p, visible.empty() ? rows.front().size() : visible.size());
  for (std::size_t c = 0; c < out.size(); ++c) {
    const std::string& header = rows.front()[c];
    if (std::find(p.TotalColumns.begin(), p.TotalColumns.end(), header) == p.TotalColumns.end()) continue;
    std::string picture = "n-15.2";
    if (p.List && c < keep.size() && keep[c] < visible.size()) {
      const std::string& own = p.List->format.columns[visible[keep[c]]].picture;
      if (!own.empty()) picture = own;
    }
    klv::rt::Dec sum;
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (c < rows[r].size() && !rows[r][c].empty())
        sum = klv::rt::Dec::add(sum, klv::rt::deformat(rows[r][c], "@" + picture).as_dec());
    // A blank-when-zero picture would leave a zero total empty.
    if (!picture.empty() && picture.back() == 'b') picture.pop_back();
    out[c] = trim(klv::rt::format(klv::rt::Value(sum), "@" + picture));
  }
  return out;
}

int MakeSendToReport(const SendToParameters& p, klv::report::PageSink& sink) {
  const SendToRows rows = RowsToSend(p);
  if (rows.size() < 2) return 0;
  const std::size_t n = rows.front().size();
  const std::vector<std::string> totals = ColumnTotals(p, rows);
  klv::report::ListPrintout list;
  list.title = p.HeaderText;
  std::vector<std::size_t> printed;  // the columns sent that print (an icon column does not)
  std::vector<std::size_t> visible = p.List ? visible_columns(*p.List) : std::vector<std::size_t>{};
  const auto keep = sent_positions(p, visible.empty() ? n : visible.size());
  for (std::size_t c = 0; c < n; ++c) {
    klv::report::ListPrintColumn column;
    column.header = rows.front()[c];
    const std::size_t at = c < keep.size() ? keep[c] : c;
    if (p.List && at < visible.size()) {
      const auto& own = p.List->format.columns[visible[at]];
      // A column of icons without a heading shows pictures, not text.
      if (own.has_flag('J') && trim(column.header).empty()) continue;
      column.picture = own.picture;
      column.align = own.align;
    }
    column.total_color = at < p.TotalColours.size() && p.TotalColours[at] != -1 ? p.TotalColours[at] : p.Total.TextColour;
    list.columns.push_back(std::move(column));
    printed.push_back(c);
  }
  if (list.columns.empty()) return 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::vector<std::string> line;
    for (std::size_t c : printed) line.push_back(c < rows[i].size() ? rows[i][c] : std::string());
    list.rows.push_back(std::move(line));
  }
  const bool any_total = std::any_of(totals.begin(), totals.end(), [](const std::string& t) { return !t.empty(); });
  if (any_total) {
    for (std::size_t c : printed) list.totals.push_back(c < totals.size() ? totals[c] : std::string());
    if (list.totals.front().empty()) list.totals.front() = "Total";
  }
  list.total_font.size = p.Total.FontSize;
  list.total_font.weight = p.Total.FontWeight;
  list.total_font.color = p.Total.TextColour;
  list.total_fill = p.Total.BackColour;
  list.total_rule = p.Total.Lines;
  return klv::report::print_list(list, sink);
}

bool SendRows(const SendToParameters& p, int target, const std::string& file) {
  const SendToRows rows = RowsToSend(p);
  if (rows.size() < 2) return false;
  try {
    switch (target) {
      case 1: {
        std::vector<std::string> lines;
        for (const auto& line : rows) lines.push_back(klv::report::export_row(line));
        klv::report::write_export(lines, file);
        return true;
      }
      case 2:
        klv::report::write_csv(rows, file);
        return true;
      case 3:
        klv::ui::set_clipboard_text(joined(rows, "\t", "\r\n"));
        return true;
      case 4: {
        klv::report::PageFiles pages;
        if (MakeSendToReport(p, pages) == 0) {
          pages.remove_files();
          return false;
        }
        klv::report::PreviewOptions options;
        options.title = p.HeaderText;
        if (klv::report::preview(pages.files(), options) == 1) {
          std::string printer;
          if (auto pr = klv::report::choose_printer(printer))
            klv::report::print_pages(pages.files(), *pr, {p.HeaderText, 1, false});
        }
        pages.remove_files();
        return true;
      }
      default:
        return false;
    }
  } catch (const std::exception& e) {
    klv::ui::message(std::string("The list could not be sent: ") + e.what(), Title, klv::ui::MessageIcon::Exclamation);
    return false;
  }
}

void SENDTO_WINDOW(SendToParameters& parameters) {
  SendToWindow win(parameters);
  win.Run();
}

}  // namespace klvdata_lib
