// Helpers shared by the tests: what every system runs alike.
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testsupport {

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path.string());
}

void WriteFileText(const std::filesystem::path& path, const std::string& text) {
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::filesystem::path CopyProgramWithLibraries(const std::filesystem::path& program,
                                               const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
    const std::string name = entry.path().filename().string();
    const bool library =
        name.ends_with(".dll") || name.ends_with(".so") || name.find(".so.") != std::string::npos;
    if (!library)
      continue;
    // A versioned library's names are links to one file; they stay links.
    if (entry.is_symlink()) {
      fs::copy_symlink(entry.path(), folder / name);
    } else if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), folder / name);
    }
  }
  const fs::path copy = folder / program.filename();
  if (!fs::exists(copy))
    fs::copy_file(program, copy);
  return copy;
}

std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed, bool compressible) {
  static const char* const kWords[] = {"archive ",  "stream ",    "folder ", "handler ", "block ",
                                       "deflate\n", "0123456789", "item\t",  "zip ",     "xz "};
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  data.reserve(size);
  while (data.size() < size) {
    if (compressible && rng() % 4 != 0) {
      const char* word = kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
      while (*word != '\0' && data.size() < size)
        data.push_back(static_cast<uint8_t>(*word++));
    } else {
      size_t run = compressible ? 1 + rng() % 64 : size - data.size();
      for (size_t i = 0; i < run && data.size() < size; ++i) {
        data.push_back(static_cast<uint8_t>(rng()));
      }
    }
  }
  return data;
}

std::basic_string<WCHAR> Utf16(const std::string& utf8) {
  std::basic_string<WCHAR> out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b, n = 1;
    } else if (b >> 5 == 6) {
      cp = b & 0x1F, n = 2;
    } else if (b >> 4 == 14) {
      cp = b & 0x0F, n = 3;
    } else {
      cp = b & 0x07, n = 4;
    }
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<WCHAR>(cp));
    }
  }
  return out;
}

std::string Utf8(const std::basic_string<WCHAR>& utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace testsupport
