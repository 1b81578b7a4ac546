// Tests of the handle wrapper: closing once, move semantics, failed closes and the last error.
#include "common/UniqueHandle.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"

namespace {

// A kind of handle whose closes are recorded, and fail on demand.
struct FakeTraits {
  using Handle = HANDLE;
  static HANDLE Invalid() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
  static bool Close(HANDLE handle) {
    closed.push_back(handle);
    SetLastError(kCloseError);  // a close touches the last error, as system calls may
    if (failures_left > 0) {
      --failures_left;
      return false;
    }
    return true;
  }
  static constexpr DWORD kCloseError = 6;
  static inline std::vector<HANDLE> closed;
  static inline int failures_left = 0;
};
using FakeHandle = UniqueHandle<FakeTraits>;

HANDLE H(intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeTraits::closed.clear();
    FakeTraits::failures_left = 0;
  }
};

TEST_F(UniqueHandleTest, StartsInvalidAndClosingNothingSucceeds) {
  FakeHandle handle;
  EXPECT_FALSE(handle.IsValid());
  EXPECT_EQ(handle.Get(), FakeTraits::Invalid());
  EXPECT_TRUE(handle.Close());
  EXPECT_TRUE(FakeTraits::closed.empty());
}

TEST_F(UniqueHandleTest, DestructionClosesOnceAndKeepsTheLastError) {
  {
    FakeHandle handle(H(10));
    EXPECT_TRUE(handle.IsValid());
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(FakeTraits::closed, std::vector<HANDLE>{H(10)});
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The system ends a handle whose close fails (Linux frees the descriptor whatever close()
// returns), so a second close could only reach a handle that someone else got since.
TEST_F(UniqueHandleTest, FailedCloseReportsAndEndsTheHandle) {
  {
    FakeHandle handle(H(11));
    FakeTraits::failures_left = 1;
    EXPECT_FALSE(handle.Close());
    EXPECT_EQ(GetLastError(), FakeTraits::kCloseError);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(handle.Close());  // nothing left to close
  }
  EXPECT_EQ(FakeTraits::closed, std::vector<HANDLE>{H(11)});  // never closed twice
}

TEST_F(UniqueHandleTest, MoveConstructionTransfersTheHandle) {
  {
    FakeHandle first(H(12));
    FakeHandle second(std::move(first));
    EXPECT_FALSE(first.IsValid());  // NOLINT(bugprone-use-after-move): checked on purpose
    EXPECT_EQ(second.Get(), H(12));
  }
  EXPECT_EQ(FakeTraits::closed, std::vector<HANDLE>{H(12)});
}

TEST_F(UniqueHandleTest, MoveAssignmentClosesWhatItHeld) {
  {
    FakeHandle held(H(13));
    FakeHandle incoming(H(14));
    SetLastError(ERROR_PATH_NOT_FOUND);
    held = std::move(incoming);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FakeTraits::closed, std::vector<HANDLE>{H(13)});
    EXPECT_EQ(held.Get(), H(14));
    EXPECT_FALSE(incoming.IsValid());  // NOLINT(bugprone-use-after-move)
    // Self-assignment keeps the handle open.
    FakeHandle& alias = held;
    held = std::move(alias);
    EXPECT_EQ(held.Get(), H(14));
    EXPECT_EQ(FakeTraits::closed.size(), 1u);
  }
  EXPECT_EQ(FakeTraits::closed, (std::vector<HANDLE>{H(13), H(14)}));
}

TEST_F(UniqueHandleTest, ReleaseGivesUpWithoutClosing) {
  {
    FakeHandle handle(H(15));
    EXPECT_EQ(handle.Release(), H(15));
    EXPECT_FALSE(handle.IsValid());
  }
  EXPECT_TRUE(FakeTraits::closed.empty());
}

// A real directory search: closing through FindClose works, and in the sanitizer build a
// search left open would be reported as a leak.
TEST(SearchHandleTest, ClosesRealSearches) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "a.txt", "a");
  WIN32_FIND_DATAW data = {};
  const std::basic_string<WCHAR> pattern = testsupport::Utf16(dir.path().string()) + OLESTR("/*");
  SearchHandle first(FindFirstFileW(pattern.c_str(), &data));
  ASSERT_TRUE(first.IsValid());
  SearchHandle second(FindFirstFileW(pattern.c_str(), &data));
  ASSERT_TRUE(second.IsValid());
  first = std::move(second);  // closes the first search
  EXPECT_TRUE(first.Close());
  EXPECT_FALSE(first.IsValid());
  SearchHandle none(FindFirstFileW(testsupport::Utf16((dir / "missing").string()).c_str(), &data));
  EXPECT_FALSE(none.IsValid());
}

}  // namespace
