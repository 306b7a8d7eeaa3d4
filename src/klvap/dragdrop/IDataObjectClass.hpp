#pragma once
// The data object of a drag: the formats it offers, each with its medium. Its owner
// creates and destroys it; the last Release does not delete it. A user derives from it
// and adds the operation that loads its data (Init(), then SetData per format).
#include <atomic>
#include <vector>

#include "klvap/dragdrop/ComTypes.hpp"

namespace klvap {

class IDataObjectClass : public IDataObject {
 public:
  IDataObjectClass() = default;
  virtual ~IDataObjectClass();
  IDataObjectClass(const IDataObjectClass&) = delete;
  IDataObjectClass& operator=(const IDataObjectClass&) = delete;

  std::atomic<std::int32_t> M_CREF{0};
  std::uint32_t M_NNUMFORMATS = 0;
  std::uint32_t M_NMAXFORMATS = 0;
  std::vector<FORMATETC> M_PFORMATETC;
  std::vector<STGMEDIUM> M_PSTGMEDIUM;  // parallel to the formats
  std::int32_t ISINITIALIZED = 0;
  std::int32_t DEBUG = 0;
  IDataObject* IDATAOBJECTOBJ = nullptr;

  // Empty, room for 10 formats.
  virtual HRESULT Init();
  virtual HRESULT Init(const FORMATETC* formats, std::uint32_t count, const STGMEDIUM* media);
  virtual HRESULT Kill();
  virtual void ReportError(std::string_view method, HRESULT result, int quiet) const;

  HRESULT QueryInterface(IID iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) override;
  HRESULT GetDataHere(const FORMATETC& format, STGMEDIUM& medium) override;
  HRESULT QueryGetData(const FORMATETC& format) override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) override;
  // Takes the medium over (the caller's is left empty); only with release true.
  HRESULT SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) override;
  HRESULT EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) override;
  HRESULT DAdvise(const FORMATETC& format, std::uint32_t advf, void* sink, std::uint32_t* connection) override;
  HRESULT DUnadvise(std::uint32_t connection) override;
  HRESULT EnumDAdvise(void** out) override;

  // The position (from 1) of the first stored format with the clipboard format and the
  // aspect, and the medium type asked for (any with TYMED_ANY); -1 when none.
  int FindFormat(const FORMATETC& format) const;
  IDataObject* GetInterface() const { return IDATAOBJECTOBJ; }
  void SetDebug() { DEBUG = 1; }

 private:
  HRESULT not_ready(std::string_view method) const;
};

}  // namespace klvap
