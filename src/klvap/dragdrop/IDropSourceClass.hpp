#pragma once
// The drop source of a drag: Escape cancels, releasing the left mouse button drops, the
// desktop's own cursors show the effect.
#include "klvap/dragdrop/ComUnknownBase.hpp"

namespace klvap {

class IDropSourceClass : public ComUnknownBase, public IDropSource {
 public:
  IDropSourceClass();  // one reference; DEBUG set
  ~IDropSourceClass() override;

  std::int32_t ISINITIALIZED = 0;
  std::int32_t DEBUG = 0;
  IDropSource* IDROPSOURCEOBJ = nullptr;

  HRESULT QueryInterface(IID iid, void** out) override;
  std::uint32_t AddRef() override { return ComUnknownBase::AddRef(); }
  std::uint32_t Release() override { return ComUnknownBase::Release(); }
  HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) override;
  HRESULT GiveFeedback(std::uint32_t effect) override;

  virtual HRESULT Init();
  virtual HRESULT Kill();
  virtual std::string GetErrorText() const { return {}; }
  virtual void ReportError(std::string_view method, HRESULT result, int quiet) const;
  IDropSource* GetInterface() const { return IDROPSOURCEOBJ; }
};

}  // namespace klvap
