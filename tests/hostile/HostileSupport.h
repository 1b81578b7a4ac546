// Shared pieces of the hostile-input tests: calling the entry points with UTF-16 paths, checking
// that nothing was written outside an output location, and measuring a child's peak memory.
#ifndef TESTS_HOSTILE_HOSTILESUPPORT_H_
#define TESTS_HOSTILE_HOSTILESUPPORT_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hostile {

// The entry points, each with its output captured and discarded. Results as the library gives.
int MemoryRun(const std::vector<uint8_t>& archive, int type);
int FileRun(const std::filesystem::path& archive, int type, const std::filesystem::path& output);
int XzRun(const std::filesystem::path& archive, const std::filesystem::path& output);
int FolderRun(const std::filesystem::path& archive, const std::filesystem::path& folder);

// Every path under `root` (links not followed), relative to it.
std::vector<std::string> ListTree(const std::filesystem::path& root);

// Runs `body` where its peak memory can be measured, and returns its result (126 when it did
// not end normally) with the peak resident memory in bytes: on Linux in a forked child, whose
// peak is its own; on Windows in this process, whose peak so far bounds the body's from above.
int RunMeasured(const std::function<int()>& body, uint64_t* peak_rss_bytes);

// The peak memory that a streaming run may use, whatever the archive's size: the module's and
// the library's fixed buffers and decoder state. The sanitizer build keeps freed blocks in
// quarantine and shadows memory, so it is allowed more.
uint64_t StreamingMemoryBound();

}  // namespace hostile

#endif  // TESTS_HOSTILE_HOSTILESUPPORT_H_
