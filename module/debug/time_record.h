// The leading fields of a UEFI time record, as far as "%t" prints them.
#pragma once

#include <cstddef>
#include <cstdint>

struct TimeRecord {
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
};
static_assert(offsetof(TimeRecord, Year) == 0);
static_assert(offsetof(TimeRecord, Month) == 2);
static_assert(offsetof(TimeRecord, Day) == 3);
static_assert(offsetof(TimeRecord, Hour) == 4);
static_assert(offsetof(TimeRecord, Minute) == 5);
