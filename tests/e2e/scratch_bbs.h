#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/pty_session.h"
#include "support/scratch_directory.h"

namespace lc::test {

// A Renegade BBS laid out in a scratch directory for whole-program runs. The
// scratch root is the program's current directory; the BBS lives under it in
// BBS/ (RENEGADE.DAT), BBS/LOGS/ (the SysOp logs) and BBS/TEXT/ (the
// bulletins), and every directory setting names them relative to the root,
// with DOS separators, so that paths stay short wherever the scratch root is.
class ScratchBbs {
 public:
  static constexpr std::string_view kBbsDirectory = "BBS\\";
  static constexpr std::string_view kLogDirectory = "BBS\\LOGS\\";
  static constexpr std::string_view kTextDirectory = "BBS\\TEXT\\";
  static constexpr std::string_view kBulletinName = "LOGON5";

  ScratchBbs() {
    scratch_.MakeDirectory("BBS/LOGS");
    scratch_.MakeDirectory("BBS/TEXT");
  }

  const ScratchDirectory& Scratch() const { return scratch_; }
  std::string Root() const { return scratch_.Root().string(); }

  // RENEGADE.DAT as the BBS writes its first record: `textDirectory` at
  // offset 41, `logDirectory` at 123 (each a length byte and its
  // characters), `olderLogCount` at 1009; every other byte zero.
  static std::string RenegadeRecord(std::string_view textDirectory, std::string_view logDirectory,
                                    std::uint8_t olderLogCount, std::size_t size = 7031) {
    std::string record(size, '\0');
    PutString(record, 41, textDirectory);
    PutString(record, 123, logDirectory);
    record[1009] = static_cast<char>(olderLogCount);
    return record;
  }
  // A string field of the record: its length byte, then its characters.
  static void PutString(std::string& record, std::size_t at, std::string_view text) {
    record[at] = static_cast<char>(text.size());
    record.replace(at + 1, text.size(), text);
  }

  void WriteRenegadeDat(std::uint8_t olderLogCount) const {
    scratch_.WriteFile("BBS/RENEGADE.DAT",
                       RenegadeRecord(kTextDirectory, kLogDirectory, olderLogCount));
  }
  void WriteSettings() const {
    scratch_.WriteFile("LCUT.CFG",
                       std::string(kBbsDirectory) + "\r\n" + std::string(kBulletinName) + "\r\n");
  }
  void WriteLog(std::string_view name, std::string_view bytes) const {
    scratch_.WriteFile("BBS/LOGS/" + std::string(name), bytes);
  }

  // The logs of the sample BBS that ships with the project, copied in;
  // returns the number of numbered older logs (SYSOP1.LOG ... SYSOPn.LOG).
  int CopySampleLogs() const {
    const std::filesystem::path from = std::filesystem::path(LINECUTTER_SOURCE_DIR) / "sample/logs";
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
      std::filesystem::copy_file(entry.path(),
                                 scratch_.Root() / "BBS/LOGS" / entry.path().filename());
    }
    int older = 0;
    while (std::filesystem::exists(from / ("SYSOP" + std::to_string(older + 1) + ".LOG"))) ++older;
    return older;
  }

  // A BBS for a first run: the record and a today's log with one counted
  // hang-up (ALICE's), but no LCUT.CFG.
  static constexpr std::string_view kOneHangupLog =
      "^1Logon node 1^1 [9:12 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
      "^1101^2 -- ^1ALICE^2 -- ^1Today 1^0\r\n"
      "^8-= Hung Up =-^0\r\n";
  void WithoutSettings() const {
    WriteRenegadeDat(0);
    WriteLog("SYSOP.LOG", kOneHangupLog);
  }

  // A settings file in the root directory would be found by the search, so
  // a machine with one cannot show a first run.
  static bool RootHoldsSettings() { return std::filesystem::exists("/LCUT.CFG"); }

  // Settings and record of a complete BBS; the test adds the logs.
  void Complete(std::uint8_t olderLogCount) const {
    WriteSettings();
    WriteRenegadeDat(olderLogCount);
  }

  std::string Bulletin(std::string_view extension) const {
    return scratch_.ReadFile("BBS/TEXT/" + std::string(kBulletinName) + std::string(extension));
  }

  PtySession::Options RunOptions() const {
    PtySession::Options options;
    options.program = LINECUTTER_BINARY;
    options.workingDirectory = Root();
    return options;
  }

 private:
  ScratchDirectory scratch_;
};

}  // namespace lc::test
