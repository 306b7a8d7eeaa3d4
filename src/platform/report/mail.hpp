#pragma once
// E-mail of report PDFs over SMTP (libcurl).
//
//   MailSettings s = company_mail_settings();           // server, port, TLS, sender, user
//   s.password = mail_password(password_file);          // never from an ini file
//   MailMessage m;
//   m.to = {{"ap@vendor.com", "Accounts"}};
//   m.subject = "Check Register";
//   m.body = signature;
//   m.attachments = {pdf_path};
//   send_mail(s, m);                                     // throws MailError
//
// The message is built here: headers, a plain text part and one base64 part per
// attachment. Texts are Windows-1252 and sent as UTF-8. A header value taken from data
// (addresses, names, the subject, file names) that holds a carriage return or a line feed
// is refused (MailError) rather than sent, so no one can add headers or recipients through
// it. The password is handed to libcurl only: it is never written to a log, an error
// text or a file by this code.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/ini.hpp"

namespace klv::report {

class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MailTls {
  None,      // plain SMTP
  StartTls,  // STARTTLS required (port 587 usually)
  Implicit,  // SMTPS: TLS from the first byte (port 465 usually)
};

struct MailSettings {
  std::string server;
  int port = 25;
  MailTls tls = MailTls::StartTls;
  std::string sender;        // the From address
  std::string sender_name;   // the From name (may be empty)
  std::string user;          // empty: no login
  std::string password;      // see mail_password(); never logged
  bool verify_peer = true;   // check the server's certificate
  long timeout_seconds = 60;
};

struct MailAddress {
  std::string address;
  std::string name;
};

struct MailMessage {
  std::vector<MailAddress> to;
  std::vector<MailAddress> cc;
  std::string subject;
  std::string body;                      // plain text; CR LF, CR or LF end lines
  std::vector<std::string> attachments;  // file paths; sent under their file names
};

// The message as it goes on the wire (headers, MIME parts; lines end in CR LF; no
// dot-stuffing, libcurl does that). `date` is the Date header's value and `boundary` the
// MIME boundary: fixed values make the output testable. Throws MailError for a header
// value with CR or LF, a message without recipients, or an attachment that cannot be read.
std::string build_mail(const MailSettings& settings, const MailMessage& message, const std::string& date,
                       const std::string& boundary);

// Sends the message; throws MailError with the server's or libcurl's reason (never the
// password). A login (a user name) over a connection without TLS is refused before any
// connection is made, so the password never crosses a network in clear; only a server on
// this machine (localhost, 127.x.x.x, ::1) takes a login without TLS.
void send_mail(const MailSettings& settings, const MailMessage& message);

// The SMTP password: the environment variable KLV_SMTP_PASSWORD when it is set, else the
// first line of `password_file`. The file must belong to the user and be readable by no
// one else (mode 0600 or stricter): a file that others may read is refused (MailError), so
// a password is never taken from a shared place. No file and no variable: empty.
std::string mail_password(const std::string& password_file);
// Writes the password file with mode 0600 (replacing an existing file).
void store_mail_password(const std::string& password_file, const std::string& password);

// The company's mail settings from a section of an ini file:
//   Server=mail.example.com   Port=587   Security=StartTLS (None, StartTLS or SSL)
//   Sender=ap@example.com     SenderName=Accounts Payable
//   User=ap                   PasswordFile=/home/ap/.config/klv/smtp.pw
// Port defaults by security (25, 587, 465). The password comes from mail_password()
// with PasswordFile. A section holding a "Password" key is refused (MailError): a
// password is never kept in clear in an ini file.
MailSettings read_mail_settings(const rt::IniFile& ini, std::string_view section = "Mail");

// A report's PDF to its recipients: the texts without trailing blanks, recipients with
// a blank address left out (MailError when none is left), the PDF attached under its
// file name.
void email_pdf(const MailSettings& settings, const std::string& pdf_path, const std::vector<MailAddress>& to,
               const std::string& subject, const std::string& body);

}  // namespace klv::report
