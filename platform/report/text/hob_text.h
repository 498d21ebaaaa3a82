// The HOB part of the text report: each HOB the module made with its fields decoded by name where
// the report knows its layout (hob_decoding), the bytes of the others as a dump in which runs of
// one repeated byte fold into a line. The JSON report keeps every HOB's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/model/boot_report.h"

namespace platform {

std::string HobsToText(const std::vector<HobReport>& hobs);

// The decoded fields of one HOB, one line each, every line starting with indent; empty for a HOB
// the report does not decode.
std::string HobFieldsText(const HobReport& hob, const char* indent);

// A hex dump, sixteen bytes a line, whose runs of whole lines of one byte value fold into
// "0030-018F: AF x 352".
std::string HexDumpFolded(const std::vector<uint8_t>& bytes, const char* indent);

// "present, initialized, uncacheable (0x403)": resource attribute bits by their PI names.
std::string ResourceAttributesText(uint32_t attributes);

}  // namespace platform
