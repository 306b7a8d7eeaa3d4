// klvap-robot: opens a company, signs a user in and runs one procedure under the script
// driver from a script file, printing the transcript. docs/robot.md describes it.
//
//   klvap-robot --company DIR --user U --password-env VAR --run ProcName [--print-to DIR] script.txt
//
// Exit status: 0 the script ran to its end; 1 the run failed (the message says why);
// 2 a bad command line, script or procedure name; 3 the company cannot be opened or the
// user cannot sign in.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/robot/procedures.hpp"
#include "host/robot/runner.hpp"
#include "host/robot/script.hpp"
#include "klvap/KLVAP_INIT.hpp"
#include "klvap/frame/ShowStandardWarning.hpp"
#include "klvdata/company.hpp"
#include "platform/report/print.hpp"
#include "platform/rt/encoding.hpp"
#include "siblings/previewkit/previewkit.hpp"

namespace {

int fail(int code, const std::string& message) {
  std::fflush(stdout);
  fmt::print(stderr, "klvap-robot: {}\n", message);
  return code;
}

class Halted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs one procedure of the accounts payable library from a script, without a display"};
  std::string company, user, password_env, run, script_file, print_to;
  std::vector<std::string> args;
  app.add_option("-c,--company", company, "company folder to open")->required();
  app.add_option("-u,--user", user, "user to sign in")->required();
  app.add_option("--password-env", password_env, "environment variable that holds the user's password")->required();
  app.add_option("-r,--run", run, "procedure to run")->required();
  app.add_option("--arg", args, "an argument of the procedure (repeat, in order)")->allow_extra_args(false);
  app.add_option("--print-to", print_to, "print into PDF files in this folder (job-1.pdf ...) instead of a printer");
  app.add_option("script", script_file, "the script file")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  const std::optional<klv::robot::Procedure> procedure = klv::robot::find_procedure(run);
  if (!procedure) return fail(2, "there is no procedure " + run);

  // Arguments and the script are UTF-8; the program's texts are Windows-1252, and what is
  // printed goes back to UTF-8.
  for (std::string& a : args) a = klv::rt::utf8_to_cp1252(a);
  const auto utf8 = [](const std::string& program_text) { return klv::rt::cp1252_to_utf8(program_text); };
  klv::robot::ProcedureCall call;
  try {
    call = procedure->with(args);
  } catch (const klv::robot::ArgumentError& e) {
    return fail(2, run + ": " + utf8(e.what()));
  }

  std::ifstream in(script_file, std::ios::binary);
  if (!in) return fail(2, "cannot read the script " + script_file);
  std::stringstream text;
  text << in.rdbuf();
  klv::robot::Script script;
  try {
    script = klv::robot::parse_script(text.str());
  } catch (const klv::robot::ScriptSyntaxError& e) {
    return fail(2, script_file + " " + utf8(e.what()));
  }

  // A printer that writes what it is given into a folder: every printing of the run, the
  // printer chosen in a dialog included, goes there.
  if (!print_to.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(print_to, ec);
    if (ec) return fail(2, "cannot make the folder " + print_to);
    auto printer = std::make_shared<klv::report::FilePrinter>(print_to, "File", false);
    previewkit::process_printer().open = [printer](const std::string&) -> std::unique_ptr<klv::report::Printer> {
      struct Shared : klv::report::Printer {
        std::shared_ptr<klv::report::FilePrinter> p;
        std::string name() const override { return p->name(); }
        bool makes_copies() const override { return p->makes_copies(); }
        int print_file(const std::string& f, const klv::report::PrintJob& j) override { return p->print_file(f, j); }
      };
      auto s = std::make_unique<Shared>();
      s->p = printer;
      return s;
    };
  }

  const char* password = std::getenv(password_env.c_str());
  if (!password) return fail(2, "the environment variable " + password_env + " is not set");

  try {
    klvdata::open_company(company);
  } catch (const klvdata::CompanyError& e) {
    return fail(3, e.what());
  }
  const klvdata::SignInResult signed_in = klvdata::sign_in(user, password);
  if (!signed_in.ok) {
    klvdata::close_company();
    return fail(3, signed_in.message);
  }

  // The library ends the application through Halt: here that ends the run with its text.
  klvap::SetHaltHook([](std::string_view why) { throw Halted("the application was ended: " + std::string(why)); });
  klvap::LoadOptions load;
  load.command_line.assign(argv, argv + argc);
  klvap::LoadLibrary(load);
  KLVAP_INIT(nullptr, nullptr);
  klv::robot::RunResult result;
  try {
    result = klv::robot::run_script(script, call);
  } catch (...) {
    KLVAP_KILL();
    klvap::UnloadLibrary();
    klvdata::close_company();
    throw;
  }
  KLVAP_KILL();
  klvap::UnloadLibrary();
  klvdata::close_company();

  fmt::print("{}", utf8(result.transcript));
  if (result.script_error) return fail(2, script_file + " " + utf8(result.error));
  if (!result.ok) return fail(1, utf8(result.error));
  return 0;
}
