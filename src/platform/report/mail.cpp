// E-mail of report PDFs over SMTP: addresses and header values checked against injected
// lines, non-ASCII headers encoded, the message with its base64 attachment built, sent
// through libcurl (a login only over TLS or to this machine), and the mail password kept in
// its file.
#include "platform/report/mail.hpp"

#include <curl/curl.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/report/loaded_library.hpp"
#include "platform/rt/encoding.hpp"

namespace klv::report {
namespace {

const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view in) {
  std::string out;
  // Four characters for each started group of three bytes: 10 bytes give 12 / 3 * 4 = 16.
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // The bytes go through std::uint8_t because a plain char may be signed, and a value from 0x80
    // up would spread ones over the higher bits.
    const unsigned v = (unsigned(std::uint8_t(in[i])) << 16) | (unsigned(std::uint8_t(in[i + 1])) << 8) |
                       unsigned(std::uint8_t(in[i + 2]));
    out += B64[(v >> 18) & 63], out += B64[(v >> 12) & 63], out += B64[(v >> 6) & 63], out += B64[v & 63];
  }
  // One or two bytes are left over. A single 0x4D gives the six-bit values 19 and 16 and so
  // "TQ=="; two bytes give three characters and one "=".
  if (i < in.size()) {
    unsigned v = unsigned(std::uint8_t(in[i])) << 16;
    if (i + 1 < in.size()) v |= unsigned(std::uint8_t(in[i + 1])) << 8;
    out += B64[(v >> 18) & 63], out += B64[(v >> 12) & 63];
    out += i + 1 < in.size() ? B64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Base64 in lines of 76 characters, each ended by CR LF.
std::string base64_lines(std::string_view in) {
  // The whole input is encoded before it is split, so padding can occur only at the very end. A
  // full line holds 57 bytes of input, and empty input gives no line at all.
  const std::string b = base64(in);
  std::string out;
  for (std::size_t at = 0; at < b.size(); at += 76) out += b.substr(at, 76) + "\r\n";
  return out;
}

bool plain_ascii(std::string_view s) {
  // Tabs and line breaks fail this test as well as bytes from 0x7F up; an empty text passes.
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// A header value from data: a CR or LF (or NUL) would end the header and start another.
void check_header(std::string_view value, const char* what) {
  // The length 3 is given explicitly because a view made from the literal alone would stop at the
  // NUL and leave it out of the search.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw MailError(std::string(what) + " holds a line break; the mail was not sent");
}

// An address as the envelope and the headers take it: no blanks, controls, brackets or
// separators, and one "@" with text on both sides.
void check_address(const std::string& address, const char* what) {
  check_header(address, what);
  const auto at = address.find('@');
  // The second find makes sure there is no other "@". build_mail relies on this check when it
  // takes the sender's domain from what follows the "@".
  bool ok = at != std::string::npos && at > 0 && at + 1 < address.size() && address.find('@', at + 1) == std::string::npos;
  for (unsigned char c : address)
    if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' || c == '(' || c == ')')
      ok = false;
  if (!ok) throw MailError(std::string(what) + " \"" + address + "\" is not a mail address");
}

// A header text: as it is when plain ASCII, else RFC 2047 encoded words of UTF-8, each
// holding whole characters.
std::string header_text(std::string_view cp1252) {
  if (plain_ascii(cp1252)) return std::string(cp1252);
  const std::string utf8 = rt::cp1252_to_utf8(cp1252);
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    // 45 bytes become 60 base64 characters, 72 with the markers around them, which keeps within
    // the 75 that RFC 2047 allows an encoded word. If a three-byte character starts at byte 44,
    // the cut at 45 falls on a continuation byte and moves back to 44.
    std::size_t end = std::min(at + 45, utf8.size());
    while (end < utf8.size() && (std::uint8_t(utf8[end]) & 0xC0) == 0x80) --end;  // not inside a character
    // The words are folded onto lines of their own; a reader drops the break and blank between two
    // encoded words. As the result may hold CR LF, check_header has to run on the text before it
    // comes here.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(std::string_view(utf8).substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

std::string mailbox(const MailAddress& a, const char* what) {
  check_address(a.address, what);
  check_header(a.name, what);
  // A name that is empty or all blanks is left out, and the address stands alone in its brackets.
  if (a.name.find_first_not_of(' ') == std::string::npos) return "<" + a.address + ">";
  std::string name;
  // A plain name goes in quotes, with quotes and backslashes inside it escaped, so that a comma in
  // it does not split the address list. An encoded name stays unquoted, since encoded words are
  // not decoded inside quotes.
  if (plain_ascii(a.name)) {
    name = "\"";
    for (char c : a.name) {
      if (c == '"' || c == '\\') name += '\\';
      name += c;
    }
    name += "\"";
  } else {
    name = header_text(a.name);
  }
  return name + " <" + a.address + ">";
}

std::string address_list(const std::vector<MailAddress>& list, const char* what) {
  std::string out;
  for (const auto& a : list) {
    // The list is folded after each comma, so many recipients do not make one overlong header
    // line; the leading blank marks the continuation.
    if (!out.empty()) out += ",\r\n ";
    out += mailbox(a, what);
  }
  return out;
}

// Lines ended by CR LF whatever ended them.
std::string crlf_lines(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair counts as one line end because the LF is skipped with its CR. A lone CR or a
    // lone LF becomes a full CR LF.
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MailError("The attachment \"" + path + "\" cannot be read; the mail was not sent");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file name as a Content-Disposition parameter.
std::string filename_param(const std::string& name) {
  // A name with quotes, backslashes or bytes outside plain ASCII cannot go into the simple quoted
  // form and takes the encoded one below.
  bool simple = plain_ascii(name);
  for (char c : name)
    if (c == '"' || c == '\\') simple = false;
  if (simple) return "filename=\"" + name + "\"";
  const std::string utf8 = rt::cp1252_to_utf8(name);
  std::string out = "filename*=UTF-8''";
  static const char hex[] = "0123456789ABCDEF";
  // Bytes outside the plain set are written as a percent sign and two hex digits: 0xE9 in CP1252
  // is C3 A9 in UTF-8 and becomes %C3%A9. The unsigned type keeps c >> 4 within the table.
  for (unsigned char c : utf8) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += char(c);
    } else {
      out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
  }
  return out;
}

std::string rfc5322_date(std::time_t t) {
  // The names are spelled out here because a mail date needs the English ones, whatever the
  // locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  localtime_r(&t, &tm);
  // The offset in minutes, with the sign printed apart from the digits: -12600 seconds is -210
  // minutes and prints as -0330.
  const long off = tm.tm_gmtoff / 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, off < 0 ? '-' : '+',
                std::labs(off) / 60, std::labs(off) % 60);
  return buf;
}

std::string random_hex(int n) {
  std::random_device rd;
  static const char hex[] = "0123456789abcdef";
  std::string s;
  // Each digit takes the low four bits of a fresh draw, so n digits carry 4 * n bits.
  for (int i = 0; i < n; ++i) s += hex[rd() & 15];
  return s;
}

// The text is borrowed, not copied: it must stay unchanged until the transfer ends.
struct Upload {
  const std::string* data;
  std::size_t at = 0;
};

std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  // libcurl offers size * count bytes of room and calls again for the rest. Once the text is used
  // up this gives 0, which libcurl takes as the end of the mail.
  const std::size_t n = std::min(size * count, u->data->size() - u->at);
  std::memcpy(buffer, u->data->data() + u->at, n);
  u->at += n;
  return n;
}

// The libcurl functions sending uses, from libcurl loaded on the first mail
// (platform/report/loaded_library.hpp); libcurl's own set-up done once.
struct CurlApi {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) setopt;
  decltype(&curl_easy_perform) perform;
  decltype(&curl_easy_cleanup) cleanup;
  decltype(&curl_easy_strerror) error_text;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// Throws MailError when libcurl cannot be loaded (a later mail tries again).
const CurlApi& curl_api() {
  // A local static is set up once, even with several threads calling. If the set-up throws, it
  // counts as not done, which is what lets a later mail try again.
  static const CurlApi api = [] {
    try {
      // lib goes out of scope here but the function pointers stay valid, because LoadedLibrary
      // does not close its handle. Closing it in a destructor would leave this table pointing at
      // unloaded code.
      const LoadedLibrary lib("libcurl.so.4");
      // The global set-up has to come before any other libcurl call, so it runs before the table
      // is handed out.
      lib.function<decltype(&curl_global_init)>("curl_global_init")(CURL_GLOBAL_DEFAULT);
      return CurlApi{lib.function<decltype(&curl_easy_init)>("curl_easy_init"),
                     lib.function<decltype(&curl_easy_setopt)>("curl_easy_setopt"),
                     lib.function<decltype(&curl_easy_perform)>("curl_easy_perform"),
                     lib.function<decltype(&curl_easy_cleanup)>("curl_easy_cleanup"),
                     lib.function<decltype(&curl_easy_strerror)>("curl_easy_strerror"),
                     lib.function<decltype(&curl_slist_append)>("curl_slist_append"),
                     lib.function<decltype(&curl_slist_free_all)>("curl_slist_free_all")};
    } catch (const std::runtime_error& e) {
      throw MailError(std::string("The mail cannot be sent: ") + e.what());
    }
  }();
  return api;
}

}  // namespace

// Puts the mail together in order: headers, body part, one part per attachment, closing boundary.
// The date and boundary come from the caller, so nothing here depends on the clock or on chance.
std::string build_mail(const MailSettings& settings, const MailMessage& message, const std::string& date,
                       const std::string& boundary) {
  if (message.to.empty() && message.cc.empty()) throw MailError("The mail has no recipient; it was not sent");
  // Checked in its raw form, since header_text may add line breaks of its own when it folds.
  check_header(message.subject, "The subject");
  check_header(date, "The date");
  check_header(boundary, "The boundary");
  std::string m;
  m += "From: " + mailbox({settings.sender, settings.sender_name}, "The sender") + "\r\n";
  if (!message.to.empty()) m += "To: " + address_list(message.to, "The recipient") + "\r\n";
  if (!message.cc.empty()) m += "Cc: " + address_list(message.cc, "The copy recipient") + "\r\n";
  m += "Subject: " + header_text(message.subject) + "\r\n";
  m += "Date: " + date + "\r\n";
  // The From line above has already checked the sender, so there is an "@" and a domain after it.
  m += "Message-ID: <" + boundary + "@" + settings.sender.substr(settings.sender.find('@') + 1) + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";

  m += "--" + boundary + "\r\n";
  const std::string body = crlf_lines(message.body);
  bool seven_bit = true;
  // The body goes out as it is only if it is ASCII without odd control characters and its lines
  // are short enough for SMTP. The count includes the CR, so 998 characters followed by a line end
  // already switch to base64.
  std::size_t line = 0;
  for (char c : body) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (u < 0x20 && c != '\r' && c != '\n' && c != '\t')) seven_bit = false;
    line = c == '\n' ? 0 : line + 1;
    if (line > 998) seven_bit = false;
  }
  m += "Content-Type: text/plain; charset=UTF-8\r\n";
  if (seven_bit) {
    m += "Content-Transfer-Encoding: 7bit\r\n\r\n" + body;
    if (body.empty() || body.substr(body.size() - 2) != "\r\n") m += "\r\n";
  } else {
    // The conversion to UTF-8 happens here alone; a seven-bit body is the same in both encodings.
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + base64_lines(rt::cp1252_to_utf8(body));
  }

  for (const auto& path : message.attachments) {
    // Only the last part of the path goes into the mail, so the recipient does not see the
    // sender's directories.
    const std::string name = std::filesystem::path(path).filename().string();
    check_header(name, "The attachment's name");
    const std::string data = read_file(path);
    std::string ext = std::filesystem::path(name).extension().string();
    // Lower case first, so that ".PDF" gets the same type as ".pdf". An ending not listed goes out
    // as plain bytes.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* type = ext == ".pdf" ? "application/pdf" : ext == ".txt" ? "text/plain" : "application/octet-stream";
    m += "--" + boundary + "\r\n";
    m += std::string("Content-Type: ") + type + "\r\n";
    m += "Content-Disposition: attachment; " + filename_param(name) + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n" + base64_lines(data);
  }
  // The two dashes after the boundary mark the end: with the boundary "b", "--b" opens a part and
  // "--b--" closes the mail.
  m += "--" + boundary + "--\r\n";
  return m;
}

namespace {
// A server on this machine: a login to it never crosses a network.
bool is_loopback(const std::string& server) {
  std::string s = server;
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "localhost" || s == "::1" || s == "[::1]") return true;
  in_addr a{};
  // inet_pton takes a complete dotted address and nothing else, so a host name that merely begins
  // with 127 does not pass. ntohl brings the first number into the top byte, where 127 covers the
  // whole loopback range.
  return inet_pton(AF_INET, s.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}
}  // namespace

// All checks and the building of the mail come before libcurl is loaded, so a bad address or an
// unreadable attachment stops the mail before any connection is made.
void send_mail(const MailSettings& settings, const MailMessage& message) {
  check_header(settings.server, "The mail server");
  // The server name is pasted into a URL below, where these characters would end the host part or
  // change its meaning.
  if (settings.server.empty() || settings.server.find_first_of(" /?#@") != std::string::npos)
    throw MailError("The mail server \"" + settings.server + "\" is not a server name");
  check_address(settings.sender, "The sender");
  // Refuses a login without TLS unless the server is this machine. A mail without a user may still
  // go out unencrypted, as it carries no password.
  if (!settings.user.empty() && settings.tls == MailTls::None && !is_loopback(settings.server))
    throw MailError("The mail server \"" + settings.server +
                    "\" would be sent the password in clear: a login needs the security StartTLS or SSL");
  // The boundary has 24 random hex digits, 96 bits, so it will practically not occur in the body.
  // It also serves as the left part of the Message-ID.
  const std::string data = build_mail(settings, message, rfc5322_date(std::time(nullptr)), "klv-" + random_hex(24));

  const CurlApi& api = curl_api();
  CURL* curl = api.easy_init();
  if (!curl) throw MailError("The mail cannot be sent: libcurl did not start");
  curl_slist* rcpt = nullptr;
  // Delivery follows this envelope list, not the To and Cc headers, so copy recipients must be
  // added here too. build_mail has already checked these addresses.
  for (const auto* list : {&message.to, &message.cc})
    for (const auto& a : *list) rcpt = api.slist_append(rcpt, ("<" + a.address + ">").c_str());
  // Implicit TLS is chosen by the smtps scheme; the other two modes start as plain smtp, and
  // StartTLS is asked for further down.
  const std::string url = std::string(settings.tls == MailTls::Implicit ? "smtps://" : "smtp://") + settings.server +
                          ":" + std::to_string(settings.port);
  const std::string from = "<" + settings.sender + ">";
  // libcurl keeps just the pointers to upload and to the error buffer, so both have to live until
  // perform returns.
  Upload upload{&data};
  char error[CURL_ERROR_SIZE] = "";
  api.setopt(curl, CURLOPT_URL, url.c_str());
  api.setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  api.setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  api.setopt(curl, CURLOPT_UPLOAD, 1L);
  api.setopt(curl, CURLOPT_READFUNCTION, read_upload);
  api.setopt(curl, CURLOPT_READDATA, &upload);
  // setopt takes variable arguments and cannot convert them, so the size must be passed as exactly
  // curl_off_t, just as the switches are written as 1L and 0L.
  api.setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
  api.setopt(curl, CURLOPT_ERRORBUFFER, error);
  // Keeps libcurl from using signals for its timeouts, which could disturb other threads of the
  // program.
  api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.setopt(curl, CURLOPT_TIMEOUT, settings.timeout_seconds);
  api.setopt(curl, CURLOPT_VERBOSE, 0L);
  // ALL makes the transfer fail when the server does not offer TLS, rather than carry on in clear.
  if (settings.tls == MailTls::StartTls) api.setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  // verify_peer governs both checks together: the certificate's chain, and, with the value 2, that
  // it was issued for this server's name.
  api.setopt(curl, CURLOPT_SSL_VERIFYPEER, settings.verify_peer ? 1L : 0L);
  api.setopt(curl, CURLOPT_SSL_VERIFYHOST, settings.verify_peer ? 2L : 0L);
  if (!settings.user.empty()) {
    api.setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
    api.setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
  }
  const CURLcode rc = api.perform(curl);
  // The recipient list is not copied by libcurl, so it is freed after perform; the handle goes too
  // before the throw below, so a failed mail leaks neither.
  api.slist_free_all(rcpt);
  api.cleanup(curl);
  if (rc != CURLE_OK) {
    // The buffer started out empty, so a first character means libcurl left a detailed reason;
    // otherwise the general text for the code is used.
    std::string why = error[0] ? error : api.error_text(rc);
    // The reason comes from libcurl and the server; make sure it cannot carry the password.
    if (!settings.password.empty())
      for (auto at = why.find(settings.password); at != std::string::npos; at = why.find(settings.password))
        why.replace(at, settings.password.size(), "***");
    throw MailError("The mail could not be sent through " + settings.server + ": " + why);
  }
}

std::string mail_password(const std::string& password_file) {
  // The environment variable wins over the file whenever it is set, even if it is empty.
  if (const char* env = std::getenv("KLV_SMTP_PASSWORD")) return env;
  const int fd = open(password_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // A file that does not exist means no password and is no error; any other failure to open, a
    // symbolic link as the file itself included, throws.
    if (errno == ENOENT) return {};
    throw MailError("The mail password file \"" + password_file + "\" cannot be opened");
  }
  struct stat st {};
  // The open descriptor is examined rather than the path, so the file checked is the very one read
  // below. Mode 0640 leaves 040 after the mask and is refused; 0600 and 0400 pass.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    close(fd);
    throw MailError("The mail password file \"" + password_file +
                    "\" may be read by other users or belongs to someone else; it must be the user's own with mode 0600");
  }
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  // The password is the first line; this also takes off the line end that store_mail_password
  // writes.
  if (auto end = text.find_first_of("\r\n"); end != std::string::npos) text.resize(end);
  return text;
}

void store_mail_password(const std::string& password_file, const std::string& password) {
  // The password is written to a second file and renamed over the old one, so a reader finds
  // either the old file or the complete new one. A leftover from an earlier try is removed first,
  // because O_EXCL refuses a file that exists.
  const std::string temp = password_file + ".new";
  ::unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw MailError("The mail password file \"" + password_file + "\" cannot be written");
  // The mode given to open is reduced by the umask; this sets exactly 0600, a mode that
  // mail_password accepts.
  fchmod(fd, 0600);
  const std::string line = password + "\n";
  // A short write counts as a failure. The fsync comes before the rename so that the new name does
  // not point at data not yet on disk.
  const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fsync(fd) == 0;
  close(fd);
  // After a failed write the rename is not attempted, so the old password file stays as it was.
  if (!ok || std::rename(temp.c_str(), password_file.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw MailError("The mail password file \"" + password_file + "\" cannot be written");
  }
}

namespace {

std::string clipped(std::string s) {
  // For a text of blanks alone nothing is found, and npos + 1 wraps to 0, so the whole text is
  // erased. Leading blanks stay.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

MailSettings read_mail_settings(const rt::IniFile& ini, std::string_view section) {
  // A marker no real value has: tells a missing key from an empty one.
  static const std::string absent = std::string(1, '\x01') + "absent";
  // Throws as soon as the key is there, even with an empty value, so that the settings file does
  // not become a place for passwords.
  if (ini.get(section, "Password", absent) != absent)
    throw MailError("The mail settings in \"" + ini.path() +
                    "\" hold a password; remove it and keep the password in a private password file");
  MailSettings s;
  s.server = clipped(ini.get(section, "Server"));
  // A missing key means StartTLS, but a key with an empty value is not one of the known words and
  // is refused below.
  const std::string security = lower(clipped(ini.get(section, "Security", "StartTLS")));
  if (security == "none") {
    s.tls = MailTls::None;
  } else if (security == "ssl" || security == "tls") {
    s.tls = MailTls::Implicit;
  } else if (security == "starttls") {
    s.tls = MailTls::StartTls;
  } else {
    throw MailError("The mail security \"" + security + "\" is not None, StartTLS or SSL");
  }
  const int default_port = s.tls == MailTls::None ? 25 : s.tls == MailTls::StartTls ? 587 : 465;
  const std::string port = clipped(ini.get(section, "Port"));
  // A port that does not begin with a number comes out of atoi as 0, which the range check below
  // refuses.
  s.port = port.empty() ? default_port : std::atoi(port.c_str());
  if (s.port <= 0 || s.port > 65535) throw MailError("The mail port \"" + port + "\" is not a port number");
  s.sender = clipped(ini.get(section, "Sender"));
  s.sender_name = clipped(ini.get(section, "SenderName"));
  s.user = clipped(ini.get(section, "User"));
  const std::string password_file = clipped(ini.get(section, "PasswordFile"));
  // Without a user there is no login, so the password file is not opened and need not exist.
  if (!s.user.empty()) s.password = mail_password(password_file);
  return s;
}

void email_pdf(const MailSettings& settings, const std::string& pdf_path, const std::vector<MailAddress>& to,
               const std::string& subject, const std::string& body) {
  MailMessage m;
  for (const auto& a : to) {
    MailAddress r{clipped(a.address), clipped(a.name)};
    // Recipients without an address are passed over, and the mail goes to the rest; if none is
    // left, it is refused below.
    if (r.address.find_first_not_of(' ') != std::string::npos) m.to.push_back(std::move(r));
  }
  if (m.to.empty()) throw MailError("The report has no recipient with a mail address; it was not sent");
  m.subject = clipped(subject);
  m.body = clipped(body);
  m.attachments = {clipped(pdf_path)};
  send_mail(settings, m);
}

}  // namespace klv::report
