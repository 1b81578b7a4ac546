// ExtractCallback: what the archive handler calls back for every item it extracts.
#ifndef SRC_CALLBACKS_EXTRACTCALLBACK_H_
#define SRC_CALLBACKS_EXTRACTCALLBACK_H_

#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "common/UniqueHandle.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/FileOutputStream.h"
#include "streams/MemoryOutputStream.h"
#include "text/WideString.h"

// For each item the handler calls GetStream, PrepareOperation and SetOperationResult, in that
// order, and SetTotal / SetCompleted at any time. The callback keeps no state about where in
// that cycle it is: each call acts on the fields as it finds them.
//
// Two modes, chosen by the run before Extract:
// - memory mode (SetMemoryMode(true)): GetStream hands out a new MemoryOutputStream for each
//   extracted item and keeps only the newest one in MemoryStream(), whose block the in-memory
//   run takes after Extract (ExtractCallback.cpp);
// - file mode: GetStream writes each item to a file under the output directory
//   (ExtractCallbackFileMode.cpp).
// Failed items are printed on standard output; ItemFailed() records that one was reported, so
// that the run can fail even when Extract itself succeeds.
//
// QueryInterface answers IUnknown and ICryptoGetTextPassword, both with the object's
// ICryptoGetTextPassword interface; the handler receives IArchiveExtractCallback as the
// argument of Extract. Password requests are refused with E_ABORT.
//
// Ownership: reference-counted (count starts at 0; Release at 0 deletes); lives for one
// Extract. Holds a reference to the archive handler and to the newest memory stream; destroying
// the callback releases them in the reverse order of the fields.
// Thread safety: none; called on the thread that called Extract.
class ExtractCallback final
    : public RefCountedObject<ExtractCallback, IArchiveExtractCallback, ICryptoGetTextPassword> {
 public:
  ExtractCallback() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64 total) override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* complete_value) override;
  HRESULT STDMETHODCALLTYPE GetStream(UInt32 index, ISequentialOutStream** out_stream,
                                      Int32 ask_extract_mode) override;
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32 ask_extract_mode) override;
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 operation_result) override;

  // Memory mode's GetStream: drops the held MemoryStream (whatever the ask mode), and for ask
  // mode 0 hands out a new MemoryOutputStream that the callback also holds (count 2). Always 0.
  virtual HRESULT STDMETHODCALLTYPE GetStreamToMemory(ISequentialOutStream** out_stream,
                                                      Int32 ask_extract_mode);

  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override;

  // The handler whose items are extracted: the callback takes its own reference to `handler`
  // (may be null) and releases the one it held.
  void SetArchiveHandler(IInArchive* handler);
  IInArchive* ArchiveHandler() const { return archive_handler_.Get(); }

  // True when the last PrepareOperation announced extraction (ask mode 0).
  bool ExtractMode() const { return extract_mode_; }

  bool MemoryMode() const { return memory_mode_; }
  void SetMemoryMode(bool memory_mode) { memory_mode_ = memory_mode; }

  // The stream of the newest extracted item in memory mode, or null.
  MemoryOutputStream* MemoryStream() const { return memory_stream_.Get(); }
  // Releases the callback's reference to MemoryStream() and clears it.
  void ReleaseMemoryStream() { memory_stream_.Reset(); }

  // True once SetOperationResult has reported a result other than 0 for some item.
  bool ItemFailed() const { return item_failed_; }

  // File mode: the text put in front of every item path, `directory` (null is empty) with a
  // backslash appended unless it is empty or ends in a separator already.
  void SetOutputDirectory(const WCHAR* directory);
  const WideString& OutputDirectory() const { return output_directory_; }
  // File mode: opens the output directory (the working directory when it is empty) as the
  // folder beneath which every item that the archive names is made, with no link followed
  // below it; a missing output directory is made first. Called by the run once the output location
  // is in place; GetStream opens it itself when the run did not. False when it cannot be opened.
  bool OpenOutputFolder();
  // File mode: the current item as GetStream last read it.
  const WideString& ItemPath() const { return item_path_; }
  const WideString& DiskPath() const { return disk_path_; }
  UInt32 Attributes() const { return attributes_; }
  bool AttributesDefined() const { return attributes_defined_; }
  bool IsDirectory() const { return is_directory_; }
  const FILETIME& ModificationTime() const { return modification_time_; }
  bool ModificationTimeDefined() const { return modification_time_defined_; }
  FileOutputStream* FileStream() const { return file_stream_.Get(); }

 private:
  friend RefCountedObject;
  ~ExtractCallback() = default;

  // File mode (ExtractCallbackFileMode.cpp): GetStream's file steps, and the file steps of
  // SetOperationResult that finish the item's output after its messages.
  HRESULT GetStreamToFile(UInt32 index, ISequentialOutStream** out_stream, Int32 ask_extract_mode);
  // GetStream's reading of the attributes, folder flag, time and size of an item to extract.
  HRESULT ReadItemProperties(UInt32 index);
  HRESULT FinishFileItem();
  // GetStream's placing of an item named by the archive (beneath the output folder) and of one
  // named by the host (DefaultOutputName), and the exclusive creation of the item's file.
  HRESULT PlaceArchiveItem(ISequentialOutStream** out_stream);
  HRESULT PlaceHostItem(ISequentialOutStream** out_stream);
  HRESULT ReplaceItemFile(ISequentialOutStream** out_stream);
  // Opens DiskPath as a shell redirection does (a link followed, a device written to) and hands
  // the stream out; prints "Can not open output file" and returns E_ABORT when it cannot.
  HRESULT WriteThrough(ISequentialOutStream** out_stream);

  // Members are destroyed in reverse order, which is the release order on destruction:
  // MemoryStream, FileStream, DiskPath, ItemPath, OutputDirectory, ArchiveHandler.
  ComPtr<IInArchive> archive_handler_;
  // File mode: the text put in front of every item path (empty, or ending in a separator), the
  // current item's path as the handler reports it, and where it is written (the two joined).
  WideString output_directory_;
  WideString item_path_;
  WideString disk_path_;
  bool extract_mode_ = false;
  bool memory_mode_ = false;
  // File mode: the current item's properties, set by GetStream item by item.
  FILETIME modification_time_ = {};
  UInt32 attributes_ = 0;
  bool is_directory_ = false;
  bool attributes_defined_ = false;
  bool modification_time_defined_ = false;
  // File mode: the current item's output file, held from GetStream until SetOperationResult.
  ComPtr<FileOutputStream> file_stream_;
  ComPtr<MemoryOutputStream> memory_stream_;
  bool item_failed_ = false;
  // File mode: the output folder, and the folder and name of the current item in it.
  UniqueFileHandle output_folder_;
  UniqueFileHandle item_folder_;
  WideString item_leaf_;
  // File mode: whether FileStream is a file that this run made (not one that the host's name
  // leads to), and the current folder item's own handle; both are where attributes go.
  bool file_made_by_run_ = false;
  UniqueFileHandle folder_item_;
  // File mode: the current item's path as its messages print it.
  WideString printed_path_;
};

#endif  // SRC_CALLBACKS_EXTRACTCALLBACK_H_
