// The SHA-256 the module's image carries, run as the image runs it: libcrypto's SHA-256 objects
// from the static library with the module's constant capability words and wipe routine in place
// of the library's start-up code, so the block function takes its baseline IA-32 path. This
// program links no other libcrypto code; the capability words lie in read-only memory here too, so
// a library write to them would fault. Peers: the FIPS 180-4 example digests and sha256sum.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "module/controllers/table_digest.h"

extern "C" const unsigned int OPENSSL_ia32cap_P[4];

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += fmt::format("{:02x}", bytes[i]);
  return text;
}

std::string ModuleDigest(const std::vector<uint8_t>& data) {
  alignas(8) uint8_t context[Sha256ContextSize];
  uint8_t digest[Sha256DigestSize] = {};
  if (!Sha256Digest(context, data.data(), data.size(), digest)) return "failed";
  return Hex(digest, sizeof(digest));
}

std::string Sha256sum(const std::vector<uint8_t>& data) {
  const std::string path = fmt::format("/tmp/peisim-sha256-baseline-{}", ::getpid());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  FILE* pipe = popen(fmt::format("sha256sum '{}'", path).c_str(), "r");
  char line[256] = {};
  const bool read = pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr;
  if (pipe != nullptr) pclose(pipe);
  std::remove(path.c_str());
  return read ? std::string(line).substr(0, 64) : std::string();
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Sha256Baseline, RunsWithTheConstantCapabilityWordsOfTheImage) {
  for (unsigned word : OPENSSL_ia32cap_P) EXPECT_EQ(word, 0u);
}

TEST(Sha256Baseline, GivesTheFips180Examples) {
  struct Case {
    std::vector<uint8_t> message;
    const char* digest;
  };
  const Case cases[] = {
      {Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Bytes(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::vector<uint8_t>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(ModuleDigest(c.message), c.digest);
  }
}

TEST(Sha256Baseline, AgreesWithSha256sumAroundTheBlockAndPaddingEdges) {
  for (const size_t length : {1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 0x1FF1u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>((i * 131) ^ (i >> 8));
    EXPECT_EQ(ModuleDigest(data), Sha256sum(data));
  }
}

}  // namespace
