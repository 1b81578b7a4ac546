// orv_gzip_engine: one gzip file decoded by the gzip handler linked in, with the engine options
// given as flags, so that the file benchmarks can time the engine's ways side by side (7z.dll,
// as a host loads it, runs on its defaults and reads no environment).
//
//   orv_gzip_engine [--workers N] [--min-workers N] [--min-bytes BYTES] [--chunk BYTES]
//                   [--memory-budget BYTES] IN OUT
//
// Without flags: the module's defaults. --workers 0 is the one-thread decoder. OUT - decodes
// and checks without writing. Exit status 0 when the file decoded and checked, else 1.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ComObject.h"
#include "common/ComPtr.h"
#include "common/ScanLimit.h"
#include "gzip/GzipHandler.h"
#include "support/MemoryInStream.h"
#include "system/EngineOptions.h"

namespace {

// Writes to a file descriptor (or nowhere: -1).
class FileOutStream : public ComObject<ISequentialOutStream> {
 public:
  // The descriptor is borrowed: this class never closes it, and it must stay open while the stream
  // is in use.
  explicit FileOutStream(int fd) : fd_(fd) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == kIidUnknown || iid == kIidSequentialOutStream) {
      *object = static_cast<ISequentialOutStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void* data, UInt32 size, UInt32* processed) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // write may take less than asked, so the loop goes on from where it stopped: of 65536 bytes
    // with 4096 taken, the next call starts at 4096 with 61440 left. With descriptor -1 the loop
    // is skipped and the whole size is still reported as processed, so the decoder runs to its
    // end.
    for (UInt32 done = 0; done < size && fd_ >= 0;) {
      const ssize_t wrote = write(fd_, bytes + done, size - done);
      // Zero counts as failure too; otherwise `done` would not advance and the loop could spin
      // forever.
      if (wrote <= 0)
        return E_FAIL;
      done += static_cast<UInt32>(wrote);
    }
    if (processed != nullptr)
      *processed = size;
    return S_OK;
  }

 private:
  int fd_;
};

// Gives a new stream for each GetStream call, all on the one descriptor, so several items would
// land one after another in the same file.
class ExtractToFile : public ComObject<IArchiveExtractCallback> {
 public:
  explicit ExtractToFile(int fd) : fd_(fd) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == kIidUnknown || iid == kIidProgress || iid == kIidArchiveExtractCallback) {
      *object = static_cast<IArchiveExtractCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE SetTotal(UInt64 /*total*/) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetCompleted(const UInt64* /*done*/) override { return S_OK; }
  // A new object starts with count 0; the AddRef gives the receiver the one reference it must
  // release. The ask mode is ignored, so a test run gets a stream as well.
  HRESULT STDMETHODCALLTYPE GetStream(UInt32 /*index*/, ISequentialOutStream** stream,
                                      Int32 /*ask_mode*/) override {
    *stream = new FileOutStream(fd_);
    (*stream)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PrepareOperation(Int32 /*ask_mode*/) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOperationResult(Int32 op_result) override {
    result_ = op_result;
    return S_OK;
  }
  Int32 Result() const { return result_; }

 private:
  int fd_;
  // Stays -1 until a result is reported, so a run that reports none is not taken for a good one.
  Int32 result_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  orvmodule::EngineOptions options = orvmodule::DefaultEngineOptions();
  int arg = 1;
  // Flags go in pairs with their values. For "--workers 4 IN OUT", argc is 5 and arg moves from 1
  // to 3, where IN stops the loop. A lone "-" as OUT lacks the second dash and is not taken for a
  // flag.
  for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
    const std::string flag = argv[arg];
    const unsigned long long value = std::strtoull(argv[arg + 1], nullptr, 10);
    if (flag == "--workers") {
      options.workers = static_cast<unsigned>(value);
    } else if (flag == "--min-workers") {
      options.parallel_inflate_min_workers = static_cast<unsigned>(value);
    } else if (flag == "--min-bytes") {
      options.parallel_inflate_min_bytes = value;
    } else if (flag == "--memory-budget") {
      options.memory_budget_bytes = static_cast<size_t>(value);
    } else if (flag == "--chunk") {
      options.parallel_inflate_chunk_bytes = static_cast<size_t>(value);
    } else {
      std::fprintf(stderr, "unknown flag %s\n", flag.c_str());
      // Usage errors exit with 2, which keeps them apart from the 1 of a file that failed.
      return 2;
    }
  }
  if (arg + 2 != argc) {
    std::fprintf(stderr,
                 "usage: orv_gzip_engine [--workers N] [--min-workers N] "
                 "[--min-bytes BYTES] [--chunk BYTES] [--memory-budget BYTES] IN OUT\n");
    return 2;
  }
  const int in = open(argv[arg], O_RDONLY);
  struct stat info {};
  if (in < 0 || fstat(in, &info) != 0) {
    std::perror(argv[arg]);
    return 1;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  // mmap refuses a length of 0, so an empty file is passed on as a null pointer with size 0; null
  // differs from MAP_FAILED and gets through the check below.
  void* mapped = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, in, 0) : nullptr;
  if (mapped == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  const bool write_out = std::strcmp(argv[arg + 1], "-") != 0;
  // Opened only once the input is mapped, so an unreadable IN leaves an existing OUT untouched.
  // From here on its old content is gone, even if decoding fails.
  const int out = write_out ? open(argv[arg + 1], O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  if (write_out && out < 0) {
    std::perror(argv[arg + 1]);
    return 1;
  }
  int status = 1;
  {
    // The inner block destroys these objects before the input they read is unmapped and the
    // descriptor they write to is closed.
    ComPtr<IInArchive> handler(orvmodule::gzip::CreateGzipHandler(options));
    ComPtr<testsupport::MemoryInStream> stream(
        new testsupport::MemoryInStream(static_cast<const uint8_t*>(mapped), size));
    ComPtr<ExtractToFile> callback(new ExtractToFile(out));
    // Status becomes 0 only if all three hold: Extract can return S_OK for an item whose data is
    // bad, hence the look at the item's own result. Without an output file the ask mode is 1,
    // test.
    if (handler->Open(stream.Get(), &kMaxCheckStartPosition, nullptr) == S_OK &&
        handler->Extract(nullptr, UINT32_MAX, write_out ? 0 : 1, callback.Get()) == S_OK &&
        callback->Result() == kOpResultOk)
      status = 0;
    handler->Close();
  }
  if (out >= 0)
    close(out);
  if (size > 0)
    munmap(mapped, size);
  close(in);
  return status;
}
