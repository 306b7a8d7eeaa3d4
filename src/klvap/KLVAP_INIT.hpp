#pragma once
// The library's life in the host: loading builds the library's own error and ini
// managers and its process-wide settings; KLVAP_INIT adopts the host's managers, binds
// every data file's access object to the error manager in force and starts the sibling
// libraries; KLVAP_KILL ends the siblings; unloading releases what loading built and the
// library's process-wide queues.
//
//   klvap::LoadLibrary({.command_line = args});   // once, when the host starts the library
//   KLVAP_INIT(&hostErrors, &hostIni);
//   ... the library's procedures ...
//   KLVAP_KILL();
//   klvap::UnloadLibrary();
//
// KLVAP_INIT and KLVAP_KILL load the library with default options when the host has not.
#include <memory>
#include <string>
#include <vector>

#include "platform/abc/error_class.hpp"
#include "platform/abc/ini_class.hpp"

extern "C" {
// Once only: a second call does nothing. A null argument leaves the library's own
// manager of that kind in force; both are handed on to the siblings exactly as received.
void KLVAP_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
// Once only: ends the nine siblings in the order they were started.
void KLVAP_KILL();
}

namespace klvap {

// The error manager and the ini manager in force: the library's own after loading, the
// host's after KLVAP_INIT; null before loading and after unloading.
extern klv::abc::ErrorClass* GlobalErrors;
extern klv::abc::INIClass* INIMgr;

struct LoadOptions {
  // The program's arguments (the network trace switches are looked for among them).
  std::vector<std::string> command_line;
  // The current folder; empty: the process's.
  std::string current_folder;
  // Where trace lines are written; empty: "klvap_trace.log" in the current folder.
  std::string trace_file;
};

// What loading settles for the library's services.
struct LibrarySettings {
  std::string LocalIniFile;       // the library's own ini file ("klvap.INI" of the settings folder)
  int FuzzyOption1 = 0;           // the fuzzy matcher's options 1 and 2
  int FuzzyOption2 = 0;
  std::string SpellExePath;       // the spell checker's program folder
  std::string SpellIniName;       // the full name of its "sol.ini"
  std::string SpellLanguage;      // "en_US"
  std::string AutoEntryFolder;    // the current folder, ending with the folder separator
  std::string AutoEntryStore;     // AutoEntryFolder + "EasyAutoEntry.tps"
  bool Tracing = false;           // the command line asked for the network trace
};

class LibraryModule;

// The load-time steps of the library. Construction: the local error and ini managers
// initialised and put in force (the error manager only where none is), the fuzzy
// matcher's options, the spell checker's settings, the network trace lines when asked
// for, the auto-entry store. Destruction: the closing trace line, the local ini manager
// killed, the managers in force cleared.
class LibraryInitializer {
 public:
  explicit LibraryInitializer(LibraryModule& module);
  ~LibraryInitializer();
  LibraryInitializer(const LibraryInitializer&) = delete;
  LibraryInitializer& operator=(const LibraryInitializer&) = delete;

 private:
  LibraryModule& module_;
};

// The library's main module: its own managers, settings and once-only flags, and the
// LibraryInitializer that runs when it is loaded and unloaded. The process has one
// (LoadLibrary); tests may make their own.
class LibraryModule {
 public:
  // Loading: the library's own managers are made, then the LibraryInitializer runs.
  explicit LibraryModule(LoadOptions options = {});
  // Unloading: the LibraryInitializer's destruction, then the module's clean-up: access
  // objects bound to the local error manager are handed back to the process's, and the
  // library's process-wide queues (VendorQueue, SearchQueue) are freed.
  ~LibraryModule();
  LibraryModule(const LibraryModule&) = delete;
  LibraryModule& operator=(const LibraryModule&) = delete;

  void Init(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini);
  void Kill();

  bool InitDone() const { return init_done_ != 0; }
  bool KillDone() const { return kill_done_ != 0; }
  klv::abc::ErrorClass& LocalErrors() { return local_errors_; }
  klv::abc::INIClass& LocalIni() { return local_ini_; }
  const LibrarySettings& Settings() const { return settings_; }
  const std::string& TraceFile() const { return trace_file_; }

 private:
  friend class LibraryInitializer;
  void trace(const std::string& line);
  LoadOptions options_;
  klv::abc::ErrorClass local_errors_;
  klv::abc::INIClass local_ini_;
  LibrarySettings settings_;
  std::string trace_file_;
  unsigned char init_done_ = 0;
  unsigned char kill_done_ = 0;
  std::unique_ptr<LibraryInitializer> initializer_;
};

// The process's module: LoadLibrary makes it (a second call answers the one there is),
// UnloadLibrary ends it.
LibraryModule& LoadLibrary(LoadOptions options = {});
void UnloadLibrary();
LibraryModule* LoadedLibrary();

// Whether the network trace is asked for: one of "/nettalklog", "/nettalklogerrors",
// "/neterrors", "/netall" among the arguments and no "/netnolog" (letter case ignored).
bool NetTraceWanted(const std::vector<std::string>& command_line);

}  // namespace klvap
