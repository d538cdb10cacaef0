// The game loop: whole deals from the betting menu to the payout, the tickets kept one by one, and
// the quit that saves the bankroll and the settings, stamps the files and blanks the screen, also
// when the disk refuses the save.
#include "game/game_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "deal_fixture.h"
#include "game/draw_results.h"
#include "picture_facts.h"
#include "platform/records/layouts.h"
#include "procs/text_helpers.h"
#include "test_files.h"
#include "test_keys.h"

namespace talvo {
namespace {

using test_keys::kEnter;

namespace fs = std::filesystem;
using deal::Card;
using deal::DealGame;
using Picks = std::array<int16_t, 4>;

// One deal as the player plays it with the mouse: the wager, the ticket count, for every ticket its
// four cards (in the order given) and the completion button, then the results' banner.
struct DealPlan {
  int wager_button;
  std::vector<Picks> tickets;
};

void QueueDeal(DealGame& d, const DealPlan& plan) {
  const int tickets = static_cast<int>(plan.tickets.size());
  const deal::Point wager = deal::MenuButton(plan.wager_button);
  const deal::Point count = deal::MenuButton(deal::TicketsButton(tickets));
  d.Click(wager.x, wager.y);
  d.Click(count.x, count.y);
  for (int t = 1; t <= tickets; ++t) {
    for (int16_t card : plan.tickets[t - 1]) {
      const deal::Point p = deal::CardButton(card);
      d.Click(p.x, p.y);
    }
    const deal::Point done = deal::CompletionButton(t, tickets);
    d.Click(done.x, done.y);
  }
  const deal::Point banner = deal::Banner(tickets);
  d.Click(banner.x, banner.y);
}

void QueueQuit(DealGame& d) {
  const deal::Point quit = deal::MenuButton(deal::kQuit);
  d.Click(quit.x, quit.y);
}

HeadlessBackend::Options AtTick(uint32_t ticks) {
  HeadlessBackend::Options o;
  o.start_ticks = ticks;
  return o;
}

Picks DrawnCards(const GameState& s) {
  Picks p{};
  for (int i = 0; i < 4; ++i) p[i] = s.draw.DrawnCards.Get(i + 1);
  return p;
}

// The draw a deal gets with the clock starting at that tick. Which cards are picked does not change
// how long the picking takes, so a second run with other picks gets the same draw.
Picks DrawFor(uint32_t ticks, const DealPlan& plan) {
  DealGame d(100, AtTick(ticks));
  QueueDeal(d, plan);
  QueueQuit(d);
  PlayGame(*d.g);
  return DrawnCards(d.g->s);
}

// Screens as they were when the game took each click, and the first caption then (the banner's
// text while the results wait).
struct ScreenAtClicks {
  explicit ScreenAtClicks(DealGame& d) {
    d.backend.on_log = [this, &d](const std::string& line) {
      if (line.find(" input click ") == std::string::npos) return;
      shots.push_back(d.screen.Pixels());
      first_caption.push_back(std::string(d.g->s.draw.Captions.Get(1).view()));
    };
  }
  std::vector<Framebuffer> shots;
  std::vector<std::string> first_caption;
};

// The pixels of a screen's money box that do not read `text`.
int MoneyBoxDiffers(const Framebuffer& fb, const std::string& text) {
  return facts::MoneyMisses(facts::IndexesOf(fb), text);
}

void ExpectBlack(const Screen& screen) {
  const Framebuffer& fb = screen.Pixels();
  EXPECT_EQ(std::count(fb.begin(), fb.end(), 0), static_cast<long>(fb.size()))
      << "the screen after Quit is all colour 0";
}

TEST(PlayGame, OneDealEndToEnd) {
  // $.50 and 2 Tickets from $100.00: ticket 1 is the draw itself, ticket 2 matches it in one suit.
  const uint32_t ticks = 31337;
  const DealPlan probe{deal::kWager50,
                       {{Card(0, 1), Card(1, 1), Card(2, 1), Card(3, 1)},
                        {Card(0, 2), Card(1, 2), Card(2, 2), Card(3, 2)}}};
  const Picks draw = DrawFor(ticks, probe);
  Picks one_match{};
  for (int i = 0; i < 4; ++i) {
    one_match[i] =
        i == 2 ? draw[i] : static_cast<int16_t>(draw[i] % 13 == 0 ? draw[i] - 1 : draw[i] + 1);
  }
  // The picks made spades first: the ticket keeps them in suit order all the same.
  const DealPlan plan{deal::kWager50,
                      {{draw[3], draw[1], draw[0], draw[2]},
                       {one_match[0], one_match[1], one_match[2], one_match[3]}}};

  DealGame d(100, AtTick(ticks));
  ScreenAtClicks screens(d);
  double bankroll_while_picking = 0;
  d.backend.on_log = [&, inner = d.backend.on_log](const std::string& line) {
    inner(line);
    if (d.g->s.picker.TicketNo == 1 && d.g->s.picker.LastCard == 52)
      bankroll_while_picking = d.g->s.core.Bankroll;
  };
  QueueDeal(d, plan);
  QueueQuit(d);
  PlayGame(*d.g);
  const GameState& s = d.g->s;

  ASSERT_EQ(DrawnCards(s), draw) << "the draw did not come out as for the same clock before";
  EXPECT_EQ(bankroll_while_picking, 99) << "$1.00 taken for two tickets at $.50";
  EXPECT_EQ((Picks{s.picker.TicketPicks1.Get(1), s.picker.TicketPicks1.Get(2),
                   s.picker.TicketPicks1.Get(3), s.picker.TicketPicks1.Get(4)}),
            draw);
  EXPECT_EQ((Picks{s.picker.TicketPicks2.Get(1), s.picker.TicketPicks2.Get(2),
                   s.picker.TicketPicks2.Get(3), s.picker.TicketPicks2.Get(4)}),
            one_match);
  // F(4) x $.50 x 4 + F(1) x $.50 x 4.
  EXPECT_EQ(s.results.TicketResult.Get(1), 10000);
  EXPECT_EQ(s.results.TicketResult.Get(2), 2);
  EXPECT_EQ(s.results.Winnings, 10002);
  ASSERT_EQ(screens.first_caption.size(), 2u + 2 * 5 + 1 + 1);
  EXPECT_EQ(screens.first_caption[12], "You Won $10002.00") << "the banner as it is chosen";
  EXPECT_EQ(s.core.Bankroll, 10101);
  for (int r = 139; r <= 142; ++r) {
    EXPECT_EQ(d.CountLog(" tone " + std::to_string(deal::NoteFrequency(r)) + " "), 1) << r;
  }

  // Clicks: wager, tickets, 2 x (4 cards + completion), the banner, Quit. The first menu showed the
  // $100.00, the one after the deal the new bankroll.
  ASSERT_EQ(screens.shots.size(), 2u + 2 * 5 + 1 + 1);
  EXPECT_EQ(MoneyBoxDiffers(screens.shots.front(), "You Have $100.00"), 0);
  EXPECT_EQ(MoneyBoxDiffers(screens.shots.back(), "You Have $10,101.00"), 0);

  EXPECT_FALSE(s.core.DatFile.IsOpen());
  EXPECT_FALSE(s.core.SongFile.IsOpen());
  EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, 10101);
  deal::ExpectSavedInTime(d.dir.path, d.aged);
  ExpectBlack(d.screen);
}

TEST(PlayGame, FourSuitsOnOneQuarterTicketPay6250) {
  const uint32_t ticks = 4242;
  const DealPlan probe{deal::kWager25, {{Card(0, 1), Card(1, 1), Card(2, 1), Card(3, 1)}}};
  const Picks draw = DrawFor(ticks, probe);

  DealGame d(100, AtTick(ticks));
  ScreenAtClicks screens(d);
  QueueDeal(d, {deal::kWager25, {draw}});
  QueueQuit(d);
  PlayGame(*d.g);
  const GameState& s = d.g->s;
  ASSERT_EQ(DrawnCards(s), draw);
  ASSERT_EQ(screens.first_caption.size(), 2u + 5 + 1 + 1);
  EXPECT_EQ(screens.first_caption[7], "You Won $6250.00") << "5000 x $.25 x 5, no thousands comma";
  EXPECT_EQ(s.core.Bankroll, 6349.75);
  EXPECT_EQ(MoneyBoxDiffers(screens.shots.back(), "You Have $6,349.75"), 0);
  EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, 6349.75);
}

TEST(PlayGame, EveryTicketKeepsItsOwnPicks) {
  for (int tickets : {1, 5}) {
    SCOPED_TRACE(tickets);
    DealGame d(50);
    DealPlan plan{deal::kWager100, {}};
    for (int t = 0; t < tickets; ++t) {
      plan.tickets.push_back({Card(3, 13 - t), Card(2, 1 + t), Card(1, 5 + t), Card(0, 2 * t + 1)});
    }
    // The card grid as the second ticket starts: the first ticket's buttons unmarked again.
    std::vector<Framebuffer> at_second_ticket;
    int clicks = 0;
    d.backend.on_log = [&](const std::string& line) {
      if (line.find(" input click ") != std::string::npos && ++clicks == 2 + 5 + 1) {
        at_second_ticket.push_back(d.screen.Pixels());
        EXPECT_EQ(d.g->s.picker.Picks.Count(), 0) << "no picks carried over";
        EXPECT_EQ(d.g->s.picker.ButtonCount, 52);
        EXPECT_EQ(d.g->s.picker.CardBtn.Count(), 52) << "the completion button's entry removed";
        EXPECT_EQ(d.g->s.picker.FinishKey, -1);
      }
    };
    QueueDeal(d, plan);
    QueueQuit(d);
    PlayGame(*d.g);
    const GameState& s = d.g->s;
    EXPECT_EQ(s.core.Bankroll, 50 - tickets + s.results.Winnings);
    for (int t = 1; t <= tickets; ++t) {
      const List<int16_t>& kept = TicketPicks(const_cast<GameState&>(s), t);
      const Picks& p = plan.tickets[t - 1];
      EXPECT_EQ((Picks{kept.Get(1), kept.Get(2), kept.Get(3), kept.Get(4)}),
                (Picks{p[3], p[2], p[1], p[0]}))
          << "ticket " << t << " in suit order";
      EXPECT_EQ(kept.Count(), 4);
    }
    if (tickets == 5) {
      ASSERT_EQ(at_second_ticket.size(), 1u);
      for (int16_t card : plan.tickets[0]) {
        const deal::Point p = deal::CardButton(card);
        // The mark of a picked card is a black square in its button; unmarked the button is grey.
        EXPECT_EQ(at_second_ticket[0][(p.y) * kScreenWidth + p.x], 2) << "card " << card;
      }
    }
  }
}

TEST(PlayGame, QuitOnTheFirstMenuSavesAndBlanks) {
  DealGame d(100);
  GameState& s = d.g->s;
  s.core.Bankroll = 123.25;
  s.core.SoundOff = 1;
  s.core.HelpOff = 1;
  QueueQuit(d);
  PlayGame(*d.g);
  const deal::DatRecord saved = deal::ReadSettings(d.dir.path);
  EXPECT_EQ(saved.bankroll, 123.25);
  EXPECT_EQ(saved.sound, 1);
  EXPECT_EQ(saved.help, 1);
  EXPECT_EQ(saved.name, "Scheme 1") << "the scheme fields of record 1 stay";
  EXPECT_FALSE(s.core.DatFile.IsOpen());
  EXPECT_FALSE(s.core.SongFile.IsOpen());
  EXPECT_EQ(d.screen.TextColor(), 0);
  deal::ExpectSavedInTime(d.dir.path, d.aged);
  ExpectBlack(d.screen);
}

TEST(PlayGame, QuitAfterAWagerChargesNothing) {
  DealGame d(100);
  const deal::Point wager = deal::MenuButton(deal::kWager125);
  d.Click(wager.x, wager.y);
  QueueQuit(d);
  PlayGame(*d.g);
  EXPECT_EQ(d.g->s.core.Bankroll, 100);
  EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, 100);
  EXPECT_EQ(d.CountLog(" wait 1000"), 0) << "no draw";
}

TEST(PlayGame, DealAfterDealTheBankrollCarriesOver) {
  DealGame d(10);
  const DealPlan a{deal::kWager75,
                   {{Card(0, 3), Card(1, 4), Card(2, 5), Card(3, 6)},
                    {Card(0, 7), Card(1, 8), Card(2, 9), Card(3, 10)},
                    {Card(0, 11), Card(1, 12), Card(2, 13), Card(3, 1)}}};
  const DealPlan b{deal::kWager125, {{Card(0, 13), Card(1, 13), Card(2, 13), Card(3, 13)}}};
  std::vector<double> charged_at;  // the bankroll at each deal's first pick
  std::vector<double> won;         // the winnings of each deal, at its banner
  int clicks = 0;
  d.backend.on_log = [&](const std::string& line) {
    if (line.find(" input click ") == std::string::npos) return;
    ++clicks;
    if (clicks == 3 || clicks == 2 + 15 + 1 + 3) charged_at.push_back(d.g->s.core.Bankroll);
    if (clicks == 2 + 15 + 1 || clicks == 2 + 15 + 1 + 2 + 5 + 1)
      won.push_back(d.g->s.results.Winnings);
  };
  QueueDeal(d, a);
  QueueDeal(d, b);
  QueueQuit(d);
  PlayGame(*d.g);
  ASSERT_EQ(charged_at.size(), 2u);
  ASSERT_EQ(won.size(), 2u);
  EXPECT_EQ(charged_at[0], 10 - 2.25);
  EXPECT_EQ(charged_at[1], 10 - 2.25 + won[0] - 1.25);
  EXPECT_EQ(d.g->s.core.Bankroll, 10 - 2.25 + won[0] - 1.25 + won[1]);
  EXPECT_EQ(deal::ReadSettings(d.dir.path).bankroll, d.g->s.core.Bankroll);
}

// --- A save the disk refuses --------------------------------------------------------------------

// What the player sees and what is left, checked in the child: gives 0, or the number of the
// first check that failed.
int QuitWithRefusedSave(DealGame& d, bool press_a_key) {
  Framebuffer window{};
  bool seen = false;
  uint64_t waits_from = 0;
  d.backend.on_log = [&](const std::string& line) {
    if (line.ends_with(" tone 100 300")) {  // the warning sound: the window is up
      window = d.screen.Pixels();
      seen = true;
      waits_from = d.backend.NowMs() + 300;
    }
  };
  d.g->s.core.Bankroll = 55.5;
  QueueQuit(d);
  if (press_a_key) d.Press(kEnter);
  PlayGame(*d.g);
  auto at = [&](int x, int y) { return window[y * kScreenWidth + x]; };
  auto count = [&](int color, int l, int t, int r, int b) {
    return deal::CountColor(window, color, {l, t, r, b});
  };
  if (!seen) return 10;
  if (at(276, 76) != 3) return 11;                   // the heading band
  if (at(456, 281) != 15) return 12;                 // the inside of the window
  if (count(15, 288, 69, 381, 85) < 20) return 13;   // "Sorry" in white
  if (count(0, 189, 168, 460, 180) < 50) return 14;  // the message
  if (count(0, 263, 202, 400, 222) < 30) return 15;  // the file's name
  if (at(40, 20) != 3) return 16;                    // the card table behind the window
  const uint64_t waited = d.backend.NowMs() - waits_from;
  // A key closes it as soon as the player presses one, a moment after the window came.
  if (press_a_key ? waited != HeadlessBackend::kAnswerMs : waited != 10000) return 17;
  if (d.g->s.core.DatFile.IsOpen() || d.g->s.core.SongFile.IsOpen()) return 18;
  const Framebuffer& fb = d.screen.Pixels();
  if (std::count(fb.begin(), fb.end(), 0) != static_cast<long>(fb.size())) return 19;
  return 0;
}

TEST(PlayGame, ASaveTheDiskRefusesIsToldAndTheFileStaysWhole) {
  enum class How { TemporaryBlocked, ReadOnlyFolder, DiskFull };
  struct Case {
    const char* what;
    How how;
    bool press_a_key;
  } cases[] = {
      {"a folder where the temporary file goes, a key closes the window", How::TemporaryBlocked,
       true},
      {"a read-only folder, the window closes by itself", How::ReadOnlyFolder, false},
      {"a full disk, a key closes the window", How::DiskFull, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealGame d(100);
    const fs::path dat = d.dir.path / "TALVO.DAT";
    const std::string before = ReadAll(dat);
    if (c.how == How::TemporaryBlocked) BlockWrites(dat);
    if (c.how == How::ReadOnlyFolder) {
      ASSERT_EQ(chmod(d.dir.path.c_str(), 0555), 0);
    }
    const int code = RunInChild([&] {
      // Root writes anywhere: give it up, so that the folder's bits count.
      if (c.how == How::ReadOnlyFolder && !BecomeUnprivileged()) return kSkipExit;
      if (c.how == How::DiskFull) {
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = before.size() - 10;
        struct rlimit rl {
          limit, limit
        };
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return kSkipExit;
      }
      return QuitWithRefusedSave(d, c.press_a_key);
    });
    chmod(d.dir.path.c_str(), 0755);
    if (code == kSkipExit) {
      ADD_FAILURE() << "could not make the write fail here";
      continue;
    }
    EXPECT_EQ(code, 0) << "10 no window, 11-16 the window's look, 17 its wait, 18 files open, "
                          "19 the screen after";
    EXPECT_EQ(ReadAll(dat), before) << "the file on disk is whole and unchanged";
    if (c.how == How::TemporaryBlocked) {
      EXPECT_TRUE(fs::is_directory(LockPathFor(dat)));
    } else {
      EXPECT_FALSE(HasTemporaries(dat));
    }
  }
}

// Every deal is saved as it is paid. Under a file size limit smaller than TALVO.DAT every save is
// refused: the first deal's is told in the "Sorry" window once the results are left (a key closes
// it), the second deal's says nothing more, Quit's is told again; the game plays both deals to the
// bankroll they make, and the file on disk stays whole and unchanged.
TEST(PlayGame, ASaveRefusedAfterADealIsToldOnceAndTheGamePlaysOn) {
  DealGame d(100);
  const fs::path dat = d.dir.path / "TALVO.DAT";
  const std::string before = ReadAll(dat);
  const DealPlan a{deal::kWager25, {{Card(0, 3), Card(1, 4), Card(2, 5), Card(3, 6)}}};
  const DealPlan b{deal::kWager50, {{Card(0, 7), Card(1, 8), Card(2, 9), Card(3, 10)}}};
  const int code = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = before.size() - 10;
    struct rlimit rl {
      limit, limit
    };
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return kSkipExit;
    // The clicks each window came after (a one-ticket deal is 8: the wager, the count, four
    // cards, the completion, the banner), and each deal's winnings at its banner.
    std::vector<int> windows_after;
    std::vector<double> won;
    int clicks = 0;
    d.backend.on_log = [&](const std::string& line) {
      if (line.find(" input click ") != std::string::npos) {
        ++clicks;
        if (clicks == 8 || clicks == 16) won.push_back(d.g->s.results.Winnings);
      }
      // The warning sound: the window's, or a lost deal's over its results, which comes before
      // the banner is chosen (after the deal's 7th click); the window's comes after a banner.
      if (line.ends_with(" tone 100 300") && clicks % 8 != 7) windows_after.push_back(clicks);
    };
    QueueDeal(d, a);
    d.Press(kEnter);  // closes the window that tells the first refused save
    QueueDeal(d, b);
    QueueQuit(d);
    d.Press(kEnter);  // and Quit's
    PlayGame(*d.g);
    if (windows_after != std::vector<int>{8, 17}) return 1;
    if (won.size() != 2 || d.g->s.core.Bankroll != 100 - 0.25 - 0.50 + won[0] + won[1]) return 2;
    if (d.g->s.core.DatFile.IsOpen()) return 3;
    return 0;
  });
  if (code == kSkipExit) GTEST_SKIP() << "no file size limit can be set here";
  EXPECT_EQ(code, 0) << "1: the windows did not come after the first deal and at Quit alone, "
                        "2: the deals did not make the bankroll, 3: the files stayed open";
  EXPECT_EQ(ReadAll(dat), before) << "the file on disk is whole and unchanged";
  EXPECT_FALSE(HasTemporaries(dat));
}

}  // namespace
}  // namespace talvo
