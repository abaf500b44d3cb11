// The front end, headless through the real scene builders: the start screen's
// taps and pulse, the main menu's first launch, steppers, volumes and
// confirmation panel, and the paint shop's grant, purchases and equipping.
// Taps go through the UI system at the controls' own places on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/ads/house_advertising.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/core/game_utility.h"
#include "game/flight/player.h"
#include "game/frontend/advertising_manager.h"
#include "game/frontend/black_screen.h"
#include "game/frontend/game_initial.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/shop_manager.h"
#include "game/scenes/scenes.h"
#include "tests/game_fixture.h"

using namespace engine;

namespace {

// Safe to compare with EXPECT_EQ because equal infinities compare equal. EXPECT_NEAR would
// subtract them and get NaN.
constexpr float NEG_INF = -std::numeric_limits<float>::infinity();
// The menu opens black: 0.2 s before the overlay moves, then 0.5 s of fade.
constexpr float MENU_CLEAR = 0.75f;

// Each test builds its own FrontEnd, then writes the PlayerPrefs it needs before loading the menu,
// because the menu reads them as it opens.
struct FrontEnd : gametest::GameScenes {
    // A tap on a control's centre, then long enough for any fade to settle.
    void TapOn(const Component& _control) {
        // The centre is worked out at the moment of the tap, so the control's scene must already
        // be loaded. The control needs a RectTransform, as the pointer is used unchecked.
        Tap(_control.GetGameObject().GetComponent<RectTransform>()->GetWorldRect().GetCenter());
        // Page fades run at 12 per second and so take about 0.083 s. Tests that time something
        // longer must count this 0.25 s as already spent.
        Seconds(0.25f);
    }
    // The menu, once its black overlay has faded and lets taps through.
    void OpenMenu() {
        // A load builds the menu afresh, so fetch Menu() and Shop() again afterwards instead of
        // keeping older references.
        Load(1);
        Seconds(MENU_CLEAR);
    }
};

// Both accessors dereference Instance without a check, so call them only while the menu scene is
// loaded.
MainMenu& Menu() { return *MainMenu::Instance; }
ShopManager& Shop() { return *ShopManager::Instance; }

// The lit state of a control button shows only in this multiplier: 1.0 is unlit and SELECTED_TINT
// is the chosen one.
float Multiplier(const Button& _button) { return _button.GetColors().colorMultiplier; }

// ---- the start screen ----------------------------------------------------------

TEST(StartScreen, PromptPulsesOnceASecond) {
    // Only the fraction of the second matters: 0 on whole seconds, 1 at the half and 0.5 at either
    // quarter. 1.25 checks the rising side and 0.75 the falling side.
    const struct {
        double time;
        float value;
    } cases[] = {{1.25, 0.5f}, {1.5, 1.0f}, {2.0, 0.0f}, {0.75, 0.5f}, {3.0, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GameInitial::PulseValue(c.time), c.value) << "at " << c.time << " s";
}

TEST(StartScreen, BottomQuarterTapOpensThePrivacyPageAndKeepsWaiting) {
    FrontEnd fe;
    fe.Load(0);
    const float height = static_cast<float>(Screen::GetHeight());
    // Screen y grows upwards, so this point lies 2 pixels inside the bottom quarter. On a screen
    // 720 high the border is at 180 and the tap lands at 178.
    const Vector2 bottom(Screen::GetWidth() * 0.5f, height / 4.0f - 2.0f);
    const Vector2 middle(Screen::GetWidth() * 0.5f, height * 0.5f);

    fe.Tap(middle);  // during the wait before the fade-in
    fe.Seconds(0.6f);
    fe.Tap(middle);  // during the fade-in
    // Had the first tap counted, about 1.6 s would have passed by now, enough for the one-second
    // fade-out to finish and change the scene.
    fe.Seconds(1.0f);
    ASSERT_EQ(fe.SceneIndex(), 0) << "taps before the notice is fully shown must do nothing";

    // Headless, the log is the evidence that a page was opened, so it is emptied first to tie the
    // entry to this tap.
    Log::Clear();
    fe.Tap(bottom);
    // Two seconds is longer than the fade-out, so still being in scene 0 shows that no exit was
    // started.
    fe.Seconds(2.0f);
    EXPECT_TRUE(Log::Contains("open url file://")) << "the bottom-quarter tap opens the shipped page";
    EXPECT_TRUE(Log::Contains("privacy/index.html"));
    EXPECT_EQ(fe.SceneIndex(), 0) << "the start screen keeps waiting after opening the page";

    // Without this second clear, the entry from the bottom tap would still be there and fail the
    // check that no page opens.
    Log::Clear();
    fe.Tap(middle);
    fe.Seconds(0.8f);
    EXPECT_EQ(fe.SceneIndex(), 0) << "the fade-out takes about a second";
    // Together with the 0.8 s above this makes 1.2 s, so the two checks bracket the fade-out from
    // both sides.
    fe.Seconds(0.4f);
    EXPECT_EQ(fe.SceneIndex(), 1);
    EXPECT_FALSE(Log::Contains("open url")) << "a tap elsewhere never opens the page";
}

// ---- the main menu -------------------------------------------------------------

TEST(MainMenu, FirstLaunchOpensOnTheControlPageWithTiltLit) {
    FrontEnd fe;
    fe.OpenMenu();
    MainMenu& menu = Menu();
    EXPECT_EQ(menu.GetCurMenu(), MainMenu::CONTROL_TYPE_PAGE);
    // An ASSERT, because the lines below index the buttons up to 2.
    ASSERT_EQ(menu.controlTypeButtons.size(), 3u);
    EXPECT_FLOAT_EQ(Multiplier(*menu.controlTypeButtons[0]), 1.0f);
    EXPECT_FLOAT_EQ(Multiplier(*menu.controlTypeButtons[1]), MainMenu::SELECTED_TINT);
    EXPECT_FLOAT_EQ(Multiplier(*menu.controlTypeButtons[2]), 1.0f);
    EXPECT_EQ(menu.selectedRadioText->GetText(), "JAPANESE");
    EXPECT_EQ(menu.selectedSubText->GetText(), "ENGLISH");
    EXPECT_EQ(menu.selectedGraphicsText->GetText(), "PERFORMANCE");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(GameUtility::MUSIC_VOL), menu.musicVol->GetValue());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(GameUtility::GAME_VOL), menu.gameVol->GetValue());
    // The fallback of -1 tells a missing key from a stored 0 or 1.
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::AUTO_FIRE_KEY, -1), 1);
    // The menu shows defaults for these four without storing them, unlike the volumes and
    // auto-fire, which are written when it opens.
    for (const char* key : {GameUtility::LANG_RADIO, GameUtility::LANG_SUBTITLE, GameUtility::GRAPHICS_KEY,
                            GameUtility::CONTROL_TYPE})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key << " must wait until the player chooses";

    // The button's index is the value stored. The choice also moves the light from button 1 to
    // button 2 and leaves for the main page.
    fe.TapOn(*menu.controlTypeButtons[2]);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::CONTROL_TYPE, -1), 2);
    EXPECT_FLOAT_EQ(Multiplier(*menu.controlTypeButtons[2]), MainMenu::SELECTED_TINT);
    EXPECT_FLOAT_EQ(Multiplier(*menu.controlTypeButtons[1]), 1.0f);
    EXPECT_EQ(menu.GetCurMenu(), MainMenu::MAIN_PAGE);
    EXPECT_FLOAT_EQ(menu.menus[0]->GetAlpha(), 1.0f);
    EXPECT_FALSE(menu.menus[2]->GetGameObject().IsActiveSelf()) << "the left page goes inactive once faded";

    // The only difference from the first opening is the stored choices, and the stored control
    // type now sends the menu to the main page.
    fe.OpenMenu();
    EXPECT_EQ(Menu().GetCurMenu(), MainMenu::MAIN_PAGE) << "later visits open on the main page";
}

TEST(MainMenu, SteppersStopAtTheirEnds) {
    FrontEnd fe;
    fe.OpenMenu();
    MainMenu& menu = Menu();
    // JAPANESE is index 2, the top of the radio list. The step is clamped, yet the value is still
    // written, so the key that was absent now holds 2.
    menu.SelectRadio(1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::LANG_RADIO, -1), 2) << "+1 at JAPANESE stays there";
    EXPECT_EQ(menu.selectedRadioText->GetText(), "JAPANESE");
    // Three steps down from 2 give 1, 0 and 0 again, so the last one tests the lower end.
    menu.SelectRadio(-1);
    menu.SelectRadio(-1);
    menu.SelectRadio(-1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::LANG_RADIO, -1), 0) << "-1 at OFF stays there";
    EXPECT_EQ(menu.selectedRadioText->GetText(), "OFF");
    menu.SelectSubtitle(1);
    menu.SelectSubtitle(1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::LANG_SUBTITLE, -1), 2);
    EXPECT_EQ(menu.selectedSubText->GetText(), "JAPANESE");
    // The first pass moves from 0 to 1, and the second tries to pass the end and must change
    // nothing.
    for (int i = 0; i < 2; ++i) {
        menu.SelectGraphics(1);
        EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::GRAPHICS_KEY, -1), 1);
        EXPECT_EQ(menu.selectedGraphicsText->GetText(), "QUALITY");
    }
    // A step larger than one is clamped too: 1 - 5 would be -4, but 0 is stored.
    menu.SelectGraphics(-5);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::GRAPHICS_KEY, -1), 0);
}

TEST(MainMenu, StoredValuesOutOfRangeShowTheDefaults) {
    FrontEnd fe;
    // These must be in place before OpenMenu. Values above and below the range are both covered.
    PlayerPrefs::SetInt(GameUtility::LANG_RADIO, 7);
    PlayerPrefs::SetInt(GameUtility::LANG_SUBTITLE, -1);
    PlayerPrefs::SetInt(GameUtility::GRAPHICS_KEY, 9);
    PlayerPrefs::SetInt(GameUtility::AUTO_FIRE_KEY, 2);
    fe.OpenMenu();
    MainMenu& menu = Menu();
    EXPECT_EQ(menu.selectedRadioText->GetText(), "JAPANESE");
    EXPECT_EQ(menu.selectedSubText->GetText(), "ENGLISH");
    EXPECT_EQ(menu.selectedGraphicsText->GetText(), "PERFORMANCE");
    EXPECT_FALSE(menu.autoFireToggle->IsOn()) << "any stored auto-fire other than 1 is off";
    // From the shown index 2 this gives 1. Stepping from the stored 7 would give 6, which clamps
    // back to 2, so the result tells the two apart.
    menu.SelectRadio(-1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::LANG_RADIO, -1), 1) << "stepping starts from what is shown";
}

// The curve uses the natural logarithm: 20 * ln(0.5) is -13.86, where a base-10 logarithm would
// give about -6.02. Volumes above 1 are not capped, so 2.0 gives +13.86.
TEST(MainMenu, VolumesMapTo20LnDecibelsAndSilenceAtZero) {
    const struct {
        float volume;
        float decibels;
    } cases[] = {{1.0f, 0.0f}, {0.5f, -13.862944f}, {0.1f, -46.051702f}, {2.0f, 13.862944f}};
    for (const auto& c : cases)
        EXPECT_NEAR(GameUtility::VolumeToDecibels(c.volume), c.decibels, 1e-4f) << "volume " << c.volume;
    // NaN needs its own case because every ordered comparison with it is false, so a plain "volume
    // <= 0" test would let it through to the logarithm.
    for (float silent : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(GameUtility::VolumeToDecibels(silent), NEG_INF) << "volume " << silent << " must be silence, not NaN";

    FrontEnd fe;
    fe.OpenMenu();
    MainMenu& menu = Menu();
    // Opening the menu stored these keys, so they are removed to prove that moving the music
    // slider writes them again.
    PlayerPrefs::DeleteKey(GameUtility::GAME_VOL);
    PlayerPrefs::DeleteKey(GameUtility::AUTO_FIRE_KEY);
    menu.musicVol->SetValue(0.5f);
    // Starts at a value that the check below would reject, so an output left unwritten cannot
    // pass.
    float musicDb = 1.0f;
    ASSERT_TRUE(fe.audio.GetMixer().GetFloat("MusicVol", musicDb));
    EXPECT_NEAR(musicDb, -13.86f, 0.01f);
    EXPECT_EQ(PlayerPrefs::GetFloat(GameUtility::MUSIC_VOL), 0.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey(GameUtility::GAME_VOL)) << "any change rewrites the other volume too";
    EXPECT_TRUE(PlayerPrefs::HasKey(GameUtility::AUTO_FIRE_KEY));
    menu.gameVol->SetValue(0.0f);
    float gameDb = 1.0f;
    ASSERT_TRUE(fe.audio.GetMixer().GetFloat("GameVol", gameDb));
    EXPECT_EQ(gameDb, NEG_INF);
}

TEST(MainMenu, ConfirmPanelConfirmsOnlyWhenAllowed) {
    FrontEnd fe;
    // With a stored control type the menu opens on the main page, which makes menus[0] the page
    // that fades behind the panel.
    PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
    fe.OpenMenu();
    MainMenu& menu = Menu();
    Button& confirm = *menu.confirmButtons[0];
    Button& cancel = *menu.confirmButtons[1];

    menu.SetConfirmPanel("paint_racer", "Buy Red Racer?", false);
    fe.Seconds(0.25f);
    EXPECT_EQ(menu.confirmText->GetText(), "Buy Red Racer?");
    EXPECT_FALSE(confirm.IsInteractable());
    EXPECT_FLOAT_EQ(menu.menus[0]->GetAlpha(), 0.0f) << "every page fades out behind the panel";
    fe.TapOn(confirm);
    EXPECT_TRUE(menu.ShowingConfirm()) << "a confirm that cannot be pressed does nothing";
    fe.TapOn(cancel);
    EXPECT_FALSE(menu.ShowingConfirm());
    EXPECT_FLOAT_EQ(menu.menus[0]->GetAlpha(), 1.0f) << "the page fades back in";
    EXPECT_FALSE(menu.confirmPanel->GetGameObject().IsActiveSelf());

    menu.SetConfirmPanel("paint_racer", "Buy Red Racer?", true);
    EXPECT_TRUE(confirm.IsInteractable());

    // The last argument allows the purchase, but this id does not contain "paint", so the confirm
    // button stays disabled all the same.
    menu.SetConfirmPanel("something else", "Really?", true);
    EXPECT_FALSE(confirm.IsInteractable()) << "only paint can be bought";
    fe.Seconds(0.25f);
    fe.TapOn(cancel);
    EXPECT_FALSE(menu.ShowingConfirm()) << "cancel closes any question";
}

TEST(MainMenu, PagesCrossFadeAtTwelvePerSecond) {
    FrontEnd fe;
    PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
    fe.OpenMenu();
    MainMenu& menu = Menu();
    // At 12 per second and 60 frames per second, one frame moves alpha by 12 / 60 = 0.2. The old
    // page goes from 1 to 0.8 while the new one goes from 0 to 0.2.
    menu.OpenMenu(1);
    fe.Frame();
    EXPECT_TRUE(menu.menus[1]->GetGameObject().IsActiveSelf()) << "the new page is active at once";
    EXPECT_NEAR(menu.menus[0]->GetAlpha(), 0.8f, 1e-5f);
    EXPECT_NEAR(menu.menus[1]->GetAlpha(), 0.2f, 1e-5f);
    // Four more frames finish the fade and this runs about six, so it also checks that alpha stops
    // at exactly 1.
    fe.Seconds(0.1f);
    EXPECT_FALSE(menu.menus[0]->GetGameObject().IsActiveSelf());
    EXPECT_FLOAT_EQ(menu.menus[1]->GetAlpha(), 1.0f);
}

TEST(MainMenu, ALoadingAdvertHidesThePagesAndTheShop) {
    FrontEnd fe;
    PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
    fe.Load(0);  // the start screen starts the advert service
    fe.Seconds(0.5f);
    // Set before the menu loads, so that opening the menu is what starts the advert.
    PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
    fe.Load(1);
    Shop().TogglePaintMenu();
    fe.Seconds(0.2f);
    // The checks below mean something only while the advert is loading, so stop here if it has
    // already finished.
    ASSERT_TRUE(AdvertisingManager::Instance->IsShowingAd()) << "the advert is still loading";
    EXPECT_FLOAT_EQ(Menu().menus[0]->GetAlpha(), 0.0f);
    EXPECT_FALSE(Menu().menus[0]->GetGameObject().IsActiveSelf());
    EXPECT_FALSE(Shop().IsShowingPaintShop()) << "an advert closes the shop";
    // The limit of 300 frames, about 5 s, turns an advert that never answers into a failure
    // instead of an endless loop.
    for (int i = 0; i < 5 * 60 && AdvertisingManager::Instance->IsShowingAd(); ++i) fe.Frame();
    ASSERT_FALSE(AdvertisingManager::Instance->IsShowingAd()) << "the advert service answers within seconds";
    fe.Seconds(0.2f);
    EXPECT_FLOAT_EQ(Menu().menus[0]->GetAlpha(), 1.0f) << "the page comes back once the advert has loaded";
}

TEST(MainMenu, StartFadesToBlackThenLoadsTheBattle) {
    FrontEnd fe;
    PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
    fe.OpenMenu();
    EXPECT_FLOAT_EQ(BlackScreen::Instance->canvasGroup->GetAlpha(), 0.0f) << "the menu has faded in from black";
    fe.TapOn(*fe.engine.GetScene()->Find("Start")->GetComponent<Button>());
    EXPECT_EQ(fe.SceneIndex(), 1);
    EXPECT_GT(BlackScreen::Instance->canvasGroup->GetAlpha(), 0.0f);
    // TapOn already used 0.25 s, so this brings the total to about 0.55 s, just past the
    // half-second delay.
    fe.Seconds(0.3f);
    EXPECT_EQ(fe.SceneIndex(), 2) << "the battle loads half a second after the press";
}

// ---- the paint shop --------------------------------------------------------------

TEST(PaintShop, FirstStartGrantsTheDefaultPaintAndLaterStartsChargeNothing) {
    FrontEnd fe;
    // Cleared before the menu opens, because the shop grants and equips the default paint during
    // its start.
    Log::Clear();
    fe.OpenMenu();
    ShopManager& shop = Shop();
    ASSERT_GE(shop.paintItems.size(), 5u);
    const ShopManager::PaintItem& standard = shop.paintItems[0];
    // The id does double duty: it is the preference key that marks the paint as owned, and the
    // value stored under EQUIPPED_PAINT.
    const std::string id = ShopManager::GetItemId(standard);
    EXPECT_EQ(standard.price, 0) << "the default paint is free";
    EXPECT_EQ(shop.creditText->GetText(), "0\u00a5");
    EXPECT_EQ(PlayerPrefs::GetInt(id), 1);
    EXPECT_EQ(PlayerPrefs::GetString(GameUtility::EQUIPPED_PAINT), id);
    EXPECT_TRUE(standard.equipped);
    EXPECT_EQ(standard.status->GetText(), "Equipped");
    EXPECT_EQ(standard.interactButton->GetTargetGraphic()->GetColor(), ShopManager::EQUIPPED_COLOR);
    EXPECT_EQ(shop.paintMaterial->GetMainTexture(), standard.value.get());
    EXPECT_TRUE(Log::Contains("[ShopManager] bought " + id));
    EXPECT_TRUE(Log::Contains("[ShopManager] equipped " + id));
    // Item 0 is owned already, so only the rest show a price. Their ids must contain "paint", or
    // the confirmation panel would refuse to sell them.
    for (size_t i = 1; i < shop.paintItems.size(); ++i) {
        const ShopManager::PaintItem& item = shop.paintItems[i];
        EXPECT_GT(item.price, 0);
        EXPECT_EQ(item.status->GetText(), std::to_string(item.price) + "\u00a5");
        EXPECT_NE(ShopManager::GetItemId(item).find("paint"), std::string::npos);
    }

    // A balance other than zero makes a charge or a reset on the second start visible.
    PlayerPrefs::SetInt(GameUtility::CREDITS_KEY, 300);
    Log::Clear();
    fe.OpenMenu();
    EXPECT_TRUE(Log::Contains("[ShopManager] already purchased " + id));
    EXPECT_FALSE(Log::Contains("[ShopManager] bought"));
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::CREDITS_KEY), 300);
    EXPECT_EQ(Shop().creditText->GetText(), "300\u00a5");
    EXPECT_EQ(ShopManager::FormatCredits(-200), "-200\u00a5");
}

TEST(PaintShop, BuyingChargesEquipsAndClosesTheShop) {
    FrontEnd fe;
    PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
    PlayerPrefs::SetInt(GameUtility::CREDITS_KEY, 1000);
    fe.OpenMenu();
    MainMenu& menu = Menu();
    ShopManager& shop = Shop();
    ShopManager::PaintItem& standard = shop.paintItems[0];
    ShopManager::PaintItem& green = shop.paintItems[1];
    ShopManager::PaintItem& dearest = shop.paintItems.back();
    // The sums below rest on this price: 1000 - 800 leaves 200.
    ASSERT_EQ(green.price, 800);
    fe.Seconds(0.2f);

    shop.TogglePaintMenu();
    fe.Seconds(0.2f);
    fe.TapOn(*dearest.interactButton);
    ASSERT_TRUE(menu.ShowingConfirm());
    EXPECT_EQ(menu.confirmText->GetText(), "Buy " + dearest.name + "?");
    EXPECT_FALSE(menu.confirmButtons[0]->IsInteractable()) << "1000 credits do not cover " << dearest.price;
    EXPECT_FALSE(shop.IsShowingPaintShop()) << "the question closes the shop";
    fe.TapOn(*menu.confirmButtons[1]);

    shop.TogglePaintMenu();
    fe.Seconds(0.2f);
    fe.TapOn(*green.interactButton);
    ASSERT_TRUE(menu.confirmButtons[0]->IsInteractable());
    // One press has to charge, mark as owned, equip, swap the material's texture and close both
    // the panel and the shop. The checks below take these in turn.
    fe.TapOn(*menu.confirmButtons[0]);
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::CREDITS_KEY), 200);
    EXPECT_EQ(shop.creditText->GetText(), "200\u00a5");
    EXPECT_TRUE(green.bought);
    EXPECT_TRUE(green.equipped);
    EXPECT_EQ(green.status->GetText(), "Equipped");
    EXPECT_EQ(green.interactButton->GetTargetGraphic()->GetColor(), ShopManager::EQUIPPED_COLOR);
    // Equipping one paint must release the last, so the default drops back to owned and changes
    // colour.
    EXPECT_EQ(standard.status->GetText(), "Owned");
    EXPECT_EQ(standard.interactButton->GetTargetGraphic()->GetColor(), ShopManager::OWNED_COLOR);
    EXPECT_EQ(shop.paintMaterial->GetMainTexture(), green.value.get());
    EXPECT_FALSE(shop.IsShowingPaintShop());
    EXPECT_FALSE(menu.ShowingConfirm());

    // An owned paint is equipped at once, with no question and no charge.
    shop.TogglePaintMenu();
    fe.Seconds(0.2f);
    fe.TapOn(*standard.interactButton);
    EXPECT_FALSE(menu.ShowingConfirm());
    EXPECT_EQ(PlayerPrefs::GetString(GameUtility::EQUIPPED_PAINT), ShopManager::GetItemId(standard));
    EXPECT_EQ(PlayerPrefs::GetInt(GameUtility::CREDITS_KEY), 200);
    EXPECT_EQ(green.status->GetText(), "Owned");

    // Leaving the menu puts the default paint back on the shared material.
    const auto material = shop.paintMaterial;
    // Taken before the unload because the shop goes with its scene. Only the address is compared
    // later, so the texture is not read through this pointer.
    const Texture* standardTexture = standard.value.get();
    // The default paint is equipped at this point, so without this switch to green the final check
    // would pass even if nothing were restored.
    shop.EquipPaintItem(ShopManager::GetItemId(green));
    fe.engine.UnloadScene();
    EXPECT_EQ(material->GetMainTexture(), standardTexture);
}

TEST(PaintShop, OtherPagesCloseTheShop) {
    FrontEnd fe;
    PlayerPrefs::SetInt(GameUtility::CONTROL_TYPE, 1);
    fe.OpenMenu();
    Shop().TogglePaintMenu();
    fe.Seconds(0.2f);
    EXPECT_FLOAT_EQ(Shop().paintMenu->GetAlpha(), 1.0f);
    Menu().OpenMenu(1);
    // Five frames of fade plus one spare, 0.1 s in all.
    fe.Seconds(1.0f / 12.0f + 1.0f / 60.0f);
    EXPECT_FALSE(Shop().IsShowingPaintShop());
    EXPECT_FALSE(Shop().paintMenu->GetGameObject().IsActiveSelf()) << "closed within 1/12 s";
    Menu().OpenMenu(0);
    fe.Seconds(0.2f);
    EXPECT_FALSE(Shop().IsShowingPaintShop()) << "and it stays closed";
}

TEST(PaintShop, EveryItemIsAPaintTheBattleCanWear) {
    FrontEnd fe;
    fe.OpenMenu();
    std::vector<std::string> ids;
    // The ids are copied as strings because the shop's items do not outlive the menu scene.
    for (const ShopManager::PaintItem& item : Shop().paintItems) ids.push_back(ShopManager::GetItemId(item));
    // Written after the menu has opened, since its first start equips the default paint, and
    // before the battle loads. The last id is not the default, so a battle that ignored the
    // setting would fail.
    PlayerPrefs::SetString(GameUtility::EQUIPPED_PAINT, ids.back());
    fe.Load(2);
    const Player& pilot = *Player::Instance;
    for (const std::string& id : ids) {
        // Shop and battle are tied together only by name: a texture's name must equal the item id
        // exactly.
        const bool found = std::any_of(pilot.paintTextures.begin(), pilot.paintTextures.end(),
                                       [&](const auto& _t) { return _t->GetName() == id; });
        EXPECT_TRUE(found) << id << " has no paint texture in the battle";
    }
    // An ASSERT, because the next line reads the texture's name through this pointer.
    ASSERT_NE(pilot.paintMaterial->GetMainTexture(), nullptr);
    EXPECT_EQ(pilot.paintMaterial->GetMainTexture()->GetName(), ids.back()) << "the battle wears the equipped paint";
}

}  // namespace
