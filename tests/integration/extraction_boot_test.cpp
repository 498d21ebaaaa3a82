// Whole boots in which the PEI core opens the board's LZMA sections with the module's handlers:
// the default board's compressed logo decoded and converted, and each way a section can fail
// ending the graphics step's file read while the boot goes on to its report.
#include <gtest/gtest.h>

#include "module/pi/extract_handler_registry.h"
#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/report/html/report_html.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tests/integration/boot_test_support.h"

namespace {

// Returns a reference into the report, so the caller must keep the report in a named variable
// while it uses the result. The checks are EXPECT rather than ASSERT because a fatal assertion can
// only stand in a function returning void. With no extraction section or an empty call list, the
// failure is recorded and the static empty call is returned, so the caller's own checks can still
// run.
const platform::ExtractionCallReport& OnlyCall(const platform::BootReport& report) {
  static const platform::ExtractionCallReport none;
  EXPECT_TRUE(report.extraction.has_value());
  if (!report.extraction) return none;
  EXPECT_EQ(report.extraction->calls.size(), 1u);
  // Both branches are const lvalues of the same type, so the conditional yields a reference and
  // copies nothing. With several calls the size check above fails and the first one is returned.
  return report.extraction->calls.empty() ? none : report.extraction->calls.front();
}

TEST(ExtractionBoot, TheDefaultBootOpensItsLogoWithBothHandlers) {
  const platform::BootReport report = BootWith({});
  EXPECT_TRUE(report.bootErrors.empty());
  const platform::ExtractionCallReport& call = OnlyCall(report);
  EXPECT_EQ(platform::GuidText(call.file), platform::GuidText(LogoBmpFileGuid));
  EXPECT_EQ(platform::GuidText(call.section), platform::GuidText(LzmaSectionGuid));
  EXPECT_FALSE(call.largeHeader);
  EXPECT_EQ(call.getInfo, "LzmaSectionGetInfo");
  EXPECT_EQ(call.decode, "LzmaSectionDecode");
  EXPECT_EQ(call.getInfoStatus, EFI_SUCCESS);
  EXPECT_EQ(call.decodeStatus, EFI_SUCCESS);
  // The decoded stream is the raw section that holds the image.
  EXPECT_EQ(call.outputSize, platform::DefaultLogoBmp().size() + sizeof(EFI_COMMON_SECTION_HEADER));
  EXPECT_EQ(call.scratchSize, LzmaScratchSize);
  EXPECT_LT(call.inputSize, platform::DefaultLogoBmp().size()) << "the logo is stored compressed";
  ASSERT_TRUE(report.logo.has_value());
  // The logo's size leaves out the section header that the decoded output size above includes.
  EXPECT_EQ(report.logo->logoSize, platform::DefaultLogoBmp().size());
  EXPECT_EQ(report.logo->width, platform::DefaultLogoWidth);

  const std::string text = platform::ReportToText(report);
  // The sizes here are literals: 18490 is the image plus its section header, as checked above
  // through outputSize, and 65536 is the scratch size. A default logo of another size needs a new
  // number here, while the checks on the report's fields follow by themselves.
  EXPECT_NE(text.find("LzmaSectionGetInfo: Success, output 18490 bytes, scratch 65536 bytes"), std::string::npos);
  EXPECT_NE(text.find("LzmaSectionDecode: Success"), std::string::npos);
  const nlohmann::ordered_json json = platform::ReportToJson(report);
  const auto& calls = json["extraction"]["calls"];
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["fileName"], "LogoBmpFile");
  EXPECT_EQ(calls[0]["header"], "normal");
  EXPECT_EQ(calls[0]["getInfo"]["handler"], "LzmaSectionGetInfo");
  EXPECT_EQ(calls[0]["getInfo"]["outputSize"], call.outputSize);
  EXPECT_EQ(calls[0]["decode"]["handler"], "LzmaSectionDecode");
  EXPECT_EQ(calls[0]["decode"]["status"], "Success");
  EXPECT_NE(platform::ReportToHtml(report).find("LzmaSectionDecode: Success"), std::string::npos);
}

TEST(ExtractionBoot, TheLargeHeaderFormDecodesTheSame) {
  const platform::BootReport report = BootWith({"file-lzma:logo=large"});
  const platform::ExtractionCallReport& call = OnlyCall(report);
  EXPECT_TRUE(call.largeHeader);
  EXPECT_EQ(call.decodeStatus, EFI_SUCCESS);
  ASSERT_TRUE(report.logo.has_value());
  EXPECT_EQ(report.logo->width, platform::DefaultLogoWidth);
  EXPECT_EQ(report.logo->height, platform::DefaultLogoHeight);
}

TEST(ExtractionBoot, AFailingSectionEndsTheLogoReadAndTheBootGoesOn) {
  struct Case {
    const char* carriage;
    // False means no handler was found for the section; getInfo is then not compared, and its 0 in
    // the table is only a filler.
    bool handler;
    EFI_STATUS getInfo;
    // Whether the decode handler was called, not whether it succeeded: the corrupt section has
    // true here and still ends in EFI_INVALID_PARAMETER.
    bool decoded;
    EFI_STATUS status;
  };
  // The rows fail at successive points. Damaged or truncated data passes the get-info handler and
  // fails in the decode, an unknown size is refused by get-info so the decode is not called, and
  // another GUID finds no handler at all.
  const Case cases[] = {
      {"corrupt", true, EFI_SUCCESS, true, EFI_INVALID_PARAMETER},
      {"large,truncated", true, EFI_SUCCESS, true, EFI_INVALID_PARAMETER},
      {"unknown-size", true, EFI_UNSUPPORTED, false, EFI_UNSUPPORTED},
      {"other-guid", false, 0, false, EFI_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carriage);
    const platform::BootReport report = BootWith({std::string("file-lzma:logo=") + c.carriage});
    const platform::ExtractionCallReport& call = OnlyCall(report);
    EXPECT_EQ(call.handlerFound, c.handler);
    if (c.handler) {
      EXPECT_EQ(call.getInfoStatus, c.getInfo);
    }
    EXPECT_EQ(call.decodeCalled, c.decoded);
    EXPECT_EQ(call.status, c.status);
    // The graphics step finds no logo and goes on; the boot reaches the end of PEI.
    ASSERT_TRUE(report.logo.has_value());
    EXPECT_EQ(report.logo->conversion, platform::LogoConversion::NoLogoFile);
    EXPECT_EQ(report.logo->logoData, 0u);
    EXPECT_EQ(report.logo->width, 0u);
    EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success");
    EXPECT_NE(platform::ReportToText(report).find(platform::StatusName(c.status)), std::string::npos);
  }
}

// OnlyCall would fail here, since it expects exactly one call. The extraction section must still
// be present, with an empty list.
TEST(ExtractionBoot, AnUncompressedLogoOpensNothing) {
  const platform::BootReport report = BootWith({"file-lzma:logo=none"});
  ASSERT_TRUE(report.extraction.has_value());
  EXPECT_TRUE(report.extraction->calls.empty());
  ASSERT_TRUE(report.logo.has_value());
  EXPECT_EQ(report.logo->width, platform::DefaultLogoWidth);
}

}  // namespace
