// Shared pieces of the hostile-input tests.
#include "hostile/HostileSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Orv7ZipIntf.h"
#include "support/TestSupport.h"

namespace hostile {
namespace {

std::u16string Wide(const std::filesystem::path& path) {
  return testsupport::Utf16(path.string());
}

}  // namespace

int MemoryRun(const std::vector<uint8_t>& archive, int type) {
  int result = -1;
  testsupport::CaptureStdout([&] {
    void* out = nullptr;
    unsigned int out_size = 0;
    result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
        const_cast<uint8_t*>(archive.data()), static_cast<unsigned int>(archive.size()),
        static_cast<Orv7ZiplibIntf::CompressionType>(type), out, out_size);
    std::free(out);
  });
  return result;
}

int FileRun(const std::filesystem::path& archive, int type, const std::filesystem::path& output) {
  std::u16string in = Wide(archive);
  std::u16string out = Wide(output);
  int result = -1;
  testsupport::CaptureStdout([&] {
    result = Orv7ZiplibIntf::UncompressUsing7ZToFile(
        in.c_str(), static_cast<Orv7ZiplibIntf::CompressionType>(type), out.data());
  });
  return result;
}

int XzRun(const std::filesystem::path& archive, const std::filesystem::path& output) {
  std::u16string in = Wide(archive);
  std::u16string out = Wide(output);
  int result = -1;
  testsupport::CaptureStdout([&] { result = UncompressXZ(in.c_str(), out.data()); });
  return result;
}

int FolderRun(const std::filesystem::path& archive, const std::filesystem::path& folder) {
  std::u16string in = Wide(archive);
  std::u16string out = Wide(folder);
  int result = -1;
  testsupport::CaptureStdout([&] {
    result = Orv7ZiplibIntf::UncompressUsing7ZToFolder(
        in.c_str(), Orv7ZiplibIntf::CompressionTypeZip, out.data());
  });
  return result;
}

std::vector<std::string> ListTree(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    paths.push_back(std::filesystem::relative(it->path(), root).string());
  }
  return paths;
}

int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

int RunMeasured(const std::function<int()>& body, uint64_t* peak_rss_bytes) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return 126;
  if (child == 0) {
    const int result = body();
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status))
    return 126;
  *peak_rss_bytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  return WEXITSTATUS(status);
}

uint64_t StreamingMemoryBound() {
#if defined(__SANITIZE_ADDRESS__)
  return uint64_t{768} << 20;
#else
  return uint64_t{128} << 20;
#endif
}

}  // namespace hostile
