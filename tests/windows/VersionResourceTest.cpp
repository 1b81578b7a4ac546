// The version resource of each shipped binary, read as Windows programs read it
// (GetFileVersionInfoW and VerQueryValueW): the project's version in the fixed part and in the
// strings, the product name, and a description.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder of this test program, where the build puts every binary.
fs::path ProgramFolder() {
  WCHAR name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  EXPECT_GT(length, 0u);
  return fs::path(std::wstring(name, length)).parent_path();
}

std::wstring Widen(const char* text) {
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The resource's string `key` in U.S. English, Unicode (empty when missing).
std::wstring StringValue(std::vector<unsigned char>& resource, const wchar_t* key) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) || length == 0)
    return {};
  // The length counts the terminating null.
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

class VersionResourceTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(VersionResourceTest, CarriesTheProjectsVersion) {
  const std::wstring file = (ProgramFolder() / GetParam()).wstring();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
  std::vector<unsigned char> resource(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, resource.data()));

  void* fixed = nullptr;
  UINT fixed_length = 0;
  ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", &fixed, &fixed_length));
  ASSERT_EQ(fixed_length, sizeof(VS_FIXEDFILEINFO));
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info->dwFileVersionMS, DWORD{(ORV_VERSION_MAJOR << 16) | ORV_VERSION_MINOR});
  EXPECT_EQ(info->dwFileVersionLS, DWORD{ORV_VERSION_PATCH << 16});
  EXPECT_EQ(info->dwProductVersionMS, info->dwFileVersionMS);
  EXPECT_EQ(info->dwProductVersionLS, info->dwFileVersionLS);

  EXPECT_EQ(StringValue(resource, L"FileVersion"), Widen(ORV_VERSION));
  EXPECT_EQ(StringValue(resource, L"ProductVersion"), Widen(ORV_VERSION));
  EXPECT_EQ(StringValue(resource, L"ProductName"), L"Orv7ZipIntf");
  EXPECT_EQ(StringValue(resource, L"OriginalFilename"), GetParam());
  EXPECT_FALSE(StringValue(resource, L"FileDescription").empty());
}

// Cases named after the file, without its dot.
std::string CaseName(const ::testing::TestParamInfo<const wchar_t*>& info) {
  std::string name;
  for (const wchar_t* c = info.param; *c != L'\0'; ++c) {
    if (*c != L'.')
      name += static_cast<char>(*c);
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(ShippedBinaries, VersionResourceTest,
                         ::testing::Values(L"Orv7ZipIntf.dll", L"QuorBase.dll", L"7z.dll",
                                           L"orv7z.exe"),
                         CaseName);

}  // namespace
