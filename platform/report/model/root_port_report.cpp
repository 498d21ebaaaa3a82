/*
 * Gives each root-port finding the fixed words that reports print for it.
 */
#include "platform/report/model/root_port_report.h"

namespace platform {

std::string_view RootPortFindingName(RootPortFinding finding) {
  switch (finding) {
    case RootPortFinding::AtOnce: return "at once";
    case RootPortFinding::AfterRetrain: return "after retrain";
    case RootPortFinding::AfterSpeedChange: return "after speed change";
    case RootPortFinding::AfterSecondRetrain: return "after second retrain";
    case RootPortFinding::Never: return "never";
  }
  // Reached just for a value outside the enumeration, since the cases return for every enumerator.
  return "?";
}

}  // namespace platform
