#pragma once
// The enumerator of a data object's formats.
#include <vector>

#include "klvap/dragdrop/ComUnknownBase.hpp"

namespace klvap {

class IEnumFORMATETCClass : public ComUnknownBase, public IEnumFORMATETC {
 public:
  IEnumFORMATETCClass();  // one reference; DEBUG set
  ~IEnumFORMATETCClass() override;

  std::uint32_t M_NNUMFORMATS = 0;
  std::vector<FORMATETC> M_PFORMATETC;
  std::uint32_t M_NINDEX = 0;  // the next format, from 0
  std::int32_t ISINITIALIZED = 0;
  std::int32_t DEBUG = 0;
  IEnumFORMATETC* IENUMFORMATETCOBJ = nullptr;

  HRESULT QueryInterface(IID iid, void** out) override;
  std::uint32_t AddRef() override { return ComUnknownBase::AddRef(); }
  std::uint32_t Release() override { return ComUnknownBase::Release(); }
  HRESULT Next(std::uint32_t wanted, FORMATETC* formats, std::uint32_t* fetched) override {
    return RemoteNext(wanted, formats, fetched);
  }

  virtual HRESULT Init(const FORMATETC* formats, std::uint32_t count);
  virtual HRESULT Kill();
  virtual std::string GetErrorText() const { return {}; }
  virtual void ReportError(std::string_view method, HRESULT result, int quiet) const;
  virtual HRESULT RemoteNext(std::uint32_t wanted, FORMATETC* formats, std::uint32_t* fetched);
  HRESULT Skip(std::uint32_t n) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFORMATETC** out) override;
};

// The enumerator factory: a new enumerator over `count` formats, handed out in `out`
// with one reference. E_INVALIDARG when a count, formats or out is missing.
HRESULT CreateEnumFormatEtc(std::uint32_t count, const FORMATETC* formats, IEnumFORMATETC** out);

}  // namespace klvap
