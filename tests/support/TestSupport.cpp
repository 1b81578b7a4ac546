// Helpers shared by the tests: what every system runs alike.
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testsupport {

// Reads and writes whole files, copies a program with its shared libraries, makes repeatable test
// bytes and quotes shell arguments. The file helpers throw when a file cannot be opened, so that a
// test stops there instead of going on without its data. Both use binary mode, which keeps line
// ends as they are.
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
  // The loop has already copied the program if its own name looks like a library's, and copy_file
  // fails on an existing target.
  if (!fs::exists(copy))
    fs::copy_file(program, copy);
  return copy;
}

std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed, bool compressible) {
  static const char* const kWords[] = {"archive ",  "stream ",    "folder ", "handler ", "block ",
                                       "deflate\n", "0123456789", "item\t",  "zip ",     "xz "};
  // The standard fixes this generator's sequence, so the same arguments give the same bytes in
  // every run.
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  data.reserve(size);
  while (data.size() < size) {
    // For compressible data about three draws in four append a word, the others a run of 1 to 64
    // random bytes. Both inner loops stop at size, so the last piece may be cut short.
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

std::string PosixQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single-quoted string cannot hold a quote, so it is closed, an escaped quote is added and
      // it is opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace testsupport
