// The host: opens (or creates) a company folder and reports what it holds.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  CLI::App app{"Accounts payable for construction contractors"};
  std::string company = "companies/demo";
  app.add_option("-c,--company", company, "company folder to open (created when missing)");
  CLI11_PARSE(app, argc, argv);

  std::error_code ec;
  fs::path folder(company);
  bool created = !fs::exists(folder);
  for (const char* sub : {"", "attachments", "pdf"}) {
    fs::create_directories(folder / sub, ec);
    if (ec) {
      fmt::print(stderr, "Cannot create company folder {}: {}\n", (folder / sub).string(), ec.message());
      return 1;
    }
  }
  fmt::print("{} company folder {}\n", created ? "Created" : "Opened", fs::absolute(folder).string());
  for (const auto& entry : fs::directory_iterator(folder)) {
    fmt::print("  {}{}\n", entry.path().filename().string(), entry.is_directory() ? "/" : "");
  }
  return 0;
}
