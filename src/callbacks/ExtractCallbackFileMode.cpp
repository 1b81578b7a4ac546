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

// The item's path as the handler reports it into `path`, or the host's output name for an item
// without one; `named_by_archive` tells which. `path` is kept when the result is not S_OK.
HRESULT ReadItemPath(IInArchive* handler, UInt32 index, WideString* path, bool* named_by_archive) {
  PropertyValue value;
  const HRESULT hr = handler->GetProperty(index, kpidPath, value.Get());
  if (hr != S_OK)
    return hr;
  if (value->vt == VT_EMPTY) {
    if (DefaultOutputName() == nullptr)
      return E_FAIL;
    path->Assign(DefaultOutputName());
    *named_by_archive = false;
  } else if (value->vt == VT_BSTR) {
    // A null text counts as empty.
    path->Assign(value->bstrVal != nullptr ? value->bstrVal : OLESTR(""));
    *named_by_archive = true;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// The item's attribute bits, when it reports them; both outputs are kept on failure.
HRESULT ReadAttributes(IInArchive* handler, UInt32 index, UInt32* attributes, bool* defined) {
  PropertyValue value;
  const HRESULT hr = handler->GetProperty(index, kpidAttrib, value.Get());
  if (hr != S_OK)
    return hr;
  if (value->vt == VT_EMPTY) {
    *attributes = 0;
    *defined = false;
  } else if (value->vt == VT_UI4) {
    *attributes = value->ulVal;
    *defined = true;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// Whether the item is a folder (false when it does not say); kept on failure.
HRESULT ReadFolderFlag(IInArchive* handler, UInt32 index, bool* is_folder) {
  PropertyValue value;
  const HRESULT hr = handler->GetProperty(index, kpidIsDir, value.Get());
  if (hr != S_OK)
    return hr;
  if (value->vt == VT_EMPTY) {
    *is_folder = false;
  } else if (value->vt == VT_BOOL) {
    *is_folder = value->boolVal != VARIANT_FALSE;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

// The item's modification time, when it reports one; `defined` is false after a value of
// another type, and `time` is then kept.
HRESULT ReadModificationTime(IInArchive* handler, UInt32 index, FILETIME* time, bool* defined) {
  PropertyValue value;
  const HRESULT hr = handler->GetProperty(index, kpidMTime, value.Get());
  if (hr != S_OK)
    return hr;
  *defined = false;
  if (value->vt == VT_FILETIME) {
    *time = value->filetime;
    *defined = true;
  } else if (value->vt != VT_EMPTY) {
    return E_FAIL;
  }
  return S_OK;
}

// Reads the item's size only to check its type; the value itself is not used.
HRESULT CheckSizeType(IInArchive* handler, UInt32 index) {
  PropertyValue value;
  const HRESULT hr = handler->GetProperty(index, kpidSize, value.Get());
  if (hr != S_OK)
    return hr;
  if (!IsAcceptedSizeType(value->vt))
    throw kUnusableSizeType;
  return S_OK;
}

}  // namespace

HRESULT ExtractCallback::GetStreamToFile(UInt32 index, ISequentialOutStream** out_stream,
                                         Int32 ask_extract_mode) {
  *out_stream = nullptr;
  file_stream_.Reset();
  folder_item_ = UniqueFileHandle();
  file_made_by_run_ = false;

  bool named_by_archive = false;
  HRESULT hr = ReadItemPath(archive_handler_.Get(), index, &item_path_, &named_by_archive);
  if (hr != S_OK || ask_extract_mode != kAskExtract)
    return hr;
  hr = ReadItemProperties(index);
  if (hr != S_OK)
    return hr;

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

HRESULT ExtractCallback::ReadItemProperties(UInt32 index) {
  IInArchive* handler = archive_handler_.Get();
  HRESULT hr = ReadAttributes(handler, index, &attributes_, &attributes_defined_);
  if (hr == S_OK)
    hr = ReadFolderFlag(handler, index, &is_directory_);
  if (hr == S_OK)
    hr = ReadModificationTime(handler, index, &modification_time_, &modification_time_defined_);
  if (hr == S_OK)
    hr = CheckSizeType(handler, index);
  return hr;
}

bool ExtractCallback::OpenOutputFolder() {
  PreparePathMessages();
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
    // The folder's handle is held for its attributes, which go through it, not through its name.
    if (parent.IsValid() && leaf.length() != 0) {
      folder_item_ =
          UniqueFileHandle(OrvOpenFolderBeneath(parent.Get(), leaf.data(), /*create=*/TRUE));
    }
    // A folder that cannot be made is not an error of its own, but a link in its place is.
    if (!folder_item_.IsValid() && leaf.length() != 0 &&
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
  file_made_by_run_ = true;
  return S_OK;
}

HRESULT ExtractCallback::FinishFileItem() {
  // The attributes go to the file or folder that this run made, through its handle: by now its
  // name may lead to another file (another process can put a hard link of any file there), which
  // keeps its attributes. A file that the host's name leads to through a link, or a device,
  // was not made here and keeps its attributes too.
  const bool apply_attributes = extract_mode_ && attributes_defined_;
  if (file_stream_) {
    if (modification_time_defined_)
      file_stream_->File().SetLastWriteTime(modification_time_);
    if (apply_attributes && file_made_by_run_)
      ApplyAttributesThrough(file_stream_->File().Get(), attributes_);
    const HRESULT hr = file_stream_->CloseOutput();
    if (hr != S_OK)
      return hr;
    file_stream_.Reset();
  } else if (apply_attributes && folder_item_.IsValid()) {
    ApplyAttributesThrough(folder_item_.Get(), attributes_);
  }
  folder_item_ = UniqueFileHandle();
  return S_OK;
}

void ExtractCallback::SetOutputDirectory(const WCHAR* directory) {
  output_directory_.Assign(directory != nullptr ? directory : OLESTR(""));
  AppendTrailingSlash(&output_directory_);
  output_folder_ = UniqueFileHandle();
}
