// The digest the module puts into EcServiceBlock, checked against the system's sha256sum over
// the same table bytes written to a file.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "module/controllers/ec_service_block.h"
#include "module/pi/ec_service.h"
#include "module/pi/guids.h"
#include "module/policy/policy_fixture.h"

namespace {

// Returns the 64 hex digits sha256sum prints for the bytes, or an empty string when the pipe
// cannot be opened or gives no line.
std::string Sha256sumOf(const std::vector<uint8_t>& bytes, const std::string& path) {
  {
    // The inner block closes the stream, so all bytes are in the file before sha256sum reads it.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  FILE* pipe = popen(fmt::format("sha256sum '{}'", path).c_str(), "r");
  if (pipe == nullptr) return {};
  char line[256] = {};
  const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
  pclose(pipe);
  std::remove(path.c_str());
  return read ? std::string(line).substr(0, 64) : std::string();
}

TEST(TableDigestConformance, DigestMatchesSha256sum) {
  // Lengths around the 64-byte block and its 55-byte padding limit, and a table of several KiB.
  const uint32_t lengths[] = {4, 55, 56, 63, 64, 65, 119, 120, 0x200, 0x1FF1};
  for (const uint32_t length : lengths) {
    SCOPED_TRACE(length);
    policy_test::PolicyPlatform platform;
    // The buffer is longer than the hashed length, 0x300 bytes for a length of 4, so a digest that
    // ran past the length would differ.
    std::vector<uint8_t> data(std::max<uint32_t>(length, 0x2F8) + 8);
    // The shifted term keeps the pattern from repeating every 256 bytes.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 131) ^ (i >> 8));
    // The table states its own length in its first four bytes, low byte first: 0x1FF1 is stored as
    // F1 1F 00 00. These bytes are hashed too.
    for (unsigned i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(length >> (8 * i));
    ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, data), nullptr);
    ASSERT_EQ(platform.Run([] { return FillEcServiceBlock(); }), EFI_SUCCESS);

    std::string digest;
    const std::vector<uint8_t> block = platform.Block(EcServiceBlockGuid);
    for (size_t i = 0; i < EcBlockDigestSize; ++i) digest += fmt::format("{:02x}", block[EcBlockDigest + i]);
    const std::vector<uint8_t> table(data.begin(), data.begin() + length);
    const std::string expected =
        Sha256sumOf(table, fmt::format("{}/peisim-table-digest-{}.bin", ::testing::TempDir(), length));
    // Tells a sha256sum that gave no output apart from a wrong digest.
    ASSERT_EQ(expected.size(), 64u) << "sha256sum did not run";
    EXPECT_EQ(digest, expected);
  }
}

}  // namespace
