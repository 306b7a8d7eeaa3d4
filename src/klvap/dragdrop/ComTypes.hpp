#pragma once
// The shapes of the drag-and-drop protocol an attachment is dragged out of a window with:
// result codes, interface ids, the format description (FORMATETC) and the storage medium
// (STGMEDIUM), and the four interfaces a drag source hands to the drag loop. They are a
// plain C++ model: the window layer's driver turns a drag of the data object into the
// desktop's own drag (a file URL for the Qt driver).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klvap {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
inline constexpr HRESULT DRAGDROP_S_DROP = 0x40100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x40101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x40102;

enum class IID { IUnknown, IEnumFORMATETC, IDataObject, IDropSource, IStream };
using CLSID = std::string;

inline constexpr std::uint16_t CF_TEXT = 1;
inline constexpr std::uint32_t DVASPECT_CONTENT = 1;
inline constexpr std::uint32_t TYMED_HGLOBAL = 1;
inline constexpr std::uint32_t TYMED_ANY = 0xFFFFFFFFu;
inline constexpr std::uint32_t DATADIR_GET = 1;
inline constexpr std::uint32_t DATADIR_SET = 2;
inline constexpr std::uint32_t MK_LBUTTON = 1;
inline constexpr std::uint32_t DROPEFFECT_COPY = 1;

// A target device record: its bytes, of their declared size. A copy of a format holds a
// copy of its own.
using DVTARGETDEVICE = std::vector<std::uint8_t>;

struct FORMATETC {
  std::uint16_t cfFormat = 0;
  std::optional<DVTARGETDEVICE> ptd;  // none: no target device
  std::uint32_t dwAspect = DVASPECT_CONTENT;
  std::int32_t lindex = -1;
  std::uint32_t tymed = TYMED_HGLOBAL;
};

// A block of global memory.
using HGLOBAL = std::shared_ptr<std::vector<std::uint8_t>>;

class IUnknown;

struct STGMEDIUM {
  std::uint32_t tymed = 0;  // 0: nothing held
  HGLOBAL hGlobal;
  IUnknown* pUnkForRelease = nullptr;
};
// Gives a medium's memory back.
void ReleaseStgMedium(STGMEDIUM& medium);

class IUnknown {
 public:
  virtual HRESULT QueryInterface(IID iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IEnumFORMATETC : public IUnknown {
 public:
  virtual HRESULT Next(std::uint32_t wanted, FORMATETC* formats, std::uint32_t* fetched) = 0;
  virtual HRESULT Skip(std::uint32_t n) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

 protected:
  ~IEnumFORMATETC() = default;
};

class IDataObject : public IUnknown {
 public:
  virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) = 0;
  virtual HRESULT GetDataHere(const FORMATETC& format, STGMEDIUM& medium) = 0;
  virtual HRESULT QueryGetData(const FORMATETC& format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) = 0;
  virtual HRESULT SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) = 0;
  virtual HRESULT EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) = 0;
  virtual HRESULT DAdvise(const FORMATETC& format, std::uint32_t advf, void* sink, std::uint32_t* connection) = 0;
  virtual HRESULT DUnadvise(std::uint32_t connection) = 0;
  virtual HRESULT EnumDAdvise(void** out) = 0;

 protected:
  ~IDataObject() = default;
};

class IDropSource : public IUnknown {
 public:
  virtual HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) = 0;
  virtual HRESULT GiveFeedback(std::uint32_t effect) = 0;

 protected:
  ~IDropSource() = default;
};

// The message of a failed operation: "<method> failed (<result in upper-case hex>)",
// title "COM Error", exclamation icon, OK; shown when `debug` is set or `quiet` is not 1.
void ReportComError(std::string_view method, HRESULT result, int quiet, bool debug);
std::string ComErrorText(std::string_view method, HRESULT result);

}  // namespace klvap
