// A login is never sent in clear over a network: the refusal comes before any connection,
// so these run without one.
#include <gtest/gtest.h>

#include "platform/report/mail.hpp"

using namespace klv::report;

namespace {

MailSettings settings(const std::string& server, MailTls tls, const std::string& user) {
  MailSettings s;
  s.server = server;
  s.port = 25;
  s.tls = tls;
  s.sender = "ap@contractor.example";
  s.user = user;
  s.password = "s3cret-Pw";
  s.timeout_seconds = 2;
  return s;
}

MailMessage message() {
  MailMessage m;
  m.to = {{"a@b.example", ""}};
  m.subject = "Check Register";
  return m;
}

}  // namespace

TEST(MailSecurity, ALoginWithoutTlsToAnotherMachineIsRefusedBeforeConnecting) {
  // Names under .invalid never resolve: reaching the network would fail with another text.
  for (const std::string server : {"mail.example.invalid", "192.0.2.10", "localhost.example.invalid"}) {
    try {
      send_mail(settings(server, MailTls::None, "apuser"), message());
      FAIL() << server << ": a clear-text login was attempted";
    } catch (const MailError& e) {
      const std::string why = e.what();
      EXPECT_NE(why.find("StartTLS or SSL"), std::string::npos) << why;
      EXPECT_NE(why.find(server), std::string::npos) << why;
      EXPECT_EQ(why.find("s3cret-Pw"), std::string::npos) << why;
    }
  }
}
