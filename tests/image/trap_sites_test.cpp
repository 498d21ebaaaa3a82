// The trap sites of the image the build linked are the non-faulting processor instructions of the
// target backend's operations, each in its operation, and nothing else; the loaded copy holds a
// trap of the instruction's length at each.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/board/module_image_symbols.h"
#include "platform/image/loaded_module_image.h"
#include "platform/image/pe32_loader.h"

namespace {

namespace fs = std::filesystem;

struct ExpectedSite {
  platform::TrapSiteKind kind;
  const char* function;  // the target backend operation it lies in
  uint8_t length;
};

TEST(TrapSites, OfTheLinkedImageAreTheBackendsNonFaultingInstructions) {
  const platform::LoadedModuleImage loaded(platform::ReadPe32ImageFile((fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.efi").string()));
  const ExpectedSite expected[] = {
      {platform::TrapSiteKind::Cpuid, "Cpuid", 2},
      {platform::TrapSiteKind::Sidt, "ReadIdtBase", 5},
      {platform::TrapSiteKind::Pushfd, "ReadEflags", 1},
      {platform::TrapSiteKind::Pause, "CpuPause", 2},
  };
  const std::vector<platform::TrapSite>& sites = loaded.Sites();
  ASSERT_EQ(sites.size(), std::size(expected));
  for (size_t i = 0; i < sites.size(); ++i) {
    SCOPED_TRACE(expected[i].function);
    const std::optional<uint32_t> function = platform::ModuleImageFunctionOffset(expected[i].function);
    ASSERT_TRUE(function.has_value());
    EXPECT_EQ(sites[i].kind, expected[i].kind);
    EXPECT_EQ(sites[i].length, expected[i].length);
    // Within the few instructions of the operation's body.
    EXPECT_GE(sites[i].offset, *function);
    EXPECT_LT(sites[i].offset, *function + 0x20);
    // The loaded copy holds the trap, of the instruction's length.
    const auto* placed = reinterpret_cast<const uint8_t*>(uintptr_t{loaded.LoadAddress() + sites[i].offset});
    EXPECT_EQ(placed[0], sites[i].length == 1 ? platform::Int3 : platform::Ud2[0]);
  }
}

}  // namespace
