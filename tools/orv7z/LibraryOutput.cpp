// The frame of the library's file and folder runs.
#include "orv7z/LibraryOutput.h"

#include <cerrno>
#include <memory>

#include "orv7z/FileBytes.h"
#include "orv7z/LibraryRun.h"
#include "orv7z/OpenedArchive.h"
#include "orv7z/Progress.h"
#include "orv7z/ScratchFile.h"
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

bool Says(const std::string& messages, const char* text) {
  return messages.find(text) != std::string::npos;
}

// Whether a failed run failed on its output rather than on the archive, from what the library
// printed: a write or close that failed ("Extract Error" in a file or folder run), an output
// file that could not be made or replaced, or (with nothing printed) an output folder that
// cannot be made or written. For zip items an unopenable output may also be a refused item
// path, which the output folder's state tells apart.
bool FailedOnOutput(const std::string& messages, const std::filesystem::path& folder,
                    bool single_item) {
  if (Says(messages, "Error: Extract Error") || Says(messages, "Error: Can not delete output file"))
    return true;
  const bool writable = FolderIsWritable(Utf8Path(folder));
  if (Says(messages, "Error: Can not open output file"))
    return single_item || !writable;
  return messages.empty() && !writable;
}

// The folder that a run writes in: the output file's.
std::filesystem::path FolderOf(const std::string& output) {
  const std::filesystem::path folder = std::filesystem::u8path(output).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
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
              const std::string& output, const std::string& output_name, const LibraryCall& call) {
  const bool to_standard_output = output == "-";
  // A file without a name where the system has them, so that nothing of it outlives the run.
  ScratchFile scratch;
  std::string path = output;
  if (to_standard_output) {
    if (const int error = scratch.Create("output"); error != 0)
      return FileError(DisplayName("-", true), error);
    path = scratch.Path();
  }
  const auto archive_path = WidePath(input.Path());
  auto output_path = WidePath(path);
  int result = 0;
  std::string messages;
  {
    const bool progress = ProgressWanted(options.quiet);
    ProgressMeter meter(progress, "orv7z: " + input.Name());
    if (progress) {
      meter.SetTotal(ExpectedSize(input, format));
      meter.WatchFile(std::filesystem::u8path(path));
    }
    LibraryRun run(to_standard_output);
    if (const int status = run.Start(); status != 0)
      return status;
    result = call(archive_path.c_str(), output_path.data());
    if (const int status = run.Finish(result); status != 0)
      return status;
    messages = run.Messages();
  }
  // What a failed run decoded still goes out, as xz and gzip pass on the data before an error.
  if (to_standard_output) {
    if (const int status = CopyToStandardOutput(path); status != 0)
      return status;
    if (const int error = scratch.Remove(); error != 0)
      return FileError(path, error);
  }
  if (const int error = input.RemoveSpool(); error != 0)
    return FileError(input.Path(), error);
  if (result == 0)
    return kExitSuccess;
  if (FailedOnOutput(messages, FolderOf(path), format.single_item))
    return OutputFailed(to_standard_output ? DisplayName("-", true) : output_name);
  return RunFailed(input.Name(), "decompression failed");
}

int RunToFolder(const Options& options, ArchiveInput& input, const std::string& folder,
                const LibraryCall& call, const ItemFiles* items) {
  const auto archive_path = WidePath(input.Path());
  auto folder_path = WidePath(folder);
  int result = 0;
  std::string messages;
  {
    ProgressMeter meter(ProgressWanted(options.quiet), "orv7z: " + input.Name());
    LibraryRun run(/*data_on_standard_output=*/false);
    if (const int status = run.Start(); status != 0)
      return status;
    result = call(archive_path.c_str(), folder_path.data());
    if (const int status = run.Finish(result); status != 0)
      return status;
    messages = run.Messages();
  }
  if (const int error = input.RemoveSpool(); error != 0)
    return FileError(input.Path(), error);
  if (result == 0)
    return kExitSuccess;
  if (items != nullptr) {
    if (const char* removed = items->RemovePartial(); removed != nullptr)
      std::fprintf(stderr, "orv7z: %s: incomplete, removed\n", removed);
  }
  if (FailedOnOutput(messages, std::filesystem::u8path(folder), /*single_item=*/false))
    return OutputFailed(folder);
  return RunFailed(input.Name(), "extraction failed");
}

}  // namespace orv7z
