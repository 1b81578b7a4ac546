// OpenCallback and ExtractCallback through their interfaces: identities, counts, messages,
// memory-mode streams and what destruction releases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "callbacks/ExtractCallback.h"
#include "callbacks/OpenCallback.h"
#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "support/StubArchive.h"
#include "support/TestSupport.h"

namespace {

using testsupport::CaptureStdout;
using testsupport::StubArchive;

// The identities that no callback answers.
const GUID kRefusedIds[] = {kIidInArchive, kIidArchiveOpenCallback, kIidArchiveExtractCallback,
                            kIidProgress,  kIidSequentialOutStream, kIidInStream};

// Both callbacks answer IUnknown and ICryptoGetTextPassword with their ICryptoGetTextPassword
// interface, and nothing else; every interface's AddRef and Release act on one count.
template <class Callback, class Primary>
void ExpectCallbackIdentity() {
  // A new callback starts with a count of 0, and ComPtr adds the first reference, hence the 1
  // below.
  ComPtr<Callback> callback(new Callback());
  ASSERT_EQ(callback->RefCount(), 1u);
  ICryptoGetTextPassword* crypto = static_cast<ICryptoGetTextPassword*>(callback.Get());
  Primary* primary = static_cast<Primary*>(callback.Get());
  // The two interfaces are separate base subobjects at different addresses. The pointer
  // comparisons below depend on that: with equal addresses they could not tell which interface a
  // query handed out.
  ASSERT_NE(static_cast<void*>(crypto), static_cast<void*>(primary));

  // Two ids through two interfaces make four queries, and all must give the password interface,
  // even IUnknown asked through the primary one. COM requires one IUnknown pointer per object,
  // because callers compare these pointers to tell objects apart.
  for (const GUID& iid : {kIidUnknown, kIidCryptoGetTextPassword}) {
    for (IUnknown* through : {static_cast<IUnknown*>(primary), static_cast<IUnknown*>(crypto)}) {
      void* object = reinterpret_cast<void*>(0x1);
      EXPECT_EQ(through->QueryInterface(iid, &object), S_OK);
      EXPECT_EQ(object, static_cast<void*>(crypto));
      EXPECT_EQ(callback->RefCount(), 2u);
      // Giving back the query's reference returns the count to 1, so the next pass can expect 2
      // again.
      EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 1u);
    }
  }
  for (const GUID& iid : kRefusedIds) {
    // The non-null marker shows that a refusal writes null to the out pointer, rather than leaving
    // it as it was.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(primary->QueryInterface(iid, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(callback->RefCount(), 1u);
  }
  // The calls alternate between the interfaces, so separate counts would show at once: 1 goes to
  // 2, 3, 2 and back to 1, which is the reference that ComPtr drops at the end.
  EXPECT_EQ(crypto->AddRef(), 2u);
  EXPECT_EQ(primary->AddRef(), 3u);
  EXPECT_EQ(crypto->Release(), 2u);
  EXPECT_EQ(primary->Release(), 1u);
}

TEST(OpenCallbackTest, AnswersOnlyUnknownAndPasswordWithThePasswordInterface) {
  ExpectCallbackIdentity<OpenCallback, IArchiveOpenCallback>();
}

TEST(ExtractCallbackTest, AnswersOnlyUnknownAndPasswordWithThePasswordInterface) {
  ExpectCallbackIdentity<ExtractCallback, IArchiveExtractCallback>();
}

// The offset in the vtable that a pointer to a virtual member function names, in slots (the
// Itanium C++ ABI stores 1 + the byte offset).
template <class Method>
size_t VirtualSlot(Method method) {
  // In this ABI a member function pointer is two words: the function part and an adjustment of the
  // object pointer. The assertion stops the build where the layout has another size, since the
  // copy below would then misread it.
  static_assert(sizeof(method) == 2 * sizeof(uintptr_t));
  uintptr_t words[2];
  std::memcpy(words, &method, sizeof(words));
  // With 8-byte pointers, slot 7 lies at byte offset 56 and is stored as 57, so (57 - 1) / 8 gives
  // 7.
  return (words[0] - 1) / sizeof(void*);
}

TEST(CallbacksTest, VtablesHoldTheInterfaceSlotsAndNoDestructor) {
  // Release destroys a callback itself; its vtables have no destructor slot.
  EXPECT_FALSE(std::has_virtual_destructor_v<OpenCallback>);
  EXPECT_FALSE(std::has_virtual_destructor_v<ExtractCallback>);
  // The class's own GetStreamToMemory comes right after SetOperationResult.
  EXPECT_EQ(VirtualSlot(&IArchiveExtractCallback::SetOperationResult), 7u);
  // Slots count from 0 and include the inherited ones, of which IUnknown takes 0 to 2. A virtual
  // method added ahead of GetStreamToMemory in the class would move it from slot 8.
  EXPECT_EQ(VirtualSlot(&ExtractCallback::GetStreamToMemory), 8u);
}

TEST(OpenCallbackTest, ReleaseThroughEitherInterfaceDestroysAtZero) {
  // A raw pointer is used so that the test makes every AddRef and Release itself and can check the
  // count that each returns, including the 0 that ends the object.
  auto* callback = new OpenCallback();
  ICryptoGetTextPassword* crypto = callback;
  EXPECT_EQ(crypto->AddRef(), 1u);
  EXPECT_EQ(static_cast<IArchiveOpenCallback*>(callback)->AddRef(), 2u);
  EXPECT_EQ(static_cast<IArchiveOpenCallback*>(callback)->Release(), 1u);
  EXPECT_EQ(crypto->Release(), 0u);  // destroyed here (ASan reports a leak otherwise)
}

TEST(CallbacksTest, PasswordRequestsAreRefusedWithAMessage) {
  ComPtr<OpenCallback> open_callback(new OpenCallback());
  ComPtr<ExtractCallback> extract_callback(new ExtractCallback());
  for (ICryptoGetTextPassword* crypto :
       {static_cast<ICryptoGetTextPassword*>(open_callback.Get()),
        static_cast<ICryptoGetTextPassword*>(extract_callback.Get())}) {
    // The marker must survive the call: a refusal leaves the caller's password variable untouched,
    // so there is no string for the caller to free.
    BSTR password = reinterpret_cast<BSTR>(0x1234);
    HRESULT result = S_OK;
    const std::string printed =
        CaptureStdout([&] { result = crypto->CryptoGetTextPassword(&password); });
    EXPECT_EQ(printed, "Error: Password is not defined");
    EXPECT_EQ(result, E_ABORT);
    EXPECT_EQ(password, reinterpret_cast<BSTR>(0x1234));
  }
}

TEST(CallbacksTest, ProgressIsIgnored) {
  ComPtr<OpenCallback> open_callback(new OpenCallback());
  ComPtr<ExtractCallback> extract_callback(new ExtractCallback());
  const UInt64 value = 42;
  const std::string printed = CaptureStdout([&] {
    // Null pointers and real values are both accepted. The extract callback also gets both ends of
    // the range, 0 and the largest 64-bit number, and none of the calls may print or fail.
    EXPECT_EQ(open_callback->SetTotal(nullptr, nullptr), S_OK);
    EXPECT_EQ(open_callback->SetTotal(&value, &value), S_OK);
    EXPECT_EQ(open_callback->SetCompleted(nullptr, nullptr), S_OK);
    EXPECT_EQ(open_callback->SetCompleted(&value, &value), S_OK);
    EXPECT_EQ(extract_callback->SetTotal(0), S_OK);
    EXPECT_EQ(extract_callback->SetTotal(~UInt64{0}), S_OK);
    EXPECT_EQ(extract_callback->SetCompleted(nullptr), S_OK);
    EXPECT_EQ(extract_callback->SetCompleted(&value), S_OK);
  });
  EXPECT_EQ(printed, "");
}

TEST(ExtractCallbackTest, PrepareOperationSetsExtractModeAndAnnounces) {
  struct Case {
    Int32 ask_mode;
    const char* printed;
    bool extract_mode;
  };
  // Mode 0 alone leaves extract mode set. Modes 1 and 2 print a word padded with spaces to 12
  // characters, while values outside the three modes, 3 and -1, print nothing but still clear the
  // flag and succeed.
  const Case cases[] = {{0, "", true},
                        {1, "Testing     ", false},
                        {2, "Skipping    ", false},
                        {3, "", false},
                        {-1, "", false}};
  for (const Case& c : cases) {
    ComPtr<ExtractCallback> callback(new ExtractCallback());
    EXPECT_FALSE(callback->ExtractMode());
    // Start from extraction announced, so that a clearing is seen.
    ASSERT_EQ(callback->PrepareOperation(0), S_OK);
    // Starting from a failure code makes sure that the S_OK checked below was returned by the
    // call.
    HRESULT result = E_FAIL;
    const std::string printed =
        CaptureStdout([&] { result = callback->PrepareOperation(c.ask_mode); });
    EXPECT_EQ(result, S_OK) << c.ask_mode;
    EXPECT_EQ(printed, c.printed) << c.ask_mode;
    EXPECT_EQ(callback->ExtractMode(), c.extract_mode) << c.ask_mode;
  }
}

TEST(ExtractCallbackTest, SetOperationResultPrintsFailedItemsInPieces) {
  struct Case {
    Int32 result;
    const char* printed;
  };
  // Results 1 to 8 have a text of their own, and other nonzero values are printed as a number. The
  // number is unsigned, so a negative result wraps around: -1 becomes 4294967296 - 1 = 4294967295.
  const Case cases[] = {
      {0, ""},
      {1, "  :  Error : Unsupported Method"},
      {2, "  :  Error : Data Error"},
      {3, "  :  Error : CRC Failed"},
      {4, "  :  Error : Unavailable data"},
      {5, "  :  Error : Unexpected end of data"},
      {6, "  :  Error : There are some data after the end of the payload data"},
      {7, "  :  Error : Is not archive"},
      {8, "  :  Error : Headers Error"},
      {9, "  :  Error #9"},
      {10, "  :  Error #10"},
      {-1, "  :  Error #4294967295"},
      {INT32_MIN, "  :  Error #2147483648"},
  };
  for (const Case& c : cases) {
    // Each case needs a new callback, because a failure stays recorded in ItemFailed and would
    // spoil the check of a later case.
    ComPtr<ExtractCallback> callback(new ExtractCallback());
    callback->SetMemoryMode(true);
    HRESULT returned = E_FAIL;
    const std::string printed =
        CaptureStdout([&] { returned = callback->SetOperationResult(c.result); });
    EXPECT_EQ(printed, c.printed) << c.result;
    EXPECT_EQ(returned, S_OK) << c.result;
    EXPECT_EQ(callback->ItemFailed(), c.result != 0) << c.result;
  }
}

TEST(ExtractCallbackTest, ItemFailedStaysSetAfterLaterSuccesses) {
  ComPtr<ExtractCallback> callback(new ExtractCallback());
  callback->SetMemoryMode(true);
  // The failure sits between two successes: the first shows that success does not set the flag,
  // the last that success does not clear it.
  CaptureStdout([&] {
    EXPECT_EQ(callback->SetOperationResult(0), S_OK);
    EXPECT_FALSE(callback->ItemFailed());
    EXPECT_EQ(callback->SetOperationResult(2), S_OK);
    EXPECT_EQ(callback->SetOperationResult(0), S_OK);
  });
  EXPECT_TRUE(callback->ItemFailed());
}

TEST(ExtractCallbackTest, MemoryModeHandsOutTheNewestStreamOnly) {
  ComPtr<ExtractCallback> callback(new ExtractCallback());
  callback->SetMemoryMode(true);
  IArchiveExtractCallback* as_handler_sees_it = callback.Get();

  ISequentialOutStream* first = reinterpret_cast<ISequentialOutStream*>(0x1);
  // No archive handler is set here, so in memory mode GetStream works without one, and index 7
  // needs no matching item.
  ASSERT_EQ(as_handler_sees_it->GetStream(7, &first, 0), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(callback->MemoryStream(), first);
  // One reference belongs to the callback and the other to the caller, who must release it.
  EXPECT_EQ(callback->MemoryStream()->RefCount(), 2u);
  EXPECT_EQ(callback->MemoryStream()->Written(), 0u);
  // These three bytes let the test tell the first stream from its empty successor after the
  // callback has moved on.
  ASSERT_EQ(first->Write("abc", 3, nullptr), S_OK);

  ISequentialOutStream* second = nullptr;
  // The first stream is still referenced while the second is made, so the two cannot share an
  // address and the comparison below is meaningful.
  ASSERT_EQ(as_handler_sees_it->GetStream(0, &second, 0), S_OK);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(callback->MemoryStream(), second);
  EXPECT_EQ(callback->MemoryStream()->RefCount(), 2u);
  EXPECT_EQ(callback->MemoryStream()->Written(), 0u);
  // The first stream lives on with the handler's reference alone, its data intact.
  EXPECT_EQ(static_cast<MemoryOutputStream*>(first)->RefCount(), 1u);
  EXPECT_EQ(static_cast<MemoryOutputStream*>(first)->Written(), 3u);
  EXPECT_EQ(first->Release(), 0u);

  // Asking for test or skip gives no stream and also drops the one kept from the item before. The
  // first pass drops the second stream, and the next starts with none held.
  for (Int32 ask_mode : {1, 2}) {
    ISequentialOutStream* none = reinterpret_cast<ISequentialOutStream*>(0x1);
    ASSERT_EQ(as_handler_sees_it->GetStream(0, &none, ask_mode), S_OK);
    EXPECT_EQ(none, nullptr) << ask_mode;
    EXPECT_EQ(callback->MemoryStream(), nullptr) << ask_mode;
  }
  // The callback dropped the second stream: the handler's reference is now the last one.
  EXPECT_EQ(second->Release(), 0u);
}

TEST(ExtractCallbackTest, ReleasingTheCallbackLeavesAStreamThatTheHandlerHolds) {
  bool handler_destroyed = false;
  auto* handler = new StubArchive(&handler_destroyed);
  // The stub also starts at 0. This reference is the test's own and keeps the handler alive after
  // the callback is gone, so that its count can still be read.
  handler->AddRef();
  ISequentialOutStream* stream = nullptr;
  {
    ComPtr<ExtractCallback> callback(new ExtractCallback());
    callback->SetMemoryMode(true);
    callback->SetArchiveHandler(handler);
    EXPECT_EQ(handler->RefCount(), 2u);
    ASSERT_EQ(callback->GetStream(0, &stream, 0), S_OK);
    ASSERT_EQ(stream->Write("payload", 7, nullptr), S_OK);
  }
  // The callback's references to the stream and the handler went with it.
  EXPECT_EQ(handler->RefCount(), 1u);
  // GetStream hands out the plain stream interface, so the cast back to the concrete class is
  // needed to read the count and the block.
  auto* memory_stream = static_cast<MemoryOutputStream*>(stream);
  EXPECT_EQ(memory_stream->RefCount(), 1u);
  ASSERT_EQ(memory_stream->Written(), 7u);
  EXPECT_EQ(std::memcmp(memory_stream->Block().data, "payload", 7), 0);
  // The last reference destroys the stream and the block it still owns (ASan checks the free).
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_FALSE(handler_destroyed);
  EXPECT_EQ(handler->Release(), 0u);
  EXPECT_TRUE(handler_destroyed);
}

TEST(ExtractCallbackTest, DestructionReleasesTheMemoryStreamBeforeTheHandler) {
  // The flag is declared before the handler that gets its address, so it still exists when the
  // handler is destroyed at the end of the test.
  bool handler_destroyed = false;
  ComPtr<StubArchive> handler(new StubArchive(&handler_destroyed));
  auto* callback = new ExtractCallback();
  callback->AddRef();
  callback->SetMemoryMode(true);
  callback->SetArchiveHandler(handler.Get());
  ISequentialOutStream* stream = nullptr;
  ASSERT_EQ(callback->GetStream(0, &stream, 0), S_OK);
  auto* memory_stream = static_cast<MemoryOutputStream*>(stream);
  ASSERT_EQ(memory_stream->RefCount(), 2u);
  ULONG stream_count_at_handler_release = 0;
  int handler_releases = 0;
  // The hook runs while the callback is being destroyed and notes the stream's count at that
  // moment. In the opposite order of release it would still see 2. The test's own stream reference
  // keeps the object readable from the hook.
  handler->OnRelease([&] {
    ++handler_releases;
    stream_count_at_handler_release = memory_stream->RefCount();
  });
  EXPECT_EQ(callback->Release(), 0u);
  EXPECT_EQ(handler_releases, 1);
  // The callback's reference to the stream was already gone when it let go of the handler.
  EXPECT_EQ(stream_count_at_handler_release, 1u);
  // The hook refers to local variables and to the stream. It must go before the stream is
  // released, because the handler's last release comes at the end of the test, when those are
  // gone.
  handler->OnRelease(nullptr);
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(handler->RefCount(), 1u);
}

TEST(ExtractCallbackTest, SetArchiveHandlerTakesItsOwnReferenceAndDropsTheOldOne) {
  bool first_destroyed = false;
  bool second_destroyed = false;
  ComPtr<StubArchive> first(new StubArchive(&first_destroyed));
  ComPtr<StubArchive> second(new StubArchive(&second_destroyed));
  ComPtr<ExtractCallback> callback(new ExtractCallback());
  EXPECT_EQ(callback->ArchiveHandler(), nullptr);
  callback->SetArchiveHandler(first.Get());
  EXPECT_EQ(callback->ArchiveHandler(), first.Get());
  EXPECT_EQ(first->RefCount(), 2u);
  // Replacing the handler moves one reference: the first falls from 2 to 1 and the second rises
  // from 1 to 2.
  callback->SetArchiveHandler(second.Get());
  EXPECT_EQ(first->RefCount(), 1u);
  EXPECT_EQ(second->RefCount(), 2u);
  // This drops the last reference to the callback, whose destruction gives up the second handler.
  // Both stubs then live on through the test's own pointers.
  callback.Reset();
  EXPECT_EQ(second->RefCount(), 1u);
  EXPECT_FALSE(first_destroyed || second_destroyed);
}

}  // namespace
