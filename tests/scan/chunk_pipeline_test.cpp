// The pipeline's threads at the edges of its protocol: a read that throws on
// a scanning thread, a report, tick or opening of a log that throws while
// slots are in flight, logs shorter than a chunk once the threads run, and
// threads that cannot start.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

#include "scan/chunked_scan_check.h"
#include "support/faulty_file_system.h"

namespace lc::test {
namespace {

constexpr std::size_t kRead = TextFile::kBufferSize;

// One call of 256 bytes that ends in a counted hang-up, so that every read
// of a log of them holds kRead / 256 whole calls and ends at a line end.
std::string CountedCall() {
  std::string call = "Logon node 1\r\n1 -- JOE -- x\r\n" + std::string(202, 'x') +
                     "\r\n-= Hung Up =-\r\nLogoff\r\n";
  return call;
}
constexpr std::size_t kCallsARead = kRead / 256;

std::string Calls(std::size_t count) {
  std::string log;
  for (std::size_t i = 0; i < count; ++i) log += CountedCall();
  return log;
}

// Threads from the first chunk on, each chunk one read.
ScanShape ThreadedShape(unsigned workers) {
  ScanShape shape;
  shape.workers = workers;
  shape.soloChunkBytes = kRead;
  shape.chunkBytes = kRead;
  shape.threadThreshold = 0;
  return shape;
}

// A log of calls read through a file system whose reads the test watches.
struct WatchedLog {
  explicit WatchedLog(const std::string& text) {
    memory.Put("SYSOP.LOG", text);
    files.OnEveryRead([this](std::uint64_t offset) {
      ++reads;
      if (pace) pace(offset);
      if (throwAtRead != 0 && offset == (throwAtRead - 1) * kRead) {
        throw std::runtime_error("the disk went away");
      }
    });
    file.OpenRead("SYSOP.LOG", Unguarded);
  }

  MemoryFileSystem memory;
  FaultyFileSystem files{memory};
  IoState io;
  TextFile file{files, io};
  std::atomic<int> reads{0};
  std::uint64_t throwAtRead = 0;  // the read (from 1, in log order) that throws; none
  std::function<void(std::uint64_t offset)> pace;  // called at every read, if set
};

// The reads on the log stop with the scan: none comes after it has returned.
void ExpectNoReadAfterwards(const WatchedLog& log) {
  const int reads = log.reads.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(log.reads.load(), reads);
}

// The shapes with threads: one, two or three scanners.
constexpr unsigned kThreads[] = {1, 2, 3};

// A read that throws on a scanner is thrown in its chunk's turn, after the
// reports of every chunk before it.
TEST(ChunkPipelineTest, AReadThatThrowsOnAScannerIsThrownInItsTurn) {
  for (const unsigned workers : kThreads) {
    WatchedLog log(Calls(40 * kCallsARead));
    log.throwAtRead = 17;
    ChunkPipeline pipeline(ThreadedShape(workers));
    LogChunkReader reader(log.file);
    ScanState state;
    std::size_t reports = 0;
    EXPECT_THROW(ScanOneLog(pipeline, reader, state, [&](std::string_view) { ++reports; }),
                 std::runtime_error);
    EXPECT_EQ(reports, 16 * kCallsARead) << workers << " workers";
    ExpectNoReadAfterwards(log);
  }
}

// A throw from report or tick ends the scan at once, with chunks read and
// scanned ahead of it; the pipeline is then ready for the next log.
TEST(ChunkPipelineTest, AThrowFromReportOrTickEndsTheScanAtOnce) {
  struct Case {
    const char* what;
    std::size_t throwAtReport;  // 0: none
    std::size_t throwAtTick;
    std::size_t reports;
  };
  const Case cases[] = {{"report", 1000, 0, 999}, {"tick", 0, 3, 3 * kCallsARead}};
  for (const unsigned workers : kThreads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(workers) + " workers");
      WatchedLog log(Calls(40 * kCallsARead));
      ChunkPipeline pipeline(ThreadedShape(workers));
      LogChunkReader reader(log.file);
      ScanState state;
      std::size_t reports = 0;
      std::size_t ticks = 0;
      const ChunkPipeline::Report report = [&](std::string_view) {
        if (++reports == c.throwAtReport) throw std::runtime_error(c.what);
      };
      const ChunkPipeline::Tick tick = [&] {
        if (++ticks == c.throwAtTick) throw std::runtime_error(c.what);
      };
      EXPECT_THROW(ScanOneLog(pipeline, reader, state, report, tick), std::runtime_error) << c.what;
      EXPECT_EQ(reports - (c.throwAtReport != 0 ? 1 : 0), c.reports) << c.what;
      ExpectNoReadAfterwards(log);

      WatchedLog next(Calls(10 * kCallsARead) + "Logon\r\n-- ANN #1\r\n-= Hung Up =-");
      LogChunkReader nextReader(next.file);
      std::vector<std::string> names;
      ScanOneLog(pipeline, nextReader, state,
                 [&](std::string_view name) { names.emplace_back(name); });
      EXPECT_EQ(names.size(), 10 * kCallsARead + 1) << c.what;
      EXPECT_EQ(names.back(), "ANN ") << c.what;
    }
  }
}

// Opening the next log throws while the calling thread holds a chunk of the
// log before, read but not yet scanned: the scanners' reads are slow, so the
// calling thread reads most chunks, and its read of the last one is slower
// still, so that every other read is done when it ends. The throw ends the
// scan at once; the pipeline is then ready for the next log.
TEST(ChunkPipelineTest, AThrowFromOpeningTheNextLogEndsTheScanAtOnce) {
  constexpr std::size_t kChunks = 12;
  for (const unsigned workers : kThreads) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    WatchedLog log(Calls(kChunks * kCallsARead));
    const std::thread::id caller = std::this_thread::get_id();
    log.pace = [caller](std::uint64_t offset) {
      const bool last = offset >= (kChunks - 1) * kRead;
      if (std::this_thread::get_id() != caller) {
        if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      } else if (last) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    class ThenThrows final : public LogSequence {
     public:
      explicit ThenThrows(LogChunkReader& reader) : reader_(&reader) {}
      LogChunkReader* OpenNext() override {
        if (reader_ == nullptr) throw std::runtime_error("no next log");
        return std::exchange(reader_, nullptr);
      }
      bool BeginTurn() override { return !std::exchange(begun_, true); }
      void EndTurn(int) override {}

     private:
      LogChunkReader* reader_;
      bool begun_ = false;
    };
    LogChunkReader reader(log.file);
    ThenThrows logs(reader);
    ChunkPipeline pipeline(ThreadedShape(workers));
    ScanState state;
    EXPECT_THROW(pipeline.ScanLogs(logs, state, [](std::string_view) {}), std::runtime_error);
    ExpectNoReadAfterwards(log);

    WatchedLog next(Calls(10 * kCallsARead));
    LogChunkReader nextReader(next.file);
    std::size_t reports = 0;
    ScanOneLog(pipeline, nextReader, state, [&](std::string_view) { ++reports; });
    EXPECT_EQ(reports, 10 * kCallsARead);
  }
}

// Once the threads run, logs shorter than one chunk, empty ones and one
// without a line end pass through the ring as the plain rules say.
TEST(ChunkPipelineTest, LogsShorterThanAChunkAfterTheThresholdAgreeWithThePlainRules) {
  const std::vector<std::string> logs = {
      Calls(3 * kCallsARead) + "Logon\r\n1 -- BOB -- x\r\n",
      "-= Hung Up =-\r\n",
      "",
      "-= Hung Up =-",
      "Logoff\r\n-= Hung Up =-\r\nLogon\r\n-- ANN #1\r\n-= Hung Up =-\r\n",
      "\x1A-= Hung Up =-\r\n",
  };
  for (const unsigned workers : kThreads) {
    ScanShape shape = ThreadedShape(workers);
    shape.threadThreshold = kRead + 1;  // within the first log
    shape.chunkBytes = 4 * kRead;
    EXPECT_EQ(ChunkedScan(logs, std::size_t{1} << 30, shape),
              ReferenceScan(logs, std::size_t{1} << 30))
        << workers << " workers";
  }
}

#if !defined(_WIN32) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
// The bytes of address space the process has mapped now.
std::size_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

// How many threads can run at once, up to `most`.
unsigned ThreadsThatStart(unsigned most) {
  std::atomic<bool> release{false};
  std::vector<std::thread> threads;
  try {
    while (threads.size() < most) {
      threads.emplace_back([&release] {
        while (!release.load()) std::this_thread::yield();
      });
    }
  } catch (const std::system_error&) {
  }
  release.store(true);
  for (std::thread& thread : threads) thread.join();
  return static_cast<unsigned>(threads.size());
}

// Under a limit of address space that leaves room for the chunks but for
// none, one or two threads' stacks, the scan goes on with the threads that
// started (on the calling thread alone without a scanner) and comes out as
// the plain rules say. In a child process, where the limit harms no other test; its exit
// code: 0 the scan agreed, 1 it did not, 2 every thread started all the same
// (the limit does not stop threads here).
TEST(ChunkPipelineTest, ThreadsThatCannotStartLeaveTheScanAsItWould) {
  const std::vector<std::string> logs = {Calls(12 * kCallsARead), RandomLog(7, 2000)};
  const ScanResult expected = ReferenceScan(logs, std::size_t{1} << 30);
  constexpr std::size_t kStackBytes = std::size_t{32} << 20;
  {
    const ScanShape shape = ThreadedShape(3);
    for (const std::size_t stacks : {0, 1, 2}) {
      const std::size_t room = stacks * (kStackBytes + (1 << 20)) + (std::size_t{4} << 20);
      const pid_t child = ::fork();
      if (child == 0) {
        MemoryFileSystem files = FilesOf(logs, std::size_t{1} << 30);
        // Stacks larger than those of the threads that ran before the fork,
        // so that none of theirs, kept for reuse, serves.
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0 ||
            ::pthread_attr_setstacksize(&attributes, kStackBytes) != 0 ||
            ::pthread_setattr_default_np(&attributes) != 0) {
          ::_exit(1);
        }
        const rlimit limit{MappedBytes() + room, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(1);
        if (ThreadsThatStart(shape.workers) >= shape.workers) ::_exit(2);
        IoState io;
        TextFile file(files, io);
        ScanState state;
        ScanResult result;
        ChunkPipeline pipeline(shape);
        for (std::size_t index = 0; index < logs.size(); ++index) {
          file.OpenRead(LogFileName(static_cast<int>(index)), Unguarded);
          LogChunkReader reader(file);
          ScanOneLog(pipeline, reader, state,
                     [&](std::string_view name) { result.hangups.emplace_back(name); });
          file.Close(Unguarded);
        }
        result.userOnline = state.userOnline;
        result.newUserFlag = state.newUserFlag;
        result.currentUser = state.currentUser;
        ::_exit(result == expected ? 0 : 1);
      }
      ASSERT_GT(child, 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "room " << room;
      if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "an address space limit does not stop threads here";
      EXPECT_EQ(WEXITSTATUS(status), 0) << "room " << room;
    }
  }
}
#endif

}  // namespace
}  // namespace lc::test
