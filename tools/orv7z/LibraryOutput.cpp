// The frame of the library's file and folder runs.
#include "orv7z/LibraryOutput.h"

#include <cerrno>
#include <memory>

#include "orv7z/FileBytes.h"
#include "orv7z/LibraryRun.h"
#include "orv7z/OpenedArchive.h"
#include "orv7z/Progress.h"
#include "orv7z/System.h"
#include "orv7z/TempFolder.h"
#include "orv7z/Utf16Text.h"

namespace orv7z {
namespace {

using FileCloser = int (*)(std::FILE*);

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Copies what the run wrote to `path` to standard output. Returns 0 or the exit status.
int CopyToStandardOutput(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "rb"), std::fclose);
  if (!file)
    return errno == ENOENT ? 0 : FileError(path, errno);  // a failed run may have written nothing
  bool writing = false;
  if (const int error = CopyToEnd(file.get(), stdout, &writing); error != 0)
    return FileError(writing ? DisplayName("-", true) : path, error);
  return 0;
}

}  // namespace

uint64_t ExpectedSize(const ArchiveInput& input, const ArchiveFormat& format) {
  uint64_t total = 0;
  {
    OpenedArchive archive;
    std::string reason;
    if (archive.Open(input, format, &reason)) {
      for (UInt32 i = 0, count = archive.ItemCount(); i < count; ++i)
        total += archive.Item(i).size.value_or(0);
    }
  }
  // A gzip member ends with its data's size modulo 2^32 (ISIZE), where the handler reports none;
  // for several members or a larger item it falls short, and the meter shows a spinner then.
  if (total == 0 && SameClassId(format.class_id, kClsidGzipHandler) && input.Size() >= 18 &&
      SeekFile(input.File(), -4, SEEK_END) >= 0) {
    uint8_t isize[4] = {};
    if (std::fread(isize, 1, sizeof isize, input.File()) == sizeof isize) {
      total =
          isize[0] | (isize[1] << 8) | (isize[2] << 16) | (static_cast<uint64_t>(isize[3]) << 24);
    }
  }
  std::rewind(input.File());
  return total;
}

int RunToFile(const Options& options, ArchiveInput& input, const ArchiveFormat& format,
              const std::string& output_argument, const LibraryCall& call) {
  const bool to_standard_output = output_argument == "-";
  TempFolder staging;
  std::string output = output_argument;
  if (to_standard_output) {
    if (const int error = staging.Create(); error != 0)
      return FileError(DisplayName("-", true), error);
    output = Utf8Path(staging.Path() / "output");
  }
  const auto archive_path = WidePath(input.Path());
  auto output_path = WidePath(output);
  int result = 0;
  {
    const bool progress = ProgressWanted(options.quiet);
    ProgressMeter meter(progress, "orv7z: " + input.Name());
    if (progress) {
      meter.SetTotal(ExpectedSize(input, format));
      meter.WatchFile(std::filesystem::u8path(output));
    }
    LibraryRun run(to_standard_output);
    result = call(archive_path.c_str(), output_path.data());
    run.EndMessages(result);
  }
  // What a failed run decoded still goes out, as xz and gzip pass on the data before an error.
  if (to_standard_output) {
    if (const int status = CopyToStandardOutput(output); status != 0)
      return status;
  }
  if (result != 0)
    return RunFailed(input.Name(), "decompression failed");
  return kExitSuccess;
}

int RunToFolder(const Options& options, ArchiveInput& input, const std::string& folder,
                const LibraryCall& call) {
  const auto archive_path = WidePath(input.Path());
  auto folder_path = WidePath(folder);
  int result = 0;
  {
    ProgressMeter meter(ProgressWanted(options.quiet), "orv7z: " + input.Name());
    LibraryRun run(/*data_on_standard_output=*/false);
    result = call(archive_path.c_str(), folder_path.data());
    run.EndMessages(result);
  }
  if (result != 0)
    return RunFailed(input.Name(), "extraction failed");
  return kExitSuccess;
}

}  // namespace orv7z
