// The data object of a drag: its formats and media set up and released, the format look-up,
// the data handed out by format, and the protocol's calls it does not support answered as
// such.
#include "klvap/dragdrop/IDataObjectClass.hpp"

#include "klvap/dragdrop/IEnumFORMATETCClass.hpp"

namespace klvap {

// Holds a drag's formats and their media in two parallel arrays and hands the data out by format.
// Init must come first, since the data calls answer E_FAIL until ISINITIALIZED is set; SetData
// then fills or replaces slots, and GetData and QueryGetData find them through FindFormat. Kill
// releases the media and returns the object to the uninitialised state, and the destructor runs it
// if the owner has not. References are counted but do not decide the object's lifetime.
IDataObjectClass::~IDataObjectClass() {
  if (ISINITIALIZED) Kill();
}

void IDataObjectClass::ReportError(std::string_view method, HRESULT result, int quiet) const {
  ReportComError(method, result, quiet, DEBUG != 0);
}

// Passes quiet as 1, so the message box appears only with DEBUG set; the caller gets E_FAIL either
// way.
HRESULT IDataObjectClass::not_ready(std::string_view method) const {
  ReportError(method, E_FAIL, 1);
  return E_FAIL;
}

HRESULT IDataObjectClass::Init() {
  M_NNUMFORMATS = 0;
  M_NMAXFORMATS = 10;
  // All 10 slots exist from the start, so SetData assigns by index and M_NNUMFORMATS alone tells
  // which slots are in use.
  M_PFORMATETC.assign(M_NMAXFORMATS, FORMATETC{});
  M_PSTGMEDIUM.assign(M_NMAXFORMATS, STGMEDIUM{});
  IDATAOBJECTOBJ = this;
  ISINITIALIZED = 1;
  return S_OK;
}

HRESULT IDataObjectClass::Init(const FORMATETC* formats, std::uint32_t count, const STGMEDIUM* media) {
  // Capacity equals the count, so a later SetData can replace one of these formats but a new
  // clipboard format gets E_OUTOFMEMORY.
  M_NNUMFORMATS = M_NMAXFORMATS = count;
  M_PFORMATETC.assign(formats, formats + count);
  // The copied media share their memory blocks with the caller's through the shared pointer.
  M_PSTGMEDIUM.assign(media, media + count);
  IDATAOBJECTOBJ = this;
  ISINITIALIZED = 1;
  return S_OK;
}

HRESULT IDataObjectClass::Kill() {
  if (!ISINITIALIZED) return E_NOINTERFACE;
  // Must run before the arrays are cleared, because clearing alone would not call Release on a
  // medium's pUnkForRelease.
  for (auto& m : M_PSTGMEDIUM) ReleaseStgMedium(m);
  M_PFORMATETC.clear();
  M_PSTGMEDIUM.clear();
  M_NNUMFORMATS = M_NMAXFORMATS = 0;
  IDATAOBJECTOBJ = nullptr;
  ISINITIALIZED = 0;
  return S_OK;
}

HRESULT IDataObjectClass::QueryInterface(IID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (iid != IID::IUnknown && iid != IID::IDataObject) return E_NOINTERFACE;
  *out = static_cast<IDataObject*>(this);
  AddRef();
  return S_OK;
}

std::uint32_t IDataObjectClass::AddRef() { return static_cast<std::uint32_t>(++M_CREF); }

std::uint32_t IDataObjectClass::Release() {
  std::int32_t n = M_CREF.load();
  // The exchange stores n - 1 only if the count is still n; on failure it reloads n and tries
  // again. A count of 0 stays 0, so an extra Release cannot make it negative.
  while (n > 0 && !M_CREF.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0 ? static_cast<std::uint32_t>(n - 1) : 0;
}

int IDataObjectClass::FindFormat(const FORMATETC& format) const {
  for (std::uint32_t i = 0; i < M_NNUMFORMATS; ++i) {
    const FORMATETC& f = M_PFORMATETC[i];
    // The target device and lindex are not compared. Medium types must be equal unless TYMED_ANY
    // is asked for; they are not tested as bit masks.
    if (f.cfFormat == format.cfFormat && f.dwAspect == format.dwAspect &&
        (format.tymed == TYMED_ANY || f.tymed == format.tymed))
      return static_cast<int>(i + 1);
  }
  return -1;
}

HRESULT IDataObjectClass::GetData(const FORMATETC& format, STGMEDIUM& medium) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.GetData");
  const int at = FindFormat(format);
  if (at < 0) return DV_E_FORMATETC;
  // FindFormat counts from 1, so position 1 is slot 0.
  const STGMEDIUM& held = M_PSTGMEDIUM[static_cast<std::size_t>(at - 1)];
  medium.tymed = held.tymed;
  medium.pUnkForRelease = nullptr;
  if (held.tymed != TYMED_HGLOBAL || !held.hGlobal) return DV_E_FORMATETC;
  medium.hGlobal = std::make_shared<std::vector<std::uint8_t>>(*held.hGlobal);  // the receiver's own copy
  return S_OK;
}

HRESULT IDataObjectClass::GetDataHere(const FORMATETC&, STGMEDIUM&) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.GetDataHere");
  return DV_E_FORMATETC;
}

HRESULT IDataObjectClass::QueryGetData(const FORMATETC& format) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.QueryGetData");
  return FindFormat(format) > 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT IDataObjectClass::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& out) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.GetCanonicalFormatEtc");
  out.ptd.reset();
  return E_NOTIMPL;
}

HRESULT IDataObjectClass::SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) {
  // A call with release false is refused in the same way, and the medium stays with the caller.
  if (!ISINITIALIZED || !release) return not_ready("IDataObjectClass.SetData");
  for (std::uint32_t i = 0; i < M_NNUMFORMATS; ++i) {
    // Only the clipboard format decides a replacement, unlike FindFormat: the same cfFormat with
    // another aspect overwrites the slot.
    if (M_PFORMATETC[i].cfFormat != format.cfFormat) continue;
    ReleaseStgMedium(M_PSTGMEDIUM[i]);
    M_PFORMATETC[i] = format;
    M_PSTGMEDIUM[i] = std::move(medium);
    // Moving leaves tymed and the raw pUnkForRelease in place, so the reset keeps the caller from
    // releasing what this object now holds.
    medium = STGMEDIUM{};
    return S_OK;
  }
  if (M_NNUMFORMATS >= M_NMAXFORMATS) {
    ReportError("IDataObjectClass.SetData", E_OUTOFMEMORY, 1);
    return E_OUTOFMEMORY;
  }
  M_PFORMATETC[M_NNUMFORMATS] = format;
  M_PSTGMEDIUM[M_NNUMFORMATS] = std::move(medium);
  medium = STGMEDIUM{};
  ++M_NNUMFORMATS;
  return S_OK;
}

HRESULT IDataObjectClass::EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.EnumFormatEtc");
  if (direction != DATADIR_GET) return E_NOTIMPL;
  // Only the used slots are passed. The enumerator copies them, so later SetData calls do not show
  // in it; with no formats the factory answers E_INVALIDARG.
  const HRESULT r = CreateEnumFormatEtc(M_NNUMFORMATS, M_PFORMATETC.data(), out);
  if (r != S_OK) ReportError("IDataObjectClass.EnumFormatEtc", r, 1);
  return r;
}

HRESULT IDataObjectClass::DAdvise(const FORMATETC&, std::uint32_t, void*, std::uint32_t*) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.DAdvise");
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT IDataObjectClass::DUnadvise(std::uint32_t) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.DUnadvise");
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT IDataObjectClass::EnumDAdvise(void**) {
  if (!ISINITIALIZED) return not_ready("IDataObjectClass.EnumDAdvise");
  return OLE_E_ADVISENOTSUPPORTED;
}

}  // namespace klvap
