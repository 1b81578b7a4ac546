// Loading 7z.dll by name and opening an archive with one of its handlers.
#include "orv7z/OpenedArchive.h"

#include "common/ScanLimit.h"
#include "orv7z/FileInStream.h"
#include "orv7z/Utf16Text.h"

namespace orv7z {
namespace {

// One property value, cleared with VariantClear when it goes.
class PropertyValue {
 public:
  PropertyValue() { value_.vt = VT_EMPTY; }
  ~PropertyValue() { VariantClear(reinterpret_cast<VARIANTARG*>(&value_)); }
  PropertyValue(const PropertyValue&) = delete;
  PropertyValue& operator=(const PropertyValue&) = delete;
  PROPVARIANT* Put() { return &value_; }
  const PROPVARIANT& Get() const { return value_; }

 private:
  PROPVARIANT value_{};
};

}  // namespace

OpenedArchive::~OpenedArchive() {
  if (handler_)
    handler_->Close();
  handler_.Reset();
  if (module_ != nullptr)
    FreeLibrary(module_);
}

bool OpenedArchive::Open(std::FILE* file, Format format, std::string* reason) {
  // Found as the library finds it: beside the platform layer on Linux (its RUNPATH), beside the
  // program on Windows.
  module_ = LoadLibraryW(OLESTR("7z.dll"));
  if (module_ == nullptr) {
    *reason = "cannot load 7z.dll (system error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // A generic function pointer, cast through void(*)(), the type that stands for any function,
  // to CreateObject's published signature.
  const FARPROC entry = GetProcAddress(module_, "CreateObject");
  const auto create_object =
      reinterpret_cast<CreateObjectFunc>(reinterpret_cast<void (*)()>(entry));
  if (create_object == nullptr) {
    *reason = "7z.dll has no CreateObject";
    return false;
  }
  const GUID class_id = HandlerClassId(format);
  if (create_object(&class_id, &kIidInArchive, handler_.PutVoid()) != S_OK || !handler_) {
    *reason = "7z.dll has no handler for " + std::string(FormatName(format));
    return false;
  }
  ComPtr<FileInStream> stream(new FileInStream(file));
  ComPtr<OpenCallback> callback(new OpenCallback());
  if (handler_->Open(stream.Get(), &kMaxCheckStartPosition, callback.Get()) != S_OK) {
    handler_.Reset();
    *reason = "not a " + std::string(FormatName(format)) + " archive, or a damaged one";
    return false;
  }
  return true;
}

UInt32 OpenedArchive::ItemCount() const {
  UInt32 count = 0;
  if (handler_->GetNumberOfItems(&count) != S_OK)
    return 0;
  return count;
}

ArchiveItem OpenedArchive::Item(UInt32 index) const {
  ArchiveItem item;
  {
    PropertyValue value;
    if (handler_->GetProperty(index, kpidPath, value.Put()) == S_OK && value.Get().vt == VT_BSTR &&
        value.Get().bstrVal != nullptr)
      item.path = Utf8Text(value.Get().bstrVal);
  }
  {
    PropertyValue value;
    if (handler_->GetProperty(index, kpidIsDir, value.Put()) == S_OK && value.Get().vt == VT_BOOL)
      item.folder = value.Get().boolVal != VARIANT_FALSE;
  }
  {
    PropertyValue value;
    if (handler_->GetProperty(index, kpidSize, value.Put()) == S_OK && value.Get().vt == VT_UI8)
      item.size = value.Get().uhVal.QuadPart;
  }
  {
    PropertyValue value;
    if (handler_->GetProperty(index, kpidMTime, value.Put()) == S_OK &&
        value.Get().vt == VT_FILETIME)
      item.modified = value.Get().filetime;
  }
  {
    PropertyValue value;
    if (handler_->GetProperty(index, kpidAttrib, value.Put()) == S_OK && value.Get().vt == VT_UI4)
      item.attributes = value.Get().ulVal;
  }
  return item;
}

}  // namespace orv7z
