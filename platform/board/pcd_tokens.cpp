/*
 * Finds a token's row by scanning PcdTokens from the start.
 */
#include "platform/board/pcd_tokens.h"

namespace platform {

const PcdToken* FindPcdToken(uint32_t token) {
  for (const auto& row : PcdTokens)
    if (row.token == token) return &row;
  return nullptr;
}

}  // namespace platform
