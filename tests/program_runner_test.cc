#include "programs/program_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "book/view_state.h"
#include "platform/dos_services.h"
#include "platform/private_files.h"
#include "platform/program_files.h"
#include "programs/program_lines.h"
#include "programs/swap.h"
#include "programs_fixture.h"
#include "screen/adapter.h"
#include "screen/attributes.h"
#include "support/reader_run.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// The reader's own folder, as a test stands it in.
class OwnFolder {
 public:
  explicit OwnFolder(const fs::path& dir) { ProgramFolderStandIn = dir.string(); }
  ~OwnFolder() { ProgramFolderStandIn.reset(); }
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
};

// A name is tried as spelled, then in small letters, then in capitals: "tOOL" gives tool although
// TOOL exists too, and "mixed" gives MIXED, never Mixed. Names with a folder part, even
// "./Shipped", are looked up below the reader's folder and the PATH folders, not below the current
// one. An absolute path is taken in its own spelling only, so bin/DATE is not found where bin/date
// is.
TEST(FindProgramFile, TheReadersFolderThenPathNeverTheCurrentFolder) {
  ProgramPlace place;
  fs::path own = place.root / "own";
  fs::path bin2 = place.root / "bin2";
  fs::create_directories(own);
  fs::create_directories(bin2);
  OwnFolder ownFolder(own);
  // Entries a shell would take for the current folder, and one relative to it.
  ::setenv("PATH", (place.bin.string() + "::" + bin2.string() + ":.:relbin").c_str(), 1);
  ProgramPlace::Program(place.bin, "date");
  ProgramPlace::Program(place.bin, "Tool");
  ProgramPlace::Program(place.bin, "tool");
  ProgramPlace::Program(place.bin, "TOOL");
  ProgramPlace::Program(place.bin, "Mixed");
  ProgramPlace::Program(place.bin, "MIXED");
  ProgramPlace::Program(place.bin, "plain", false);
  fs::create_directories(place.bin / "adir");
  // A name that already has an extension gets no further one, so "note.txt" must not lead to this
  // file. Only the last part of the path matters: "v1.2/run" still finds run.com, despite the dot
  // in its folder.
  ProgramPlace::Program(place.bin, "note.txt.com");
  ProgramPlace::Program(own, "shipped");
  ProgramPlace::Program(place.bin, "shipped");
  // The reader's folder comes first, yet "game" must give game.com from bin2: .com is tried in all
  // the folders before .exe is tried in any.
  ProgramPlace::Program(own, "game.exe");
  ProgramPlace::Program(bin2, "game.com");
  fs::create_directories(place.bin / "sub");
  ProgramPlace::Program(place.bin / "sub", "prog");
  fs::create_directories(bin2 / "sub");
  ProgramPlace::Program(bin2 / "sub", "tool.com");
  fs::create_directories(place.bin / "v1.2");
  ProgramPlace::Program(place.bin / "v1.2", "run.com");
  // Planted where the reader happens to be started.
  ProgramPlace::Program(place.cwd, "local");
  ProgramPlace::Program(place.cwd, "date.exe");
  fs::create_directories(place.cwd / "sub");
  ProgramPlace::Program(place.cwd / "sub", "only");
  fs::create_directories(place.cwd / "relbin");
  ProgramPlace::Program(place.cwd / "relbin", "rel");

  struct Case {
    std::string spelled, found;
  };
  const Case cases[] = {
      {"date", (place.bin / "date").string()},
      {"DATE", (place.bin / "date").string()},
      {"Tool", (place.bin / "Tool").string()},
      {"tOOL", (place.bin / "tool").string()},
      {"mixed", (place.bin / "MIXED").string()},
      {"plain", ""},
      {"adir", ""},
      {"note.txt", ""},
      {"local", ""},
      {"rel", ""},
      {"sub/only", ""},
      {"shipped", (own / "shipped").string()},
      {"./Shipped", (own / "shipped").string()},
      {"game", (bin2 / "game.com").string()},
      {"sub/Prog", (place.bin / "sub" / "prog").string()},
      {"SUB/PROG", (place.bin / "sub" / "prog").string()},
      {"sub/tool", (bin2 / "sub" / "tool.com").string()},
      {"v1.2/run", (place.bin / "v1.2" / "run.com").string()},
      {(place.bin / "date").string(), (place.bin / "date").string()},
      {(bin2 / "game").string(), (bin2 / "game.com").string()},
      {(place.bin / "DATE").string(), ""},
      {(place.cwd / "local").string(), (place.cwd / "local").string()},
      {"nowhere", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelled);
    EXPECT_EQ(FindProgramFile(c.spelled), c.found);
  }
}

// The reader's own folder is searched even when it is also the current one, but no longer once
// others may write to it. The sticky bit in 01777 makes no difference to that.
TEST(FindProgramFile, TheCurrentFolderOnlyAsTheReadersOwnAndNoSharedOwnFolder) {
  ProgramPlace place;
  ProgramPlace::Program(place.cwd, "local");
  {
    OwnFolder ownFolder(place.cwd);
    EXPECT_EQ(FindProgramFile("local"), (place.cwd / "local").string());
  }
  // Anyone may leave a program in a folder such as /tmp.
  ::chmod(place.cwd.c_str(), 01777);
  OwnFolder ownFolder(place.cwd);
  EXPECT_EQ(FindProgramFile("local"), "");
  ::chmod(place.cwd.c_str(), 0755);
}

// Quotes group and may join onto plain text, so a"b c"d is the one word "ab cd". A backslash is an
// ordinary character: in "a\"b" the second quote closes the first, and the third opens a quote
// that never ends.
TEST(ParameterWords, GroupedAsAShellGroupsQuotesAndNothingElse) {
  using Words = std::vector<std::string>;
  struct Case {
    std::string params;
    // No value means an unclosed quote, which is different from an empty list, the result for
    // blank parameters.
    std::optional<Words> words;
  };
  const Case cases[] = {
      {"", Words{}},
      {" \t ", Words{}},
      {"one  \"two words\"\tThree", Words{"one", "two words", "Three"}},
      {"-c 'echo hi; ls'", Words{"-c", "echo hi; ls"}},
      {"a\"b c\"d", Words{"ab cd"}},
      {"'it'\"'\"'s' \"say 'hi'\"", Words{"it's", "say 'hi'"}},
      {"'' \"\" x", Words{"", "", "x"}},
      {"\"C:\\DOCS\\A B\" a\\ b", Words{"C:\\DOCS\\A B", "a\\", "b"}},
      {"$HOME *.txt ;ls >out", Words{"$HOME", "*.txt", ";ls", ">out"}},
      {"'open", std::nullopt},
      {"a \"b c", std::nullopt},
      {"\"a\\\"b\"", std::nullopt},
      {"it's", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(ParameterWords(c.params), c.words);
  }
}

// Counts the calls of the callback given to StartAndWait. It lives outside the test because that
// callback captures nothing, and the test sets it back to 0 before use.
int stopsAlong = 0;

// Each stop of the child must call the callback once and then let the child continue. The script
// stops itself twice before writing its mark, so the mark shows that it was continued both times,
// and the result 0 is the script's own exit status.
TEST(StartAndWait, AProgramThatStopsStopsTheReaderAlongAndGoesOnAfterwards) {
  ProgramPlace place;
  fs::path mark = place.root / "went-on";
  // Stopped twice, as Ctrl+Z would stop it; it goes on only if continued.
  fs::path prog = place.bin / "stopper";
  std::ofstream(prog) << "#!/bin/sh\nkill -STOP $$\nkill -STOP $$\necho on > " << mark.string()
                      << "\n";
  ::chmod(prog.c_str(), 0755);
  stopsAlong = 0;
  EXPECT_EQ(StartAndWait(prog.string(), {prog.string()}, [] { ++stopsAlong; }), 0);
  EXPECT_EQ(stopsAlong, 2);
  EXPECT_EQ(TempFolder::Read(mark.string()), "on\n");
}

// A file is stale when its day lies before yesterday. With today 1 May, 30 April is kept and 29
// April is stale; a date in the future is not stale.
TEST(SwapFileIsStale, WholeDatesBeforeYesterday) {
  using namespace std::chrono;
  // Turns a date into a count of days, so that month and year ends need no special care. The
  // lambda hides the library's day, which is why that one is written out in full below.
  auto day = [](int y, unsigned m, unsigned d) {
    return static_cast<int>(sys_days(year_month_day{year{y}, month{m}, std::chrono::day{d}})
                                .time_since_epoch()
                                .count());
  };
  struct Case {
    int file, today;
    bool stale;
  };
  const Case cases[] = {
      {day(2026, 5, 10), day(2026, 5, 10), false}, {day(2026, 5, 9), day(2026, 5, 10), false},
      {day(2026, 5, 8), day(2026, 5, 10), true},   {day(2025, 5, 10), day(2026, 5, 10), true},
      {day(2026, 4, 30), day(2026, 5, 1), false},  {day(2026, 4, 29), day(2026, 5, 1), true},
      {day(2025, 12, 31), day(2026, 1, 1), false}, {day(2026, 5, 11), day(2026, 5, 10), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SwapFileIsStale(c.file, c.today), c.stale) << c.file;
}

BookLayout Book(const std::string& programLine) {
  BookLayout b;
  b.title = "Runner";
  for (int i = 1; i <= 40; ++i) b.lines.push_back("text " + std::to_string(i));
  b.lines[1] = programLine;
  return b;
}

TEST(RunProgramLine, StartsTheFoundFileWithItsParameters) {
  ProgramPlace place;
  fs::path prog = ProgramPlace::Program(place.bin, "myprog");
  ReaderRun run(Book("[X :MyProg one  \"two words\" Three]run it"));
  run.Start();
  // Without -P the reader waits for a key after the program, and this one answers it.
  run.Keys({Key(' ')});
  ProgramMenu();
  ASSERT_EQ(run.backend.started.size(), 1u);
  const StartedProgram& p = run.backend.started[0];
  EXPECT_EQ(p.path, prog.string());
  EXPECT_EQ(p.argv, (std::vector<std::string>{prog.string(), "one", "two words", "Three"}));
  EXPECT_TRUE(p.terminalHandedOver);
  EXPECT_NE(run.backend.consoleText.find("Executing MYPROG\r\n"), std::string::npos);
  ASSERT_EQ(run.backend.ownScreen.size(), 1u);
  const OwnScreenText& prompt = run.backend.ownScreen[0];
  EXPECT_EQ(prompt.text, "Press any key to return to text viewer");
  // The prompt goes on the row above the last, centred: its 38 characters leave 42 free, half of
  // that is 21, so it starts in column 22.
  EXPECT_EQ(prompt.row, 24);
  EXPECT_EQ(prompt.col, 22);
  EXPECT_EQ(prompt.attr, 0x0E);
  EXPECT_EQ(ExecResult, 0);
  // Back in the reader: the page and the status rows as before.
  EXPECT_EQ(run.RowText(2).substr(0, 7), "text 1 ");
  EXPECT_EQ(run.RowText(3).substr(0, 7), "run it ");
  EXPECT_EQ(run.AttrAt(1, 1), StatusAttr);
  EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ");
}

TEST(RunProgramLine, QuotedParametersAreOneWordAndAnOpenQuoteRunsNothing) {
  struct Case {
    const char* line;
    std::vector<std::string> args;  // empty: nothing starts
  };
  const Case cases[] = {
      {"[X -P :myprog -c 'echo hi; ls']x", {"-c", "echo hi; ls"}},
      {"[X -P :myprog -c 'echo hi; ls]x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramPlace place;
    fs::path prog = ProgramPlace::Program(place.bin, "myprog");
    ReaderRun run(Book(c.line));
    run.Start();
    std::string message;
    uint8_t attr = 0;
    // The error message waits for a key even though the line has -P; the successful case needs
    // none.
    if (c.args.empty()) {
      run.Then([&] {
        message = run.RowText(10);
        attr = run.AttrAt(12, 10);
      });
      run.Keys({Key(' ')});
    }
    ProgramMenu();
    if (c.args.empty()) {
      EXPECT_TRUE(run.backend.started.empty());
      // The parameters have to be split before the start is announced, or this text would already
      // be on the console.
      EXPECT_EQ(run.backend.consoleText.find("Executing"), std::string::npos);
      const std::string text = "Unclosed quote in the parameters of MYPROG.  Press any key.";
      // Columns count from 1 and an odd remainder is rounded down: 59 characters leave 21 free, so
      // the text starts in column 11. The column 12 read above thus lies inside it.
      int col = 1 + (80 - static_cast<int>(text.size())) / 2;
      EXPECT_EQ(message.substr(col - 1, text.size()), text);
      EXPECT_EQ(attr, 0x0E);
    } else {
      ASSERT_EQ(run.backend.started.size(), 1u);
      std::vector<std::string> argv{prog.string()};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      EXPECT_EQ(run.backend.started[0].argv, argv);
    }
    // The page is back either way.
    EXPECT_EQ(run.RowText(3).substr(0, 2), "x ");
    EXPECT_EQ(run.RowText(25).substr(0, 4), " L: ");
  }
}

// No key is queued and no prompt may appear. The option works in either case.
TEST(RunProgramLine, NoPauseComesBackAtOnce) {
  for (const char* line : {"[X -P :myprog]x", "[X -p :myprog]x"}) {
    ProgramPlace place;
    ProgramPlace::Program(place.bin, "myprog");
    ReaderRun run(Book(line));
    run.Start();
    ProgramMenu();
    EXPECT_EQ(run.backend.started.size(), 1u);
    EXPECT_TRUE(run.backend.ownScreen.empty());
  }
}

TEST(RunProgramLine, TheReaderTakesTheSizeTheProgramLeft) {
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "myprog");
  ReaderRun run(Book("[X :myprog]x"));
  run.Start();
  run.backend.whileRunning = [&] { run.backend.size.rows = 43; };
  run.Keys({Key(' ')});
  ProgramMenu();
  ASSERT_EQ(run.backend.ownScreen.size(), 1u);
  EXPECT_EQ(run.backend.ownScreen[0].row, 42);
  EXPECT_EQ(ScreenRows, 43);
  EXPECT_EQ(run.RowText(43).substr(0, 4), " L: ");
  EXPECT_EQ(run.RowText(41).substr(0, 8), "text 40 ");
}

TEST(RunProgramLine, MessagesOfAStartThatFailed) {
  struct Case {
    const char* line;
    int error;  // errno of the start; 0: the file is not there
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {"[X :nosuch a b]x", 0, {"NOSUCH not found.  Press any key."}},
      {"[X :prog.txt]x", 0, {"PROG.TXT not found.  Press any key."}},
      {"[X :myprog]x",
       ENOMEM,
       {"Not enough memory to run program.", "Consider increasing the availability of",
        "either EMS memory or disk space on current drive.", "Press any key."}},
      {"[X :myprog]x",
       E2BIG,
       {"Not enough memory to run program.", "Consider increasing the availability of",
        "either EMS memory or disk space on current drive.", "Press any key."}},
      {"[X :myprog]x", EACCES, {"Cannot execute MYPROG   Press any key."}},
      {"[X :myprog]x", ENOEXEC, {"Cannot execute MYPROG   Press any key."}},
  };
  for (int rows : {25, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line);
      ProgramPlace place;
      ProgramPlace::Program(place.bin, "myprog");
      // Made with false, this file must be passed over by the search, so "nosuch" is reported as
      // not found although nosuch.com exists.
      ProgramPlace::Program(place.bin, "nosuch.com", false);
      ReaderRun run(Book(c.line), VgaColourAnswers(), rows);
      run.Start();
      run.backend.startError = c.error;
      // The checks below sit in a callback, and without this flag the test would pass if the
      // callback were never reached.
      bool checked = false;
      run.Then([&] {
        int count = static_cast<int>(c.message.size());
        // The message starts on row 10 if it fits there and otherwise ends on the last row. On 8
        // rows, four lines start on row 5 and a single line goes on row 8.
        int top = rows >= 10 + count - 1 ? 10 : rows - count + 1;
        for (int i = 0; i < count; ++i) {
          const std::string& text = c.message[i];
          int col = 1 + (80 - static_cast<int>(text.size())) / 2;
          EXPECT_EQ(run.RowText(top + i).substr(col - 1, text.size()), text);
          EXPECT_EQ(run.AttrAt(col, top + i), 0x0E);
        }
        // The message stands on a cleared screen, so the status row must be gone until the page is
        // drawn again.
        EXPECT_EQ(run.RowText(1), std::string(80, ' '));
        EXPECT_EQ(run.AttrAt(1, 1), 0x07);
        checked = true;
      });
      run.Keys({Key(' ')});
      ProgramMenu();
      EXPECT_TRUE(checked);
      // After a failed start the message's own wait is the only one; the return prompt must not
      // follow it.
      EXPECT_TRUE(run.backend.ownScreen.empty());
      EXPECT_EQ(run.RowText(3).substr(0, 2), "x ");
      // A swap file must not outlive a start that failed either.
      EXPECT_FALSE(fs::exists(place.SwapFile()));
    }
  }
}

// Moves the file's times back by whole days of 86400 seconds, which keeps the time of day.
void SetFileDay(const fs::path& p, int daysAgo) {
  utimbuf times{};
  times.actime = times.modtime = std::time(nullptr) - daysAgo * 86400;
  ::utime(p.c_str(), &times);
}

struct SwapSeen {
  bool exists = false;
  unsigned mode = 0;
  uintmax_t size = 0;
};

// A missing file gives the default values, so the caller's check of exists fails. The mask 07777
// drops the file type and leaves the permission bits to compare with 0600.
SwapSeen LookAt(const fs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return {};
  return {true, static_cast<unsigned>(st.st_mode & 07777), static_cast<uintmax_t>(st.st_size)};
}

TEST(RunProgramLine, SwapFilePrivateWhileTheProgramRunsAndGoneAfter) {
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "myprog");
  ReaderRun run(Book("[X -P :myprog]x"));
  run.Start();
  SwapSeen seen;
  // The swap file exists only while the program runs, so it has to be examined from this hook.
  run.backend.whileRunning = [&] { seen = LookAt(place.SwapFile()); };
  ProgramMenu();
  EXPECT_TRUE(seen.exists);
  EXPECT_EQ(seen.mode, 0600u);
  EXPECT_EQ(seen.size, static_cast<uintmax_t>(SwapImageSize));
  EXPECT_FALSE(fs::exists(place.SwapFile()));
  EXPECT_FALSE(FileInUse);
}

TEST(RunProgramLine, NoSwapMakesNoFile) {
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "myprog");
  ReaderRun run(Book("[X -s -P :myprog]x"));
  run.Start();
  // Expanded memory is on offer here, so the zero allocations below show that -s turns down that
  // way of swapping as well as the file.
  run.backend.ems.emplace();
  // Starts as true so that the test fails if the hook is never called.
  bool anyFile = true;
  run.backend.whileRunning = [&] { anyFile = !fs::is_empty(place.tmp); };
  ProgramMenu();
  EXPECT_EQ(run.backend.started.size(), 1u);
  EXPECT_FALSE(anyFile);
  EXPECT_EQ(run.backend.ems->allocations, 0);
}

// A left-over file from today or yesterday may belong to a running reader, so it is kept and the
// next digit is used. An older one is replaced under its own digit and is gone afterwards.
TEST(RunProgramLine, LeftOverSwapFiles) {
  struct Case {
    int daysAgo;
    char used;  // the digit of the file used while the program ran
    bool firstKept;
  };
  const Case cases[] = {{0, '2', true}, {1, '2', true}, {2, '1', false}, {400, '1', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.daysAgo);
    ProgramPlace place;
    ProgramPlace::Program(place.bin, "myprog");
    std::ofstream(place.SwapFile('1')) << "left over";
    SetFileDay(place.SwapFile('1'), c.daysAgo);
    ReaderRun run(Book("[X -P :myprog]x"));
    run.Start();
    SwapSeen seen;
    run.backend.whileRunning = [&] { seen = LookAt(place.SwapFile(c.used)); };
    ProgramMenu();
    EXPECT_TRUE(seen.exists);
    // For digit 1 the mere existence proves little, as the left-over file has that name too; its
    // nine bytes tell it apart from a full image.
    EXPECT_EQ(seen.size, static_cast<uintmax_t>(SwapImageSize));
    EXPECT_EQ(fs::exists(place.SwapFile('1')), c.firstKept);
    // Digit 1 is left out because the line before already checks it.
    EXPECT_FALSE(fs::exists(place.SwapFile(c.used)) && c.used != '1');
    EXPECT_EQ(SwapName.View(), std::string("pgswap") + c.used + ".$$$");
  }
}

// At 30 days the file is old enough to be replaced, and root could delete it. It survives only
// because its owner is checked, and the reader moves on to digit 2.
TEST(RunProgramLine, AnotherUsersOldSwapFileIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give a file to another user";
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "myprog");
  std::ofstream(place.SwapFile('1')) << "theirs";
  ASSERT_EQ(::chown(place.SwapFile('1').c_str(), 65534, 65534), 0);
  SetFileDay(place.SwapFile('1'), 30);
  ReaderRun run(Book("[X -P :myprog]x"));
  run.Start();
  SwapSeen seen;
  run.backend.whileRunning = [&] { seen = LookAt(place.SwapFile('2')); };
  ProgramMenu();
  EXPECT_TRUE(seen.exists);
  EXPECT_TRUE(fs::exists(place.SwapFile('1')));
}

// With all nine names in use the program still has to start, just without a swap file. SwapName
// keeps the last name tried.
TEST(RunProgramLine, EveryNameTakenStartsWithoutSwapping) {
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "myprog");
  for (char d = '1'; d <= '9'; ++d) std::ofstream(place.SwapFile(d)) << "live " << d;
  ReaderRun run(Book("[X -P :myprog]x"));
  run.Start();
  ProgramMenu();
  EXPECT_EQ(run.backend.started.size(), 1u);
  EXPECT_EQ(ExecResult, 0);
  EXPECT_EQ(SwapName.View(), "pgswap9.$$$");
  for (char d = '1'; d <= '9'; ++d) {
    std::ifstream in(place.SwapFile(d));
    // Each file holds the word "live" and its own digit, so reading the digit back shows that the
    // content was not replaced.
    std::string word, digit;
    in >> word >> digit;
    EXPECT_EQ(digit, std::string(1, d)) << "a live swap file was overwritten";
  }
}

TEST(RunProgramLine, ALinkWhereTheSwapFileGoesIsNotFollowed) {
  ProgramPlace place;
  ProgramPlace::Program(place.bin, "myprog");
  fs::path target = place.root / "target";
  std::ofstream(target) << "keep";
  fs::create_symlink(target, place.SwapFile('1'));
  ReaderRun run(Book("[X -P :myprog]x"));
  run.Start();
  ProgramMenu();
  EXPECT_EQ(run.backend.started.size(), 1u);
  // Four bytes is the length of "keep": writing through the link would have changed the size. The
  // link itself must also stay in place.
  EXPECT_EQ(fs::file_size(target), 4u);
  EXPECT_TRUE(fs::is_symlink(place.SwapFile('1')));
}

}  // namespace
}  // namespace tome
