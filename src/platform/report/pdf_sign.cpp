// Signing a PDF: a signature field whose value holds placeholders, written by qpdf
// without object streams, then the byte ranges filled in and a CMS detached signature
// (OpenSSL) over them written into the placeholder.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/pdf_image.hpp"
#include "platform/report/pdf_tools.hpp"

namespace klv::report {

namespace {

// Room for the signature: a CMS structure with a certificate chain of a few certificates.
constexpr std::size_t kSignatureBytes = 16384;
// Must match, character for character, the way qpdf writes this array, because write_signed()
// searches the written bytes for it. The nines keep room for three offsets of up to ten digits;
// shorter ones are padded with spaces so that no byte after them moves.
const char* const kRangePlaceholder = "[ 0 9999999999 9999999999 9999999999 ]";
// Key files are small; a larger file is not read.
constexpr std::uintmax_t kMaxKeyFile = 1024 * 1024;

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
// Frees the certificates in the stack as well as the stack, so whatever is pushed onto it belongs
// to it.
struct ChainFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
struct CmsFree {
  void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};

std::string read_small_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PdfError("cannot read the signing certificate file");
  std::string data;
  char buf[4096];
  // The last, short block makes read() fail yet still delivers bytes, hence the second test on
  // gcount(). The limit is checked after each block, so at most one block beyond it is ever held.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.append(buf, static_cast<std::size_t>(in.gcount()));
    if (data.size() > kMaxKeyFile) throw PdfError("the signing certificate file is too large");
  }
  return data;
}

std::string fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Makes a literal string for a content stream: brackets and backslashes are escaped, so "a(b"
// becomes (a\(b), and line breaks turn into spaces because one Tj shows one line.
std::string pdf_text(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return out + ")";
}

}  // namespace

// The signer's key and certificates, held as unencrypted PEM in memory between sign()
// and write().
struct PdfDocument::Signing {
  std::string key_pem, cert_pem, chain_pem;
};

// Only prepares the signature: it loads the key, adds a field whose value holds placeholders, and
// stores the key material in signing_. The signing itself happens in write_signed(), once the
// final bytes exist. Loading and checking the key and the picture come first, so a failure there
// leaves the document without a field.
void PdfDocument::sign(const PdfSignature& s) {
  if (encryption_) throw PdfError("a signed document is not encrypted");
  auto pages = QPDFPageDocumentHelper(*pdf_).getAllPages();
  const int count = static_cast<int>(pages.size());
  // -1 stands for the last page. In a document without pages this gives 0, which the next check
  // refuses.
  const int page = s.page == -1 ? count : s.page;
  if (page < 1 || page > count) throw PdfError("the signature's page is not in the document");

  const std::string data = read_small_file(s.file);
  // A memory BIO reads from `data` without copying it, so `data` has to live as long as the BIO.
  std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, CertFree> cert;
  std::unique_ptr<STACK_OF(X509), ChainFree> chain;
  if (s.source == PdfSignature::Source::Pkcs12) {
    PKCS12* p12 = d2i_PKCS12_bio(in.get(), nullptr);
    EVP_PKEY* k = nullptr;
    X509* c = nullptr;
    STACK_OF(X509)* ca = nullptr;
    const bool ok = p12 && PKCS12_parse(p12, s.password.c_str(), &k, &c, &ca) == 1;
    PKCS12_free(p12);
    // The raw pointers are handed to their owners before `ok` is tested, so the throw below leaks
    // nothing. `chain` may stay null here, when the file holds no further certificates.
    key.reset(k), cert.reset(c), chain.reset(ca);
    if (!ok) {
      ERR_clear_error();
      throw PdfError("the certificate file or its password gives no signing key");
    }
  } else {
    // In a PEM file the first certificate is taken as the signer's, and the ones after it become
    // the chain.
    cert.reset(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    chain.reset(sk_X509_new_null());
    while (X509* more = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) sk_X509_push(chain.get(), more);
    // The loop ends when no further certificate is found, which leaves an error in OpenSSL's
    // queue; it is cleared so that it is not taken for a later failure.
    ERR_clear_error();
    // A second BIO starts again at the top, so the key may stand before or after the certificates.
    std::unique_ptr<BIO, BioFree> again(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    // Without a callback, OpenSSL takes the last argument as the pass phrase, a null-terminated
    // string.
    key.reset(PEM_read_bio_PrivateKey(again.get(), nullptr, nullptr, const_cast<char*>(s.password.c_str())));
    ERR_clear_error();
  }
  // Covers both kinds of file: a key and a certificate must be there, and they must belong
  // together.
  if (!key || !cert || X509_check_private_key(cert.get(), key.get()) != 1) {
    ERR_clear_error();
    throw PdfError("the certificate file or its password gives no signing key");
  }
  // The certificate's common name, for a look that names the signer.
  std::string signer;
  if (X509_NAME* subject = X509_get_subject_name(cert.get())) {
    char cn[256] = {};
    if (X509_NAME_get_text_by_NID(subject, NID_commonName, cn, sizeof cn) > 0) signer = cn;
  }
  // The picture is read before anything changes: one that cannot be read signs nothing.
  QPDFObjectHandle picture;
  int picture_w = 0, picture_h = 0;
  if (!s.image_file.empty()) picture = pdf_image(*pdf_, s.image_file, 0, picture_w, picture_h);
  auto signing = std::make_shared<Signing>();
  {
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* p = nullptr;
    const long n = BIO_get_mem_data(out.get(), &p);
    // The bytes belong to the BIO and go away with it, so they are copied out here.
    signing->key_pem.assign(p, static_cast<std::size_t>(n));
  }
  auto pem_of = [](X509* c) {
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(out.get(), c);
    char* p = nullptr;
    const long n = BIO_get_mem_data(out.get(), &p);
    return std::string(p, static_cast<std::size_t>(n));
  };
  signing->cert_pem = pem_of(cert.get());
  if (chain)
    for (int i = 0; i < sk_X509_num(chain.get()); ++i) signing->chain_pem += pem_of(sk_X509_value(chain.get(), i));

  // The signature's value with its placeholders, and the field that shows it.
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(when, sizeof when, "D:%Y%m%d%H%M%SZ", &tm);
  QPDFObjectHandle value = QPDFObjectHandle::newDictionary();
  value.replaceKey("/Type", QPDFObjectHandle::newName("/Sig"));
  value.replaceKey("/Filter", QPDFObjectHandle::newName("/Adobe.PPKLite"));
  value.replaceKey("/SubFilter", QPDFObjectHandle::newName("/adbe.pkcs7.detached"));
  value.replaceKey("/ByteRange", QPDFObjectHandle::parse(kRangePlaceholder));
  // Reserves 16384 bytes, which write_signed() expects to find as 32768 hex digits between < and
  // >.
  value.replaceKey("/Contents", QPDFObjectHandle::newString(std::string(kSignatureBytes, '\0')));
  value.replaceKey("/M", QPDFObjectHandle::newString(when));
  if (!s.reason.empty()) value.replaceKey("/Reason", QPDFObjectHandle::newUnicodeString(s.reason));
  if (!s.location.empty()) value.replaceKey("/Location", QPDFObjectHandle::newUnicodeString(s.location));
  if (!s.contact.empty()) value.replaceKey("/ContactInfo", QPDFObjectHandle::newUnicodeString(s.contact));
  value = pdf_->makeIndirectObject(value);

  // The corners may come in any order; sorting them gives the lower left and upper right that
  // /Rect needs.
  const double llx = std::min(s.left, s.right), urx = std::max(s.left, s.right);
  const double lly = std::min(s.top, s.bottom), ury = std::max(s.top, s.bottom);
  QPDFObjectHandle field = QPDFObjectHandle::newDictionary();
  field.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  field.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
  field.replaceKey("/FT", QPDFObjectHandle::newName("/Sig"));
  QPDFObjectHandle existing = pdf_->getRoot().getKey("/AcroForm").getKey("/Fields");
  const int fields = existing.isArray() ? existing.getArrayNItems() : 0;
  field.replaceKey("/T", QPDFObjectHandle::newUnicodeString("Signature" + std::to_string(fields + 1)));
  field.replaceKey("/V", value);
  field.replaceKey("/F", QPDFObjectHandle::newInteger(132));  // printed, locked
  field.replaceKey("/P", pages[static_cast<std::size_t>(page - 1)].getObjectHandle());
  QPDFObjectHandle rect = QPDFObjectHandle::newArray();
  for (double v : {llx, lly, urx, ury}) rect.appendItem(QPDFObjectHandle::newReal(v, 2));
  field.replaceKey("/Rect", rect);
  const double w = urx - llx, h = ury - lly;
  // A rectangle without area gives a field with no appearance: the document is signed, but nothing
  // shows on the page.
  if (w > 0 && h > 0) {
    // What the field shows: a frame, the picture, and who signed, why and where.
    std::string look;
    if (!(s.flags & PdfSignature::NoFrame)) look += "q 0 0 0 RG 0.5 w 0.25 0.25 " + fmt(w - 0.5) + " " + fmt(h - 0.5) + " re S Q\n";
    QPDFObjectHandle resources = QPDFObjectHandle::parse(
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> >> >>");
    const bool texts = !(s.flags & PdfSignature::NoTexts);
    double text_left = 3;
    if (picture.isInitialized()) {
      // Left of the texts, at most a third of the field; alone, the whole field. Its shape kept.
      const double pad = 2;
      const double box_w = (texts ? w / 3 : w) - 2 * pad, box_h = h - 2 * pad;
      if (box_w > 0 && box_h > 0) {
        // The smaller ratio makes the picture fit both ways. In a field of 150 by 60 with texts
        // the box is 46 by 56; a picture of 200 by 100 gets k = 0.23 and is drawn 46 by 23, and
        // the texts start at 2 + 46 + 3 = 51.
        const double k = std::min(box_w / picture_w, box_h / picture_h);
        const double iw = picture_w * k, ih = picture_h * k;
        const double ix = texts ? pad : (w - iw) / 2, iy = (h - ih) / 2;
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im1", picture);
        resources.replaceKey("/XObject", xobjects);
        look += "q " + fmt(iw) + " 0 0 " + fmt(ih) + " " + fmt(ix) + " " + fmt(iy) + " cm /Im1 Do Q\n";
        if (texts) text_left = pad + iw + 3;
      }
    }
    if (texts) {
      // A fifth of the height, held between 4 and 10: a field 30 high gives 6, one 60 high gives
      // 10.
      const double size = std::clamp(h / 5, 4.0, 10.0);
      std::vector<std::string> lines;
      if (s.flags & PdfSignature::SignerAndDate) {
        lines.push_back("Digitally signed by " + signer);
        char date[32];
        std::strftime(date, sizeof date, "Date: %Y-%m-%d %H:%M:%S UTC", &tm);
        lines.push_back(date);
      } else {
        lines.push_back("Digitally signed");
      }
      lines.push_back(s.reason);
      lines.push_back(s.location);
      double y = h - size - 2;
      look += "BT /F1 " + fmt(size) + " Tf 0 g\n";
      for (const auto& line : lines) {
        // An empty reason or location takes up no line, as y moves only after a line is drawn.
        // Lines whose baseline would fall below the field are left out.
        if (line.empty() || y < 0) continue;
        look += "1 0 0 1 " + fmt(text_left) + " " + fmt(y) + " Tm " + pdf_text(line) + " Tj\n";
        y -= size * 1.2;
      }
      look += "ET\n";
    }
    QPDFObjectHandle ap = QPDFObjectHandle::newStream(pdf_.get(), look);
    ap.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    ap.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[ 0 0 " + fmt(w) + " " + fmt(h) + " ]"));
    ap.getDict().replaceKey("/Resources", resources);
    QPDFObjectHandle aps = QPDFObjectHandle::newDictionary();
    aps.replaceKey("/N", ap);
    field.replaceKey("/AP", aps);
  }
  field = pdf_->makeIndirectObject(field);
  QPDFObjectHandle pageObject = pages[static_cast<std::size_t>(page - 1)].getObjectHandle();
  QPDFObjectHandle annots = pageObject.getKey("/Annots");
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    pageObject.replaceKey("/Annots", annots);
  }
  annots.appendItem(field);
  QPDFObjectHandle root = pdf_->getRoot();
  QPDFObjectHandle form = root.getKey("/AcroForm");
  if (!form.isDictionary()) {
    form = pdf_->makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/AcroForm", form);
  }
  if (!form.getKey("/Fields").isArray()) form.replaceKey("/Fields", QPDFObjectHandle::newArray());
  form.getKey("/Fields").appendItem(field);
  form.replaceKey("/SigFlags", QPDFObjectHandle::newInteger(3));
  // Set last, after the field is in place: from here on write() goes through write_signed() and
  // encrypt() refuses the document.
  signing_ = std::move(signing);
}

// Writes the document to memory, fills in the byte ranges, signs all bytes outside the placeholder
// and puts the signature into it. Nothing may change the length of `bytes` on the way, since the
// ranges and qpdf's cross-reference table hold offsets into it. The target file is opened only
// after the signing succeeded.
void PdfDocument::write_signed(const std::string& path) const {
  std::string bytes;
  try {
    QPDFWriter w(*pdf_);
    w.setOutputMemory();
    w.setCompressStreams(compress_);
    // The signature's value must stay a plain object the placeholders can be found in.
    w.setObjectStreamMode(qpdf_o_disable);
    if (!version_.empty()) w.setMinimumPDFVersion(version_);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    throw PdfError(std::string("cannot write the signed document: ") + e.what());
  }
  // The placeholder must occur exactly once, so a document on which sign() was called twice is
  // refused here.
  const std::size_t range = bytes.find(kRangePlaceholder);
  if (range == std::string::npos || bytes.find(kRangePlaceholder, range + 1) != std::string::npos)
    throw PdfError("the signature's place is not in the written document");
  // The search starts at the range because qpdf writes dictionary keys in sorted order, /ByteRange
  // before /Contents. The 10 added below is the length of "/Contents ", so `open` is the position
  // of the < itself.
  const std::size_t lt = bytes.find("/Contents <", range);
  if (lt == std::string::npos) throw PdfError("the signature's place is not in the written document");
  const std::size_t open = lt + 10, close = bytes.find('>', open);
  if (close == std::string::npos || close - open - 1 != kSignatureBytes * 2)
    throw PdfError("the signature's place is not in the written document");
  const std::size_t after = close + 1;
  // The two ranges leave out the signature together with its < and >. With `open` at 1000, `after`
  // is 1000 + 32768 + 2 = 33770, and a file of 40000 bytes gives [ 0 1000 33770 6230 ].
  std::string ranges = "[ 0 " + std::to_string(open) + " " + std::to_string(after) + " " +
                       std::to_string(bytes.size() - after) + " ]";
  ranges.resize(std::string(kRangePlaceholder).size(), ' ');
  bytes.replace(range, ranges.size(), ranges);

  std::unique_ptr<BIO, BioFree> kb(BIO_new_mem_buf(signing_->key_pem.data(), static_cast<int>(signing_->key_pem.size())));
  std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
  std::unique_ptr<BIO, BioFree> cb(BIO_new_mem_buf(signing_->cert_pem.data(), static_cast<int>(signing_->cert_pem.size())));
  std::unique_ptr<X509, CertFree> cert(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
  std::unique_ptr<STACK_OF(X509), ChainFree> chain(sk_X509_new_null());
  std::unique_ptr<BIO, BioFree> chb(BIO_new_mem_buf(signing_->chain_pem.data(), static_cast<int>(signing_->chain_pem.size())));
  while (X509* c = PEM_read_bio_X509(chb.get(), nullptr, nullptr, nullptr)) sk_X509_push(chain.get(), c);
  ERR_clear_error();
  // Taken after the ranges were filled in, because the array lies inside the signed bytes. This
  // must be the same text a reader puts together from /ByteRange.
  std::string signed_bytes = bytes.substr(0, open) + bytes.substr(after);
  std::unique_ptr<BIO, BioFree> content(BIO_new_mem_buf(signed_bytes.data(), static_cast<int>(signed_bytes.size())));
  // CMS_DETACHED keeps the document out of the signature, and CMS_BINARY stops OpenSSL from
  // converting line ends, which would change what is signed.
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(
      key && cert ? CMS_sign(cert.get(), key.get(), chain.get(), content.get(), CMS_DETACHED | CMS_BINARY)
                  : nullptr);
  unsigned char* der = nullptr;
  const int len = cms ? i2d_CMS_ContentInfo(cms.get(), &der) : -1;
  if (len <= 0 || static_cast<std::size_t>(len) > kSignatureBytes) {
    OPENSSL_free(der);
    ERR_clear_error();
    throw PdfError("the document could not be signed");
  }
  static const char* const hex = "0123456789abcdef";
  for (int i = 0; i < len; ++i) {
    // Only the first 2 * len digits are overwritten and the rest stay 0, so the string keeps its
    // length. The byte 0x30 becomes the digits 3 and 0.
    bytes[open + 1 + 2 * static_cast<std::size_t>(i)] = hex[der[i] >> 4];
    bytes[open + 2 + 2 * static_cast<std::size_t>(i)] = hex[der[i] & 15];
  }
  OPENSSL_free(der);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that an error in writing out the last buffered bytes is noticed
  // too.
  out.close();
  if (!out) throw PdfError("cannot write " + path);
}

}  // namespace klv::report
