#pragma once
// A loopback SMTP server for the mail tests (of the report layer and of the siblings): it takes any number of connections, one after
// another, and keeps what each message told it. EHLO offers AUTH PLAIN; with
// `accept_login` false a login is refused (535).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace klv_test {

class SmtpListener {
 public:
  explicit SmtpListener(bool accept_login = true) : accept_login_(accept_login) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        serve(c);
      }
    });
  }
  ~SmtpListener() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  SmtpListener(const SmtpListener&) = delete;
  SmtpListener& operator=(const SmtpListener&) = delete;

  int port = 0;
  std::string mail_from, auth;
  std::string data;                   // every message's lines, one after another
  std::vector<std::string> rcpt;      // every RCPT line
  std::vector<std::string> messages;  // each message's lines

 private:
  static void send(int c, const std::string& s) { (void)::write(c, s.data(), s.size()); }
  static bool line(int c, std::string& out) {
    out.clear();
    char ch;
    while (::read(c, &ch, 1) == 1) {
      if (ch == '\n') {
        if (!out.empty() && out.back() == '\r') out.pop_back();
        return true;
      }
      out += ch;
    }
    return false;
  }
  void serve(int c) {
    send(c, "220 localhost ESMTP test\r\n");
    std::string l;
    while (line(c, l)) {
      const std::string verb = l.substr(0, 4);
      if (verb == "EHLO") {
        send(c, "250-localhost\r\n250 AUTH PLAIN\r\n");
      } else if (verb == "HELO") {
        send(c, "250 localhost\r\n");
      } else if (verb == "AUTH") {
        auth = l.size() > 11 ? l.substr(11) : "";
        if (auth.empty()) {
          send(c, "334 \r\n");
          line(c, auth);
        }
        send(c, accept_login_ ? "235 ok\r\n" : "535 authentication failed\r\n");
      } else if (verb == "MAIL") {
        mail_from = l;
        send(c, "250 ok\r\n");
      } else if (verb == "RCPT") {
        rcpt.push_back(l);
        send(c, "250 ok\r\n");
      } else if (verb == "DATA") {
        send(c, "354 go on\r\n");
        std::string message;
        while (line(c, l) && l != ".") message += l + "\n";
        data += message;
        messages.push_back(message);
        send(c, "250 queued\r\n");
      } else if (verb == "QUIT") {
        send(c, "221 bye\r\n");
        break;
      } else {
        send(c, "502 no\r\n");
      }
    }
    close(c);
  }
  bool accept_login_;
  int fd_ = -1;
  std::thread thread_;
};

}  // namespace klv_test
