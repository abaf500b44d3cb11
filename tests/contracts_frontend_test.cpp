// The main menu at its edges: a price met exactly can be paid, a stored
// choice one past the last shows the default, and a page that leaves stays on
// screen while it fades.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/core/game_utility.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/shop_manager.h"
#include "tests/game_fixture.h"

using namespace engine;

namespace {

// The real menu scene, a control type already chosen; each test stores its
// settings before it opens.
struct Menu : gametest::GameScenes {
    Menu() { PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1); }
    void Open() { Load(1); }
};

}  // namespace

TEST(MenuContracts, CreditsThatExactlyMeetThePriceCanPay) {
    Menu m;
    PlayerPrefs::SetInt(GameUtility::CREDITS_KEY, 800);
    m.Open();
    ShopManager::PaintItem& green = ShopManager::Instance->paintItems[1];
    ASSERT_EQ(green.price, 800);
    green.interactButton->onClick.Invoke();
    ASSERT_TRUE(MainMenu::Instance->ShowingConfirm());
    EXPECT_TRUE(MainMenu::Instance->confirmButtons[0]->IsInteractable()) << "800 credits pay a price of 800";
}

TEST(MenuContracts, AStoredChoiceOnePastTheLastShowsTheDefault) {
    Menu m;
    PlayerPrefs::SetInt(GameUtility::LANG_RADIO, 3);
    PlayerPrefs::SetInt(GameUtility::LANG_SUBTITLE, 3);
    PlayerPrefs::SetInt(GameUtility::GRAPHICS_KEY, 2);
    m.Open();
    EXPECT_EQ(MainMenu::Instance->selectedRadioText->GetText(), "JAPANESE");
    EXPECT_EQ(MainMenu::Instance->selectedSubText->GetText(), "ENGLISH");
    EXPECT_EQ(MainMenu::Instance->selectedGraphicsText->GetText(), "PERFORMANCE");
}

TEST(MenuContracts, ALeavingPageStaysOnScreenUntilItHasFaded) {
    Menu m;
    m.Open();
    for (int i = 0; i < 12; ++i) m.engine.RunFrame(1.0 / 60.0);
    MainMenu& menu = *MainMenu::Instance;
    menu.OpenMenu(1);
    for (int frame = 1; frame <= 4; ++frame) {
        m.engine.RunFrame(1.0 / 60.0);
        EXPECT_TRUE(menu.menus[0]->GetGameObject().IsActiveSelf())
            << "frame " << frame << " of the fade: the old page at alpha " << menu.menus[0]->GetAlpha() << " was hidden";
    }
}
