// Random bytes as LCUT.DAT through the bulletin writer, in a scratch
// directory of its own per input. Whatever the tally file holds, the writer
// must return (no stop, no run-time error) and leave two bulletins made of
// CR LF lines: the fixed header, one entry line per pair with its left and
// right parts intact, the same number of entries in both, the fixed footer.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_lines.h"
#include "bulletin/bulletin_writer.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "io/process_exit.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "shared/program_state.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bulletin_fuzz: %s\n", what);
  abort();
}

void Require(bool condition, const char* what) {
  if (!condition) Fail(what);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> SplitLines(const std::string& file) {
  Require(file.size() >= 2 && file.ends_with("\r\n"), "a bulletin does not end with CR LF");
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  return lines;
}

// Checks the frame of one bulletin and returns its number of entry lines.
std::size_t CheckBulletin(const std::string& file, const std::vector<std::string>& header,
                          const std::vector<std::string>& footer, std::string_view left,
                          std::string_view right) {
  const std::vector<std::string> lines = SplitLines(file);
  Require(lines.size() >= header.size() + footer.size(), "a bulletin is cut short");
  for (std::size_t i = 0; i < header.size(); ++i) Require(lines[i] == header[i], "header changed");
  const std::size_t entries = lines.size() - header.size() - footer.size();
  for (std::size_t i = 0; i < footer.size(); ++i) {
    Require(lines[header.size() + entries + i] == footer[i], "footer changed");
  }
  for (std::size_t i = header.size(); i < header.size() + entries; ++i) {
    const std::string& line = lines[i];
    Require(line.starts_with(left) && line.ends_with(right), "entry line malformed");
    Require(line.find('\r') == std::string::npos, "carriage return inside a line");
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "linecutter-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed");
  const std::filesystem::path root = pattern;
  {
    std::ofstream tally(root / "LCUT.DAT", std::ios::binary);
    tally.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  lc::SoundLog sounds;
  lc::PosixFileSystem disk(root.string(), root.string());
  lc::ScriptedTerminal terminal;
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock(sounds);
  lc::ScriptedProcess process;
  lc::Platform services{disk, terminal, speaker, clock, process};
  lc::ProgramState state(services);
  state.settings.bulletinName = "HANGUPS";
  try {
    lc::BulletinWriter(state);
  } catch (const lc::ProcessExit&) {
    Fail("the writer stopped the run");
  }
  Require(sounds.empty() && terminal.Presents() == 0, "the writer used the console");

  const std::size_t ansEntries =
      CheckBulletin(ReadAll(root / "HANGUPS.ANS"), lc::AnsHeaderLines(), lc::AnsFooterLines(),
                    lc::kAnsEntryLeft, lc::kAnsEntryRight);
  const std::size_t msgEntries =
      CheckBulletin(ReadAll(root / "HANGUPS.MSG"), lc::MsgHeaderLines(), lc::MsgFooterLines(),
                    lc::kMsgEntryLeft, lc::kMsgEntryRight);
  Require(ansEntries == msgEntries, "the bulletins differ in entries");
  Require(ReadAll(root / "LCUT.DAT") == std::string(reinterpret_cast<const char*>(data), size),
          "the tally file changed");

  std::filesystem::remove_all(root);
  return 0;
}
