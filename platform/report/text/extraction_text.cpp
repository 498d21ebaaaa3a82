/*
 * Turns the optional extraction report into a text section: the registry's handlers first, then a
 * block for each opened section. A block follows the order of extraction, get-info and then
 * decode, and ends at the step that failed, so its last line tells how far that section got.
 */
#include "platform/report/text/extraction_text.h"

#include "platform/report/text/report_format.h"
#include "platform/report/text/report_item_text.h"
#include "platform/text/guid_text.h"

namespace platform {

std::string ExtractionToText(const std::optional<ExtractionReport>& extraction) {
  std::string out;
  Section(out, "Section extraction handlers");
  if (!extraction) {
    Line(out, "  (no registry)");
    return out;
  }
  Line(out, "  {} registered", extraction->count);
  for (const ExtractionHandlerReport& handler : extraction->handlers)
    Line(out, "  {}", DescribeItem(handler));
  Line(out, "  LZMA sections announced: {}", extraction->lzmaAnnounced ? "yes" : "no");
  Line(out, "  Sections the PEI core opened: {}", extraction->calls.size());
  for (const ExtractionCallReport& call : extraction->calls) {
    Line(out, "    file {}: section {}, {} header, {} bytes", Named(call.fileName, call.file),
         Named(call.sectionName, call.section), call.largeHeader ? "large" : "normal", call.inputSize);
    // Without a handler there is no get-info or decode result to show, so the block ends with the
    // call's overall status.
    if (!call.handlerFound) {
      Line(out, "      no handler registered for the section: {}", StatusName(call.status));
      continue;
    }
    if (EFI_ERROR(call.getInfoStatus))
      Line(out, "      {}: {}", call.getInfo, StatusName(call.getInfoStatus));
    else
      Line(out, "      {}: {}, output {} bytes, scratch {} bytes, attributes {:#06x}", call.getInfo,
           StatusName(call.getInfoStatus), call.outputSize, call.scratchSize, call.attributes);
    // When get-info failed, neither branch runs, because the line above already gives the reason;
    // a success without a decode call is reported as missing memory.
    if (call.decodeCalled)
      Line(out, "      {}: {}", call.decode, StatusName(call.decodeStatus));
    else if (!EFI_ERROR(call.getInfoStatus))
      Line(out, "      no memory for the output and scratch: {}", StatusName(call.status));
  }
  return out;
}

}  // namespace platform
