#pragma once
// The tax authority's fixed-width information-return file: one transmitter record (T),
// per form type with payees a payer record (A), its payee records (B) and an end-of-payer
// record (C), and an end-of-transmission record (F); records of 748 characters ended by
// CR LF. The payees are the tagged vendors (TAGQUE) of 1099-MISC, 1099-INT and 1099-NEC
// with a history row of the module's year at or above the 1099 minimum.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "klvdata/files/APVENDOR.hpp"

namespace klvap::tax1099 {

// The software maker's block of the T record (positions 519-704): one setting of the
// installation, the same in every file, kept in the section "Electronic 1099 Software" of
// KLSetup.ini in the installation's control folder (CONTROLPATH).
struct SoftwareMaker {
  std::string name, address, city, state, zip, contact, phone;
};
inline constexpr const char* SoftwareMakerSection = "Electronic 1099 Software";
SoftwareMaker SoftwareMakerSetting();
// The keys of the setting that are blank ("Name", "Address" ...); empty when all are set.
std::vector<std::string> BlankSoftwareMakerKeys(const SoftwareMaker& s);

struct Electronic1099Outcome {
  bool written = false;
  std::string error;  // the reason the run stopped (nothing at the target then)
  long payees = 0;
};

// Writes the file to `target` (created private, 0600): the records go to a private work
// file beside `work` first, which is copied to the target, read back and compared, then
// removed. Refuses before writing anything when the software maker's setting or the
// transmitter control code is missing, or when a payee has an amount in box 13, a negative
// amount, no box or a federal id not of nine digits (the error names the vendor). A
// 1099-NEC vendor's box becomes 1: stored when `mayChangeVendors`, else in the buffer only.
// `portalVariant`: the records of 752 characters the export's software choice writes (two
// blanks after each CR LF; no commas or periods in the payer's address, city, ZIP and
// phone, nor in the payees' names, addresses, cities and ZIPs).
Electronic1099Outcome WriteElectronic1099(const std::filesystem::path& target, const std::filesystem::path& work,
                                          bool mayChangeVendors, bool portalVariant = false);

// The payee's name as the files give it: the vendor's name, or its DBA name, " dba " and
// the name (at most 50 characters).
std::string PayeeName(const klvdata::APVENDOR_Record& v);
std::string WithoutCommasAndPeriods(std::string_view text);

// The window's Generate: writes the file named by the module's folder and file name, then
// tells "Magnetic Media Reporting is now complete." and shows the file, or tells why it
// stopped.
void Print1099Mag();

}  // namespace klvap::tax1099
