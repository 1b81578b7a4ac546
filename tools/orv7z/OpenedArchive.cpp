// Opening an archive through the library's binding, and reading its items' properties.
#include "orv7z/OpenedArchive.h"

#include "callbacks/PropertyValue.h"
#include "common/ComPtr.h"
#include "orv7z/Utf16Text.h"
#include "streams/FileInputStream.h"

namespace orv7z {

// Closes only what Open reported as opened, so a failed or never attempted Open leads to no Close
// here. The body runs before session_ is destroyed, while the handler can still be called.
OpenedArchive::~OpenedArchive() {
  if (opened_)
    session_.Handler()->Close();
}

bool OpenedArchive::Open(const ArchiveInput& input, const ArchiveFormat& format,
                         std::string* reason) {
  const std::string name(format.name);
  ComPtr<FileInputStream> stream(new FileInputStream());
  if (!stream->File().OpenForReading(WidePath(input.Path()).c_str())) {
    *reason = "cannot open the archive (system error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  switch (session_.Open(format.class_id, stream.Get())) {
    case SessionFailure::kNone:
      opened_ = true;
      return true;
    case SessionFailure::kLoadLibrary:
      *reason = "cannot load 7z.dll (system error " + std::to_string(GetLastError()) + ")";
      return false;
    case SessionFailure::kGetCreateObject:
      *reason = "7z.dll has no CreateObject";
      return false;
    case SessionFailure::kCreateHandler:
      *reason = "7z.dll has no handler for " + name;
      return false;
    // The only failure that leaves the switch: its message is set below.
    case SessionFailure::kOpenArchive:
      break;
  }
  *reason = "not a " + name + " archive, or a damaged one";
  return false;
}

UInt32 OpenedArchive::ItemCount() const {
  UInt32 count = 0;
  // A failed call also gives 0, so a caller cannot tell it from an empty archive.
  if (Handler()->GetNumberOfItems(&count) != S_OK)
    return 0;
  return count;
}

// Each property is read into a fresh value, and its type tag is checked before the matching union
// member is touched. A failed call or another type leaves the default: a size given as VT_UI4, for
// example, stays absent.
ArchiveItem OpenedArchive::Item(UInt32 index) const {
  IInArchive* handler = Handler();
  ArchiveItem item;
  {
    PropertyValue value;
    if (handler->GetProperty(index, kpidPath, value.Get()) == S_OK && value->vt == VT_BSTR &&
        value->bstrVal != nullptr)
      item.path = Utf8Text(value->bstrVal);
  }
  {
    PropertyValue value;
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    if (handler->GetProperty(index, kpidIsDir, value.Get()) == S_OK && value->vt == VT_BOOL)
      item.folder = value->boolVal != VARIANT_FALSE;
  }
  {
    PropertyValue value;
    if (handler->GetProperty(index, kpidSize, value.Get()) == S_OK && value->vt == VT_UI8)
      item.size = value->uhVal.QuadPart;
  }
  {
    PropertyValue value;
    // Kept as the raw FILETIME, with no time zone conversion.
    if (handler->GetProperty(index, kpidMTime, value.Get()) == S_OK && value->vt == VT_FILETIME)
      item.modified = value->filetime;
  }
  {
    PropertyValue value;
    if (handler->GetProperty(index, kpidAttrib, value.Get()) == S_OK && value->vt == VT_UI4)
      item.attributes = value->ulVal;
  }
  return item;
}

}  // namespace orv7z
