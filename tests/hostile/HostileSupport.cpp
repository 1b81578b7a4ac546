// Shared pieces of the hostile-input tests.
#include "hostile/HostileSupport.h"

#include <cstdio>
#include <cstdlib>

#include "Orv7ZipIntf.h"
#include "streams/BlockHeap.h"
#include "support/TestSupport.h"

namespace hostile {
namespace {

// Returns an owning string; the run functions below keep it in a local because the library takes
// raw pointers that must stay valid for the whole call.
std::basic_string<WCHAR> Wide(const std::filesystem::path& path) {
  return testsupport::Utf16(path.string());
}

}  // namespace

int MemoryRun(const std::vector<uint8_t>& archive, int type) {
  // Neither 0 nor 1, the only results the resource tests accept, so a result that was never
  // assigned cannot pass as one.
  int result = -1;
  testsupport::CaptureStdout([&] {
    void* out = nullptr;
    unsigned int out_size = 0;
    // The size parameter is 32 bits wide, so the archive must be smaller than 4 GiB.
    result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
        const_cast<uint8_t*>(archive.data()), static_cast<unsigned int>(archive.size()),
        static_cast<Orv7ZiplibIntf::CompressionType>(type), out, out_size);
    // Released whatever the result, so no decoded output outlives the run.
    BlockHeapRelease(out);
  });
  return result;
}

int FileRun(const std::filesystem::path& archive, int type, const std::filesystem::path& output) {
  std::basic_string<WCHAR> in = Wide(archive);
  std::basic_string<WCHAR> out = Wide(output);
  int result = -1;
  testsupport::CaptureStdout([&] {
    // The output path is passed as a mutable pointer, hence data() on a non-const string.
    result = Orv7ZiplibIntf::UncompressUsing7ZToFile(
        in.c_str(), static_cast<Orv7ZiplibIntf::CompressionType>(type), out.data());
  });
  return result;
}

int XzRun(const std::filesystem::path& archive, const std::filesystem::path& output) {
  std::basic_string<WCHAR> in = Wide(archive);
  std::basic_string<WCHAR> out = Wide(output);
  int result = -1;
  testsupport::CaptureStdout([&] { result = UncompressXZ(in.c_str(), out.data()); });
  return result;
}

int FolderRun(const std::filesystem::path& archive, const std::filesystem::path& folder) {
  std::basic_string<WCHAR> in = Wide(archive);
  std::basic_string<WCHAR> out = Wide(folder);
  int result = -1;
  testsupport::CaptureStdout([&] {
    // The type is fixed, so callers pass zip archives only.
    result = Orv7ZiplibIntf::UncompressUsing7ZToFolder(
        in.c_str(), Orv7ZiplibIntf::CompressionTypeZip, out.data());
  });
  return result;
}

std::vector<std::string> ListTree(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  // Directories are listed as well as files, in no particular order; a missing root throws.
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    paths.push_back(std::filesystem::relative(it->path(), root).string());
  }
  return paths;
}

uint64_t StreamingMemoryBound() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // 768 MiB, still below the 1 GiB that a bomb entry inflates to, so holding one whole would
  // exceed it.
  return uint64_t{768} << 20;
#else
  return uint64_t{128} << 20;
#endif
}

}  // namespace hostile
