// One item of a boot report as its text names it: the words of the text comparison and of the
// comparison page, which show the same items side by side.
#pragma once

#include <cstdint>
#include <string>

#include "platform/report/model/boot_report.h"

namespace platform {

std::string DescribeItem(const HobReport& hob);
std::string DescribeItem(const PpiReport& ppi);
std::string DescribeItem(const NotificationReport& notification);
std::string DescribeItem(const PcdWriteReport& write);
std::string DescribeItem(const MsrWriteReport& write);
std::string DescribeItem(const CallbackStatusReport& run);
std::string DescribeItem(uint32_t postCode);
std::string DescribeItem(const std::string& text);
std::string DescribeItem(const GpioPadReport& pad);
std::string DescribeItem(const PciInterruptEntryReport& entry);
std::string DescribeItem(const GpioLockCounts& counts);
std::string DescribeItem(const SubsystemIdReport& entry);
std::string DescribeItem(const HookReport& hook);
std::string DescribeItem(const ExtractionHandlerReport& handler);
// The section, the handlers called and what each gave, on one line.
std::string DescribeItem(const ExtractionCallReport& call);
std::string DescribeItem(const EcServiceCall& call);
std::string DescribeItem(const CrashLogEntryReport& copy);

}  // namespace platform
