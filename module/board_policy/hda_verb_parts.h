// The board's verb parts for its Realtek ALC256 codec, as constant data: the main part (pin
// wiring and the codec's analog tuning) in two forms told apart by the strap that says whether
// node 0x13 carries the fixed microphone, and the optional parts that board settings switch on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/board/gpio_groups.h"
#include "module/board_policy/board_subsystem_id.h"

inline constexpr uint32_t BoardCodecId = 0x10EC0256;

// ---- Verb encodings (codec address 0 throughout) ----
constexpr uint32_t Verb12(uint32_t node, uint32_t verb, uint32_t payload) {
  return (node << 20) | (verb << 8) | payload;
}
constexpr uint32_t Verb4(uint32_t node, uint32_t verb, uint32_t payload) {
  return (node << 20) | (verb << 16) | payload;
}

inline constexpr uint32_t SetSubsystemIdVerb = 0x720;       // 0x720..0x723, bytes 0..3
inline constexpr uint32_t SetConfigDefaultVerb = 0x71C;     // 0x71C..0x71F, bytes 0..3
inline constexpr uint32_t CodecResetVerb = 0x7FF;           // function reset of the audio group
inline constexpr uint32_t SetCoefficientIndexVerb = 0x5;
inline constexpr uint32_t SetProcessingCoefficientVerb = 0x4;

inline constexpr uint32_t AudioFunctionNode = 0x01;
inline constexpr uint32_t VendorCoefficientNode = 0x20;
inline constexpr uint32_t NotConnectedPin = 0x411111F0;

struct PinConfigRow {
  uint8_t Node;
  uint32_t Value;
};

struct CoefficientRow {
  uint8_t Node;
  uint8_t Index;
  uint16_t Value;
};

inline constexpr uint32_t MicrophonePinNode = 0x13;
inline constexpr uint32_t MicrophonePinStrapHigh = NotConnectedPin;
inline constexpr uint32_t MicrophonePinStrapLow = 0xB8A61140;  // fixed microphone input

// Node 0x13 is a placeholder: the strap decides its value.
inline constexpr PinConfigRow MainPinConfigs[] = {
    {0x12, 0xB7A60130}, {0x13, 0},          {0x14, 0x90170110}, {0x18, NotConnectedPin}, {0x19, NotConnectedPin},
    {0x1A, NotConnectedPin}, {0x1B, 0x40000000}, {0x1D, 0x41600001}, {0x1E, 0x421212F2}, {0x21, 0x02211020},
};

inline constexpr CoefficientRow MainCoefficients[] = {
    {0x20, 0x40, 0x9800}, {0x20, 0x34, 0x023C}, {0x20, 0x3C, 0x0354}, {0x20, 0x3C, 0x0314}, {0x20, 0x38, 0x3901},
    {0x20, 0x45, 0xC489}, {0x20, 0x16, 0x0C50}, {0x20, 0x12, 0xEBC2}, {0x20, 0x13, 0x401D}, {0x20, 0x16, 0x4E50},
    {0x20, 0x37, 0xFE15}, {0x20, 0x10, 0x0020}, {0x20, 0x30, 0x8000}, {0x20, 0x30, 0x8000}, {0x57, 0x03, 0x0DA3},
    {0x20, 0x46, 0x0004}, {0x20, 0x1B, 0x0A4B}, {0x20, 0x08, 0x6A6C}, {0x20, 0x09, 0xE003}, {0x20, 0x0A, 0x7770},
    {0x20, 0x0D, 0xA020}, {0x20, 0x05, 0x0700}, {0x20, 0x0C, 0x01EF}, {0x20, 0x0C, 0x01EF}, {0x53, 0x00, 0x201A},
    {0x53, 0x1D, 0x0800}, {0x53, 0x1E, 0x0800}, {0x53, 0x03, 0x1EF8}, {0x53, 0x04, 0x0000}, {0x54, 0x00, 0x2000},
    {0x54, 0x1D, 0x0800}, {0x54, 0x1E, 0x0800}, {0x54, 0x03, 0x1EF8}, {0x54, 0x04, 0x0000}, {0x53, 0x00, 0xE01A},
    {0x53, 0x00, 0xE01A},
};

inline constexpr size_t MainPartVerbCount = 4 + 4 + 4 * std::size(MainPinConfigs) + 2 * std::size(MainCoefficients);
static_assert(MainPartVerbCount == 120);

namespace hda_verb_parts_detail {

template <size_t N>
struct VerbWriter {
  std::array<uint32_t, N> Verbs{};
  size_t At = 0;
  constexpr void Put(uint32_t verb) { Verbs[At++] = verb; }
  constexpr void PinConfig(uint32_t node, uint32_t value) {
    for (uint32_t byte = 0; byte < 4; ++byte) Put(Verb12(node, SetConfigDefaultVerb + byte, (value >> (8 * byte)) & 0xFF));
  }
  constexpr void Coefficient(uint32_t node, uint32_t index, uint32_t value) {
    Put(Verb4(node, SetCoefficientIndexVerb, index));
    Put(Verb4(node, SetProcessingCoefficientVerb, value));
  }
};

constexpr std::array<uint32_t, MainPartVerbCount> MainPart(uint32_t microphonePin) {
  VerbWriter<MainPartVerbCount> w;
  for (uint32_t byte = 0; byte < 4; ++byte)
    w.Put(Verb12(AudioFunctionNode, SetSubsystemIdVerb + byte, (BoardCodecSubsystemId >> (8 * byte)) & 0xFF));
  for (int i = 0; i < 4; ++i) w.Put(Verb12(AudioFunctionNode, CodecResetVerb, 0));
  for (const PinConfigRow& row : MainPinConfigs)
    w.PinConfig(row.Node, row.Node == MicrophonePinNode ? microphonePin : row.Value);
  for (const CoefficientRow& row : MainCoefficients) w.Coefficient(row.Node, row.Index, row.Value);
  return w.Verbs;
}

constexpr std::array<uint32_t, 8> SpeakerAmpPart() {
  VerbWriter<8> w;
  w.Coefficient(VendorCoefficientNode, 0x36, 0x7717);
  w.Coefficient(VendorCoefficientNode, 0x36, 0x7717);
  w.Put(0x01470740);  // node 0x14 pin widget control: output enabled
  w.Put(0x0143B000);  // node 0x14 amplifier: output, both channels, unmuted at gain 0
  w.Put(0x01470C02);  // node 0x14 EAPD on: the speaker amplifier is powered from it
  w.Put(0x01470C02);
  return w.Verbs;
}

constexpr std::array<uint32_t, 8> NoSpeakerPart() {
  VerbWriter<8> w;
  w.PinConfig(0x14, NotConnectedPin);
  w.Coefficient(VendorCoefficientNode, 0x0C, 0x05EF);
  w.Coefficient(VendorCoefficientNode, 0x0C, 0x05EF);
  return w.Verbs;
}

constexpr std::array<uint32_t, 12> NoMicrophonePart() {
  VerbWriter<12> w;
  w.PinConfig(0x12, NotConnectedPin);
  w.PinConfig(0x13, NotConnectedPin);
  w.Coefficient(VendorCoefficientNode, 0x0D, 0xA060);
  w.Coefficient(VendorCoefficientNode, 0x05, 0x3F00);
  return w.Verbs;
}

}  // namespace hda_verb_parts_detail

// Verb part 0, strap pad high (A) or low (B).
inline constexpr std::array<uint32_t, MainPartVerbCount> MainVerbPartA =
    hda_verb_parts_detail::MainPart(MicrophonePinStrapHigh);
inline constexpr std::array<uint32_t, MainPartVerbCount> MainVerbPartB =
    hda_verb_parts_detail::MainPart(MicrophonePinStrapLow);
// Verb part 1, always: the internal speaker pin's amplifier and EAPD.
inline constexpr std::array<uint32_t, 8> SpeakerVerbPart = hda_verb_parts_detail::SpeakerAmpPart();
// Verb part 2, setting 0x673 = 0: the board has no internal speaker on node 0x14.
inline constexpr std::array<uint32_t, 8> NoSpeakerVerbPart = hda_verb_parts_detail::NoSpeakerPart();
// Verb part 3, setting 0x613 = 0: the board has no internal microphones on nodes 0x12 and 0x13.
inline constexpr std::array<uint32_t, 12> NoMicrophoneVerbPart = hda_verb_parts_detail::NoMicrophonePart();
// Verb part 4: reserved for a board variant; its one word marks it empty.
inline constexpr uint32_t AbsentVerbPartMark = 0xFFFFFFFF;
inline constexpr uint32_t SpareVerbPart[] = {AbsentVerbPartMark};

inline constexpr uint32_t NoMicrophoneSetting = 0x613;
inline constexpr uint32_t NoSpeakerSetting = 0x673;
// The strap pad (group value 0x0706, pad 3, in the board-table form: pad 0x07060003) that is high on
// boards without the fixed microphone on node 0x13.
inline constexpr BoardPadRef MicrophoneStrapPad{0x00030706};
