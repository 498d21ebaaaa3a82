// The ROM check itself: each fault it exists for, planted in a copy of the module, must fail it
// with a message that names the fault, built by either compiler the build makes an image with.
// The copy is checked exactly as the build's module is.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

struct Fault {
  const char* name;
  const char* file;      // relative to the copy's top; written, or removed when text is null
  const char* text;
  const char* message;   // part of what the check must print
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

const Fault Faults[] = {
    {"WrittenGlobal", "module/debug/planted_fault.cpp", "int PlantedCounter = 1;\nint BumpPlanted() { return ++PlantedCounter; }\n",
     "section .data holds"},
    {"ZeroFilledGlobal", "module/debug/planted_fault.cpp", "int PlantedCounter;\nint BumpPlanted() { return ++PlantedCounter; }\n",
     "section .bss holds"},
    // Its value comes from a register, so the compiler cannot fold it into constant data.
    {"StaticConstructor", "module/debug/planted_fault.cpp",
     "#include \"module/core/hw_access.h\"\nstruct Planted { uint32_t v; Planted() : v(MemRead32(0xFED00000)) {} };\n"
     "const Planted planted;\nuint32_t PlantedValue() { return planted.v; }\n",
     "init_array"},
    {"CLibraryCall", "module/debug/planted_fault.cpp",
     "extern \"C\" int puts(const char*);\nint SayPlanted() { return puts(\"planted\"); }\n", "puts"},
    // Without the module's constant capability words, libcrypto's SHA-256 brings them as a
    // zero-filled common symbol: 16 writable bytes in the image.
    {"LibraryStateLeftWritable", "module/controllers/sha256_library_ia32.cpp",
     "#include <cstddef>\nextern \"C\" void OPENSSL_cleanse(void* b, size_t n) {\n"
     "  for (size_t i = 0; i < n; ++i) static_cast<volatile unsigned char*>(b)[i] = 0;\n}\n",
     ".bss holds 16 bytes"},
    // Without the module's wipe routine the link pulls in the library's processor-identification
    // object, whose start-up code needs the C library.
    {"LibraryStartUpCode", "module/controllers/sha256_library_ia32.cpp", nullptr, "undefined reference"},
};

struct Compiler {
  const char* name;
  const char* cxx;  // the CXX of scripts/module_image.sh
};

void PrintTo(const Compiler& compiler, std::ostream* out) { *out << compiler.name; }

const Compiler Compilers[] = {{"Gcc", "g++"}, {"Clang", "clang++"}};

class RomCheckFaults : public ::testing::TestWithParam<std::tuple<Fault, Compiler>> {
 protected:
  void SetUp() override {
    fs::create_directories(tree);
    fs::copy("module", tree / "module", fs::copy_options::recursive);
    fs::copy("scripts", tree / "scripts", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(tree); }

  const fs::path tree =
      fs::temp_directory_path() / fmt::format("peisim-rom-check-{}-{}-{}", std::get<0>(GetParam()).name,
                                              std::get<1>(GetParam()).name, ::getpid());
};

TEST_P(RomCheckFaults, FailsTheCheckNamingTheFault) {
  const auto& [fault, compiler] = GetParam();
  if (fault.text == nullptr) {
    ASSERT_TRUE(fs::remove(tree / fault.file));
  } else {
    std::ofstream(tree / fault.file) << fault.text;
  }
  const std::string command =
      fmt::format("JOBS=2 CXX={} '{}/scripts/rom_check.sh' '{}/out' 2>&1", compiler.cxx, tree.string(), tree.string());
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_NE(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find(fault.message), std::string::npos) << output;
  EXPECT_EQ(output.find("rom-check: passed"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Planted, RomCheckFaults,
                         ::testing::Combine(::testing::ValuesIn(Faults), ::testing::ValuesIn(Compilers)),
                         [](const testing::TestParamInfo<RomCheckFaults::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
