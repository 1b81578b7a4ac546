// The archive library's published COM-style interfaces, shared by the library (which implements
// the stream and callback interfaces and calls IInArchive) and the archive module (which
// implements IInArchive and calls the others). Slot order is part of the binary contract.
#ifndef INTERFACES_ARCHIVEINTERFACES_H_
#define INTERFACES_ARCHIVEINTERFACES_H_

#include <cstddef>
#include <cstdint>

#include "interfaces/SystemApi.h"

// Fixes the data layouts, numbers and virtual tables through which a caller and an archive handler
// work together, in declarations and compile-time constants. A handler is created by class id and
// interface id through a CreateObjectFunc, opened on an IInStream, asked for its items and their
// properties, and then told to extract. During Extract control turns round: the handler calls the
// caller's IArchiveExtractCallback, which supplies the output stream for an item and receives its
// result. Optional abilities, such as a stream's size or a password, are interfaces of their own,
// reached with QueryInterface and the ids below.
typedef uint32_t UInt32;
typedef int32_t Int32;
typedef uint64_t UInt64;
typedef int64_t Int64;
typedef uint16_t UInt16;
typedef uint8_t Byte;

// 7-Zip's identifiers: {23170F69-40C1-278A-0000-00yy00xx0000} for interface xx of group yy.
constexpr GUID MakeArchiveIid(uint8_t group, uint8_t index) {
  // The group is byte 3 of the last eight and the index byte 5: (0x06, 0x60) gives
  // {23170F69-40C1-278A-0000-000600600000}.
  return GUID{0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, group, 0x00, index, 0x00, 0x00}};
}
// {23170F69-40C1-278A-1000-000110xx0000} for the handler of format xx.
constexpr GUID MakeHandlerClassId(uint8_t format) {
  // The leading 0x10 of the last eight bytes, where MakeArchiveIid puts 0, keeps a class id from
  // ever equaling an interface id.
  return GUID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, format, 0x00, 0x00}};
}

// COM's own id for IUnknown, written out because it does not follow the pattern of MakeArchiveIid.
constexpr GUID kIidUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidSequentialInStream = MakeArchiveIid(0x03, 0x01);
constexpr GUID kIidSequentialOutStream = MakeArchiveIid(0x03, 0x02);
constexpr GUID kIidInStream = MakeArchiveIid(0x03, 0x03);
constexpr GUID kIidOutStream = MakeArchiveIid(0x03, 0x04);
constexpr GUID kIidStreamGetSize = MakeArchiveIid(0x03, 0x06);
constexpr GUID kIidStreamGetProps = MakeArchiveIid(0x03, 0x08);
constexpr GUID kIidStreamGetProps2 = MakeArchiveIid(0x03, 0x09);
constexpr GUID kIidProgress = MakeArchiveIid(0x00, 0x05);
constexpr GUID kIidCryptoGetTextPassword = MakeArchiveIid(0x05, 0x10);
constexpr GUID kIidArchiveOpenCallback = MakeArchiveIid(0x06, 0x10);
constexpr GUID kIidArchiveExtractCallback = MakeArchiveIid(0x06, 0x20);
constexpr GUID kIidInArchive = MakeArchiveIid(0x06, 0x60);

// These format bytes are not the CompressionType values of the public header: xz is 1 there and
// 0x0C here, while 0x01 here is zip. A type must be mapped to its class id, never passed on as the
// format.
constexpr GUID kClsidXzHandler = MakeHandlerClassId(0x0C);
constexpr GUID kClsidZipHandler = MakeHandlerClassId(0x01);
constexpr GUID kClsidGzipHandler = MakeHandlerClassId(0xEF);

// Property ids of items (the archive library's numbers).
enum ArchivePropId : PROPID {
  kpidNoProperty = 0,
  kpidMainSubfile = 1,
  kpidHandlerItemIndex = 2,
  kpidPath = 3,
  kpidName = 4,
  kpidExtension = 5,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidPackSize = 8,
  kpidAttrib = 9,
  kpidCTime = 10,
  kpidATime = 11,
  kpidMTime = 12,
  kpidSolid = 13,
  kpidCommented = 14,
  kpidEncrypted = 15,
  // The numbering has gaps (16 to 18, 20 and 21), so a loop from 0 to kpidMethod also asks for ids
  // that have no name here.
  kpidCRC = 19,
  kpidMethod = 22,
};

// Ask modes of IArchiveExtractCallback::GetStream and PrepareOperation.
enum AskMode : Int32 { kAskExtract = 0, kAskTest = 1, kAskSkip = 2 };

// Operation results of IArchiveExtractCallback::SetOperationResult.
enum OperationResult : Int32 {
  kOpResultOk = 0,
  kOpResultUnsupportedMethod = 1,
  kOpResultDataError = 2,
  kOpResultCrcError = 3,
  kOpResultUnavailable = 4,
  kOpResultUnexpectedEnd = 5,
  kOpResultDataAfterEnd = 6,
  kOpResultIsNotArc = 7,
  kOpResultHeadersError = 8,
  // The highest result listed; the zip fuzz body uses it as the upper bound of what a handler may
  // report, so a new result above it needs that check changed.
  kOpResultWrongPassword = 9,
};

// The file properties record of IStreamGetProps2, little-endian, 64 bytes.
struct CStreamFileProps {
  // Four 8-byte fields fill bytes 0 to 31, two 4-byte fields 32 to 39 and three 8-byte times 40 to
  // 63, which leaves no padding.
  UInt64 Size;
  UInt64 VolID;
  UInt64 FileID_Low;
  UInt64 FileID_High;
  UInt32 NumLinks;
  UInt32 Attrib;
  FILETIME CTime;
  FILETIME ATime;
  FILETIME MTime;
};
static_assert(sizeof(CStreamFileProps) == 64, "CStreamFileProps is 64 bytes");
// The size alone would not reveal two fields of equal width changing places, such as NumLinks and
// Attrib, so each offset is pinned too.
static_assert(offsetof(CStreamFileProps, VolID) == 8);
static_assert(offsetof(CStreamFileProps, FileID_Low) == 16);
static_assert(offsetof(CStreamFileProps, FileID_High) == 24);
static_assert(offsetof(CStreamFileProps, NumLinks) == 32);
static_assert(offsetof(CStreamFileProps, Attrib) == 36);
static_assert(offsetof(CStreamFileProps, CTime) == 40);
static_assert(offsetof(CStreamFileProps, ATime) == 48);
static_assert(offsetof(CStreamFileProps, MTime) == 56);

// A read may deliver fewer bytes than asked for, so a caller goes by processedSize and not by
// size.
struct ISequentialInStream : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Read(void* data, UInt32 size, UInt32* processedSize) = 0;
};

struct IInStream : public ISequentialInStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) = 0;
};

struct ISequentialOutStream : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processedSize) = 0;
};

struct IOutStream : public ISequentialOutStream {
  virtual HRESULT STDMETHODCALLTYPE Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSize(UInt64 newSize) = 0;
};

// Derives from IUnknown and not from a stream, so a stream pointer cannot simply be cast to it.
struct IStreamGetSize : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSize(UInt64* size) = 0;
};

struct IStreamGetProps : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProps(UInt64* size, FILETIME* cTime, FILETIME* aTime,
                                             FILETIME* mTime, UInt32* attrib) = 0;
};

struct IStreamGetProps2 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProps2(CStreamFileProps* props) = 0;
};

struct IProgress : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTotal(UInt64 total) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* completeValue) = 0;
};

// Not an IProgress despite the like-named methods: both totals here come by pointer, and the
// argument lists differ.
struct IArchiveOpenCallback : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTotal(const UInt64* files, const UInt64* bytes) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* files, const UInt64* bytes) = 0;
};

// IProgress's slots come first, so a method added there would shift all three below. For an
// extracted item the calls run GetStream, PrepareOperation, then SetOperationResult.
struct IArchiveExtractCallback : public IProgress {
  virtual HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** outStream,
                                              Int32 askExtractMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrepareOperation(Int32 askExtractMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 opRes) = 0;
};

// Extract has no password parameter; the handler asks the extract callback object for this
// interface instead. By COM's rule for out parameters, the receiver frees the BSTR.
struct ICryptoGetTextPassword : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) = 0;
};

struct IInArchive : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UInt64* maxCheckStartPosition,
                                         IArchiveOpenCallback* openCallback) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfItems(UInt32* numItems) = 0;
  // The value may own a BSTR, so the caller clears it after use, as the zip fuzz body does with
  // VariantClear.
  virtual HRESULT STDMETHODCALLTYPE GetProperty(UInt32 index, PROPID propID,
                                                PROPVARIANT* value) = 0;
  // Null indices with numItems 0xFFFFFFFF select every item.
  virtual HRESULT STDMETHODCALLTYPE Extract(const UInt32* indices, UInt32 numItems, Int32 testMode,
                                            IArchiveExtractCallback* extractCallback) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UInt32* numProps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyInfo(UInt32 index, BSTR* name, PROPID* propID,
                                                    VARTYPE* varType) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UInt32* numProps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UInt32 index, BSTR* name, PROPID* propID,
                                                           VARTYPE* varType) = 0;
};

// The archive library's only entry point.
typedef HRESULT(WINAPI* CreateObjectFunc)(const GUID* classId, const GUID* interfaceId,
                                          void** object);

// The slot layout that both sides rely on: the library calls IInArchive by slot, and the module
// calls the library's streams and callbacks by slot.
static_assert(sizeof(void*) == 8, "the archive interfaces are 64-bit");

#endif  // INTERFACES_ARCHIVEINTERFACES_H_
