// A long game with input made up at random: three hundred deals, clicks anywhere and the game's
// keys, with Quit and Options now and then (and on the options screen its harmless buttons).
// Nothing may crash or stop the game, and the bankroll must always be the start less every charge
// plus every payout, each worked out here on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "deal_fixture.h"
#include "flow/help_tips.h"
#include "game/draw_results.h"
#include "game/game_loop.h"
#include "payout_table.h"
#include "platform/records/layouts.h"

namespace talvo {
namespace {

constexpr int kDeals = 300;
constexpr int kMaxInputs = 40000;

// The headless backend with the test's hook: it runs every time the game asks for input, before the
// backend answers, so the test can look at the game and give it its next input.
class HookedBackend : public HeadlessBackend {
 public:
  HookedBackend() : HeadlessBackend({}, {}) {}
  std::function<void(bool waits)> before_input;
  std::optional<InputEvent> NextInput(InputFilter filter, uint64_t deadline_ms) override {
    if (before_input) before_input(deadline_ms == kForever);
    return HeadlessBackend::NextInput(filter, deadline_ms);
  }
};

// Where the game is, from its state. While the menu waits, the wager or the ticket count is still 0
// (the menu runs until both are chosen); while the tickets are picked, TicketNo counts them; the
// results come after the last ticket and clear MenuChoice (which the menu's button grid also
// clears while it waits).
// The options screen is up from its first wait until "Play Game" leaves it.
enum class Phase { Menu, Picking, Results, Options };
Phase PhaseOf(const GameState& s) {
  if (s.options.OptionsChoice.kind != PanelChoice::Kind::None &&
      !s.options.OptionsChoice.Is("F_OPTIONS", "QUIT")) {
    return Phase::Options;
  }
  if (s.menu.Wager == 0 || s.menu.Tickets == 0 || s.menu.Wager == 20) return Phase::Menu;
  if (s.picker.LastCard == 52 && s.picker.TicketNo >= 1 && s.picker.TicketNo <= s.menu.Tickets)
    return Phase::Picking;
  if (s.menu.MenuChoice == 0 && s.picker.TicketNo == s.menu.Tickets + 1) return Phase::Results;
  return Phase::Menu;
}

// What the deal just played should pay, from the tickets' picks, the draw and the payout table.
double ExpectedPayout(GameState& s) {
  double won = 0;
  for (int t = 1; t <= s.menu.Tickets; ++t) {
    int matches = 0;
    for (int i = 1; i <= 4; ++i) matches += TicketPicks(s, t).Get(i) == s.draw.DrawnCards.Get(i);
    won += TicketPays(matches, s.menu.Wager, s.menu.Tickets);
  }
  return won;
}

TEST(Soak, ThreeHundredDealsOfRandomInput) {
  deal::TempDir dir;
  deal::CopyDataFiles(dir.path);
  HookedBackend backend;
  Screen screen(backend);
  Runtime rt(screen, dir.path);
  auto game = std::make_unique<Game>(rt);
  Game& g = *game;
  GameState& s = g.s;
  deal::SetUpLikeStartUp(s);
  s.core.SchemeColor1 = 42;
  s.core.SchemeColor2 = 14;
  s.core.SchemeColor4 = 27;
  ApplySchemePalette(g);
  // Help off: a help window waits for its own "X", which random input would seldom find.
  s.core.HelpOff = 1;
  ResetTips(g);
  auto open_files = [&] {
    ASSERT_EQ(rt.OpenRecordFile(s.core.SongFile, "TALVO.SNG", SongLayout()), kRecordDone);
    ASSERT_EQ(rt.OpenRecordFile(s.core.DatFile, "TALVO.DAT", SettingsLayout()), kRecordDone);
    s.core.SongRecordNo = rt.MoveToRecord(s.core.SongFile, RecordMove::First);
    s.core.DatRecordNo = rt.MoveToRecord(s.core.DatFile, RecordMove::First);
    rt.ReloadRecord(s.core.DatFile);
    s.core.Bankroll = s.core.DatFile.GetReal(kFieldSre);
  };
  open_files();
  const double start = s.core.Bankroll;

  std::mt19937 rng(19930801);
  auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  std::vector<Key> keys;
  for (const char* name : {"Enter", "Esc", "Tab", "Backspace", "Delete", "Up", "Down", "Left",
                           "Right", "Home", "End", "PgUp", "PgDn", "Ctrl+T", "Space", "a", "Q"}) {
    keys.push_back(*KeyFromName(name));
  }
  const Key enter = *KeyFromName("Enter");
  const Key ctrl_t = *KeyFromName("Ctrl+T");

  // The bookkeeping: what was charged and paid, deal by deal.
  double charges = 0, payouts = 0;
  int deals = 0, quits = 0, inputs = 0;
  bool deal_open = false;
  double bankroll_at_menu = start, bankroll_after_charge = 0;
  std::vector<std::string> wrong;
  Phase last_phase = Phase::Menu;

  auto random_input = [&] {
    if (chance(50)) {
      // A click anywhere: now and then a hasty one, made the moment the screen came (the screen
      // must not take it), else one made after a look at it.
      const int x = static_cast<int>(rng() % kScreenWidth),
                y = static_cast<int>(rng() % kScreenHeight);
      const int buttons = chance(80) ? 1 : 2;
      if (chance(30)) {
        backend.PushPress(x, y, buttons);
      } else {
        backend.AnswerPress(x, y, buttons);
      }
    } else {
      backend.PushKey(keys[rng() % keys.size()]);
    }
  };
  auto click = [&](deal::Point p) { backend.AnswerPress(p.x, p.y, chance(90) ? 1 : 2); };

  // Inputs given and not yet taken: a new one only when the game has taken the last.
  int pending = 0;
  backend.on_log = [&](const std::string& line) {
    if (line.find(" input key ") != std::string::npos ||
        line.find(" input click ") != std::string::npos ||
        line.find(" input rclick ") != std::string::npos) {
      --pending;
    }
  };

  backend.before_input = [&](bool waits) {
    const Phase phase = PhaseOf(s);
    last_phase = phase;
    if (phase == Phase::Menu) bankroll_at_menu = s.core.Bankroll;
    if (phase == Phase::Picking && !deal_open) {
      // The tickets were just paid for.
      deal_open = true;
      const double cost = s.menu.Wager * s.menu.Tickets;
      charges += cost;
      bankroll_after_charge = s.core.Bankroll;
      if (s.core.Bankroll != bankroll_at_menu - cost) {
        wrong.push_back("deal " + std::to_string(deals + 1) + ": charged " +
                        std::to_string(bankroll_at_menu - s.core.Bankroll) + " for " +
                        std::to_string(cost));
      }
    }
    if (phase == Phase::Results && deal_open && waits) {
      // The banner waits: the payout is in.
      deal_open = false;
      ++deals;
      const double won = ExpectedPayout(s);
      payouts += won;
      if (s.core.Bankroll != bankroll_after_charge + won) {
        wrong.push_back("deal " + std::to_string(deals) + ": paid " +
                        std::to_string(s.core.Bankroll - bankroll_after_charge) + " for " +
                        std::to_string(won));
      }
      const std::string banner(s.draw.Captions.Get(1).view());
      if ((won > 0) != banner.starts_with("You Won $")) {
        wrong.push_back("deal " + std::to_string(deals) + ": banner " + banner);
      }
    }

    if (pending > 0) return;
    if (!waits) {
      // A poll between the fanfare's notes: now and then the player hits Esc or Enter.
      if (chance(10) && inputs < kMaxInputs) {
        backend.PushKey(chance(50) ? enter : keys[1]);
        ++pending;
        ++inputs;
      }
      return;
    }
    // The game waits. Once the deals are played and the game is back on the betting menu, or
    // when the input is used up, no more comes: the run ends here.
    if ((deals >= kDeals && phase == Phase::Menu) || inputs >= kMaxInputs) return;
    ++inputs;
    ++pending;  // every branch below gives exactly one input
    // Random input everywhere but on the options screen, where "Reset" and "Recall" would change
    // the bankroll behind the sums' back.
    if (phase != Phase::Options && chance(20)) {
      random_input();
      return;
    }
    switch (phase) {
      case Phase::Menu: {
        const int r = static_cast<int>(rng() % 100);
        if (r < 1) {
          click(deal::MenuButton(deal::kQuit));
        } else if (r < 3) {
          click(deal::MenuButton(deal::kOptions));
        } else if (r < 8) {
          backend.PushKey(chance(50) ? keys[2] : enter);  // Tab, or Enter where the pointer is
        } else {
          click(deal::MenuButton(1 + static_cast<int>(rng() % 10)));
        }
        break;
      }
      case Phase::Picking: {
        if (s.picker.ButtonCount == 53 && chance(70)) {
          if (chance(80)) {
            click(deal::CompletionButton(s.picker.TicketNo, s.menu.Tickets));
          } else {
            backend.PushKey(ctrl_t);
          }
          break;
        }
        if (chance(10)) {
          backend.PushKey(keys[5 + rng() % 8]);  // the cursor keys
          break;
        }
        // Mostly a card of a suit still without a pick.
        std::vector<int> open_suits;
        for (int suit = 0; suit < 4; ++suit) {
          bool picked = false;
          for (int i = 1; i <= 4; ++i) {
            const int card = s.picker.Picks.Get(i);
            picked = picked || (card > 13 * suit && card <= 13 * suit + 13);
          }
          if (!picked) open_suits.push_back(suit);
        }
        const int suit = !open_suits.empty() && chance(85) ? open_suits[rng() % open_suits.size()]
                                                           : static_cast<int>(rng() % 4);
        click(deal::CardButton(deal::Card(suit, 1 + static_cast<int>(rng() % 13))));
        break;
      }
      case Phase::Options: {
        // Mostly "Play Game"; now and then a random scheme, a step through the saved ones, or the
        // sound toggled.
        using namespace deal::options_panel;
        static const deal::Box kOptionButtons[] = {kPlay, kPlay,  kPlay, kRandom,
                                                   kLeft, kRight, kSound};
        click(kOptionButtons[rng() % std::size(kOptionButtons)].Mid());
        break;
      }
      case Phase::Results:
        if (chance(70)) {
          click(deal::Banner(s.menu.Tickets));
        } else {
          backend.PushKey(enter);  // the pointer was put on the banner
        }
        break;
    }
  };

  bool ran_out = false;
  while (!ran_out) {
    try {
      PlayGame(g);
    } catch (const ScriptEnded&) {
      ran_out = true;
      break;
    }
    // Quit: the bankroll is on the disk, the screen black; the player starts the game again.
    ++quits;
    const deal::DatRecord saved = deal::ReadSettings(dir.path);
    EXPECT_EQ(saved.bankroll, s.core.Bankroll) << "after quit " << quits;
    open_files();
    bankroll_at_menu = s.core.Bankroll;
  }

  EXPECT_EQ(deals, kDeals) << inputs << " inputs";
  RecordProperty("inputs", inputs);
  RecordProperty("quits", quits);
  EXPECT_LT(inputs, kMaxInputs) << "the deals took too much input to finish";
  EXPECT_EQ(last_phase, Phase::Menu) << "the game ended waiting on the betting menu";
  EXPECT_TRUE(wrong.empty()) << wrong.front();
  EXPECT_GT(quits, 0) << "Quit was chosen along the way";
  EXPECT_GT(payouts, 0) << "some deals won";
  // Every amount is a multiple of a quarter dollar: the sums are exact.
  EXPECT_EQ(s.core.Bankroll, start - charges + payouts)
      << "start " << start << ", charged " << charges << ", paid " << payouts;
}

}  // namespace
}  // namespace talvo
