#include "state/game_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

namespace talvo {
namespace {

#define M(name) \
  { #name, &GameState::name }

// Every variable of the game under its own name and kind.
const std::pair<const char*, int16_t GameState::*> kIntegers[] = {
    M(CellWinTop),   M(CellWinLeft),   M(CellWinBottom), M(CellWinRight),   M(CellWinCols),
    M(CellWinRows),  M(WinLeft),       M(WinTop),        M(WinRight),       M(WinBottom),
    M(ScreenRows),   M(ScreenCols),    M(ScreenWidth),   M(ScreenHeight),   M(ScreenColors),
    M(ScreenPlanes), M(BoxLeft),       M(BoxTop),        M(BoxRight),       M(BoxBottom),
    M(PanelLeft),    M(PanelTop),      M(PanelRight),    M(PanelBottom),    M(OuterRight),
    M(OuterBottom),  M(InnerLeft),     M(InnerTop),      M(InnerRight),     M(InnerBottom),
    M(PanelWidth),   M(CaptionLen),    M(MaxCaptionLen), M(CapChars),       M(CapHalfWidth),
    M(ClickPitch),   M(PauseMs),

    M(Tickets),      M(MenuChoice),    M(TicketNo),      M(PickSlot),       M(PickScan),
    M(PickHold),     M(DrawnRank),     M(RandomValue),   M(ButtonCount),    M(LastCard),
    M(HitButton),    M(CursorButton),  M(FinishKey),     M(CardsPerColumn), M(RowInColumn),
    M(ColumnNo),     M(ButtonRaised),  M(PictureCard),   M(DrawSlot),       M(SuitBase),
    M(SwapHold),     M(SortI),         M(SortJ),         M(SortHold),       M(SortPass),
    M(FirstShow),    M(CardsFaceDown), M(SoundOff),      M(HelpOff),        M(TipNo),
    M(SchemeColor1), M(SchemeColor2),  M(SchemeColor3),  M(SchemeColor4),   M(SchemeColor5),
    M(NewColor1),    M(NewColor2),     M(NewColor3),     M(NewColor4),      M(NewColor5),
    M(SchemeRecord), M(SwatchNo),      M(GridCol),       M(GridRow),        M(ScoreSaved),
    M(NameLength),   M(KeyScan),       M(KeyChar),       M(MouseButtons),   M(MouseX),
    M(MouseY),       M(Index),         M(Scratch),       M(RefusalTold),
};
const std::pair<const char*, int32_t GameState::*> kLongs[] = {
    M(DatRecordNo),
    M(SongRecordNo),
};
const std::pair<const char*, double GameState::*> kReals[] = {
    M(Bankroll), M(Wager), M(Winnings), M(SavedBankroll), M(StartBankroll),
};
const std::pair<const char*, Text GameState::*> kTexts[] = {
    M(Title), M(ItemText), M(CellStyle), M(Word), M(TicketLabel), M(BankrollText), M(FileName),
};
const std::pair<const char*, uint8_t GameState::*> kStatuses[] = {
    M(DatStatus),      M(SongStatus),    M(DatOpenStatus),
    M(SongOpenStatus), M(PaletteStatus), M(KeptStatus),
};
const std::pair<const char*, List<int16_t> GameState::*> kIntegerLists[] = {
    M(Picks),        M(TicketPicks1), M(TicketPicks2),  M(TicketPicks3),
    M(TicketPicks4), M(TicketPicks5), M(DrawnCards),    M(CardBtnLeft),
    M(CardBtnTop),   M(CardBtnRight), M(CardBtnBottom), M(TipShown),
};
const std::pair<const char*, PanelChoice GameState::*> kChoices[] = {
    M(WelcomeChoice),
    M(HelpChoice),
    M(OptionsChoice),
};
const std::pair<const char*, RecordFile GameState::*> kFiles[] = {
    M(DatFile),
    M(SongFile),
};

#undef M

// A GameState made on memory full of garbage: every variable must still come out zero.
struct StateOnDirtyMemory {
  StateOnDirtyMemory() {
    memory = ::operator new(sizeof(GameState));
    std::memset(memory, 0xA5, sizeof(GameState));
    state = new (memory) GameState;  // default-initialised, as the program makes it
  }
  ~StateOnDirtyMemory() {
    state->~GameState();
    ::operator delete(memory);
  }
  void* memory;
  GameState* state;
};

TEST(GameState, EveryVariableIsZeroAtProgramStart) {
  StateOnDirtyMemory dirty;
  const GameState& s = *dirty.state;
  for (const auto& [name, member] : kIntegers) EXPECT_EQ(s.*member, 0) << name;
  for (const auto& [name, member] : kLongs) EXPECT_EQ(s.*member, 0) << name;
  for (const auto& [name, member] : kReals) EXPECT_EQ(s.*member, 0.0) << name;
  for (const auto& [name, member] : kStatuses) EXPECT_EQ(s.*member, 0) << name;
  for (const auto& [name, member] : kTexts) {
    EXPECT_TRUE((s.*member).empty()) << name;
    EXPECT_EQ((s.*member).size(), 0) << name;
  }
  for (const auto& [name, member] : kIntegerLists) {
    EXPECT_EQ((s.*member).Room(), 0) << name;
    EXPECT_EQ((s.*member).Count(), 0) << name;
  }
  EXPECT_EQ(s.Captions.Room(), 0);
  EXPECT_EQ(s.Captions.Count(), 0);
  EXPECT_EQ(s.TicketResult.Room(), 0);
  EXPECT_EQ(s.TicketResult.Count(), 0);
  for (const auto& [name, member] : kChoices) {
    EXPECT_EQ((s.*member).kind, PanelChoice::Kind::None) << name;
    EXPECT_TRUE((s.*member).panel.empty()) << name;
    EXPECT_TRUE((s.*member).button.empty()) << name;
  }
  for (const auto& [name, member] : kFiles) EXPECT_FALSE((s.*member).IsOpen()) << name;
}

TEST(GameState, CreateListsGivesTheRoomsTheGameRelies) {
  GameState s;
  CreateLists(s);
  struct Case {
    const char* name;
    int room, count;
  };
  const Case cases[] = {
      {"CardBtnLeft", s.CardBtnLeft.Room(), s.CardBtnLeft.Count()},
      {"CardBtnTop", s.CardBtnTop.Room(), s.CardBtnTop.Count()},
      {"CardBtnRight", s.CardBtnRight.Room(), s.CardBtnRight.Count()},
      {"CardBtnBottom", s.CardBtnBottom.Room(), s.CardBtnBottom.Count()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.room, 56) << c.name;
    EXPECT_EQ(c.count, 0) << c.name;
  }
  for (const auto& [name, member] : kIntegerLists) {
    if (std::string_view(name).starts_with("CardBtn")) continue;
    EXPECT_EQ((s.*member).Room(), 8) << name;
    EXPECT_EQ((s.*member).Count(), 0) << name;
  }
  EXPECT_EQ(s.Captions.Room(), 52);
  EXPECT_EQ(s.TicketResult.Room(), 6);

  // The completion button's box goes into entry 53 of each hit-rectangle list.
  s.CardBtnBottom.Put(53, 340);
  EXPECT_EQ(s.CardBtnBottom.Count(), 53);
  EXPECT_EQ(s.CardBtnBottom.Get(53), 340);
}

TEST(GameState, ComputedBoxesStoreThroughTheFloorRule) {
  GameState s;
  s.PanelLeft = 101;
  s.OuterRight = 200;
  s.Index = StoreInteger((s.PanelLeft + s.OuterRight) / 2.0);
  EXPECT_EQ(s.Index, 150);
  s.PanelLeft = -3;
  s.OuterRight = 0;
  s.Index = StoreInteger((s.PanelLeft + s.OuterRight) / 2.0);
  EXPECT_EQ(s.Index, -2);
}

TEST(PanelChoice, EqualsAButtonOfTheSamePanelWithoutRegardToCase) {
  PanelChoice c;
  c.kind = PanelChoice::Kind::Button;
  c.panel = "F_OPTIONS";
  c.button = "RANDOM";
  EXPECT_TRUE(c.Is("F_OPTIONS", "RANDOM"));
  EXPECT_TRUE(c.Is("f_options", "Random"));
  EXPECT_FALSE(c.Is("INIT_SET", "RANDOM"));
  EXPECT_FALSE(c.Is("F_OPTIONS", "RANDOMS"));
  EXPECT_FALSE(c.Is("F_OPTIONS", ""));

  for (auto kind : {PanelChoice::Kind::None, PanelChoice::Kind::Esc, PanelChoice::Kind::Key}) {
    c.kind = kind;
    EXPECT_FALSE(c.Is("F_OPTIONS", "RANDOM"));
  }
  EXPECT_FALSE(PanelChoice{}.Is("", ""));
}

}  // namespace
}  // namespace talvo
