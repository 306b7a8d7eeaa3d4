// The enumerator of a data object's formats: next, skip, reset and clone over a copy of the
// formats, and the function that makes one.
#include "klvap/dragdrop/IEnumFORMATETCClass.hpp"

#include <new>

namespace klvap {

// Walks a private copy of a format list, with M_NINDEX as the cursor shared by RemoteNext, Skip,
// Reset and Clone. CreateEnumFormatEtc builds and initialises the object; Next forwards to
// RemoteNext. The last Release deletes it, and the destructor then runs Kill if needed.
IEnumFORMATETCClass::IEnumFORMATETCClass() { DEBUG = 1; }

IEnumFORMATETCClass::~IEnumFORMATETCClass() {
  if (ISINITIALIZED) Kill();
}

void IEnumFORMATETCClass::ReportError(std::string_view method, HRESULT result, int quiet) const {
  ReportComError(method, result, quiet, DEBUG != 0);
}

HRESULT IEnumFORMATETCClass::Init(const FORMATETC* formats, std::uint32_t count) {
  M_NINDEX = 0;
  M_NNUMFORMATS = count;
  try {
    M_PFORMATETC.assign(formats, formats + count);  // target devices are copied with them
  } catch (const std::bad_alloc&) {
    ReportError("IEnumFORMATETCClass.Init", E_OUTOFMEMORY, 1);
    return E_OUTOFMEMORY;
  }
  // Set only after the copy succeeded, so a failed Init leaves QueryInterface answering
  // E_NOINTERFACE.
  IENUMFORMATETCOBJ = static_cast<IEnumFORMATETC*>(this);
  IUNK = IENUMFORMATETCOBJ;
  ISINITIALIZED = 1;
  return S_OK;
}

HRESULT IEnumFORMATETCClass::Kill() {
  if (!ISINITIALIZED) return E_NOINTERFACE;
  M_PFORMATETC.clear();
  IUNK = nullptr;
  IENUMFORMATETCOBJ = nullptr;
  ISINITIALIZED = 0;
  return S_OK;
}

HRESULT IEnumFORMATETCClass::QueryInterface(IID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if ((iid != IID::IUnknown && iid != IID::IEnumFORMATETC) || !IENUMFORMATETCOBJ) return E_NOINTERFACE;
  *out = IENUMFORMATETCOBJ;
  AddRef();
  return S_OK;
}

HRESULT IEnumFORMATETCClass::RemoteNext(std::uint32_t wanted, FORMATETC* formats, std::uint32_t* fetched) {
  if (!ISINITIALIZED) {
    ReportError("IEnumFORMATETCClass.RemoteNext", E_FAIL, 1);
    return E_FAIL;
  }
  std::uint32_t copied = 0;
  while (copied < wanted && M_NINDEX < M_NNUMFORMATS) formats[copied++] = M_PFORMATETC[M_NINDEX++];
  if (fetched) *fetched = copied;
  // A short read is S_FALSE, not an error. With 3 formats, the cursor at 2 and 2 wanted, one is
  // copied, the cursor becomes 3 and S_FALSE is returned.
  return copied == wanted ? S_OK : S_FALSE;
}

HRESULT IEnumFORMATETCClass::Skip(std::uint32_t n) {
  if (!ISINITIALIZED) {
    ReportError("IEnumFORMATETCClass.Skip", E_FAIL, 1);
    return E_FAIL;
  }
  M_NINDEX += n;
  // S_OK means a format still lies ahead: from 0 of 3, Skip(2) leaves the cursor at 2.
  return M_NINDEX >= M_NNUMFORMATS ? S_FALSE : S_OK;
}

HRESULT IEnumFORMATETCClass::Reset() {
  if (!ISINITIALIZED) {
    ReportError("IEnumFORMATETCClass.Reset", E_FAIL, 1);
    return E_FAIL;
  }
  M_NINDEX = 0;
  return S_OK;
}

HRESULT IEnumFORMATETCClass::Clone(IEnumFORMATETC** out) {
  HRESULT r = E_FAIL;
  if (ISINITIALIZED) {
    r = CreateEnumFormatEtc(M_NNUMFORMATS, M_PFORMATETC.data(), out);
    // The factory starts at 0, so the cursor is carried over: a clone taken at 2 of 3 yields the
    // third format next. The cast holds because the factory creates only this class.
    if (r == S_OK) static_cast<IEnumFORMATETCClass*>(*out)->M_NINDEX = M_NINDEX;
  }
  if (r != S_OK) ReportError("IEnumFORMATETCClass.Clone", r, 1);
  return r;
}

HRESULT CreateEnumFormatEtc(std::uint32_t count, const FORMATETC* formats, IEnumFORMATETC** out) {
  if (count == 0 || !formats || !out) return E_INVALIDARG;
  auto* e = new IEnumFORMATETCClass();
  const HRESULT r = e->Init(formats, count);
  // On success the reference from construction passes to the caller, with no extra AddRef. On
  // failure Release drops that sole reference, which deletes the object.
  if (r == S_OK)
    *out = e->IENUMFORMATETCOBJ;
  else
    e->ComUnknownBase::Release();
  return r;
}

}  // namespace klvap
