// The drop source of a drag: Escape cancels, releasing the left button drops, and the
// desktop's own cursors give the feedback.
#include "klvap/dragdrop/IDropSourceClass.hpp"

namespace klvap {

// Answers the drag loop's questions: whether to go on, drop or cancel, and which cursors to show.
// The base constructor leaves one reference, and Init must then publish the interface before the
// queries succeed. Kill withdraws it without touching the reference count.
IDropSourceClass::IDropSourceClass() { DEBUG = 1; }

IDropSourceClass::~IDropSourceClass() {
  if (ISINITIALIZED) Kill();
}

void IDropSourceClass::ReportError(std::string_view method, HRESULT result, int quiet) const {
  ReportComError(method, result, quiet, DEBUG != 0);
}

HRESULT IDropSourceClass::Init() {
  IDROPSOURCEOBJ = static_cast<IDropSource*>(this);
  // IUNK pointed at the object's own IUnknown until now; from here it names the drop source
  // interface.
  IUNK = IDROPSOURCEOBJ;
  ISINITIALIZED = 1;
  return S_OK;
}

HRESULT IDropSourceClass::Kill() {
  if (!ISINITIALIZED) return E_NOINTERFACE;
  IUNK = nullptr;
  IDROPSOURCEOBJ = nullptr;
  ISINITIALIZED = 0;
  return S_OK;
}

HRESULT IDropSourceClass::QueryInterface(IID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if ((iid != IID::IUnknown && iid != IID::IDropSource) || !IDROPSOURCEOBJ) return E_NOINTERFACE;
  *out = IDROPSOURCEOBJ;
  AddRef();
  return S_OK;
}

HRESULT IDropSourceClass::QueryContinueDrag(bool escapePressed, std::uint32_t keyState) {
  if (!ISINITIALIZED) return E_FAIL;
  // Escape is tested first, so it cancels even when the button is released in the same call.
  if (escapePressed) return DRAGDROP_S_CANCEL;
  if (keyState & MK_LBUTTON) return S_OK;
  return DRAGDROP_S_DROP;
}

HRESULT IDropSourceClass::GiveFeedback(std::uint32_t) {
  return ISINITIALIZED ? DRAGDROP_S_USEDEFAULTCURSORS : E_FAIL;
}

}  // namespace klvap
