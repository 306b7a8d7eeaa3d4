// The run's PDF files: the folder they live in, the continuation sheets merged into the
// check files, and the removal of a run's files.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "klvap/checks/run/CheckRunModule.hpp"
#include "klvap/shared/CheckRunLock.hpp"
#include "klvap/pdf/PdfTools.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/text.hpp"

namespace klvap::checks {

namespace fs = std::filesystem;
using klv::rt::clip;

namespace {

// The ranges are spelled out rather than taken from the character library, so accented letters
// fail whatever the locale.
bool safe_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// `path` names a file directly inside `folder` (compared after resolving "." and ".."
// and links), and is no link itself.
bool inside_folder(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  fs::path f = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  // A folder given with a closing separator, as RunPdfFolder() returns it, can resolve to a path
  // with an empty last part. That part is dropped here, or the comparison with the file's parent
  // below would never match.
  if (!f.has_filename()) f = f.parent_path();
  // Tested before the path is resolved, because resolving follows the link and would hide it.
  if (fs::is_symlink(path, ec)) return false;
  const fs::path p = fs::weakly_canonical(path, ec);
  return !ec && p.has_filename() && p.parent_path() == f;
}

// Writes the document to a file beside `target` and moves it over `target`, so a failed
// write leaves `target` as it was.
bool write_over(PdfTools& doc, const fs::path& target) {
  // The temporary file lies in the target's own folder so that the rename stays on one file system
  // and can replace the target in one step.
  const fs::path temp = target.parent_path() / (".~" + target.filename().string());
  if (doc.WriteDocument(false, temp.string(), -1, 0, true) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

bool is_run_file(const std::string& name) {
  auto starts = [&](std::string_view p) { return name.rfind(p, 0) == 0; };
  auto ends = [&](std::string_view s) {
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  if (!ends(".pdf")) return false;
  // "Cont " with its blank matches the cut files, such as "Cont 03 Check 1042.pdf", but not
  // "Continuation.pdf", which is therefore compared by its whole name.
  return starts("Check") || starts("Voucher") || starts("Cont ") || name == "Continuation.pdf";
}

}  // namespace

std::string RunPdfFolder() {
  const fs::path folder = fs::path(clip(std::string(klvdata::APPDATAFOLDER.str()))) / "Brintacor" /
                          klvap::UserFolderName(klvdata::USERID.view());
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    // Permissions are set only on a folder just created; an existing one keeps its own. A failure
    // here is not reported: the path is returned all the same, and the caller's first file
    // operation fails instead.
    if (!ec) fs::permissions(folder, fs::perms::owner_all, ec);
  }
  return folder.string() + "/";
}

bool SafeCheckNumberForFile(std::string_view check_no) {
  const std::string n = clip(std::string(check_no));
  if (n.empty() || n.size() > 15) return false;
  for (char c : n) {
    if (!safe_char(c)) return false;
  }
  return true;
}

bool MergeContinuationPdfs() {
  const fs::path folder = RunPdfFolder();
  const fs::path sheets = folder / "Continuation.pdf";
  bool ok = true;
  PdfTools all;
  all.OpenDocument(true, 0, "");
  // When the sheets cannot be read the function leaves before any check file is touched.
  if (all.ReadDocument(false, true, "", sheets.string()) != 0) {
    all.Release();
    return false;
  }
  const int pages = all.GetPagesCount();

  // Cut the sheets by check.
  struct Cut {
    std::string check_no;
    fs::path file;
  };
  std::vector<Cut> cuts;
  const long entries = static_cast<long>(ContinuationPageQueue.records());
  for (long n = 1; n <= entries; ++n) {
    const ContinuationPageRow& e = ContinuationPageQueue.at(n);
    const int first = e.PageNo;
    // An entry runs to the page before the next entry's start, the last one to the end of the
    // document: starts 1, 3, 4 in 5 pages give 1-2, 3-3 and 4-5. This relies on the queue being in
    // page order; two entries with the same start give last < first and the earlier one is refused
    // below.
    const int last = n < entries ? ContinuationPageQueue.at(n + 1).PageNo - 1 : pages;
    const std::string type = clip(std::string(e.Type.view()));
    const std::string number = clip(std::string(e.CheckNo.view()));
    if ((type != "Check" && type != "Voucher") || !SafeCheckNumberForFile(number) || first < 1 || last < first ||
        last > pages) {
      ok = false;
      continue;
    }
    char page[16];
    std::snprintf(page, sizeof page, "%02d", first);
    const fs::path file = folder / ("Cont " + std::string(page) + " " + type + " " + number + ".pdf");
    std::error_code ec;
    fs::remove(file, ec);
    PdfTools cut;
    cut.OpenDocument(true, 0, "");
    if (cut.InsertPagesTo(all, -1, first, last) != 0 || cut.WriteDocument(false, file.string(), -1, 0, false) != 0) {
      cut.Release();
      ok = false;
      continue;
    }
    cuts.push_back({number, file});
  }
  all.Release();

  // Append each check's cut files to its own file.
  for (const auto& pdf : CheckPdfQueue) {
    const std::string number = clip(std::string(pdf.CMQCheckNo.view()));
    // The pointers stay valid because cuts no longer grows from here on.
    std::vector<const Cut*> mine;
    for (const Cut& c : cuts) {
      if (c.check_no == number) mine.push_back(&c);
    }
    if (mine.empty()) continue;
    const fs::path target = clip(std::string(pdf.CMQFileName.view()));
    if (!inside_folder(target, folder)) {
      ok = false;
      continue;
    }
    PdfTools check;
    check.OpenDocument(true, 0, "");
    bool done = check.ReadDocument(false, true, "", target.string()) == 0;
    for (const Cut* c : mine) {
      // One part that fails ends the check's merge, so its file keeps its old content instead of
      // receiving some of its sheets.
      if (!done) break;
      PdfTools part;
      part.OpenDocument(true, 0, "");
      done = part.ReadDocument(false, true, "", c->file.string()) == 0 && check.InsertPagesTo(part, -1, 1, -1) == 0;
      part.Release();
    }
    if (done) done = write_over(check, target);
    check.Release();
    if (!done) ok = false;
  }

  std::error_code ec;
  // The cut files and the sheets go even after a failure, so a second call cannot repeat the
  // merge: it finds no sheets and answers false.
  for (const Cut& c : cuts) fs::remove(c.file, ec);
  fs::remove(sheets, ec);
  return ok;
}

void RemoveRunPdfs() {
  const fs::path folder = RunPdfFolder();
  std::error_code ec;
  // Names are gathered first and deleted after the walk, since deleting during it could disturb
  // the iteration.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_run_file(name)) continue;
    // A separate error code, because ec is the loop's condition and one unreadable entry would end
    // the walk early.
    std::error_code kind;
    if (!it->is_regular_file(kind) && !it->is_symlink(kind)) continue;
    doomed.push_back(it->path());
  }
  for (const auto& p : doomed) fs::remove(p, ec);
}

}  // namespace klvap::checks
