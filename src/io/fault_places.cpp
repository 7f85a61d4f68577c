/*
 * Turns a fault place into the segment and offset that the run-time error report names, through
 * one switch that keeps no state. No two cases share a pair, so the address of a place leads back
 * to that place alone.
 */
#include "io/fault_places.h"

namespace lc {

// A switch with no default: the build (-Werror=switch) stops when a place
// has no address.
FaultAddress AddressOf(FaultPlace place) {
  switch (place) {
    // FaultPlace{} has this value too, and the Unguarded check carries it. IoState::Conclude
    // passes a place on only for guarded checks, so that use never reaches a report.
    case FaultPlace::SettingsDialogReadDirectory:
      return {0x0A21, 0x0157};
    case FaultPlace::SettingsDialogReadBulletin:
      return {0x0A21, 0x01C3};
    case FaultPlace::SettingsCreate:
      return {0x0A21, 0x0214};
    case FaultPlace::SettingsWriteDirectory:
      return {0x0A21, 0x0239};
    case FaultPlace::SettingsWriteBulletin:
      return {0x0A21, 0x0262};
    case FaultPlace::SettingsClose:
      return {0x0A21, 0x027E};
    case FaultPlace::TallyCreate:
      return {0x0B7C, 0x0043};
    case FaultPlace::LogRead:
      return {0x0B7C, 0x01A8};
    case FaultPlace::LogClose:
      return {0x0B7C, 0x0205};
    case FaultPlace::BulletinReadTally:
      return {0x0C02, 0x0912};
    case FaultPlace::BulletinTallyAtEnd:
      return {0x0C02, 0x08E7};
    case FaultPlace::BulletinWriteAns:
      return {0x0C02, 0x0386};
    case FaultPlace::BulletinWriteMsg:
      return {0x0C02, 0x05D1};
    case FaultPlace::BulletinCloseMsg:
      return {0x0C02, 0x0C4B};
    case FaultPlace::BulletinCloseAns:
      return {0x0C02, 0x0C5E};
    case FaultPlace::DivisionByZero:
      // The only place with a zero pair; the fallback after the switch returns the same pair, so
      // the two look alike in a report.
      return {0x0000, 0x0000};
    case FaultPlace::SettingsDialogTitle:
      return {0x0A21, 0x00B6};
    case FaultPlace::SettingsDialogNotice:
      return {0x0A21, 0x0104};
    case FaultPlace::SettingsDialogPromptDirectory:
      return {0x0A21, 0x0139};
    case FaultPlace::SettingsDialogPromptBulletin:
      return {0x0A21, 0x01A5};
    case FaultPlace::BbsConfigMessage:
      return {0x0A9C, 0x00F2};
    case FaultPlace::SysopLogMessage:
      return {0x0A9C, 0x01B7};
    case FaultPlace::SettingsReplace:
      return {0x0A21, 0x0290};
    case FaultPlace::BulletinReplaceAns:
      return {0x0C02, 0x0C71};
    case FaultPlace::BulletinReplaceMsg:
      return {0x0C02, 0x0C84};
  }
  return {0, 0};  // not a place: a value cast from outside the enumeration
}

}  // namespace lc
