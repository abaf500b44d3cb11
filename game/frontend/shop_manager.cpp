/*
 * Sells and equips aircraft paints, with ownership kept as one stored key per item id and the
 * equipped paint as a single stored id. A for-sale button opens MainMenu's confirmation panel,
 * whose confirm calls back into BuyPaintItem; that charges the price, equips the paint and
 * refreshes the list. CheckPaintItems rebuilds every row from storage, so code that changes a key
 * must call it afterwards for the buttons and material to follow.
 */
#include "game/frontend/shop_manager.h"

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_utility.h"
#include "game/frontend/advertising_manager.h"
#include "game/frontend/main_menu.h"

using engine::PlayerPrefs;

ShopManager* ShopManager::Instance = nullptr;

namespace {

constexpr const char* TAG = "ShopManager";
constexpr const char* YEN = "\u00a5";

void SetButtonColor(engine::Button& _button, engine::Color _color) {
    if (engine::Graphic* image = _button.GetTargetGraphic()) image->SetColor(_color);
}

}  // namespace

std::string ShopManager::FormatCredits(int _credits) { return std::to_string(_credits) + YEN; }

// The texture's name is the item's id. An item without a texture gets the static string, which
// keeps the returned reference valid after the call.
const std::string& ShopManager::GetItemId(const PaintItem& _item) {
    static const std::string none;
    return _item.value ? _item.value->GetName() : none;
}

void ShopManager::Awake() { Instance = this; }

void ShopManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ShopManager::Start() {
    CheckCredits();
    // The first paint goes through the normal purchase, so a new player owns and wears it from the
    // start; on later visits its key exists and the call returns early.
    if (!paintItems.empty()) BuyPaintItem(GetItemId(paintItems.front()));
    // Needed because that early return skips the refresh inside BuyPaintItem.
    CheckPaintItems();
}

void ShopManager::Update() {
    const MainMenu& menu = *MainMenu::Instance;
    // Checked every frame, so the shop cannot stay open over a question, another page or an
    // advert.
    if (menu.ShowingConfirm() || menu.GetCurMenu() != MainMenu::MAIN_PAGE || AdvertisingManager::Instance->IsShowingAd())
        showPaintShop = false;
    const float step = GameUtility::MENU_TRANSITION_SPEED * engine::Time::DeltaTime();
    paintMenu->SetAlpha(engine::Mathf::MoveTowards(paintMenu->GetAlpha(), showPaintShop ? 1.0f : 0.0f, step));
    paintMenu->GetGameObject().SetActive(paintMenu->GetAlpha() > 0.0f);
}

void ShopManager::OnDisable() {
    // Puts the first paint's texture back on the material when the shop is disabled; the stored
    // equipped id is untouched, and the next CheckPaintItems applies it again.
    if (paintMaterial && !paintItems.empty()) paintMaterial->SetMainTexture(paintItems.front().value.get());
}

void ShopManager::CheckCredits() {
    // With no stored balance, `myCredits` keeps the value it already has.
    if (PlayerPrefs::HasKey(GameUtility::CREDITS_KEY)) myCredits = PlayerPrefs::GetInt(GameUtility::CREDITS_KEY);
    creditText->SetText(FormatCredits(myCredits));
}

void ShopManager::SetCredits(int _credits) {
    myCredits = _credits;
    // Stored before CheckCredits, which reads the balance back from this key and would otherwise
    // restore the old one.
    PlayerPrefs::SetInt(GameUtility::CREDITS_KEY, _credits);
    CheckCredits();
}

// Does not test the balance; for a shop purchase that is settled earlier, by whether the confirm
// button is enabled. The ownership key stops a second charge for the same id.
void ShopManager::BuyPaintItem(const std::string& _id) {
    if (PlayerPrefs::HasKey(_id)) {
        engine::Log::Info(TAG, "already purchased " + _id);
        return;
    }
    for (const PaintItem& item : paintItems) {
        const std::string& id = GetItemId(item);
        if (id != _id) continue;
        PlayerPrefs::SetInt(id, 1);
        SetCredits(GameUtility::AddCredits(myCredits, -item.price));
        engine::Log::Info(TAG, "bought " + id);
    }
    EquipPaintItem(_id);
    CheckPaintItems();
}

// An id that matches no item leaves the stored choice as it was and only refreshes the rows.
void ShopManager::EquipPaintItem(const std::string& _id) {
    for (const PaintItem& item : paintItems) {
        const std::string& id = GetItemId(item);
        if (id != _id) continue;
        PlayerPrefs::SetString(GameUtility::EQUIPPED_PAINT, id);
        engine::Log::Info(TAG, "equipped " + id);
    }
    CheckPaintItems();
}

void ShopManager::CheckPaintItems() {
    const bool equippedStored = PlayerPrefs::HasKey(GameUtility::EQUIPPED_PAINT);
    const std::string equippedId = equippedStored ? PlayerPrefs::GetString(GameUtility::EQUIPPED_PAINT) : "";
    for (PaintItem& item : paintItems) {
        item.bought = PlayerPrefs::HasKey(GetItemId(item));
        if (item.bought) ShowOwned(item, equippedStored, equippedId);
        else ShowForSale(item);
    }
}

void ShopManager::ShowOwned(PaintItem& _item, bool _equippedStored, const std::string& _equippedId) {
    const std::string& id = GetItemId(_item);
    _item.equipped = _equippedStored && _equippedId == id;
    _item.status->SetText(_item.equipped ? "Equipped" : "Owned");
    SetButtonColor(*_item.interactButton, _item.equipped ? EQUIPPED_COLOR : OWNED_COLOR);
    if (_item.equipped) {
        if (paintMaterial) paintMaterial->SetMainTexture(_item.value.get());
        return;
    }
    _item.interactButton->onClick.RemoveAllListeners();
    // Capturing `id` by value copies the string itself, although the local is a reference, so the
    // listener does not depend on the item's texture.
    _item.interactButton->onClick.AddListener([this, id] { EquipPaintItem(id); });
}

void ShopManager::ShowForSale(PaintItem& _item) {
    _item.status->SetText(FormatCredits(_item.price));
    _item.interactButton->onClick.RemoveAllListeners();
    const std::string id = GetItemId(_item);
    const std::string question = "Buy " + _item.name + "?";
    const int price = _item.price;
    // The id, question and price are fixed here, but `myCredits` is read at the click, so the
    // latest balance decides: with 250 credits and a price of 300, the panel opens with confirm
    // disabled.
    _item.interactButton->onClick.AddListener([this, id, question, price] {
        MainMenu::Instance->SetConfirmPanel(id, question, myCredits >= price);
    });
}
