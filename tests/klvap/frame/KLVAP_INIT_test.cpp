// The library's life in the host: its own managers or the host's adopted and handed on, the
// data files bound, the siblings ended once in order, unloading, the ini file's folder, the
// library's settings and the network trace switches.
#include "klvap/KLVAP_INIT.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvdata/files/all_files.hpp"
#include "platform/abc/file_manager.hpp"
#include "siblings/lifecycle.hpp"

namespace {
namespace fs = std::filesystem;
using klv::abc::ErrorClass;
using klv::abc::INIClass;

// The order in which the siblings are called, the same for INIT and for KILL; the tests compare it
// entry by entry.
const std::vector<std::string> kOrder = {"KLVDATA", "KLVMISC", "KLVAR", "KLVEQ", "KLVGL",
                                         "KLVJC",   "KLVIN",   "KLVM2", "KLVPR"};

// The process id and a counter make the name unique, across test processes running together and
// for two folders in one test. Declare it before the library that writes into it, so that the
// library is unloaded before the folder is removed.
struct TempFolder {
  fs::path path;
  TempFolder() {
    path = fs::temp_directory_path() / ("klvap_frame_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(path);
  }
  ~TempFolder() { fs::remove_all(path); }
  static inline int n = 0;
};

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// check on its contents.
std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Naming the current folder keeps the ini file and the trace log inside the temporary folder.
klvap::LoadOptions options(const TempFolder& t, std::vector<std::string> args = {}) {
  klvap::LoadOptions o;
  o.current_folder = t.path.string();
  o.command_line = std::move(args);
  return o;
}

TEST(KLVAP_INIT, NullManagersKeepTheLibrarysOwnAndBindEveryFile) {
  TempFolder t;
  // The record of sibling calls is shared by the tests, so it is cleared before calls are counted.
  siblings::clear_life_calls();
  klvap::LibraryModule lib(options(t));
  // Loading alone already puts the library's own managers in force, before any Init.
  EXPECT_EQ(klvap::GlobalErrors, &lib.LocalErrors());
  EXPECT_EQ(klvap::INIMgr, &lib.LocalIni());
  lib.Init(nullptr, nullptr);
  EXPECT_EQ(klvap::GlobalErrors, &lib.LocalErrors());
  EXPECT_EQ(klvap::INIMgr, &lib.LocalIni());
  ASSERT_EQ(klvdata::all_files().size(), 163u);
  for (klv::db::File* f : klvdata::all_files())
    EXPECT_EQ(&klv::abc::access(*f).Errors(), &lib.LocalErrors()) << f->label();
  auto calls = siblings::life_calls();
  ASSERT_EQ(calls.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(calls[i].library, kOrder[i]);
    EXPECT_EQ(calls[i].call, "INIT");
    // The siblings get the host's null as it came, not the library's own manager in its place.
    EXPECT_EQ(calls[i].errors, nullptr);
    EXPECT_EQ(calls[i].ini, nullptr);
  }
}

TEST(KLVAP_INIT, AdoptsTheHostsManagersOnceAndHandsThemOn) {
  TempFolder t;
  siblings::clear_life_calls();
  // The host's managers are declared before the library, so they are still alive when it is
  // unloaded.
  ErrorClass host_errors, other_errors;
  INIClass host_ini, other_ini;
  klvap::LibraryModule lib(options(t));
  lib.Init(&host_errors, &host_ini);
  lib.Init(&other_errors, &other_ini);  // does nothing
  EXPECT_EQ(klvap::GlobalErrors, &host_errors);
  EXPECT_EQ(klvap::INIMgr, &host_ini);
  EXPECT_EQ(&klv::abc::access(*klvdata::all_files().front()).Errors(), &host_errors);
  EXPECT_EQ(&klv::abc::access(*klvdata::all_files().back()).Errors(), &host_errors);
  auto calls = siblings::life_calls();
  // Still one call for each sibling, so the second Init did not reach them either.
  ASSERT_EQ(calls.size(), kOrder.size());
  for (const auto& c : calls) {
    EXPECT_EQ(c.errors, &host_errors);
    EXPECT_EQ(c.ini, &host_ini);
  }
  // Only the error manager given: the library's own ini manager stays in force, and the
  // siblings still get the null as received.
  klvap::LibraryModule lib2(options(t));
  siblings::clear_life_calls();
  lib2.Init(&other_errors, nullptr);
  EXPECT_EQ(klvap::INIMgr, &lib2.LocalIni());
  EXPECT_EQ(klvap::GlobalErrors, &other_errors);
  EXPECT_EQ(siblings::life_calls().at(0).ini, nullptr);
  klv::abc::set_errors_all(klv::abc::GlobalErrors());  // the host's managers end here
}

TEST(KLVAP_INIT, KillEndsTheSiblingsOnceInOrder) {
  TempFolder t;
  siblings::clear_life_calls();
  klvap::LibraryModule lib(options(t));
  // Kill does not need an Init before it. The second call adds nothing, so nine calls are
  // recorded, not eighteen.
  lib.Kill();  // before any INIT
  lib.Kill();
  auto calls = siblings::life_calls();
  ASSERT_EQ(calls.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(calls[i].library, kOrder[i]);
    EXPECT_EQ(calls[i].call, "KILL");
  }
  EXPECT_TRUE(lib.KillDone());
  EXPECT_FALSE(lib.InitDone());
  EXPECT_EQ(klvap::GlobalErrors, &lib.LocalErrors());  // untouched by KILL
}

TEST(KLVAP_INIT, InitAfterKillDoesNothing) {
  TempFolder t;
  klvap::LibraryModule lib(options(t));
  // This first Init is what makes the later one do nothing. A Kill alone does not block Init, as
  // the test of the exported entries shows.
  lib.Init(nullptr, nullptr);
  lib.Kill();
  // Cleared after Kill, so that any call found below could come just from the late Init.
  siblings::clear_life_calls();
  ErrorClass late;
  lib.Init(&late, nullptr);
  EXPECT_TRUE(siblings::life_calls().empty());
  EXPECT_EQ(klvap::GlobalErrors, &lib.LocalErrors());
}

TEST(KLVAP_INIT, UnloadClearsTheManagersInForce) {
  TempFolder t;
  {
    // The inner block ends the library, so the checks after it see the state its destructor
    // leaves.
    klvap::LibraryModule lib(options(t));
    EXPECT_NE(klvap::GlobalErrors, nullptr);
    lib.Init(nullptr, nullptr);
  }
  EXPECT_EQ(klvap::GlobalErrors, nullptr);
  EXPECT_EQ(klvap::INIMgr, nullptr);
  // The access objects no longer point at the unloaded library's error manager.
  for (klv::db::File* f : klvdata::all_files())
    EXPECT_EQ(&klv::abc::access(*f).Errors(), &klv::abc::GlobalErrors()) << f->label();
}

TEST(KLVAP_INIT, UnloadFreesTheLibrarysQueuesAndKillKeepsThem) {
  TempFolder t;
  // Both queues are emptied first, so the counts are exact whatever ran before: the same vendor
  // record is added twice, giving 2, and one search record, giving 1.
  auto fill = [] {
    klvap::VendorQueue.free();
    klvap::VendorQueue.buf.VQVendorName = "Acme Supply";
    klvap::VendorQueue.buf.VQVendorID = 7;
    klvap::VendorQueue.add();
    klvap::VendorQueue.add();
    klvap::SearchQueue.free();
    klvap::SearchQueue.buf.SQID = 7;
    klvap::SearchQueue.add();
  };
  {
    klvap::LibraryModule lib(options(t));
    lib.Init(nullptr, nullptr);
    fill();
    lib.Kill();  // the procedures' lists stay until the library goes
    EXPECT_EQ(klvap::VendorQueue.records(), 2);
    EXPECT_EQ(klvap::SearchQueue.records(), 1);
  }
  EXPECT_EQ(klvap::VendorQueue.records(), 0);
  EXPECT_EQ(klvap::SearchQueue.records(), 0);
  // The process's library, through the entry points the host uses.
  klvap::UnloadLibrary();
  // The process's library was unloaded just above, so this entry point has to load a new one, with
  // its Init still to be done.
  KLVAP_INIT(nullptr, nullptr);
  fill();
  KLVAP_KILL();
  EXPECT_EQ(klvap::VendorQueue.records(), 2);
  klvap::UnloadLibrary();
  EXPECT_EQ(klvap::VendorQueue.records(), 0);
  EXPECT_EQ(klvap::SearchQueue.records(), 0);
}

TEST(KLVAP_INIT, LoadingKeepsAnErrorManagerAlreadyInForce) {
  TempFolder t;
  // Outlives the library below, which finds it in force at loading and leaves it there, while the
  // ini manager is the library's own.
  ErrorClass earlier;
  klvap::GlobalErrors = &earlier;
  {
    klvap::LibraryModule lib(options(t));
    EXPECT_EQ(klvap::GlobalErrors, &earlier);
    EXPECT_EQ(klvap::INIMgr, &lib.LocalIni());
  }
}

TEST(KLVAP_INIT, SettingsOfTheLibrarysServices) {
  TempFolder t;
  klvap::LibraryModule lib(options(t));
  const auto& s = lib.Settings();
  const std::string folder = t.path.string();
  EXPECT_EQ(s.SpellLanguage, "en_US");
  EXPECT_EQ(s.SpellExePath, folder);
  EXPECT_EQ(s.SpellIniName, folder + "/sol.ini");
  // The folder setting ends in a slash, although the folder given does not.
  EXPECT_EQ(s.AutoEntryFolder, folder + "/");
  EXPECT_EQ(s.AutoEntryStore, folder + "/EasyAutoEntry.tps");
  EXPECT_EQ(s.FuzzyOption1, 1);
  EXPECT_EQ(s.FuzzyOption2, 0);
  // The library's own ini manager keeps its entries in klvap.INI of the current folder.
  EXPECT_TRUE(lib.LocalIni().Update("Test", "Key", "Value"));
  EXPECT_TRUE(fs::exists(t.path / "klvap.INI"));

  // The root folder already ends in a slash, so the path must not get a second one. The trace file
  // is named separately, to keep it out of the root folder.
  klvap::LoadOptions root;
  root.current_folder = "/";
  root.trace_file = (t.path / "trace.log").string();
  klvap::LibraryModule at_root(root);
  EXPECT_EQ(at_root.Settings().AutoEntryStore, "/EasyAutoEntry.tps");
}

TEST(KLVAP_INIT, WithoutANamedFolderTheIniFileIsThePersonsNotTheCurrentFolders) {
  TempFolder work, config;
  const fs::path before = fs::current_path();
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  // The old value is copied before setenv, which may invalidate the pointer from getenv. After
  // that the pointer just tells whether the variable was set.
  const std::string kept = old_config ? old_config : "";
  ::setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  fs::current_path(work.path);
  bool written = false;
  std::string file;
  {
    // No current folder is named, which is the case tested: the ini file must then go under
    // XDG_CONFIG_HOME, in a klvap folder, though the process stands in the work folder.
    klvap::LoadOptions o;
    o.trace_file = (config.path / "trace.log").string();
    klvap::LibraryModule lib(o);
    file = lib.Settings().LocalIniFile;
    written = lib.LocalIni().Update("Test", "Key", "Value");
  }
  // The folder and the variable are put back before the checks, and before the destructors remove
  // the folder the process was standing in.
  fs::current_path(before);
  if (old_config) ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(written);
  EXPECT_EQ(file, (config.path / "klvap" / "klvap.INI").string());
  EXPECT_TRUE(fs::exists(config.path / "klvap" / "klvap.INI"));
  EXPECT_FALSE(fs::exists(work.path / "klvap.INI"));
}

TEST(KLVAP_INIT, NetworkTraceFollowsTheSwitches) {
  EXPECT_FALSE(klvap::NetTraceWanted({}));
  // The switch /netnolog wins on either side of /netall and in either case. A switch must match as
  // a whole, so /netallx and /net do not count.
  EXPECT_FALSE(klvap::NetTraceWanted({"/netnolog", "/netall"}));
  EXPECT_FALSE(klvap::NetTraceWanted({"/netall", "/NETNOLOG"}));
  EXPECT_FALSE(klvap::NetTraceWanted({"/netallx", "/net"}));
  for (const char* s : {"/nettalklog", "/nettalklogerrors", "/neterrors", "/NetAll"})
    EXPECT_TRUE(klvap::NetTraceWanted({"klvap", s})) << s;

  TempFolder t;
  {
    // With tracing off, neither loading nor unloading may create the log.
    klvap::LibraryModule lib(options(t, {"/netnolog", "/netall"}));
  }
  EXPECT_FALSE(fs::exists(t.path / "klvap_trace.log"));
  {
    klvap::LibraryModule lib(options(t, {"/netall"}));
    const std::string log = read_all(t.path / "klvap_trace.log");
    // Loading writes four lines, and they can be read while the library is still loaded. Unloading
    // adds the fifth, "closing down", checked after the block.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4);
    EXPECT_NE(log.find("12.50"), std::string::npos);
    EXPECT_NE(log.find("10000"), std::string::npos);
  }
  const std::string log = read_all(t.path / "klvap_trace.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);
  EXPECT_NE(log.find("closing down"), std::string::npos);
}

TEST(KLVAP_INIT, ExportedEntriesLoadTheLibraryWhenTheHostHasNot) {
  siblings::clear_life_calls();
  klvap::UnloadLibrary();
  // With no library loaded, the entry point loads one and ends the siblings, and the library stays
  // loaded afterwards.
  KLVAP_KILL();
  ASSERT_NE(klvap::LoadedLibrary(), nullptr);
  KLVAP_INIT(nullptr, nullptr);
  KLVAP_INIT(nullptr, nullptr);
  KLVAP_KILL();
  auto calls = siblings::life_calls();
  // Nine KILL calls from the first entry, then nine INIT calls from the first KLVAP_INIT, make 18.
  // The repeated INIT and the last KILL add none, as each works once for a loaded library.
  ASSERT_EQ(calls.size(), 2 * kOrder.size());
  EXPECT_EQ(calls.front().call, "KILL");
  EXPECT_EQ(calls.back().call, "INIT");
  klvap::UnloadLibrary();
  EXPECT_EQ(klvap::LoadedLibrary(), nullptr);
}
}  // namespace
