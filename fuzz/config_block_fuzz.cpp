// Policy tables come from the silicon code: the lookup must stay inside the table's own length.
#include <cstdint>
#include <cstring>
#include <vector>

#include "module/policy/config_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16 + 36) return 0;
  EFI_GUID wanted;
  std::memcpy(&wanted, data, sizeof(wanted));
  std::vector<uint8_t> table(data + 16, data + size);
  // The table's length field bounds the search; make it no larger than the bytes there are,
  // plus the 16-byte GUID compare of a block that starts just inside it.
  uint16_t length = 0;
  std::memcpy(&length, table.data() + 2, 2);
  if (length > table.size()) length = static_cast<uint16_t>(table.size());
  std::memcpy(table.data() + 2, &length, 2);
  table.resize(table.size() + 0x1C);  // a block header may start at the very end of the limit

  ConfigBlock* block = nullptr;
  (void)FindConfigBlock(reinterpret_cast<PolicyTable*>(table.data()), &wanted, &block);
  return 0;
}
