// Mail of report PDFs against the loopback SMTP server: headers, body and attachment sent,
// header values with line breaks refused, texts beyond ASCII encoded, no password in a
// failed login's message, and the password's and settings' sources.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/report/smtp_listener.hpp"
#include "platform/report/mail.hpp"

using namespace klv::report;
namespace fs = std::filesystem;

namespace {

// Collects six bits per character and emits a byte whenever eight are there. For "YWI=" the values
// 24 and 22 make 12 bits, giving 'a' with 4 left; 8 makes 10, giving 'b' with 2 left, which are
// dropped. Line breaks and padding are not in the alphabet and are skipped, so wrapped text can be
// passed as it is.
std::string unbase64(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : in) {
    auto p = chars.find(c);
    if (p == std::string::npos) continue;
    // Bits already emitted stay in v and shift out at the top; this is well defined for unsigned,
    // and the 0xFF mask below hides them.
    v = (v << 6) | unsigned(p);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 0xFF);
    }
  }
  return out;
}

using klv_test::SmtpListener;

// Settings with a login but no TLS, which send_mail accepts for this loopback address though it
// refuses them for other machines.
MailSettings local(int port) {
  MailSettings s;
  s.server = "127.0.0.1";
  s.port = port;
  s.tls = MailTls::None;
  s.sender = "ap@contractor.example";
  s.sender_name = "Accounts Payable";
  s.user = "apuser";
  s.password = "s3cret-Pw";
  s.timeout_seconds = 10;
  return s;
}

// The directory is shared by all TempFiles of the process and the destructor removes it whole, so
// a second one alive at the same time would lose its file.
struct TempFile {
  fs::path path;
  TempFile(const std::string& name, const std::string& content) {
    fs::path dir = fs::temp_directory_path() / ("klvmail-" + std::to_string(getpid()));
    fs::create_directories(dir);
    path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
  }
  ~TempFile() { fs::remove_all(path.parent_path()); }
};

}  // namespace

TEST(Mail, SendsHeadersBodyAndAttachmentToTheServer) {
  static const char head[] = "%PDF-1.4\n\x01\x02\xFF binary\n.leading dot\n";
  // sizeof counts the terminating zero, so one is taken off. The control bytes, the 0xFF and the
  // line starting with a dot must all survive the trip.
  const std::string pdf = std::string(head, sizeof head - 1) + "%%EOF\n";
  TempFile file("Check Register.pdf", pdf);
  SmtpListener server;
  MailMessage m;
  m.to = {{"vendor@example.com", "Acme \"Supply\""}, {"second@example.com", ""}};
  m.subject = "Check Register";
  // Mixed line ends and a line with a lone dot, which in SMTP would end the message early if sent
  // as it is.
  m.body = "Please find the report attached.\r\n.\nRegards";
  m.attachments = {file.path.string()};
  send_mail(local(server.port), m);

  EXPECT_EQ(server.mail_from, "MAIL FROM:<ap@contractor.example>");
  ASSERT_EQ(server.rcpt.size(), 2u);
  EXPECT_EQ(server.rcpt[1], "RCPT TO:<second@example.com>");
  // The login is a zero byte, the user, a zero byte and the password: 1 + 6 + 1 + 9 = 17. The
  // length is given because the string would otherwise stop at its first zero.
  EXPECT_EQ(unbase64(server.auth), std::string("\0apuser\0s3cret-Pw", 17));
  const std::string& d = server.data;
  EXPECT_NE(d.find("From: \"Accounts Payable\" <ap@contractor.example>\n"), std::string::npos) << d;
  // Quotes in a name are escaped with a backslash, a recipient without a name is a bare address,
  // and the next recipient goes on a folded line that starts with a space.
  EXPECT_NE(d.find("To: \"Acme \\\"Supply\\\"\" <vendor@example.com>,\n <second@example.com>\n"), std::string::npos) << d;
  EXPECT_NE(d.find("Subject: Check Register\n"), std::string::npos);
  // The body arrives with the lone dot line dot-stuffed on the wire.
  EXPECT_NE(d.find("Please find the report attached.\n..\nRegards\n"), std::string::npos) << d;
  EXPECT_NE(d.find("Content-Disposition: attachment; filename=\"Check Register.pdf\""), std::string::npos);
  // The attachment decodes to the file's bytes.
  const auto start = d.find("\n\n", d.find("application/pdf")) + 2;
  const auto end = d.find("--", start);
  EXPECT_EQ(unbase64(d.substr(start, end - start)), pdf);
}

TEST(Mail, HeaderValuesWithLineBreaksAreRefused) {
  MailSettings s = local(25);
  // The date and the boundary are passed in, so the text is built without a clock or a server.
  auto build = [&](MailMessage m) { return build_mail(s, m, "Mon, 01 Jan 2024 00:00:00 +0000", "b"); };
  MailMessage ok;
  ok.to = {{"a@b.example", "A"}};
  ok.subject = "Aging";
  // The unchanged message has to pass, or the refusals below would prove nothing about the one
  // field each case changes.
  EXPECT_NO_THROW(build(ok));
  struct Case {
    const char* what;
    MailMessage m;
  };
  std::vector<Case> cases;
  {
    MailMessage m = ok;
    m.subject = "Aging\r\nBcc: victim@example.com";
    cases.push_back({"subject", m});
  }
  {
    MailMessage m = ok;
    m.to[0].name = "Name\nBcc: x@y.example";
    cases.push_back({"name", m});
  }
  {
    MailMessage m = ok;
    m.to[0].address = "a@b.example\r\nBcc: x@y.example";
    cases.push_back({"address", m});
  }
  {
    MailMessage m = ok;
    // No line break here: the closing bracket and the comma alone would add a second recipient to
    // the header.
    m.to[0].address = "a@b.example>, <x@y.example";
    cases.push_back({"second address", m});
  }
  {
    MailMessage m = ok;
    m.to.clear();
    cases.push_back({"no recipient", m});
  }
  for (auto& c : cases) EXPECT_THROW(build(c.m), MailError) << c.what;

  MailSettings bad = s;
  // The sender's name comes from the settings, not the message, and is checked too; a lone \r is
  // enough to be refused.
  bad.sender_name = "AP\rX-Evil: 1";
  EXPECT_THROW(build_mail(bad, ok, "d", "b"), MailError);
}

TEST(Mail, TextsBeyondAsciiAreEncoded) {
  MailMessage m;
  m.to = {{"a@b.example", "Caf\xE9"}};  // Windows-1252 é
  m.subject = "R\xE9sum\xE9";
  // The literal is split because a hex escape takes every hex digit that follows, and the 'a' of
  // "al" is one.
  m.body = "Montr\xE9" "al";
  MailSettings s;
  s.sender = "x@y.example";
  const std::string out = build_mail(s, m, "d", "bnd");
  // The single byte E9 becomes the two UTF-8 bytes C3 A9 before encoding, so "Café" is five bytes
  // in base64.
  EXPECT_NE(out.find("To: =?UTF-8?B?" + std::string("Q2Fmw6k=") + "?= <a@b.example>"), std::string::npos) << out;
  EXPECT_NE(out.find("Subject: =?UTF-8?B?UsOpc3Vtw6k=?="), std::string::npos) << out;
  EXPECT_NE(out.find("base64\r\n\r\nTW9udHLDqWFs\r\n"), std::string::npos) << out;
}

TEST(Mail, AFailedLoginNamesNoPassword) {
  // The listener built with false turns the login down.
  SmtpListener server(false);
  MailMessage m;
  m.to = {{"a@b.example", ""}};
  m.subject = "x";
  try {
    send_mail(local(server.port), m);
    FAIL() << "the refused login was not reported";
  } catch (const MailError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret-Pw"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
  }
}

TEST(Mail, PasswordComesFromTheEnvironmentOrAPrivateFile) {
  TempFile f("smtp.pw", "");
  const std::string path = f.path.string();
  unsetenv("KLV_SMTP_PASSWORD");
  // A missing file means an empty password, not an error.
  EXPECT_EQ(mail_password(path + ".none"), "");
  // TempFile has already created this file with default permissions, so storing must also narrow
  // the mode of an existing file to 0600.
  store_mail_password(path, "from file");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(mail_password(path), "from file");
  chmod(path.c_str(), 0644);  // readable by others: refused
  EXPECT_THROW(mail_password(path), MailError);
  setenv("KLV_SMTP_PASSWORD", "from env", 1);
  // The file is still readable by others, yet nothing is thrown: the environment is used before
  // the file's mode matters.
  EXPECT_EQ(mail_password(path), "from env");
  unsetenv("KLV_SMTP_PASSWORD");
}

TEST(Mail, SettingsComeFromTheIniFileButNeverThePassword) {
  TempFile pw("smtp.pw", "");
  store_mail_password(pw.path.string(), "kept apart");
  const fs::path ini_path = pw.path.parent_path() / "company.ini";
  unsetenv("KLV_SMTP_PASSWORD");
  {
    // The inner block closes the stream, so the text is on disk before IniFile reads it.
    std::ofstream ini(ini_path);
    ini << "[Mail]\nServer=mail.example.com\nSecurity=SSL\nSender=ap@example.com\nSenderName=Accounts\n"
        << "User=ap\nPasswordFile=" << pw.path.string() << "\n";
  }
  klv::rt::IniFile ini(ini_path.string());
  MailSettings s = read_mail_settings(ini);
  EXPECT_EQ(s.server, "mail.example.com");
  EXPECT_EQ(s.tls, MailTls::Implicit);
  EXPECT_EQ(s.port, 465);  // the SSL port when none is given
  EXPECT_EQ(s.sender_name, "Accounts");
  EXPECT_EQ(s.password, "kept apart");

  ini.put("Mail", "Password", "");  // even an empty one: the key does not belong there
  EXPECT_THROW(read_mail_settings(ini), MailError);
  // With the key still there, the next check would throw because of it and say nothing about
  // Security.
  ini.remove("Mail", "Password");
  ini.put("Mail", "Security", "Carrier Pigeon");
  EXPECT_THROW(read_mail_settings(ini), MailError);
}

TEST(Mail, AReportPdfGoesToTheRecipientsWithAnAddress) {
  TempFile file("Aging Report.pdf", "%PDF-1.4\n%%EOF\n");
  SmtpListener server;
  MailSettings s = local(server.port);
  s.user.clear();
  // The padding is trimmed from path, address, name and subject, and the recipient with a blank
  // address is left out, so two entries give one RCPT.
  email_pdf(s, file.path.string() + "   ", {{"   ", "Nobody"}, {"ap@vendor.example   ", "Vendor AP   "}},
            "Aging   ", "Signature   ");
  ASSERT_EQ(server.rcpt.size(), 1u);
  EXPECT_EQ(server.rcpt[0], "RCPT TO:<ap@vendor.example>");
  EXPECT_TRUE(server.auth.empty());  // no user: no login
  EXPECT_NE(server.data.find("To: \"Vendor AP\" <ap@vendor.example>\n"), std::string::npos) << server.data;
  EXPECT_NE(server.data.find("Subject: Aging\n"), std::string::npos);
  EXPECT_NE(server.data.find("filename=\"Aging Report.pdf\""), std::string::npos);

  // When no recipient has an address, nothing is left to send to, and that is an error, not a
  // silent success.
  EXPECT_THROW(email_pdf(s, file.path.string(), {{"", "x"}}, "s", "b"), MailError);
}
