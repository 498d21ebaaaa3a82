#include "platform/report/model/policy_changes.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "platform/firmware/policy_defaults.h"
#include "platform/report/model/board_step_writes.h"
#include "platform/report/model/policy_fields.h"
#include "platform/report/model/policy_sources.h"

namespace platform {
namespace {

// The catalogue's blocks by their place in it.
size_t CatalogueIndex(const EFI_GUID& guid) {
  for (size_t i = 0; i < std::size(ConfigBlockCatalogue); ++i)
    if (std::memcmp(ConfigBlockCatalogue[i].Guid, &guid, sizeof(EFI_GUID)) == 0) return i;
  return std::size(ConfigBlockCatalogue);
}

// The silicon defaults depend on the catalogue alone: each thread lays a block's down once.
const PolicyBlockImage& DefaultImageOf(size_t index) {
  thread_local std::vector<std::optional<PolicyBlockImage>> images(std::size(ConfigBlockCatalogue));
  std::optional<PolicyBlockImage>& image = images[index];
  if (!image) image = DefaultBlockImage(ConfigBlockCatalogue[index]);
  return *image;
}

std::vector<PolicyChangeReport> BlockChanges(PolicyStage stage, const PolicyBlockReport& block, size_t index) {
  const PolicyBlockImage& defaults = DefaultImageOf(index);
  std::vector<PolicyChangeReport> changes;
  for (const PolicyField& field : ChangedFields(defaults.bytes, block.bytes, BlockFieldLayout(block.guid))) {
    PolicyChangeReport change{stage, block.name, field.offset, field.width, FieldValue(defaults.bytes, field.offset, field.width),
                              FieldValue(block.bytes, field.offset, field.width),
                              PolicyFieldSources(stage, block.guid, field.offset, field.width), std::nullopt,
                              BoardStepOverwrite::None};
    if (!change.sources.empty()) change.boardStep = BoardStepOverwriteOf(stage, block.guid, field.offset, field.width);
    changes.push_back(std::move(change));
  }
  return changes;
}

// A block's changes follow from its stage, name and bytes alone, and the boots of a sweep leave
// most blocks as the boot before did: each thread keeps the last answer for each catalogue block.
struct LastBlockChanges {
  bool known = false;
  PolicyStage stage = PolicyStage::PreMem;
  std::string name;
  std::vector<uint8_t> bytes;
  std::vector<PolicyChangeReport> changes;
};

void AddBlockChanges(PolicyStage stage, const PolicyBlockReport& block, std::vector<PolicyChangeReport>& changes) {
  const size_t index = CatalogueIndex(block.guid);
  if (index == std::size(ConfigBlockCatalogue)) return;
  thread_local std::vector<LastBlockChanges> lastOf(std::size(ConfigBlockCatalogue));
  LastBlockChanges& last = lastOf[index];
  if (!last.known || last.stage != stage || last.name != block.name || last.bytes != block.bytes) {
    last.changes = BlockChanges(stage, block, index);
    last.known = true;
    last.stage = stage;
    last.name = block.name;
    last.bytes = block.bytes;
  }
  changes.insert(changes.end(), last.changes.begin(), last.changes.end());
}

}  // namespace

std::vector<PolicyChangeReport> PolicyChanges(const PolicyReport& policy) {
  std::vector<PolicyChangeReport> changes;
  for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem})
    for (const PolicyBlockReport& block : policy.Table(stage)) AddBlockChanges(stage, block, changes);
  return changes;
}

}  // namespace platform
