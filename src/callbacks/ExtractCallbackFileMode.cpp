// ExtractCallback's file mode: writing each item to a file under the output directory.
#include <utility>

#include "callbacks/DefaultOutputName.h"
#include "callbacks/ExtractCallback.h"
#include "callbacks/FileModeMessages.h"
#include "callbacks/ItemPathConfinement.h"
#include "callbacks/PropertyValue.h"
#include "fs/Attributes.h"
#include "fs/DirectoryChain.h"
#include "fs/FileInfo.h"
#include "fs/FileRemoval.h"
#include "fs/FindFileInfo.h"
#include "fs/PathSyntax.h"

namespace {

// Thrown as a plain int when an item reports its size in a type that is not an unsigned number.
constexpr int kUnusableSizeType = 151199;
static_assert(kUnusableSizeType == 0x24E9F);

bool IsAcceptedSizeType(VARTYPE type) {
  return type == VT_EMPTY || type == VT_UI1 || type == VT_UI2 || type == VT_UI4 || type == VT_UI8;
}

// The path with every slash as a backslash.
WideString WithBackslashes(const WideString& path) {
  WideString converted;
  for (uint32_t i = 0; i < path.length(); ++i)
    converted.AppendUnit(IsSlash(path[i]) ? WCHAR{0x5C} : path[i]);
  return converted;
}

}  // namespace

HRESULT ExtractCallback::GetStreamToFile(UInt32 index, ISequentialOutStream** out_stream,
                                         Int32 ask_extract_mode) {
  *out_stream = nullptr;
  file_stream_.Reset();

  bool named_by_archive = false;
  {
    PropertyValue path;
    const HRESULT hr = archive_handler_->GetProperty(index, kpidPath, path.Get());
    if (hr != S_OK)
      return hr;
    if (path->vt == VT_EMPTY) {
      if (DefaultOutputName() == nullptr)
        return E_FAIL;
      item_path_.Assign(DefaultOutputName());
    } else if (path->vt == VT_BSTR) {
      // A null text counts as empty.
      item_path_.Assign(path->bstrVal != nullptr ? path->bstrVal : OLESTR(""));
      named_by_archive = true;
    } else {
      return E_FAIL;
    }
  }
  if (ask_extract_mode != kAskExtract)
    return S_OK;

  {
    PropertyValue attributes;
    const HRESULT hr = archive_handler_->GetProperty(index, kpidAttrib, attributes.Get());
    if (hr != S_OK)
      return hr;
    if (attributes->vt == VT_EMPTY) {
      attributes_ = 0;
      attributes_defined_ = false;
    } else if (attributes->vt == VT_UI4) {
      attributes_ = attributes->ulVal;
      attributes_defined_ = true;
    } else {
      return E_FAIL;
    }
  }
  {
    PropertyValue is_folder;
    const HRESULT hr = archive_handler_->GetProperty(index, kpidIsDir, is_folder.Get());
    if (hr != S_OK)
      return hr;
    if (is_folder->vt == VT_EMPTY) {
      is_directory_ = false;
    } else if (is_folder->vt == VT_BOOL) {
      is_directory_ = is_folder->boolVal != VARIANT_FALSE;
    } else {
      return E_FAIL;
    }
  }
  {
    PropertyValue time;
    const HRESULT hr = archive_handler_->GetProperty(index, kpidMTime, time.Get());
    if (hr != S_OK)
      return hr;
    modification_time_defined_ = false;
    if (time->vt == VT_FILETIME) {
      modification_time_ = time->filetime;
      modification_time_defined_ = true;
    } else if (time->vt != VT_EMPTY) {
      return E_FAIL;
    }
  }
  {
    // Read only to check its type; the value itself is not used.
    PropertyValue size;
    const HRESULT hr = archive_handler_->GetProperty(index, kpidSize, size.Get());
    if (hr != S_OK)
      return hr;
    if (!IsAcceptedSizeType(size->vt))
      throw kUnusableSizeType;
  }

  // A path in the extended form (\\?\) reaches the file system as it is, without the turning of
  // '/' into '\' that other paths get, so the archive's '/' separators would be read as part of
  // a name: the item's path takes the system's separator.
  if (HasExtendedPrefix(output_directory_.data()))
    item_path_ = WithBackslashes(item_path_);

  // SAFETY CHECK: a path from the archive must stay under the output location, neither by its
  // text nor through a link already on disk. The host's own output name is used as given.
  bool parent_exists = false;
  if (named_by_archive && (LeavesOutputLocation(item_path_) ||
                           ReachesThroughLink(output_directory_, item_path_, is_directory_,
                                              &verified_parent_, &parent_exists))) {
    PrintErrorWithPath(kCannotOpenOutputFile,
                       WideString::Concatenate(output_directory_, item_path_));
    return E_ABORT;
  }

  const int32_t last_slash = LastSlashIndex(item_path_);
  if (last_slash >= 0 && !parent_exists) {
    // Failures show when the item itself cannot be made; a parent found above is there.
    CreateDirectoryChain(WideString::Concatenate(
                             output_directory_,
                             WideString::FromPrefix(static_cast<uint32_t>(last_slash), item_path_))
                             .data());
  }
  disk_path_ = WideString::Concatenate(output_directory_, item_path_);

  if (is_directory_) {
    CreateDirectoryChain(disk_path_.data());
    return S_OK;
  }

  // Whatever stands at the path goes first; a link is removed itself, never followed. A name
  // with a colon is looked up as a stream of a file, which can miss a link of that name.
  FileInfo existing;
  bool occupied = FindFileInfo(&existing, disk_path_.data());
  if (!occupied && StreamColonIndex(disk_path_.data()) >= 0) {
    const uint32_t attributes = QueryAttributes(disk_path_.data());
    occupied =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  // The host's own name is printed as the host gave it, though a resolved form of it is used.
  const auto printed_path = [&] {
    return named_by_archive
               ? disk_path_
               : WideString::Concatenate(output_directory_, WideString(DefaultOutputNameAsGiven()));
  };
  if (occupied && !DeleteFileForced(disk_path_.data())) {
    PrintErrorWithPath(kCannotDeleteOutputFile, printed_path());
    return E_ABORT;
  }

  ComPtr<FileOutputStream> stream(new FileOutputStream());
  if (!stream->File().CreateForWriting(disk_path_.data(), CREATE_ALWAYS)) {
    PrintErrorWithPath(kCannotOpenOutputFile, printed_path());
    return E_ABORT;
  }
  stream.CopyTo(out_stream);
  file_stream_ = std::move(stream);
  return S_OK;
}

HRESULT ExtractCallback::FinishFileItem() {
  if (file_stream_) {
    if (modification_time_defined_)
      file_stream_->File().SetLastWriteTime(modification_time_);
    const HRESULT hr = file_stream_->CloseOutput();
    if (hr != S_OK)
      return hr;
    file_stream_.Reset();
  }
  if (extract_mode_ && attributes_defined_)
    ApplyAttributes(disk_path_.data(), attributes_);
  return S_OK;
}

void ExtractCallback::SetOutputDirectory(const WCHAR* directory) {
  output_directory_.Assign(directory != nullptr ? directory : OLESTR(""));
  AppendTrailingSlash(&output_directory_);
  verified_parent_.Clear();
}
