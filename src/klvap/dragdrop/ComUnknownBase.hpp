#pragma once
// The reference-counted base of the drag source's objects. An object starts with one
// reference; the release that brings the count to 0 deletes it (so it is made with new).
#include <atomic>

#include "klvap/dragdrop/ComTypes.hpp"

namespace klvap {

class ComUnknownBase : public IUnknown {
 public:
  ComUnknownBase();
  virtual ~ComUnknownBase() = default;
  ComUnknownBase(const ComUnknownBase&) = delete;
  ComUnknownBase& operator=(const ComUnknownBase&) = delete;

  IUnknown* IUNK = nullptr;           // first the object's own, later the interface it serves
  std::uint8_t FPREINSTANTIATED = 0;
  std::atomic<std::int32_t> CREF{0};

  // Creating objects of other programs by class id is not offered on this platform:
  // E_NOTIMPL (nothing in the library uses it).
  virtual HRESULT CreateInstance(const CLSID& clsid, IID iid, std::uint32_t context);
  HRESULT QueryInterface(IID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  virtual void Attach(IUnknown* unk, int preInstantiated);
  virtual void Detach() {}

  // The object's own IUnknown interface.
  IUnknown* IUNKNOWN() { return static_cast<ComUnknownBase*>(this); }
};

}  // namespace klvap
