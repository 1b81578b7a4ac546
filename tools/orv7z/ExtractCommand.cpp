// orv7z x: the format found from each archive's first bytes, the output named as unxz and
// gunzip name it and put in place only when complete, a zip file extracted into a folder; no
// existing file replaced without -f.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Orv7ZipIntf.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/Formats.h"
#include "orv7z/LibraryOutput.h"
#include "orv7z/OpenedArchive.h"
#include "orv7z/System.h"
#include "orv7z/TempFolder.h"

namespace orv7z {
namespace {

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Whether `name` ends as an archive's name does (.xz, .gz, .txz, .tgz, .zip, in any case).
bool LooksLikeArchive(const std::string& name) {
  const std::string file = Utf8(std::filesystem::u8path(name).filename());
  for (const ArchiveFormat& format : kArchiveFormats) {
    if (format.single_item && OutputName(format, file))
      return true;
  }
  if (file.size() < 4)
    return false;
  std::string suffix = file.substr(file.size() - 4);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix == ".zip";
}

// The folder that `dest` names, made with its parents when missing. Returns 0 or the exit
// status with the message printed.
int MakeDestination(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error))
    return 0;
  std::filesystem::create_directories(folder, error);
  return error ? FileError(Utf8(folder), error.value()) : 0;
}

// An xz or gzip file: decoded into a private folder beside the output, then moved to the
// output's name in one step, so that an incomplete file never has that name; a failure or a
// signal takes it away.
int ExtractSingleItem(const Options& options, ArchiveInput& input, const ArchiveFormat& format,
                      const std::string& archive, const std::string* dest) {
  const auto type = static_cast<Orv7ZiplibIntf::CompressionType>(format.value);
  const LibraryCall call = [type](const WCHAR* archive_path, WCHAR* out) {
    return Orv7ZiplibIntf::UncompressUsing7ZToFile(archive_path, type, out);
  };
  if (archive == "-" || options.to_standard_output)
    return RunToFile(options, input, format, "-", "-", call);
  const std::filesystem::path archive_path = std::filesystem::u8path(archive);
  const std::optional<std::string> name = OutputName(format, Utf8(archive_path.filename()));
  if (!name) {
    return UsageError(archive + ": the name has no " + std::string(format.suffixes[0].from) +
                      " suffix to take the output's name from; use 'orv7z x -c ARCHIVE > OUTFILE'");
  }
  const std::filesystem::path folder =
      dest != nullptr ? std::filesystem::u8path(*dest) : archive_path.parent_path();
  const std::string output = Utf8(folder / std::filesystem::u8path(*name));
  // As unxz and gunzip do without --force, an existing file is kept.
  if (!options.force && Exists(output))
    return FileError(output, EEXIST);
  if (const int status = MakeDestination(folder); status != 0)
    return status;
  TempFolder staging;
  if (const int error = staging.CreateIn(folder); error != 0)
    return FileError(output, error);
  const std::string staged = Utf8(staging.Path() / std::filesystem::u8path(*name));
  if (const int status = RunToFile(options, input, format, staged, output, call); status != 0)
    return status;
  if (const int error = MoveIntoPlace(staged, output, options.force); error != 0)
    return FileError(output, error);
  const std::string staging_path = Utf8(staging.Path());
  if (const int error = staging.Remove(); error != 0)
    return FileError(staging_path, error);
  return kExitSuccess;
}

// The disk path of a zip item under `folder`, as the library forms it; empty for a folder
// entry or a path that the library refuses anyway.
std::string ItemPath(const std::string& folder, const ArchiveItem& item) {
  if (item.folder || !item.path || item.path->empty())
    return {};
  std::string path = *item.path;
#if !defined(_WIN32)
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  const std::filesystem::path relative = std::filesystem::u8path(path);
  if (relative.has_root_path() || (path.size() > 1 && path[1] == ':'))
    return {};
  for (const std::filesystem::path& part : relative) {
    if (part == "..")
      return {};
  }
  return folder == "." ? path : Utf8(std::filesystem::u8path(folder) / relative);
}

// An archive of many items (zip) into `folder`. Without -f every item path is checked first, and
// nothing is extracted when one of them is taken; the item being written when the run fails or a
// signal ends it is removed, the finished ones stay.
int ExtractItems(const Options& options, ArchiveInput& input, const ArchiveFormat& format,
                 const std::string& folder) {
  if (options.to_standard_output)
    return UsageError(input.Name() + ": the items of a " + std::string(format.name) +
                      " file cannot go to standard output");
  std::vector<ItemFiles::Item> items;
  {
    OpenedArchive archive;
    std::string reason;
    if (archive.Open(input, format, &reason)) {
      for (UInt32 i = 0, count = archive.ItemCount(); i < count; ++i) {
        const ArchiveItem item = archive.Item(i);
        if (std::string path = ItemPath(folder, item); !path.empty())
          items.push_back({std::move(path), item.size.value_or(0)});
      }
    }
    std::rewind(input.File());
  }
  if (!options.force) {
    int status = 0;
    for (const ItemFiles::Item& item : items) {
      if (Exists(item.path))
        status = FileError(item.path, EEXIST);
    }
    if (status != 0)
      return status;
  }
  const ItemFiles files(std::move(items));
  const RemoveOnSignal on_signal(&files);
  const auto type = static_cast<Orv7ZiplibIntf::CompressionType>(format.value);
  return RunToFolder(
      options, input, folder,
      [type](const WCHAR* archive_path, WCHAR* out) {
        return Orv7ZiplibIntf::UncompressUsing7ZToFolder(archive_path, type, out);
      },
      &files);
}

int ExtractOne(const Options& options, const std::string& archive, const std::string* dest) {
  ArchiveInput input;
  if (const int status = input.Open(archive); status != 0)
    return status;
  const ArchiveFormat* format = DetectFormatOfFile(input.File());
  if (format == nullptr)
    return RunFailed(input.Name(), "not an " + FormatNames() + " archive");
  if (!format->single_item)
    return ExtractItems(options, input, *format, dest != nullptr ? *dest : std::string("."));
  return ExtractSingleItem(options, input, *format, archive, dest);
}

// Whether the last of several operands is the destination folder: a folder, or a name that is
// nothing yet and does not look like an archive's (so that `x a.gz b.gz` never makes a folder
// b.gz). With -c every operand is an archive.
bool LastIsDestination(const Options& options, std::span<const std::string> operands) {
  if (options.to_standard_output || operands.size() < 2)
    return false;
  const std::string& last = operands.back();
  if (last == "-")
    return false;
  return IsFolder(last) || (!Exists(last) && !LooksLikeArchive(last));
}

}  // namespace

int RunExtractCommand(const Options& options, std::span<const std::string> arguments) {
  const bool has_dest = LastIsDestination(options, arguments);
  const std::string* dest = has_dest ? &arguments.back() : nullptr;
  const std::span<const std::string> archives =
      has_dest ? arguments.first(arguments.size() - 1) : arguments;
  if (std::count(archives.begin(), archives.end(), std::string("-")) > 1)
    return UsageError("standard input (-) can be read once");
  // Every archive is tried, as gunzip does; the status is the gravest of the failures.
  int status = kExitSuccess;
  for (const std::string& archive : archives)
    status = std::max(status, ExtractOne(options, archive, dest));
  return status;
}

}  // namespace orv7z
