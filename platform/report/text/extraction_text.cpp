#include "platform/report/text/extraction_text.h"

#include "platform/report/text/report_format.h"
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
    Line(out, "  {}: decode {}, get-info {}", Named(handler.guidName, handler.guid), handler.decode, handler.getInfo);
  Line(out, "  LZMA sections announced: {}", extraction->lzmaAnnounced ? "yes" : "no");
  return out;
}

}  // namespace platform
