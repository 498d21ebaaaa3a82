// Cost of the table digest the EC service block carries: the module's path (libcrypto's
// init/update/final on a 112-byte context the module gets from the pool) beside one plain call of
// libcrypto's one-shot SHA256 over the same bytes. The two should cost the same: the module adds
// nothing per byte.
#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include <cstdint>
#include <vector>

#include "module/controllers/table_digest.h"

namespace {

constexpr size_t TableSize = 1u << 20;

std::vector<uint8_t> Table() {
  std::vector<uint8_t> table(TableSize);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return table;
}

void TableDigestModulePath(benchmark::State& state) {
  const std::vector<uint8_t> table = Table();
  alignas(8) uint8_t context[Sha256ContextSize];
  uint8_t digest[Sha256DigestSize];
  for (auto _ : state) {
    benchmark::DoNotOptimize(Sha256Digest(context, table.data(), table.size(), digest));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TableSize);
}
BENCHMARK(TableDigestModulePath);

void TableDigestOneShot(benchmark::State& state) {
  const std::vector<uint8_t> table = Table();
  uint8_t digest[SHA256_DIGEST_LENGTH];
  for (auto _ : state) {
    benchmark::DoNotOptimize(SHA256(table.data(), table.size(), digest));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TableSize);
}
BENCHMARK(TableDigestOneShot);

}  // namespace
