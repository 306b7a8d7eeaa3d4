// The reference-counted base of the drag source's objects: the interface query, the release
// that deletes the object at 0, and attaching an outer object.
#include "klvap/dragdrop/ComUnknownBase.hpp"

namespace klvap {

ComUnknownBase::ComUnknownBase() {
  IUNK = nullptr;
  IUNK = IUNKNOWN();
  ComUnknownBase::AddRef();
}

HRESULT ComUnknownBase::CreateInstance(const CLSID&, IID, std::uint32_t) { return E_NOTIMPL; }

HRESULT ComUnknownBase::QueryInterface(IID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (iid != IID::IUnknown) return E_NOINTERFACE;
  *out = IUNK;
  AddRef();
  return S_OK;
}

std::uint32_t ComUnknownBase::AddRef() { return static_cast<std::uint32_t>(++CREF); }

std::uint32_t ComUnknownBase::Release() {
  const std::int32_t n = --CREF;
  if (n == 0) delete this;
  return static_cast<std::uint32_t>(n < 0 ? 0 : n);
}

void ComUnknownBase::Attach(IUnknown* unk, int preInstantiated) {
  if (!unk || IUNK) return;
  IUNK = unk;
  if (preInstantiated == 1) FPREINSTANTIATED = 1;
}

}  // namespace klvap
