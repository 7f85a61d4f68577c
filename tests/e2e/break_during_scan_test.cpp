// The interrupt key typed during a long scan, while the progress panel is
// being written: the run ends with 255, and the screen it leaves is exactly
// the console's screen at that moment, "^C" at the cursor, every other cell as
// drawn, also when the terminal throws away the output it still held.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

constexpr int kOlderLogs = 255;
constexpr int kBusyHangups = 300;
// A quiet log of this size takes a noticeable time to read: the 256 logs
// last well past the latest break, also on many fast processors (seven
// scanners on a fast machine read 256 logs of 96 MiB in less than a second,
// and of 192 MiB in less than two).
constexpr std::size_t kQuietLogBytes = 384u << 20;

// The panel's window and colours.
constexpr int kLeft = 4;
constexpr int kTop = 9;
constexpr int kRight = 77;
constexpr int kBottom = 20;
constexpr std::uint8_t kWhite = 0x1F;
constexpr std::uint8_t kLightRed = 0x1C;
constexpr std::uint8_t kLightBlue = 0x19;
constexpr std::uint8_t kLightMagenta = 0x1D;
constexpr std::uint8_t kLightCyan = 0x1B;

// A call that ends in a hang-up. The user line's "#" and the 14 characters
// after it are cut, so the name is the text between "-- " and "#".
std::string HangupLines(std::string_view user) {
  return "^1Logon node 1^1 [9:12 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n^1101^2 -- ^1" +
         std::string(user) + "#12 Today 1, 5m^0\r\n^8-= Hung Up =-^0\r\n";
}

constexpr std::string_view kFiller = "^3Read mail in area 12, message 4711 of 9000^0\r\n";

// The two logs every numbered log links to: a long quiet one with one
// hang-up in its middle, and a busy one with many hang-ups, each of its
// own user.
std::string QuietLog() {
  std::string half;
  while (half.size() < kQuietLogBytes / 2) half += kFiller;
  return half + HangupLines("CAROL") + half;
}

std::string BusyUser(int index) {
  return "U" + std::to_string(index);
}

std::string BusyLog() {
  std::string log;
  for (int k = 0; k < kBusyHangups; ++k) {
    log += HangupLines(BusyUser(k));
    for (int filler = 0; filler < 20; ++filler) log += kFiller;
  }
  return log;
}

bool IsBusy(int index) {
  return index > 0 && index % 4 == 0;
}

// One write operation of the scan: its text and the attribute it is written in.
struct Write {
  std::string text;
  std::uint8_t attribute;
};

// The scan's writes in the panel, log by log: the progress lines, then a
// report per hang-up.
std::vector<Write> ScanWrites() {
  std::vector<Write> writes;
  const auto report = [&writes](const std::string& user) {
    writes.push_back({"     =[> ", kLightMagenta});
    writes.push_back({user, kLightCyan});
    writes.push_back({"hung up on the system!\r\n", kLightCyan});
  };
  for (int index = 0; index <= kOlderLogs; ++index) {
    writes.push_back({"\r\n", kWhite});
    writes.push_back({"  \xFE", kWhite});
    writes.push_back({" [", kLightRed});
    writes.push_back({" Reading SysOp Log # ", kLightBlue});
    writes.push_back({std::to_string(index), kWhite});
    writes.push_back({" ]\r\n", kLightRed});
    writes.push_back({"\r\n", kWhite});
    if (IsBusy(index)) {
      for (int k = 0; k < kBusyHangups; ++k) report(BusyUser(k));
    } else {
      report("CAROL");
    }
  }
  return writes;
}

// The progress panel as writes leave it: carriage return and line feed,
// every other byte drawn at the cursor, wrapping at the right edge and
// scrolling in the bottom row; lines scrolled in are blank in the attribute
// of that moment. Starts blank in blue, the cursor top-left.
class PanelModel {
 public:
  static constexpr int kWidth = kRight - kLeft + 1;
  static constexpr int kHeight = kBottom - kTop + 1;

  PanelModel() : cells_(kWidth * kHeight, Cell{' ', 0x11}) {}

  void Apply(const Write& write) {
    for (const char byte : write.text) {
      if (byte == '\r') {
        column_ = 0;
      } else if (byte == '\n') {
        LineFeed(write.attribute);
      } else {
        cells_[row_ * kWidth + column_] = Cell{static_cast<std::uint8_t>(byte), write.attribute};
        if (++column_ == kWidth) {
          column_ = 0;
          LineFeed(write.attribute);
        }
      }
    }
  }

  int CursorColumn() const { return kLeft + column_; }
  CursorPosition Cursor() const {
    return CursorPosition{static_cast<std::uint8_t>(kLeft + column_),
                          static_cast<std::uint8_t>(kTop + row_)};
  }

  // Whether the panel's cells on the screen are these: the glyph and the
  // background of every cell, the foreground of every one not blank.
  bool Shows(const VtermScreen& screen) const {
    for (int row = 0; row < kHeight; ++row) {
      for (int column = 0; column < kWidth; ++column) {
        const Cell cell = cells_[row * kWidth + column];
        const VtermCell shown = screen.At(kLeft + column, kTop + row);
        if (shown.glyph != Cp437ToUtf8(cell.character) ||
            shown.background != ((cell.attribute >> 4) & 7) || shown.blink) {
          return false;
        }
        if (cell.character != ' ' && shown.foreground != (cell.attribute & 15)) return false;
      }
    }
    return true;
  }

 private:
  void LineFeed(std::uint8_t attribute) {
    if (row_ < kHeight - 1) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + kWidth);
    cells_.insert(cells_.end(), kWidth, Cell{' ', attribute});
  }

  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
};

constexpr CursorPosition kBelowThePicture{1, 25};

// The screen column where "^C" begins in the lowest panel row that holds it.
std::optional<int> CaretColumn(const VtermScreen& screen) {
  for (int row = kBottom; row >= kTop; --row) {
    for (int column = kLeft; column < kRight; ++column) {
      if (screen.At(column, row).glyph == "^" && screen.At(column + 1, row).glyph == "C") {
        return column;
      }
    }
  }
  return std::nullopt;
}

// Whether the screen's panel is the panel after some first writes of the
// scan, followed by `ending` (in the attribute of the last write), with the
// terminal's cursor at the start of the picture's last row, blank on black
// below the title screen, where the end of the run leaves it. `caretColumn`,
// when known, is where the cursor must stand before the ending is written.
bool ShowsThePanelAfter(const VtermScreen& screen, const std::vector<Write>& writes,
                        std::string_view ending, std::optional<int> caretColumn) {
  PanelModel panel;
  for (const Write& write : writes) {
    panel.Apply(write);
    if (caretColumn && panel.CursorColumn() != *caretColumn) continue;
    PanelModel ended = panel;
    ended.Apply(Write{std::string(ending), write.attribute});
    if (screen.Cursor() == kBelowThePicture && ended.Shows(screen)) return true;
  }
  return false;
}

// The same, ended by the break's "^C" and line end at the cursor.
bool ShowsThePanelAfterABreak(const VtermScreen& screen, const std::vector<Write>& writes) {
  const std::optional<int> caret = CaretColumn(screen);
  return caret && ShowsThePanelAfter(screen, writes, "^C\r\n", caret);
}

// Whether process `pid` ends within `timeout` while its output stays unread
// (it is then a zombie until reaped).
bool EndsUnread(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(stat);
    std::string pidField;
    std::string name;
    char state = '?';
    file >> pidField >> name >> state;
    if (state == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class BreakDuringScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    logs_ = new ScratchDirectory;
    logs_->WriteFile("QUIET.LOG", QuietLog());
    logs_->WriteFile("BUSY.LOG", BusyLog());
  }
  static void TearDownTestSuite() {
    delete logs_;
    logs_ = nullptr;
  }

  void SetUp() override {
    bbs_.Complete(kOlderLogs);
    const std::filesystem::path directory = bbs_.Scratch().Root() / "BBS/LOGS";
    for (int index = 0; index <= kOlderLogs; ++index) {
      const std::string name = index == 0 ? "SYSOP.LOG" : "SYSOP" + std::to_string(index) + ".LOG";
      std::filesystem::create_symlink(logs_->PathOf(IsBusy(index) ? "BUSY.LOG" : "QUIET.LOG"),
                                      directory / name);
    }
  }

  // Starts the run and waits for the scan to begin. The panel is drawn at
  // the display's pace, so the first log may have scrolled away before it
  // is first shown: any log's progress line will do.
  void StartScan() {
    run_ = std::make_unique<PtySession>(bbs_.RunOptions());
    ASSERT_TRUE(run_->WaitForText("Reading SysOp Log # ")) << run_->ScreenDump();
  }

  // Lets the scan go on for `moment` while its output is read, then leaves
  // the output unread for a little while, so that the terminal holds some
  // and the program waits to write more.
  void ScanFor(std::chrono::milliseconds moment) {
    run_->WaitUntil([](const VtermScreen&) { return false; }, moment);
    ASSERT_TRUE(run_->Running()) << "the scan ended too early";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }

  void BreakAfter(std::chrono::milliseconds moment) {
    ASSERT_NO_FATAL_FAILURE(ScanFor(moment));
    run_->Type("\x03");
  }

  void ExpectTheModelsScreen() {
    ASSERT_EQ(run_->WaitForExit(), 255) << run_->ScreenDump();
    EXPECT_TRUE(ShowsThePanelAfterABreak(run_->Screen(), writes_)) << run_->ScreenDump();
    ExpectTheRestOfTheScreen();
  }

  void ExpectTheRestOfTheScreen() {
    const VtermScreen& screen = run_->Screen();
    ExpectTitleScreenFrame(screen);
    for (int row = 22; row <= 25; ++row) {
      EXPECT_EQ(Cells(screen, row, 1, 80), Blanks(80)) << "row " << row;
      ExpectBackground(screen, row, 1, 80, 0);
    }
    EXPECT_TRUE(SameModes(run_->CurrentModes(), run_->ModesAtStart()));
  }

  static ScratchDirectory* logs_;
  const std::vector<Write> writes_ = ScanWrites();
  ScratchBbs bbs_;
  std::unique_ptr<PtySession> run_;
};

ScratchDirectory* BreakDuringScan::logs_ = nullptr;

TEST_F(BreakDuringScan, LeavesTheConsolesScreenWithCaretCAtTheCursor) {
  struct Case {
    int moment;              // ms of scanning before the key
    bool dropsQueuedOutput;  // another program on the terminal cleared NOFLSH
  };
  const Case cases[] = {{0, false},   {150, false}, {400, false},
                        {900, false}, {150, true},  {600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("break after " + std::to_string(c.moment) + " ms" +
                 (c.dropsQueuedOutput ? ", queued output dropped" : ""));
    ASSERT_NO_FATAL_FAILURE(StartScan());
    if (c.dropsQueuedOutput) {
      // The interrupt key then makes the terminal drop the output it holds.
      termios modes = run_->CurrentModes();
      modes.c_lflag &= ~static_cast<tcflag_t>(NOFLSH);
      run_->SetModes(modes);
    }
    ASSERT_NO_FATAL_FAILURE(BreakAfter(std::chrono::milliseconds(c.moment)));
    ExpectTheModelsScreen();
  }
}

TEST_F(BreakDuringScan, ATerminatingSignalEndsTheRunWithAWholeFrameOnTheScreen) {
  struct Case {
    int moment;   // ms of scanning before the signal
    bool unread;  // nobody reads the terminal any more: its buffer fills
  };
  const Case cases[] = {{150, false}, {600, false}, {150, true}, {600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("signal after " + std::to_string(c.moment) + " ms" +
                 (c.unread ? ", terminal unread" : ""));
    ASSERT_NO_FATAL_FAILURE(StartScan());
    ASSERT_NO_FATAL_FAILURE(ScanFor(std::chrono::milliseconds(c.moment)));
    if (c.unread) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run_->SendSignal(SIGTERM);
    // A terminal that takes nothing does not keep the run from ending.
    if (c.unread) {
      EXPECT_TRUE(EndsUnread(run_->Pid(), std::chrono::seconds(5)));
    }
    ASSERT_EQ(run_->WaitForExit(), 128 + SIGTERM) << run_->ScreenDump();
    if (c.unread) continue;  // what it still held when the run ended is lost
    // The frame being written when the signal came was finished.
    EXPECT_TRUE(ShowsThePanelAfter(run_->Screen(), writes_, "", std::nullopt))
        << run_->ScreenDump();
    ExpectTheRestOfTheScreen();
  }
}

}  // namespace
}  // namespace lc::test
