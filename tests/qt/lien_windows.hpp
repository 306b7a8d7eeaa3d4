#pragma once
// The lien waiver windows, opened on a few waivers of the demo company's vendors (the base
// demo has no check runs, so the waivers are written here: one of the latest run with a
// disputed amount, one sent, one of an earlier run signed and returned).
#include <gtest/gtest.h>

#include "klvap/liens/LimitLienWaivers.hpp"
#include "klvap/liens/UpdateAPLien.hpp"
#include "klvap/liens/UpdateLienDateAmount.hpp"
#include "klvdata/files/APLIEN.hpp"
#include "klvdata/files/APVENDOR.hpp"
#include "klvdata/files/JCHEADER.hpp"
#include "klvdata/globals.hpp"
#include "platform/rt/date.hpp"

namespace lien_windows {

inline void some_waivers() {
  using namespace klvdata;
  if (APLIEN.records() > 0) return;
  APVENDOR.clear();
  ASSERT_EQ(APVENDOR.set(APVENDOR.KeyVendorID), 0);
  ASSERT_EQ(APVENDOR.next(), 0);
  const auto vendor = APV.VendorID;
  JCHEADER.clear();
  ASSERT_EQ(JCHEADER.set(JCHEADER.KeyJobID), 0);
  ASSERT_EQ(JCHEADER.next(), 0);
  const std::string job = JCH.JobID.clipped();
  struct Row {
    const char* check;
    const char* amount;
    int run;
    klv::rt::Long sent, signed_on;
    const char* disputed;
  };
  const Row rows[] = {{"10412", "12450.00", 1, 0, 0, "350.00"},
                      {"10413", "3875.20", 1, klv::rt::date(6, 22, 2026), 0, "0"},
                      {"10288", "8200.00", 0, klv::rt::date(5, 4, 2026), klv::rt::date(5, 18, 2026), "0"}};
  for (const Row& r : rows) {
    APLIEN.clear();
    APLW.VendorID = vendor;
    APLW.CheckNumber = r.check;
    APLW.Amount = std::string_view(r.amount);
    APLW.CheckDate = r.run ? klv::rt::date(6, 20, 2026) : klv::rt::date(5, 1, 2026);
    APLW.CutoffDate = APLW.CheckDate - 5;
    APLW.JobID = job;
    APLW.CurrentRun = static_cast<klv::rt::Byte>(r.run);
    APLW.DateSent = r.sent;
    APLW.DateSigned = r.signed_on;
    APLW.Disputed = std::string_view(r.disputed);
    ASSERT_EQ(APLIEN.add(), 0);
  }
}

inline void first_waiver() {
  some_waivers();
  klvdata::APLIEN.clear();
  ASSERT_EQ(klvdata::APLIEN.set(klvdata::APLIEN.KeyRecordID), 0);
  ASSERT_EQ(klvdata::APLIEN.next(), 0);
}

inline void limit_lien_waivers() {
  some_waivers();
  klvap::LimitLienWaivers();
}

inline void update_ap_lien() {
  first_waiver();
  klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateAPLien();
}

inline void update_lien_date_amount() {
  first_waiver();
  klvdata::GLOBALREQUEST = klvdata::ChangeRecord;
  klvap::UpdateLienDateAmount();
}

}  // namespace lien_windows
