// What the xz handler knows of the xz container itself: magic, header, padding, memory limits.
#ifndef MODULE_XZ_XZFORMAT_H_
#define MODULE_XZ_XZFORMAT_H_

#include <cstddef>
#include <cstdint>

namespace orvmodule::xz {

constexpr uint8_t kMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr size_t kStreamHeaderSize = 12;

// liblzma may use at most this much memory for one decoder, whatever a header asks for: a file
// that needs more (a dictionary over about 1 GiB) is refused as unsupported. xz -9 needs 65 MiB.
constexpr uint64_t kMemLimitStop = uint64_t{1} << 30;
// At most this many decoder threads. The threaded decoder keeps their memory (each in-flight
// block's compressed and decompressed bytes plus its dictionary) below the engine options'
// memory budget, decoding on fewer threads, or on one, where blocks are larger.
constexpr uint32_t kMaxThreads = 16;
// The index walk in Open may allocate at most this much for the indexes of all streams.
constexpr uint64_t kIndexMemLimit = uint64_t{64} << 20;

// True when `header` (kStreamHeaderSize bytes) is a valid xz stream header.
bool IsStreamHeader(const uint8_t* header);

}  // namespace orvmodule::xz

#endif  // MODULE_XZ_XZFORMAT_H_
