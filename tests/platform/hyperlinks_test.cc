// Outside links as the terminal gets them: which terminals are sent OSC 8,
// and the painter's bytes, which leave each cell in the link the screen gives
// it and never leave one open.
#include "platform/terminal/hyperlinks.h"

#include <gtest/gtest.h>

#include "backend_session.h"
#include "platform/terminal/painter.h"
#include "platform/terminal/terminfo_strings.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

// The user's setting outranks what is known of the terminal: "never" silences kitty and "always"
// reaches even the Linux console. "auto" and an empty setting both leave the choice to the other
// facts.
TEST(Hyperlinks, SentToTheTerminalsThatAnnounceThem) {
  struct Case {
    const char* what;
    HyperlinkFacts facts;
    bool sent;
  };
  auto facts = [](std::string setting, std::string term, std::string program = {},
                  std::string vte = {}) {
    HyperlinkFacts f;
    f.setting = std::move(setting);
    f.term = std::move(term);
    f.termProgram = std::move(program);
    f.vteVersion = std::move(vte);
    return f;
  };
  HyperlinkFacts kitty = facts("", "xterm-kitty");
  // Under a multiplexer the VTE version must not count, since it may describe the terminal
  // outside. The copy below differs only in what its terminfo says, and that alone turns links on.
  HyperlinkFacts inTmux = facts("", "tmux-256color", "tmux", "7000");
  inTmux.multiplexer = true;
  HyperlinkFacts tmuxThatSays = inTmux;
  tmuxThatSays.terminfoSaysSo = true;
  const Case cases[] = {
      {"VS Code", facts("", "xterm-256color", "vscode"), true},
      {"GNOME Terminal", facts("auto", "xterm-256color", "", "7201"), true},
      {"an old VTE", facts("", "xterm-256color", "", "4601"), false},
      {"kitty", kitty, true},
      {"xterm says nothing", facts("", "xterm-256color"), false},
      {"the Linux console", facts("", "linux", "vscode"), false},
      {"tmux, whatever is outside it", inTmux, false},
      {"tmux whose terminfo says it passes them", tmuxThatSays, true},
      {"never", facts("never", "xterm-kitty"), false},
      {"always", facts("always", "linux"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendsHyperlinks(c.facts), c.sent);
  }
}

// Runs a real painter and feeds its bytes to a model terminal. Both live through a whole test, so
// each later Paint sends only what differs from the one before.
class PainterLinks : public testing::Test {
 protected:
  void SetUp() override {
    VideoBios.blinking = false;
    std::fill(TextScreen.begin(), TextScreen.end(), Cell{' ', 0x07});
    for (std::vector<Hyperlink>& row : RowHyperlinks) row.clear();
    // The painter must be told the same size as the model, 80 by 25, and begin with no memory of
    // what is shown.
    painter_.Forget(80, 25);
    PutText(3, 1, "see this and that", 0x07);
  }
  void TearDown() override {
    for (std::vector<Hyperlink>& row : RowHyperlinks) row.clear();
  }
  // A link on row 3 (from 1) over columns first..last (from 0).
  void Link(int first, int last, uint32_t id, std::string_view address) {
    // The link records the characters it covers at this moment, so the text must be on the screen
    // before Link is called.
    RowHyperlinks[2].push_back({first, last, id, address, CharactersOf(2, first, last)});
  }
  std::string Paint() {
    painter_.Paint({TextScreen, 25, false, false, 0, RowHyperlinks}, TextCursor{.hidden = true},
                   Palette::Vga256);
    std::string out = painter_.TakeOutput();
    // Each output must reach the model, even where a test ignores it: the painter counts it as
    // shown and will not send it again.
    shown_.Feed(out);
    EXPECT_FALSE(shown_.LinkOpen());
    return out;
  }
  // Each cell of row 3's first 20 as its link: "." none, else the first letter after "//".
  std::string Links() const {
    std::string cells;
    for (int col = 0; col < 20; ++col) {
      const std::string& link = shown_.Cell(2, col).link;
      cells.push_back(link.empty() ? '.' : link[link.find("//") + 2]);
    }
    return cells;
  }

  Painter painter_{*TerminfoStringsFor("xterm-256color")};
  VtScreen shown_{80, 25};
};

TEST_F(PainterLinks, EachCellShowsTheLinkTheScreenGivesIt) {
  Link(4, 7, 1, "https://a.example/");
  Link(13, 16, 2, "https://b.example/");
  std::string out = Paint();
  // The opening, the word and the closing with an empty address must follow one another directly,
  // with nothing else inside the link.
  EXPECT_NE(out.find("\x1b]8;;https://a.example/\x1b\\this\x1b]8;;\x1b\\"), std::string::npos);
  EXPECT_EQ(Links(), "....aaaa.....bbbb...");
  // Another link over the same characters is sent, though no character changed.
  RowHyperlinks[2][1].id = 3;
  RowHyperlinks[2][1].address = "https://c.example/";
  Paint();
  EXPECT_EQ(Links(), "....aaaa.....cccc...");
  // Gone from the screen, gone from the terminal.
  RowHyperlinks[2].pop_back();
  // The characters under the removed link are unchanged, yet they must be sent again, as that is
  // how the terminal drops it.
  EXPECT_NE(Paint(), "");
  EXPECT_EQ(Links(), "....aaaa............");
  // Drawn over, a link no longer holds; put back, it does again.
  PutText(3, 5, "THIS", 0x07);
  // The link is still in RowHyperlinks, but the characters it recorded no longer match the screen.
  // Restoring "this" revives it without adding it again.
  Paint();
  EXPECT_EQ(Links(), "....................");
  PutText(3, 5, "this", 0x07);
  Paint();
  EXPECT_EQ(Links(), "....aaaa............");
  // A link that has not changed costs no bytes.
  EXPECT_EQ(Paint(), "");
}

TEST_F(PainterLinks, BlanksOfALinkAreWrittenNotErased) {
  // These columns are all blank and reach the row's end, where an erase would be shorter, but only
  // written spaces carry a link. The first, a middle and the last column are checked.
  Link(17, 79, 1, "https://a.example/");
  Paint();
  for (int col : {17, 40, 79}) EXPECT_EQ(shown_.Cell(2, col).link, "https://a.example/") << col;
}

TEST_F(PainterLinks, AnAddressThatCouldEndTheSequenceIsNotSent) {
  // An escape character inside the address would end the link's sequence early and let the rest be
  // read as a command. The second address has a space, which is refused as well.
  Link(4, 7, 1, "https://a.example/\x1b]0;title");
  Link(13, 16, 2, "https://b example/");
  EXPECT_EQ(Paint().find("\x1b]8;;h"), std::string::npos);
  EXPECT_EQ(Links(), "....................");
}

class LinkSession : public Session {
 protected:
  // Fixture members are constructed before SetUp runs, so the environment is in place by then. A
  // multiplexer or setting of the machine running the test must not decide the outcome.
  ScopedEnv program_{"TERM_PROGRAM", "vscode"};
  ScopedEnv setting_{"TOME_HYPERLINKS", std::nullopt};
  ScopedEnv tmux_{"TMUX", std::nullopt};
  ScopedEnv screen_{"STY", std::nullopt};
  void TearDown() override {
    for (std::vector<Hyperlink>& row : RowHyperlinks) row.clear();
  }
};

TEST_F(LinkSession, AKnownTerminalGetsOsc8AndTheWheelMode) {
  EXPECT_TRUE(Contains(first_, "\x1b[?1007h")) << first_;
  RowHyperlinks[4].push_back({2, 4, 9, "https://x.example/", CharactersOf(4, 2, 4)});
  std::string out = Present();
  EXPECT_TRUE(Contains(out, "\x1b]8;;https://x.example/\x1b\\")) << out;
  EXPECT_EQ(shown_.Cell(4, 2).link, "https://x.example/");
  EXPECT_TRUE(shown_.AlternateScroll());
  // Leaving must also switch off the wheel mode that was switched on at the start.
  backend().Leave();
  Sync();
  EXPECT_FALSE(shown_.AlternateScroll());
}

TEST(LinkSessionOnLinux, TheLinuxConsoleGetsNoOsc8) {
  // The same program name gets links under another terminal type, so here the type "linux" must
  // decide. These are declared before the session, so they are set when it starts and outlast it.
  ScopedEnv program("TERM_PROGRAM", "vscode");
  ScopedEnv setting("TOME_HYPERLINKS", std::nullopt);
  PtyBackend session("linux");
  for (std::vector<Hyperlink>& row : RowHyperlinks) row.clear();
  PutText(5, 3, "link", 0x07);
  RowHyperlinks[4].push_back({2, 5, 9, "https://x.example/", CharactersOf(4, 2, 5)});
  session.backend().Present(BiosScreen(), BiosCursor());
  std::string out = session.pty().ReadOutput();
  // The link is dropped but its text must still be drawn.
  EXPECT_FALSE(Contains(out, "\x1b]8;")) << out;
  EXPECT_TRUE(Contains(out, "link"));
  RowHyperlinks[4].clear();
}

}  // namespace
}  // namespace tome
