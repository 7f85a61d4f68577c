#pragma once

#include <cstdint>

namespace lc {

// Every place where a guarded operation can fail, with the fixed pair of
// hexadecimal groups that the run-time error report names for it. This is
// the one table of them.
enum class FaultPlace : std::uint8_t {
  SettingsDialogReadDirectory,
  SettingsDialogReadBulletin,
  SettingsCreate,
  SettingsWriteDirectory,
  SettingsWriteBulletin,
  SettingsClose,
  TallyCreate,
  LogRead,
  LogClose,
  BulletinReadTally,
  BulletinTallyAtEnd,
  BulletinWriteAns,
  BulletinWriteMsg,
  BulletinCloseMsg,
  BulletinCloseAns,
  DivisionByZero,
  SettingsDialogTitle,
  SettingsDialogNotice,
  SettingsDialogPromptDirectory,
  SettingsDialogPromptBulletin,
  BbsConfigMessage,
  SysopLogMessage,
  SettingsReplace,
  BulletinReplaceAns,
  BulletinReplaceMsg,
};

struct FaultAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};

FaultAddress AddressOf(FaultPlace place);

}  // namespace lc
