#pragma once
// The common base of the two PDF bindings: one document held at a time, and one uniform
// result for every operation. An operation sets LASTERRORCODE to 0 first; without a
// document it answers -1 (and LASTERRORCODE -1) without touching the PDF tools; a failure
// of the tools leaves their code (below -1) in LASTERRORCODE and answers -1. Nothing is
// shown to the user.
#include <cstdint>
#include <string>
#include <string_view>

namespace klvap {

// Codes the bindings keep in LASTERRORCODE for failures of the PDF tools.
inline constexpr std::int32_t PDF_REFUSED = -1;         // refused by the binding itself
inline constexpr std::int32_t PDF_FAILED = -2;          // the tools failed (file, format...)
inline constexpr std::int32_t PDF_BAD_PASSWORD = -3;    // encrypted and the password does not open it
inline constexpr std::int32_t PDF_NOT_SUPPORTED = -4;   // a value the tools do not offer

// Units of page and paper sizes.
inline constexpr std::int32_t PDF_UNITS_THOUSANDTHS = 1;  // thousandths of an inch
inline constexpr std::int32_t PDF_UNITS_MM = 2;           // millimetres
inline constexpr std::int32_t PDF_UNITS_POINTS = 3;       // points (1/72 inch)

// A size in `units` as points; false for a unit that is none of the three.
bool ToPoints(std::int32_t units, double value, double& points);

class PdfDocumentBase {
 public:
  PdfDocumentBase() { Init(); }
  virtual ~PdfDocumentBase() = default;
  PdfDocumentBase(const PdfDocumentBase&) = delete;
  PdfDocumentBase& operator=(const PdfDocumentBase&) = delete;

  std::uint8_t UNICODE = 0;          // texts are Windows-1252 unless 1 (UTF-8)
  std::int32_t PDFDOC = 0;           // the document's handle; 0: none held
  std::int32_t LASTERRORCODE = 0;
  std::int32_t IMAGECOUNT = 0;
  std::string FILENAME;              // the stored file name
  std::uint8_t WINCOMPATY = 1;       // y given from the top of the page
  std::int32_t CODEPAGE = 0;

  void Init();
  void Clear();
  std::int32_t LastError() const { return LASTERRORCODE; }
  std::int32_t ImageCount();
  // Opens a file with a program: with the program registered for it (openWithAssociation)
  // or with `appName`, the file its one argument (never through a shell). showCommand -1
  // or below: nothing, 0. -1 without a document or a file, or when the program could
  // not be started.
  int Launch(int showCommand, bool useStoredName, bool openWithAssociation, std::string_view appName,
             std::string_view fileName);

  virtual int Kill() { return Release(); }
  virtual int Release() = 0;
  // What the owner calls before freeing the object.
  void Destroy() { Kill(); }

 protected:
  // Starts an operation: LASTERRORCODE 0; false (and -1 kept) without a document.
  bool begin(bool needDocument = true);
  int refuse() { LASTERRORCODE = PDF_REFUSED; return -1; }
  int fail(std::int32_t code) { LASTERRORCODE = code; return -1; }
  // A text as the tools take it (UTF-8).
  std::string utf8(std::string_view text) const;
  static std::int32_t new_handle();
};

// Starts `program` with `argument` as its one argument and does not wait; false when it
// could not be started.
bool StartProgram(const std::string& program, const std::string& argument);

}  // namespace klvap
