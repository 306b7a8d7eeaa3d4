// The library's life in the host: the module made on loading with its own error and ini
// managers and settings, KLVAP_INIT adopting the host's managers and binding the data
// files' access objects and the windows other libraries open by name, and KLVAP_KILL
// undoing it in order.
#include "klvap/KLVAP_INIT.hpp"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <mutex>

#include "klvap/checks/voids/BrowseAPVoid.hpp"
#include "klvap/checks/run/CheckOptions.hpp"
#include "klvap/liens/LienModule.hpp"
#include "klvap/liens/LimitLienDelete.hpp"
#include "klvap/liens/LimitLienWaivers.hpp"
#include "klvap/liens/LookupAPLien.hpp"
#include "klvap/liens/PrintAPLienRelease.hpp"
#include "klvap/liens/PrintLienWaiversCust.hpp"
#include "klvap/liens/PrintAPLienReleaseFM.hpp"
#include "klvap/linked.hpp"
#include "klvap/linked.hpp"
#include "klvap/payments/APPaySelect.hpp"
#include "klvap/shared/PaySelectModule.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvap/checks/run/InstantChecks.hpp"
#include "klvap/checks/run/PrintAPChecks.hpp"
#include "klvap/vendors/SearchAPVendor.hpp"
#include "klvap/vendors/VendorQueue.hpp"
#include "klvap/reports/ReportFrame.hpp"
#include "klvdata/files/all_files.hpp"
#include "platform/abc/file_manager.hpp"
#include "platform/rt/ini.hpp"
#include "platform/rt/text.hpp"
#include "siblings/lifecycle.hpp"

namespace klvap {

klv::abc::ErrorClass* GlobalErrors = nullptr;
klv::abc::INIClass* INIMgr = nullptr;

namespace {

constexpr const char* kNetVersion = "12.50";
constexpr int kRunTimeVersion = 10000;

std::string current_folder() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
}

std::string with_separator(std::string folder) {
  folder = klv::rt::clip(folder);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::unique_ptr<LibraryModule>& the_module() {
  static std::unique_ptr<LibraryModule> m;
  return m;
}

}  // namespace

bool NetTraceWanted(const std::vector<std::string>& command_line) {
  bool wanted = false;
  for (const std::string& a : command_line) {
    const std::string arg = klv::rt::lower(klv::rt::clip(a));
    if (arg == "/netnolog") return false;
    if (arg == "/nettalklog" || arg == "/nettalklogerrors" || arg == "/neterrors" || arg == "/netall") wanted = true;
  }
  return wanted;
}

LibraryModule::LibraryModule(LoadOptions options) : options_(std::move(options)) {
  initializer_ = std::make_unique<LibraryInitializer>(*this);
}

LibraryInitializer::LibraryInitializer(LibraryModule& m) : module_(m) {
  const std::string folder = m.options_.current_folder.empty() ? current_folder() : m.options_.current_folder;
  m.trace_file_ = m.options_.trace_file.empty() ? with_separator(folder) + "klvap_trace.log" : m.options_.trace_file;

  // The library's own managers; the ini manager on the library's ini file in the person's
  // settings folder (the folder the host names, when it names one), never the current one.
  LibrarySettings& s = m.settings_;
  s.LocalIniFile = with_separator(m.options_.current_folder.empty() ? klv::rt::user_settings_folder()
                                                                      : m.options_.current_folder) +
                   "klvap.INI";
  m.local_ini_.Init(s.LocalIniFile);
  INIMgr = &m.local_ini_;
  if (GlobalErrors == nullptr) GlobalErrors = &m.local_errors_;

  // The fuzzy matcher's options and the spell checker's settings.
  s.FuzzyOption1 = 1;
  s.FuzzyOption2 = 0;
  s.SpellExePath = folder;
  s.SpellIniName = with_separator(folder) + "sol.ini";
  s.SpellLanguage = "en_US";

  s.Tracing = NetTraceWanted(m.options_.command_line);
  if (s.Tracing) {
    m.trace(std::string("Network kit version ") + kNetVersion);
    m.trace(std::string("Network kit objects version ") + kNetVersion);
    m.trace("Run time version " + std::to_string(kRunTimeVersion));
    m.trace("Framework family: class library");
  }

  s.AutoEntryFolder = with_separator(folder);
  s.AutoEntryStore = s.AutoEntryFolder + "EasyAutoEntry.tps";
}

LibraryInitializer::~LibraryInitializer() {
  if (module_.settings_.Tracing) module_.trace(std::string("Network object (version ") + kNetVersion + ") closing down");
  module_.local_ini_.Kill();
  INIMgr = nullptr;
  GlobalErrors = nullptr;
}

LibraryModule::~LibraryModule() {
  initializer_.reset();
  // Access objects outlive the module: those bound to its error manager report to the
  // process's default error manager from now on instead of to a destroyed object.
  for (klv::db::File* f : klvdata::all_files()) {
    klv::abc::FileManager& m = klv::abc::access(*f);
    if (&m.Errors() == &local_errors_) m.SetErrors(klv::abc::GlobalErrors());
  }
  // The library's process-wide lists live as long as the library.
  VendorQueue.free();
  SearchQueue.free();
}

void LibraryModule::trace(const std::string& line) {
  std::ofstream out(trace_file_, std::ios::app);
  if (out) out << line << '\n';
}

void LibraryModule::Init(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  if (init_done_) return;
  init_done_ = 1;
  if (errors) GlobalErrors = errors;
  if (ini) INIMgr = ini;
  klv::abc::ErrorClass& in_force = GlobalErrors ? *GlobalErrors : local_errors_;
  for (klv::db::File* f : klvdata::all_files()) klv::abc::access(*f).SetErrors(in_force);
  KLVDATA_INIT(errors, ini);
  KLVMISC_INIT(errors, ini);
  KLVAR_INIT(errors, ini);
  KLVEQ_INIT(errors, ini);
  KLVGL_INIT(errors, ini);
  KLVJC_INIT(errors, ini);
  KLVIN_INIT(errors, ini);
  KLVM2_INIT(errors, ini);
  KLVPR_INIT(errors, ini);
  InstallReportFrameServices();
  ClearPaySelectModule();
  ClearLienModule();
  // Windows of this library that others open by name.
  Link("LimitLienWaivers", [] { LimitLienWaivers(); });
  Link("LimitLienDelete", [] { LimitLienDelete(); });
  Link("LookupAPLien", [] { LookupAPLien(); });
  Link("PrintAPLienRelease", [] { PrintAPLienRelease(); });
  Link("PrintLienWaiversCust", [] { PrintLienWaiversCust(); });
  Link("PrintAPLienReleaseFM", [] { PrintAPLienReleaseFM(); });
  // The vendor form's "Select for Payment" opens the payment selection on its invoice.
  Link("APPaySelect", [] { APPaySelect(); });
  // The vendor form's "Void Check" opens the check voids on its check.
  Link("BrowseAPVoid", [] { BrowseAPVoid(); });
  // Payment selection and the vendor form open the check run.
  Link("CheckOptions", [] { CheckOptions(); });
  // The check printing: the sample and instant check builders, and the alignment check.
  checks::RegisterInstantCheckBuilders();
  Link("PrintAlignmentAPCheck", [] { checks::PrintAlignmentAPCheck(); });
}

void LibraryModule::Kill() {
  if (kill_done_) return;
  kill_done_ = 1;
  KLVDATA_KILL();
  KLVMISC_KILL();
  KLVAR_KILL();
  KLVEQ_KILL();
  KLVGL_KILL();
  KLVJC_KILL();
  KLVIN_KILL();
  KLVM2_KILL();
  KLVPR_KILL();
}

LibraryModule& LoadLibrary(LoadOptions options) {
  auto& m = the_module();
  if (!m) m = std::make_unique<LibraryModule>(std::move(options));
  return *m;
}

void UnloadLibrary() { the_module().reset(); }

LibraryModule* LoadedLibrary() { return the_module().get(); }

}  // namespace klvap

extern "C" void KLVAP_INIT(klv::abc::ErrorClass* errors, klv::abc::INIClass* ini) {
  klvap::LoadLibrary().Init(errors, ini);
}

extern "C" void KLVAP_KILL() { klvap::LoadLibrary().Kill(); }
