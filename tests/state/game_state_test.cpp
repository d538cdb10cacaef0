#include "state/game_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

namespace talvo {
namespace {

TEST(GameState, CreateListsGivesTheRoomsTheGameRelies) {
  GameState s;
  CreateLists(s);
  struct Case {
    const char* name;
    int room, count;
  };
  const Case cases[] = {
      {"CardBtnLeft", s.picker.CardBtnLeft.Room(), s.picker.CardBtnLeft.Count()},
      {"CardBtnTop", s.picker.CardBtnTop.Room(), s.picker.CardBtnTop.Count()},
      {"CardBtnRight", s.picker.CardBtnRight.Room(), s.picker.CardBtnRight.Count()},
      {"CardBtnBottom", s.picker.CardBtnBottom.Room(), s.picker.CardBtnBottom.Count()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.room, 56) << c.name;
    EXPECT_EQ(c.count, 0) << c.name;
  }
  for (const List<int16_t>* list :
       {&s.picker.Picks, &s.picker.TicketPicks1, &s.picker.TicketPicks2, &s.picker.TicketPicks3,
        &s.picker.TicketPicks4, &s.picker.TicketPicks5, &s.draw.DrawnCards, &s.help.TipShown}) {
    EXPECT_EQ(list->Room(), 8);
    EXPECT_EQ(list->Count(), 0);
  }
  EXPECT_EQ(s.draw.Captions.Room(), 52);
  EXPECT_EQ(s.results.TicketResult.Room(), 6);

  // The completion button's box goes into entry 53 of each hit-rectangle list.
  s.picker.CardBtnBottom.Put(53, 340);
  EXPECT_EQ(s.picker.CardBtnBottom.Count(), 53);
  EXPECT_EQ(s.picker.CardBtnBottom.Get(53), 340);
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
