// The drag-and-drop objects: reference counting and the release that deletes, the data
// object's formats and copies of the attachment's file name, the format enumerator's next,
// skip, reset and clone, the drop source's Escape and button release, and the failures
// after Kill reported.
#include <gtest/gtest.h>

#include <cstring>

#include "klvap/dragdrop/IDataObjectClass.hpp"
#include "klvap/dragdrop/IDropSourceClass.hpp"
#include "klvap/dragdrop/IEnumFORMATETCClass.hpp"
#include "klvap/dragdrop/OleInitializer.hpp"
#include "platform/ui/script_driver.hpp"

using namespace klvap;
using klv::ui::ScriptDriver;

namespace {

// No target device is given, and the index of -1 stands for the whole content.
FORMATETC text_format() { return FORMATETC{CF_TEXT, std::nullopt, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The medium of an attachment's file name: the name and a terminating zero.
STGMEDIUM file_medium(const std::string& name) {
  STGMEDIUM m;
  m.tymed = TYMED_HGLOBAL;
  // The bytes are copied from the name, and the zero that follows lets a receiver read them as a C
  // string: "a" becomes two bytes.
  m.hGlobal = std::make_shared<std::vector<std::uint8_t>>(name.begin(), name.end());
  m.hGlobal->push_back(0);
  return m;
}

// Counts deletions of enumerators through a derived class.
struct CountedEnum : IEnumFORMATETCClass {
  // The count has to outlive the objects, because it is read after the last Release has deleted
  // one. It is shared by the whole program, so a test sets it to 0 first.
  static inline int deleted = 0;
  ~CountedEnum() override { ++deleted; }
};

}  // namespace

// The count runs 1 at creation, 2 after AddRef and 3 after the query that succeeds. The refused
// query adds nothing, so three releases give 2, 1 and 0, and the object is gone after the third.
TEST(ComUnknownBase, StartsWithOneReferenceAndTheLastReleaseDeletes) {
  CountedEnum::deleted = 0;
  auto* e = new CountedEnum();
  EXPECT_EQ(e->CREF, 1);
  EXPECT_EQ(e->IUNK, e->IUNKNOWN());
  EXPECT_EQ(e->AddRef(), 2u);
  void* out = nullptr;
  // The qualified name calls the base version directly, which answers for IUnknown even though the
  // enumerator has not been initialised.
  EXPECT_EQ(e->ComUnknownBase::QueryInterface(IID::IUnknown, &out), S_OK);
  EXPECT_EQ(out, e->IUNKNOWN());
  EXPECT_EQ(e->QueryInterface(IID::IEnumFORMATETC, &out), E_NOINTERFACE);  // not initialised
  // A refused query also clears the pointer, so the caller is not left with the one from the query
  // before.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(e->Release(), 2u);
  EXPECT_EQ(e->Release(), 1u);
  EXPECT_EQ(CountedEnum::deleted, 0);
  EXPECT_EQ(e->Release(), 0u);
  EXPECT_EQ(CountedEnum::deleted, 1);
}

TEST(IEnumFORMATETCClass, NextSkipResetAndCloneAnswerAsTheProtocolExpects) {
  ScriptDriver script;
  FORMATETC formats[2] = {text_format(), text_format()};
  formats[1].cfFormat = 13;
  formats[1].ptd = DVTARGETDEVICE{1, 2, 3};
  IEnumFORMATETC* e = nullptr;
  // Neither an empty list nor a null array makes an enumerator.
  EXPECT_EQ(CreateEnumFormatEtc(0, formats, &e), E_INVALIDARG);
  EXPECT_EQ(CreateEnumFormatEtc(2, nullptr, &e), E_INVALIDARG);
  ASSERT_EQ(CreateEnumFormatEtc(2, formats, &e), S_OK);
  formats[1].ptd->at(0) = 9;  // the enumerator holds copies of its own

  FORMATETC got[5];
  std::uint32_t fetched = 99;
  EXPECT_EQ(e->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].cfFormat, CF_TEXT);
  // Five are asked for with one left: the rest is delivered from got[0] on, fetched says 1, and
  // S_FALSE tells that the request was not filled.
  EXPECT_EQ(e->Next(5, got, &fetched), S_FALSE);  // one was left
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].cfFormat, 13);
  // Still 1, 2, 3, although the caller's first byte was changed to 9 after the enumerator was
  // made.
  EXPECT_EQ(got[0].ptd, (DVTARGETDEVICE{1, 2, 3}));
  EXPECT_EQ(e->Reset(), S_OK);
  // Reset goes back to the first format and Skip(1) passes it, so the clone below starts at the
  // second, format 13.
  EXPECT_EQ(e->Skip(1), S_OK);
  IEnumFORMATETC* c = nullptr;
  ASSERT_EQ(e->Clone(&c), S_OK);
  // The fetched count may be null here, where a single format is asked for.
  EXPECT_EQ(c->Next(1, got, nullptr), S_OK);  // the clone stands where the original stood
  EXPECT_EQ(got[0].cfFormat, 13);
  EXPECT_EQ(e->Skip(5), S_FALSE);  // past the end: an answer, not an error
  void* out = nullptr;
  EXPECT_EQ(e->QueryInterface(IID::IEnumFORMATETC, &out), S_OK);
  EXPECT_EQ(out, e);
  EXPECT_EQ(e->QueryInterface(IID::IDataObject, &out), E_NOINTERFACE);
  // The successful query added a reference, so e needs two releases; the clone has a count of its
  // own and needs one.
  EXPECT_EQ(e->Release(), 1u);
  EXPECT_EQ(e->Release(), 0u);
  EXPECT_EQ(c->Release(), 0u);
  EXPECT_TRUE(script.messages().empty());
}

TEST(IEnumFORMATETCClass, FailuresAfterKillAreReported) {
  ScriptDriver script;
  auto* e = new IEnumFORMATETCClass();
  FORMATETC f = text_format();
  ASSERT_EQ(e->Init(&f, 1), S_OK);
  EXPECT_EQ(e->Kill(), S_OK);
  EXPECT_EQ(e->Kill(), E_NOINTERFACE);
  // An answer has to be queued before the call that opens the box, because the box is shown inside
  // that call. 80004005 is E_FAIL in hexadecimal.
  script.answer("&OK", "IEnumFORMATETCClass.Clone failed (80004005)");
  IEnumFORMATETC* c = nullptr;
  EXPECT_EQ(e->Clone(&c), E_FAIL);
  script.answer("&OK", "IEnumFORMATETCClass.Skip failed (80004005)");
  EXPECT_EQ(e->Skip(1), E_FAIL);
  script.verify_done();
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].title, "COM Error");
  EXPECT_EQ(script.messages()[0].icon, klv::ui::MessageIcon::Exclamation);
  e->ComUnknownBase::Release();
}

TEST(IDataObjectClass, HoldsTheAttachmentsFileNameAndHandsOutCopies) {
  ScriptDriver script;
  IDataObjectClass data;
  // This object lives on the stack and its count starts at 0, unlike the enumerator made with new,
  // which starts at 1. Releasing it at 0 must not delete it.
  EXPECT_EQ(data.AddRef(), 1u);
  EXPECT_EQ(data.Release(), 0u);
  EXPECT_EQ(data.Release(), 0u);  // already 0: stays 0, the object lives on

  // Not initialised: failures are quiet without DEBUG.
  STGMEDIUM m;
  EXPECT_EQ(data.GetData(text_format(), m), E_FAIL);
  EXPECT_TRUE(script.messages().empty());

  ASSERT_EQ(data.Init(), S_OK);
  EXPECT_EQ(data.GetInterface(), &data);
  STGMEDIUM name = file_medium("/tmp/attach/invoice.pdf");
  // The last argument hands the medium over, so a successful call empties the caller's handle.
  EXPECT_EQ(data.SetData(text_format(), name, true), S_OK);
  EXPECT_FALSE(name.hGlobal);  // the data object owns it now
  EXPECT_EQ(data.QueryGetData(text_format()), S_OK);
  FORMATETC any = text_format();
  any.tymed = TYMED_ANY;
  // The answer is a position counted from 1. TYMED_ANY matches the entry stored as TYMED_HGLOBAL,
  // so the two need not be equal.
  EXPECT_EQ(data.FindFormat(any), 1);
  FORMATETC other = text_format();
  other.cfFormat = 15;
  EXPECT_EQ(data.QueryGetData(other), DV_E_FORMATETC);
  EXPECT_EQ(data.GetData(other, m), DV_E_FORMATETC);

  STGMEDIUM a, b;
  ASSERT_EQ(data.GetData(text_format(), a), S_OK);
  ASSERT_EQ(data.GetData(text_format(), b), S_OK);
  EXPECT_EQ(a.tymed, TYMED_HGLOBAL);
  EXPECT_EQ(a.pUnkForRelease, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(a.hGlobal->data()), "/tmp/attach/invoice.pdf");
  EXPECT_NE(a.hGlobal, b.hGlobal);  // each receiver frees its own copy
  ReleaseStgMedium(a);
  // Releasing a affects neither b nor the medium the data object holds, which still has the same
  // bytes as b.
  EXPECT_EQ(*b.hGlobal, *data.M_PSTGMEDIUM[0].hGlobal);

  // The same format again replaces the entry.
  STGMEDIUM again = file_medium("/tmp/other.pdf");
  EXPECT_EQ(data.SetData(text_format(), again, true), S_OK);
  // The count stays at 1, so sending the same format repeatedly does not use up the places for
  // formats.
  EXPECT_EQ(data.M_NNUMFORMATS, 1u);

  IEnumFORMATETC* e = nullptr;
  // Only the formats that can be fetched are listed; asking for those that can be set is refused.
  EXPECT_EQ(data.EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  ASSERT_EQ(data.EnumFormatEtc(DATADIR_GET, &e), S_OK);
  FORMATETC got;
  EXPECT_EQ(e->Next(1, &got, nullptr), S_OK);
  EXPECT_EQ(got.cfFormat, CF_TEXT);
  e->Release();

  FORMATETC canon;
  // A device is filled in beforehand so that the empty one afterwards is shown to come from the
  // call.
  canon.ptd = DVTARGETDEVICE{1};
  EXPECT_EQ(data.GetCanonicalFormatEtc(text_format(), canon), E_NOTIMPL);
  EXPECT_FALSE(canon.ptd);
  // Refused even though this format is held: the data is handed out through GetData and not
  // written into a caller's medium.
  EXPECT_EQ(data.GetDataHere(text_format(), m), DV_E_FORMATETC);
  EXPECT_EQ(data.DAdvise(text_format(), 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(data.DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(data.EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_TRUE(script.messages().empty());

  EXPECT_EQ(data.Kill(), S_OK);
  EXPECT_EQ(data.Kill(), E_NOINTERFACE);
}

TEST(IDataObjectClass, RefusalsShowTheirMessageWithDebug) {
  ScriptDriver script;
  IDataObjectClass data;
  data.SetDebug();
  data.Init();
  STGMEDIUM m = file_medium("a");
  script.answer("&OK", "IDataObjectClass.SetData failed (80004005)");
  // Without the handover flag SetData refuses the medium.
  EXPECT_EQ(data.SetData(text_format(), m, false), E_FAIL);
  // Formats 1 to 10 fill the ten places. The eleventh is refused with 8007000E, which is
  // E_OUTOFMEMORY. A new medium is made on each pass because SetData takes it over.
  for (std::uint16_t cf = 1; cf <= 10; ++cf) {
    FORMATETC f = text_format();
    f.cfFormat = cf;
    STGMEDIUM x = file_medium("a");
    ASSERT_EQ(data.SetData(f, x, true), S_OK) << cf;
  }
  FORMATETC eleventh = text_format();
  eleventh.cfFormat = 11;
  STGMEDIUM x = file_medium("a");
  script.answer("&OK", "IDataObjectClass.SetData failed (8007000E)");
  EXPECT_EQ(data.SetData(eleventh, x, true), E_OUTOFMEMORY);
  // Expected answers never show a message.
  FORMATETC missing = text_format();
  missing.cfFormat = 99;
  STGMEDIUM y;
  EXPECT_EQ(data.GetData(missing, y), DV_E_FORMATETC);
  IEnumFORMATETC* e = nullptr;
  EXPECT_EQ(data.EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
  script.verify_done();
  EXPECT_EQ(script.messages().size(), 2u);

  IDataObjectClass empty;
  empty.SetDebug();
  empty.Init();
  // With no format held there is nothing to enumerate, and the result is the same E_INVALIDARG
  // (80070057) that CreateEnumFormatEtc gives for a count of 0.
  script.answer("&OK", "IDataObjectClass.EnumFormatEtc failed (80070057)");
  EXPECT_EQ(empty.EnumFormatEtc(DATADIR_GET, &e), E_INVALIDARG);
  script.verify_done();
}

TEST(IDropSourceClass, EscapeCancelsReleasingTheButtonDrops) {
  auto* s = new IDropSourceClass();
  EXPECT_EQ(s->DEBUG, 1);
  EXPECT_EQ(s->QueryContinueDrag(false, MK_LBUTTON), E_FAIL);  // not initialised
  EXPECT_EQ(s->GiveFeedback(DROPEFFECT_COPY), E_FAIL);
  ASSERT_EQ(s->Init(), S_OK);
  // Escape wins although the button is still down. Without Escape the button decides: held means
  // go on, and a key state of 0 means drop.
  EXPECT_EQ(s->QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(s->QueryContinueDrag(false, MK_LBUTTON), S_OK);
  EXPECT_EQ(s->QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(s->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  void* out = nullptr;
  EXPECT_EQ(s->QueryInterface(IID::IDropSource, &out), S_OK);
  EXPECT_EQ(out, s->GetInterface());
  // The successful query raised the count from 1 to 2. The refused query and Kill leave it there,
  // so two releases bring it to 0.
  EXPECT_EQ(s->CREF, 2);
  EXPECT_EQ(s->QueryInterface(IID::IEnumFORMATETC, &out), E_NOINTERFACE);
  EXPECT_EQ(s->Kill(), S_OK);
  EXPECT_EQ(s->Kill(), E_NOINTERFACE);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(s->Release(), 0u);
}

TEST(OleInitializer, CountsWhileItLives) {
  // The depth is compared with its value at the start and not with 0, so the test also holds when
  // something else is already initialised.
  const int before = OleInitializedDepth();
  {
    OleInitializer ole;
    EXPECT_EQ(OleInitializedDepth(), before + 1);
  }
  EXPECT_EQ(OleInitializedDepth(), before);
}

TEST(ComUnknownBase, AttachTakesAnOutsideObjectOnlyWhenNoneIsHeld) {
  auto* a = new IDropSourceClass();
  auto* b = new IDropSourceClass();
  a->Attach(b->IUNKNOWN(), 1);  // a holds its own already
  EXPECT_EQ(a->IUNK, a->IUNKNOWN());
  // Cleared by hand to reach the state in which Attach accepts an object; a null one is still
  // ignored.
  a->IUNK = nullptr;
  a->Attach(nullptr, 1);
  EXPECT_EQ(a->IUNK, nullptr);
  a->Attach(b->IUNKNOWN(), 1);
  EXPECT_EQ(a->IUNK, b->IUNKNOWN());
  EXPECT_EQ(a->FPREINSTANTIATED, 1);
  EXPECT_EQ(a->CreateInstance("Shell.Application", IID::IUnknown, 1), E_NOTIMPL);
  // IUNK of a still points at b, so b is released last.
  a->Release();
  b->Release();
}
