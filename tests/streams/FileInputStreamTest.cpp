// Tests of FileInputStream on real files: interfaces, reads, seeks, size and properties.
#include "streams/FileInputStream.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "common/ComPtr.h"
#include "common/HResult.h"
#include "support/TestSupport.h"

namespace {

using streamtest::WidePath;
using testsupport::TempDir;

// Drives FileInputStream through the calls its users make: QueryInterface, reference counting,
// Read, Seek, GetSize and the property calls. Tests that need a file write it into a TempDir, open
// it with OpenStream and compare the results with the written bytes or with what ViewOf reports.
// Position shows where a call left the stream. Output variables start at odd values such as 99 or
// 0xAB bytes, so that a value left alone can be told from one written. Where a failure is compared
// with GetLastError, no other system call may come in between.
constexpr uint32_t kTenMiB = 10u << 20;

// A stream over `path`, opened for reading, holding the first reference.
ComPtr<FileInputStream> OpenStream(const std::filesystem::path& path) {
  ComPtr<FileInputStream> stream(new FileInputStream);
  // EXPECT_TRUE and not ASSERT_TRUE, because gtest's ASSERT macros return without a value and do
  // not compile in a function that returns one. After a failed open the stream is still returned
  // and the test goes on, already marked as failed.
  EXPECT_TRUE(stream->File().OpenForReading(WidePath(path).c_str()));
  return stream;
}

// A move of 0 from the current position reports the position without changing it.
UInt64 Position(IInStream* stream) {
  UInt64 position = 0;
  EXPECT_EQ(stream->Seek(0, FILE_CURRENT, &position), S_OK);
  return position;
}

TEST(FileInputStreamTest, QueryInterfaceAnswersItsInterfacesOnly) {
  ComPtr<FileInputStream> stream(new FileInputStream);
  FileInputStream* object = stream.Get();
  struct Case {
    GUID iid;
    void* expected;
  };
  // Each base class has its own place inside the object, so the expected pointer is the address of
  // that base, not simply the object's. kIidUnknown has to give the same pointer as kIidInStream.
  const Case cases[] = {
      {kIidUnknown, static_cast<IInStream*>(object)},
      {kIidInStream, static_cast<IInStream*>(object)},
      {kIidStreamGetSize, static_cast<IStreamGetSize*>(object)},
      {kIidStreamGetProps, static_cast<IStreamGetProps*>(object)},
      {kIidStreamGetProps2, static_cast<IStreamGetProps2*>(object)},
      {kIidSequentialInStream, nullptr},
      {kIidOutStream, nullptr},
      {kIidSequentialOutStream, nullptr},
      {kIidInArchive, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "iid " << std::hex << c.iid.Data1 << " "
                                    << int{c.iid.Data4[3]} << int{c.iid.Data4[5]});
    const ULONG count_before = object->RefCount();
    // Starts as a non-null pointer, so a refused request passes only if QueryInterface itself
    // writes null.
    void* answer = reinterpret_cast<void*>(&stream);
    const HRESULT hr = object->QueryInterface(c.iid, &answer);
    EXPECT_EQ(answer, c.expected);
    if (c.expected != nullptr) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(object->RefCount(), count_before + 1);
      // Gives back the reference that the successful answer added; without this the object would
      // outlive its ComPtr.
      static_cast<IUnknown*>(answer)->Release();
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(object->RefCount(), count_before);
    }
  }
}

TEST(FileInputStreamTest, EveryInterfaceCountsOnTheOneObject) {
  auto* object = new FileInputStream;
  IStreamGetProps2* props2 = object;
  IStreamGetSize* get_size = object;
  IInStream* in = object;
  // The count starts at 0, so a raw new object needs one AddRef before any Release. Going up
  // through three interfaces gives 1, 2, 3; separate counts for each interface would give 1 every
  // time.
  EXPECT_EQ(in->AddRef(), 1u);
  EXPECT_EQ(props2->AddRef(), 2u);
  EXPECT_EQ(get_size->AddRef(), 3u);
  EXPECT_EQ(in->Release(), 2u);
  EXPECT_EQ(props2->Release(), 1u);
  EXPECT_EQ(get_size->Release(), 0u);  // destroys the object; ASan reports a leak otherwise
}

TEST(FileInputStreamTest, ReadStopsAtOneChunkAndAtTheEnd) {
  TempDir dir;
  const auto data = testsupport::MakeTestData(kTenMiB + 3, 3, /*compressible=*/false);
  testsupport::WriteFileBytes(dir / "in", data);
  auto stream = OpenStream(dir / "in");

  std::vector<uint8_t> got(kTenMiB);
  UInt32 processed = 0;
  ASSERT_EQ(stream->Read(got.data(), kTenMiB, &processed), S_OK);
  // One call reads at most 4 MiB (4 * 1048576 = 4194304), though 10 MiB were asked for and the
  // file holds more. A short count with S_OK is therefore not the end of the file, and callers
  // have to loop.
  EXPECT_EQ(processed, 4194304u);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + processed, data.begin()));

  UInt64 position = 0;
  // The file has 10485763 bytes, so this lands on 10485761 with two bytes left, and got[1] is then
  // the last byte of the data.
  ASSERT_EQ(stream->Seek(-2, FILE_END, &position), S_OK);
  EXPECT_EQ(position, data.size() - 2);
  ASSERT_EQ(stream->Read(got.data(), kTenMiB, &processed), S_OK);
  EXPECT_EQ(processed, 2u);
  EXPECT_EQ(got[1], data.back());
  // The end of the file is success with a count of 0, not an error.
  ASSERT_EQ(stream->Read(got.data(), kTenMiB, &processed), S_OK);
  EXPECT_EQ(processed, 0u);
  EXPECT_EQ(stream->Read(got.data(), 10, nullptr), S_OK);
}

TEST(FileInputStreamTest, SeekMovesFromEachOrigin) {
  TempDir dir;
  testsupport::WriteFileText(dir / "in", "0123456789");
  auto stream = OpenStream(dir / "in");
  struct Case {
    Int64 offset;
    UInt32 origin;
    UInt64 expected;
  };
  // The rows run on one stream and depend on their order, since FILE_CURRENT starts where the row
  // before stopped: 4 + 3 = 7, then 7 - 5 = 2. The last row, 10 + 25 = 35, shows that a target
  // past the end is accepted.
  const Case cases[] = {{0, FILE_END, 10},     {4, FILE_BEGIN, 4}, {3, FILE_CURRENT, 7},
                        {-5, FILE_CURRENT, 2}, {-10, FILE_END, 0}, {25, FILE_END, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
    UInt64 position = 99;
    ASSERT_EQ(stream->Seek(c.offset, c.origin, &position), S_OK);
    EXPECT_EQ(position, c.expected);
  }
  // Past the end: reading there finds nothing.
  char buffer[4];
  UInt32 processed = 7;
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &processed), S_OK);
  EXPECT_EQ(processed, 0u);
  EXPECT_EQ(stream->Seek(3, FILE_BEGIN, nullptr), S_OK);
  EXPECT_EQ(Position(stream.Get()), 3u);
}

TEST(FileInputStreamTest, SeekRejectsABadOriginAndABadTarget) {
  TempDir dir;
  testsupport::WriteFileText(dir / "in", "0123456789");
  auto stream = OpenStream(dir / "in");
  ASSERT_EQ(stream->Seek(6, FILE_BEGIN, nullptr), S_OK);

  UInt64 position = 99;
  // Origins run from FILE_BEGIN (0) to FILE_END (2), so 3 is the first bad one. A refused origin
  // changes neither the caller's variable nor the stream's position.
  EXPECT_EQ(stream->Seek(1, 3, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(0, 0xFFFFFFFFu, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(position, 99u);
  EXPECT_EQ(Position(stream.Get()), 6u);

  // From 6 this would land on -1, before the start of the file.
  const HRESULT hr = stream->Seek(-7, FILE_CURRENT, &position);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(hr, HResultFromErrorCode(GetLastError()));
  EXPECT_EQ(position, 99u);
  EXPECT_EQ(Position(stream.Get()), 6u);
}

TEST(FileInputStreamTest, GetSizeAndPropertiesAgreeWithTheSystem) {
  TempDir dir;
  const auto path = dir / "in";
  testsupport::WriteFileBytes(path, testsupport::MakeTestData(123457, 4));
  // A second name: the record still reports one link.
  std::filesystem::create_hard_link(path, dir / "link");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  auto stream = OpenStream(path);
  // Taken after the link and the permission change, because on Linux both alter the status-change
  // time that is compared as the creation time below.
  const streamtest::SystemFileView info = streamtest::ViewOf(path);
  ASSERT_EQ(info.links, 2u);

  UInt64 size = 0;
  ASSERT_EQ(stream->GetSize(&size), S_OK);
  EXPECT_EQ(size, 123457u);

  CStreamFileProps props;
  // Fills the record with a pattern, so that a checked field GetProps2 forgets to set does not
  // pass as a zero.
  std::memset(&props, 0xAB, sizeof props);
  ASSERT_EQ(stream->GetProps2(&props), S_OK);
  EXPECT_EQ(props.Size, 123457u);
  // VolID is compared with the low 32 bits of the volume number only, while FileID_Low has to hold
  // the whole file id.
  EXPECT_EQ(props.VolID, static_cast<uint32_t>(info.volume));
  EXPECT_EQ(props.FileID_Low, info.file_id);
  EXPECT_EQ(props.FileID_High, 0u);
  EXPECT_EQ(props.NumLinks, 1u);
  EXPECT_EQ(props.Attrib, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(streamtest::Units(props.CTime), info.creation_time);
  EXPECT_EQ(streamtest::Units(props.ATime), info.access_time);
  EXPECT_EQ(streamtest::Units(props.MTime), info.write_time);

  UInt64 props_size = 0;
  FILETIME c_time{}, a_time{}, m_time{};
  UInt32 attrib = 0;
  ASSERT_EQ(stream->GetProps(&props_size, &c_time, &a_time, &m_time, &attrib), S_OK);
  EXPECT_EQ(props_size, props.Size);
  EXPECT_EQ(streamtest::Units(c_time), streamtest::Units(props.CTime));
  EXPECT_EQ(streamtest::Units(a_time), streamtest::Units(props.ATime));
  EXPECT_EQ(streamtest::Units(m_time), streamtest::Units(props.MTime));
  EXPECT_EQ(attrib, props.Attrib);
  // Each output of GetProps is optional, and so are all of them together.
  EXPECT_EQ(stream->GetProps(nullptr, nullptr, &m_time, nullptr, nullptr), S_OK);
  EXPECT_EQ(stream->GetProps(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST(FileInputStreamTest, PlainFileHasTheNormalAttribute) {
  TempDir dir;
  testsupport::WriteFileText(dir / "in", "abc");
  auto stream = OpenStream(dir / "in");
  UInt32 attrib = 0;
  ASSERT_EQ(stream->GetProps(nullptr, nullptr, nullptr, nullptr, &attrib), S_OK);
  // A file without special attributes reports FILE_ATTRIBUTE_NORMAL, not 0.
  EXPECT_EQ(attrib, FILE_ATTRIBUTE_NORMAL);
}

// Without an open file every system call fails; each failure must read as one to the caller.
TEST(FileInputStreamTest, OperationsWithoutAFileFail) {
  ComPtr<FileInputStream> stream(new FileInputStream);
  char buffer[8];
  UInt32 processed = 5;
  HRESULT hr = stream->Read(buffer, sizeof buffer, &processed);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(hr, HResultFromErrorCode(GetLastError()));
  EXPECT_EQ(processed, 0u);
  // Failures treat outputs differently: Read sets its count to 0, while GetSize and Seek leave the
  // caller's 77 in place.
  UInt64 size = 77;
  EXPECT_TRUE(FAILED(stream->GetSize(&size)));
  EXPECT_TRUE(FAILED(stream->Seek(0, FILE_BEGIN, &size)));
  EXPECT_EQ(size, 77u);
  CStreamFileProps props;
  hr = stream->GetProps2(&props);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(hr, HResultFromErrorCode(GetLastError()));
  EXPECT_TRUE(FAILED(stream->GetProps(&size, nullptr, nullptr, nullptr, nullptr)));
}

TEST(FileInputStreamTest, LastReleaseClosesTheFile) {
  TempDir dir;
  testsupport::WriteFileText(dir / "in", "abc");
  const size_t open_before = streamtest::OpenDescriptorCount();
  {
    // The ComPtr holds the only reference, so the end of this block destroys the stream, which has
    // to close the file.
    auto stream = OpenStream(dir / "in");
    EXPECT_TRUE(testsupport::IsFileOpen(dir / "in"));
  }
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "in"));
  EXPECT_EQ(streamtest::OpenDescriptorCount(), open_before);
}

}  // namespace
