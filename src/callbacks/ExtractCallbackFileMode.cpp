// ExtractCallback's file mode: writing each item to a file under the output directory.
#include <utility>

#include "callbacks/DefaultOutputName.h"
#include "callbacks/ExtractCallback.h"
#include "callbacks/FileModeMessages.h"
#include "callbacks/ItemNameRules.h"
#include "callbacks/ItemPathConfinement.h"
#include "callbacks/PropertyValue.h"
#include "fs/Attributes.h"
#include "fs/Beneath.h"
#include "fs/DirectoryChain.h"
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

  // SAFETY CHECK: a path from the archive must stay under the output location by its text, name
  // no device nor a name that the system trims, and is bounded in length; on disk it is then
  // resolved beneath the output folder's handle with no link followed. The host's own output name
  // is used as given.
  if (named_by_archive &&
      (LeavesOutputLocation(item_path_) || HasWindowsReservedName(item_path_, SystemNameRules()) ||
       output_directory_.length() + uint64_t{item_path_.length()} > kMaxItemPathUnits)) {
    PrintErrorWithPath(kCannotOpenOutputFile,
                       WideString::Concatenate(output_directory_, item_path_));
    return E_ABORT;
  }
  return named_by_archive ? PlaceArchiveItem(out_stream) : PlaceHostItem(out_stream);
}

bool ExtractCallback::OpenOutputFolder() {
  // The output location is the host's choice: made when missing, links in it followed.
  if (output_directory_.length() != 0)
    CreateDirectoryChain(output_directory_.data());
  output_folder_ = UniqueFileHandle(
      OrvOpenFolder(output_directory_.length() != 0 ? output_directory_.data() : OLESTR(".")));
  return output_folder_.IsValid();
}

HRESULT ExtractCallback::PlaceArchiveItem(ISequentialOutStream** out_stream) {
  disk_path_ = WideString::Concatenate(output_directory_, item_path_);
  printed_path_ = disk_path_;
  item_folder_ = UniqueFileHandle();
  item_leaf_.Clear();
  if (!output_folder_.IsValid())
    OpenOutputFolder();

  // The item's own name is its last component; a folder item's trailing separators and "."
  // components name the folder above them.
  uint32_t length = item_path_.length();
  if (is_directory_) {
    for (;;) {
      while (length > 0 && IsSlash(item_path_[length - 1]))
        --length;
      if (length == 0 || item_path_[length - 1] != u'.' ||
          (length > 1 && !IsSlash(item_path_[length - 2]))) {
        break;
      }
      --length;
    }
  }
  uint32_t leaf_start = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (IsSlash(item_path_[i]))
      leaf_start = i + 1;
  }
  const uint32_t parent_length = leaf_start > 0 ? leaf_start - 1 : 0;
  UniqueFileHandle parent =
      OpenFolderChainBeneath(output_folder_.Get(), item_path_.data(), parent_length,
                             /*create=*/true);
  WideString leaf;
  leaf.AssignRange(item_path_.data() + leaf_start, length - leaf_start);

  if (is_directory_) {
    if (parent.IsValid() && leaf.length() != 0) {
      UniqueFileHandle folder(OrvOpenFolderBeneath(parent.Get(), leaf.data(), /*create=*/TRUE));
      if (folder.IsValid()) {
        item_folder_ = std::move(parent);
        item_leaf_.Assign(leaf.data());
      }
    }
    // A folder that cannot be made is not an error of its own, but a link in its place is.
    if (!item_folder_.IsValid() && leaf.length() != 0 &&
        GetLastError() == ERROR_CANT_RESOLVE_FILENAME) {
      PrintErrorWithPath(kCannotOpenOutputFile, disk_path_);
      return E_ABORT;
    }
    return S_OK;
  }

  if (!parent.IsValid()) {
    PrintErrorWithPath(kCannotOpenOutputFile, disk_path_);
    return E_ABORT;
  }
  // An empty name cannot be made; "." is the folder itself, which is never removed.
  if (leaf.length() == 0 || (leaf.length() == 1 && leaf[0] == u'.')) {
    PrintErrorWithPath(leaf.length() == 0 ? kCannotOpenOutputFile : kCannotDeleteOutputFile,
                       disk_path_);
    return E_ABORT;
  }
  item_folder_ = std::move(parent);
  item_leaf_.Assign(leaf.data());
  return ReplaceItemFile(out_stream);
}

HRESULT ExtractCallback::PlaceHostItem(ISequentialOutStream** out_stream) {
  disk_path_ = WideString::Concatenate(output_directory_, item_path_);
  // The host's own name is printed as the host gave it, though a resolved form of it is used.
  printed_path_ =
      WideString::Concatenate(output_directory_, WideString(DefaultOutputNameAsGiven()));
  item_folder_ = UniqueFileHandle();
  item_leaf_.Clear();
  // A device (\\.\NUL) has no folder to make or open: it is written to as it is.
  if (HasDevicePrefix(disk_path_.data()) && !is_directory_)
    return WriteThrough(out_stream);
  const int32_t last_slash = LastSlashIndex(disk_path_);
  if (last_slash >= 0 && static_cast<uint32_t>(last_slash) >= output_directory_.length()) {
    // Failures show when the item itself cannot be made.
    CreateDirectoryChain(
        WideString::FromPrefix(static_cast<uint32_t>(last_slash), disk_path_).data());
  }
  if (is_directory_) {
    CreateDirectoryChain(disk_path_.data());
    return S_OK;
  }

  // The host names this file: links in its folder are followed, and so is a link, or a device,
  // standing at the name itself (as a shell redirection does). Only a file there is replaced.
  const uint32_t leaf_start = last_slash >= 0 ? static_cast<uint32_t>(last_slash) + 1 : 0;
  // A root keeps its separator: "C:\" and "/" name the root, "C:" and "" would not.
  uint32_t folder_length = last_slash >= 0 ? static_cast<uint32_t>(last_slash) : 0;
  if (last_slash >= 0 && leaf_start <= RootLength(disk_path_.data()))
    folder_length = leaf_start;
  const WideString folder_text = folder_length != 0
                                     ? WideString::FromPrefix(folder_length, disk_path_)
                                     : WideString(OLESTR("."));
  UniqueFileHandle folder(OrvOpenFolder(folder_text.data()));
  const WideString leaf(disk_path_.data() + leaf_start);
  if (!folder.IsValid() || leaf.length() == 0) {
    PrintErrorWithPath(leaf.length() == 0 ? kCannotDeleteOutputFile : kCannotOpenOutputFile,
                       printed_path_);
    return E_ABORT;
  }
  const DWORD attributes = OrvGetFileAttributesBeneath(folder.Get(), leaf.data());
  item_folder_ = std::move(folder);
  item_leaf_.Assign(leaf.data());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return WriteThrough(out_stream);
  }
  return ReplaceItemFile(out_stream);
}

HRESULT ExtractCallback::WriteThrough(ISequentialOutStream** out_stream) {
  ComPtr<FileOutputStream> stream(new FileOutputStream());
  if (!stream->File().OpenToWriteThrough(disk_path_.data())) {
    PrintErrorWithPath(kCannotOpenOutputFile, printed_path_);
    return E_ABORT;
  }
  stream.CopyTo(out_stream);
  file_stream_ = std::move(stream);
  return S_OK;
}

HRESULT ExtractCallback::ReplaceItemFile(ISequentialOutStream** out_stream) {
  // What stands at the name is removed and the file made anew, exclusively, never by reopening
  // a name: whatever another process plants meanwhile is removed in turn, a few times at most.
  constexpr int kAttempts = 8;
  ComPtr<FileOutputStream> stream(new FileOutputStream());
  for (int attempt = 0;; ++attempt) {
    if (stream->File().CreateBeneath(item_folder_.Get(), item_leaf_.data()))
      break;
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == kAttempts) {
      PrintErrorWithPath(kCannotOpenOutputFile, printed_path_);
      return E_ABORT;
    }
    if (!RemoveFileOrLinkBeneath(item_folder_.Get(), item_leaf_.data())) {
      PrintErrorWithPath(kCannotDeleteOutputFile, printed_path_);
      return E_ABORT;
    }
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
  if (extract_mode_ && attributes_defined_ && item_folder_.IsValid())
    ApplyAttributesBeneath(item_folder_.Get(), item_leaf_.data(), attributes_);
  return S_OK;
}

void ExtractCallback::SetOutputDirectory(const WCHAR* directory) {
  output_directory_.Assign(directory != nullptr ? directory : OLESTR(""));
  AppendTrailingSlash(&output_directory_);
  output_folder_ = UniqueFileHandle();
}
