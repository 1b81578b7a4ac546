// The benchmark's input: mixed text and binary, and its compressed forms made by the real tools.
#ifndef BENCH_MODULE_BENCHDATA_H_
#define BENCH_MODULE_BENCHDATA_H_

#include <cstdint>
#include <string>
#include <vector>

namespace modulebench {

// `size` deterministic bytes: runs of word text, of structured binary records (counters and
// small deltas, as in tables and executables) and of random bytes, in about 60/30/10 shares.
std::vector<uint8_t> MakeMixedData(size_t size);

// The data compressed by `command` (reading standard input, writing standard output), kept in
// `folder` under `name` so that later runs skip the slow compression.
std::vector<uint8_t> Compressed(const std::string& folder, const std::string& name,
                                const std::string& command, const std::vector<uint8_t>& data);

}  // namespace modulebench

#endif  // BENCH_MODULE_BENCHDATA_H_
