// Compiled terminfo entries read without curses say what curses reads in them,
// are found where curses finds them, and damaged ones are read within bounds.
#include "platform/terminal/terminfo_file.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/builtin_terminfo.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

// What the backend asks of an entry, and a few extended strings it may come to.
const char* const Flags[] = {"am", "xenl", "bce", "gn", "hc"};
const char* const Numbers[] = {"cols", "lines", "colors", "pairs"};
const char* const StandardStrings[] = {
    "bel",   "cr",   "csr",  "clear", "el",    "hpa",  "cup",   "cud1", "home", "civis", "cub1",
    "cnorm", "cuf1", "cuu1", "dl1",   "blink", "bold", "smcup", "rev",  "smso", "smul",  "sgr0",
    "rmcup", "rmso", "rmul", "il1",   "rmkx",  "smkx", "dl",    "cud",  "indn", "il",    "cub",
    "cuf",   "rin",  "cuu",  "vpa",   "ind",   "ri",   "setaf", "setab"};
const char* const ExtendedStrings[] = {"Ss", "Se", "Hls", "Smulx", "Cs", "Ms", "XT", "kDN5", "E3"};

const char* const SystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// The bytes of a system entry of that name.
std::string SystemEntry(const std::string& name) {
  for (const char* folder : SystemFolders) {
    std::string path = std::string(folder) + "/" + name[0] + "/" + name;
    if (std::filesystem::exists(path)) return TempFolder::Read(path);
  }
  ADD_FAILURE() << "no entry " << name;
  return "";
}

TEST(TerminfoFile, ReadsEveryEntryAsCursesDoes) {
  ScopedEnv terminfo("TERMINFO", std::nullopt);
  ScopedEnv folders("TERMINFO_DIRS", std::nullopt);
  ScopedEnv home("HOME", "/nonexistent");
  ScopedEnv rowsGiven("LINES", std::nullopt);
  ScopedEnv columnsGiven("COLUMNS", std::nullopt);
  std::set<std::string> names;
  for (const char* folder : SystemFolders) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file()) names.insert(it->path().filename().string());
    }
  }
  ASSERT_GT(names.size(), 1000u);
  // Not a terminal: curses takes the size from the entry, else 80 by 24.
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TERMINAL* session = cur_term;
  std::size_t wide = 0, extended = 0;
  for (const std::string& name : names) {
    std::optional<TerminfoEntry> ours = FindTerminfoEntry(name.c_str());
    int error = 0;
    if (setupterm(name.c_str(), fd, &error) != OK) {
      // Generic and printing terminals are refused by curses, not unread;
      // what is no entry (a README) neither reads.
      EXPECT_TRUE(!ours || ours->Flag("gn") || ours->Flag("hc")) << name;
      continue;
    }
    ASSERT_TRUE(ours) << name;
    for (const char* flag : Flags) {
      EXPECT_EQ(ours->Flag(flag), tigetflag(flag) > 0) << name << " " << flag;
    }
    for (const char* number : Numbers) {
      // Where the entry has no size, curses gives 80 by 24.
      int lacking = std::strcmp(number, "cols") == 0    ? 80
                    : std::strcmp(number, "lines") == 0 ? 24
                                                        : -1;
      int theirs = tigetnum(number);
      EXPECT_EQ(ours->Number(number) < 0 ? lacking : ours->Number(number), theirs < 0 ? -1 : theirs)
          << name << " " << number;
    }
    std::vector<const char*> strings(std::begin(StandardStrings), std::end(StandardStrings));
    strings.insert(strings.end(), std::begin(ExtendedStrings), std::end(ExtendedStrings));
    for (const char* string : strings) {
      const char* theirs = tigetstr(string);
      if (theirs == nullptr || theirs == reinterpret_cast<const char*>(-1)) {
        EXPECT_EQ(ours->String(string), nullptr) << name << " " << string;
      } else {
        EXPECT_STREQ(ours->String(string), theirs) << name << " " << string;
      }
    }
    std::string bytes = SystemEntry(name);
    wide += bytes[0] == '\x1e';
    extended += ours->String("Ss") != nullptr;
    del_curterm(cur_term);
  }
  set_curterm(session);
  close(fd);
  // Both formats and the extended capabilities were read.
  EXPECT_GT(wide, 10u);
  EXPECT_GT(extended, 50u);
}

TEST(TerminfoFile, IsFoundWhereCursesLooks) {
  TempFolder folder;
  const std::filesystem::path own = folder.root / "own", home = folder.root / "home",
                              first = folder.root / "first", second = folder.root / "second";
  // Each place holds another terminal's entry under the name asked for.
  auto place = [](const std::filesystem::path& path, const std::string& entry) {
    std::filesystem::create_directories(path.parent_path());
    TempFolder::Write(path, SystemEntry(entry));
  };
  place(own / "t/tome-test", "vt100");
  place(home / ".terminfo/t/tome-test", "linux");
  place(second / "t/tome-test", "screen");
  place(second / "74/tome-hex", "xterm");
  place(own / "74/tome-both", "linux");
  place(own / "t/tome-both", "vt100");
  place(second / "v/vt100", "linux");
  place(folder.root / "x", "linux");
  place(own / "a/a/b", "linux");
  place(own / "./.hidden", "linux");
  struct Case {
    const char* term;
    std::optional<std::string> terminfo, home, folders;
    const char* found;  // the first name of the entry found, or null
    // Debian's curses takes no folder named in hex, which case-blind file systems need.
    bool asCurses = true;
  };
  const std::string o = own.string(), h = home.string(), f = first.string(), s = second.string();
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const Case cases[] = {
      {"tome-test", o, h, s, "vt100"},
      {"tome-test", f, h, s, "linux"},
      {"tome-test", std::nullopt, "/nonexistent", f + ":" + s, "screen"},
      {"tome-test", "", "", s, "screen"},
      {"tome-test", std::nullopt, std::nullopt, std::nullopt, nullptr},
      // An empty folder in the list is /etc/terminfo, which holds no vt100 here.
      {"vt100", std::nullopt, std::nullopt, f + "::" + s, "linux"},
      {"vt100", std::nullopt, std::nullopt, ":" + f, "vt100"},
      {"vt100", std::nullopt, std::nullopt, s + ":", "linux"},
      {"tome-hex", std::nullopt, std::nullopt, s, "xterm", false},
      {"tome-both", o, std::nullopt, std::nullopt, "vt100"},
      // Names that would lead out of the folder.
      {"../x", o, std::nullopt, std::nullopt, nullptr},
      {"a/b", o, std::nullopt, std::nullopt, nullptr},
      {".hidden", o, std::nullopt, std::nullopt, nullptr},
      {"", o, std::nullopt, std::nullopt, nullptr},
      {"", std::nullopt, std::nullopt, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    ScopedEnv terminfo("TERMINFO", c.terminfo);
    ScopedEnv homeFolder("HOME", c.home);
    ScopedEnv folders("TERMINFO_DIRS", c.folders);
    std::optional<TerminfoEntry> entry = FindTerminfoEntry(c.term);
    std::string what = std::string(c.term) + " TERMINFO=" + c.terminfo.value_or("(unset)") +
                       " HOME=" + c.home.value_or("(unset)") +
                       " TERMINFO_DIRS=" + c.folders.value_or("(unset)");
    if (c.found == nullptr) {
      EXPECT_FALSE(entry) << what;
    } else {
      ASSERT_TRUE(entry) << what;
      EXPECT_TRUE(entry->Names().starts_with(std::string(c.found) + "|"))
          << what << ": " << entry->Names();
    }
    // Curses, asked the same, finds the same entry, where the name is one it takes.
    if (c.asCurses && *c.term != '\0' && *c.term != '.' && std::strchr(c.term, '/') == nullptr) {
      TERMINAL* session = cur_term;
      int error = 0;
      bool cursesFound = setupterm(c.term, fd, &error) == OK;
      EXPECT_EQ(cursesFound, entry.has_value()) << what;
      if (cursesFound && entry) {
        EXPECT_EQ(entry->Names(), std::string_view(cur_term->type.term_names)) << what;
      }
      if (cursesFound) del_curterm(cur_term);
      set_curterm(session);
    }
  }
  close(fd);
  EXPECT_FALSE(FindTerminfoEntry(std::string(200, 'v').c_str()));
  EXPECT_FALSE(FindTerminfoEntry(nullptr));
}

// An entry's header count, or another 16-bit value in it.
int Get16(const std::string& bytes, std::size_t at) {
  return static_cast<int16_t>(static_cast<unsigned char>(bytes[at]) |
                              static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::size_t Even(std::size_t at) {
  return at + (at & 1);
}

// Where the standard part of an entry ends, before the padding to an even place.
std::size_t StandardEnd(const std::string& bytes) {
  std::size_t numberSize = bytes[0] == '\x1e' ? 4 : 2;
  std::size_t at = Even(12 + Get16(bytes, 2) + Get16(bytes, 4));
  return at + Get16(bytes, 6) * numberSize + Get16(bytes, 8) * 2 + Get16(bytes, 10);
}

TEST(TerminfoFile, ACutEntryIsNoEntryOrItsStandardPart) {
  for (const std::string& bytes :
       {SystemEntry("tmux-256color"), SystemEntry("xterm-256color"), SystemEntry("linux"),
        std::string(reinterpret_cast<const char*>(BuiltInTerminfoEntry), BuiltInTerminfoSize)}) {
    std::optional<TerminfoEntry> whole = TerminfoEntry::Read(bytes);
    ASSERT_TRUE(whole);
    const std::size_t end = StandardEnd(bytes);
    const bool extended = bytes.size() >= Even(end) + 10;
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      std::optional<TerminfoEntry> cut = TerminfoEntry::Read(bytes.substr(0, size));
      // The standard part stands alone where no extended header follows it.
      if (size < end || (extended && size >= Even(end) + 10)) {
        EXPECT_FALSE(cut) << whole->Names() << " cut at " << size;
        continue;
      }
      ASSERT_TRUE(cut) << whole->Names() << " cut at " << size;
      for (const char* string : StandardStrings) {
        EXPECT_STREQ(cut->String(string), whole->String(string)) << string;
      }
      for (const char* string : ExtendedStrings) {
        EXPECT_EQ(cut->String(string), nullptr) << string;
      }
    }
  }
}

void Put16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xff);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

TEST(TerminfoFile, DamagedEntriesAreRefusedOrReadWithinThem) {
  const std::string vt100 = SystemEntry("vt100");
  const std::string tmux = SystemEntry("tmux-256color");
  auto changed = [](std::string bytes, std::size_t at, int value) {
    Put16(bytes, at, value);
    return bytes;
  };
  const std::size_t vtStrings = Even(12 + Get16(vt100, 2) + Get16(vt100, 4)) + 2 * Get16(vt100, 6);
  const std::size_t tmuxExtended = StandardEnd(tmux);
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  };
  const Case cases[] = {
      {"bad magic", changed(vt100, 0, 0433), false},
      {"a negative count", changed(vt100, 6, -3), false},
      {"more numbers than the file holds", changed(vt100, 6, 30000), false},
      {"a string table past the end", changed(vt100, 10, 0x7fff), false},
      {"an extended count past the end", changed(tmux, tmuxExtended + 4, 20000), false},
      {"a negative extended count", changed(tmux, tmuxExtended, -1), false},
      {"an extended table past the end", changed(tmux, tmuxExtended + 8, 0x7fff), false},
      {"a string offset past the table", changed(vt100, vtStrings + 2 * 10, 0x7000), true},
      {"a string offset cancelled", changed(vt100, vtStrings + 2 * 10, -2), true},
      {"an empty file", "", false},
  };
  for (const Case& c : cases) {
    std::optional<TerminfoEntry> entry = TerminfoEntry::Read(c.bytes);
    EXPECT_EQ(entry.has_value(), c.read) << c.what;
    if (!entry) continue;
    // cup is the tenth string: gone, the rest as they were.
    EXPECT_EQ(entry->String("cup"), nullptr) << c.what;
    EXPECT_STREQ(entry->String("el"), "\x1b[K$<3>") << c.what;
  }
  // A table whose last string has no end: that string is none, the others stand.
  std::string open = vt100;
  open[StandardEnd(vt100) - 1] = 'x';
  std::optional<TerminfoEntry> entry = TerminfoEntry::Read(open);
  ASSERT_TRUE(entry);
  std::optional<TerminfoEntry> sound = TerminfoEntry::Read(vt100);
  std::size_t lost = 0;
  for (const char* string : StandardStrings) {
    if (sound->String(string) != nullptr && entry->String(string) == nullptr) {
      ++lost;
    } else {
      EXPECT_STREQ(entry->String(string), sound->String(string)) << string;
    }
  }
  EXPECT_LE(lost, 1u);
  // Extended names that point past the table: none is found, the standard ones stand.
  std::string names = tmux;
  const std::size_t e = tmuxExtended;
  const std::size_t nameCount = Get16(tmux, e) + Get16(tmux, e + 2) + Get16(tmux, e + 4);
  const std::size_t numberSize = tmux[0] == '\x1e' ? 4 : 2;
  std::size_t at =
      Even(e + 10 + Get16(tmux, e)) + numberSize * Get16(tmux, e + 2) + 2 * Get16(tmux, e + 4);
  for (std::size_t i = 0; i < nameCount; ++i) Put16(names, at + 2 * i, 0x7ff0);
  std::optional<TerminfoEntry> damaged = TerminfoEntry::Read(names);
  ASSERT_TRUE(damaged);
  EXPECT_NE(TerminfoEntry::Read(tmux)->String("Ss"), nullptr);
  EXPECT_EQ(damaged->String("Ss"), nullptr);
  EXPECT_EQ(damaged->Flag("AX"), false);
  EXPECT_STREQ(damaged->String("cup"), TerminfoEntry::Read(tmux)->String("cup"));
}

}  // namespace
}  // namespace tome
