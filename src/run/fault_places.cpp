/*
 * Ties each named fault place to a segment and offset, so that an I/O check can carry a fixed
 * address. GuardAt is the outermost step: it has Guarded build the check from what AddressOf finds
 * in the table, then passes it to the I/O state's Conclude.
 */
#include "run/fault_places.h"

#include <array>

namespace lc {

namespace {

struct PlaceEntry {
  FaultPlace place;
  FaultAddress address;
};

// Each place has one row, and the search compares places rather than positions, so the order of
// rows is free. LogRead, for example, yields segment 0x0B7C and offset 0x01A8.
constexpr std::array kPlaces{
    PlaceEntry{FaultPlace::SettingsDialogReadDirectory, {0x0A21, 0x0157}},
    PlaceEntry{FaultPlace::SettingsDialogReadBulletin, {0x0A21, 0x01C3}},
    PlaceEntry{FaultPlace::SettingsCreate, {0x0A21, 0x0214}},
    PlaceEntry{FaultPlace::SettingsWriteDirectory, {0x0A21, 0x0239}},
    PlaceEntry{FaultPlace::SettingsWriteBulletin, {0x0A21, 0x0262}},
    PlaceEntry{FaultPlace::SettingsClose, {0x0A21, 0x027E}},
    PlaceEntry{FaultPlace::TallyCreate, {0x0B7C, 0x0043}},
    PlaceEntry{FaultPlace::LogRead, {0x0B7C, 0x01A8}},
    PlaceEntry{FaultPlace::LogClose, {0x0B7C, 0x0205}},
    PlaceEntry{FaultPlace::BulletinReadTally, {0x0C02, 0x0912}},
    PlaceEntry{FaultPlace::BulletinTallyAtEnd, {0x0C02, 0x08E7}},
    PlaceEntry{FaultPlace::BulletinWriteAns, {0x0C02, 0x0386}},
    PlaceEntry{FaultPlace::BulletinWriteMsg, {0x0C02, 0x05D1}},
    PlaceEntry{FaultPlace::BulletinCloseMsg, {0x0C02, 0x0C4B}},
    PlaceEntry{FaultPlace::BulletinCloseAns, {0x0C02, 0x0C5E}},
    PlaceEntry{FaultPlace::DivisionByZero, {0x0000, 0x0000}},
    PlaceEntry{FaultPlace::SettingsDialogTitle, {0x0A21, 0x00B6}},
    PlaceEntry{FaultPlace::SettingsDialogNotice, {0x0A21, 0x0104}},
    PlaceEntry{FaultPlace::SettingsDialogPromptDirectory, {0x0A21, 0x0139}},
    PlaceEntry{FaultPlace::SettingsDialogPromptBulletin, {0x0A21, 0x01A5}},
    PlaceEntry{FaultPlace::BbsConfigMessage, {0x0A9C, 0x00F2}},
    PlaceEntry{FaultPlace::SysopLogMessage, {0x0A9C, 0x01B7}},
};

}  // namespace

FaultAddress AddressOf(FaultPlace place) {
  for (const PlaceEntry& entry : kPlaces) {
    if (entry.place == place) return entry.address;
  }
  // A place without a row gets the same zero address as DivisionByZero, so callers cannot tell the
  // two apart.
  return {0, 0};
}

IoCheck Guarded(FaultPlace place) {
  const FaultAddress address = AddressOf(place);
  return IoCheck{IoKind::Guarded, address.segment, address.offset};
}

void GuardAt(IoState& io, FaultPlace place) {
  io.Conclude(Guarded(place));
}

}  // namespace lc
