// ShopManager: the paint shop of the main menu and the credit balance (Instance).
//
// The catalogue's items are bought with credits through the menu's
// confirmation panel, then equipped. Each item's id is the name of its paint
// texture: the stored key that marks it bought (int 1, only its presence
// counts), the value stored under "EQUIPPED_PAINT", and the name the battle's
// pilot finds its paint by. Item 0 is the default paint, granted at the first
// start. The equipped item's texture is on the paint material during the visit;
// when the shop goes, item 0's texture goes back on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/object.h"

namespace engine {
class Button;
class CanvasGroup;
class Material;
class Text;
class Texture;
}  // namespace engine

class ShopManager : public engine::Component {
public:
    struct PaintItem {
        std::string name;
        int price = 0;
        std::shared_ptr<engine::Texture> value;
        bool bought = false;
        bool equipped = false;
        engine::Ref<engine::Button> interactButton;
        engine::Ref<engine::Text> status;
    };

    static constexpr engine::Color EQUIPPED_COLOR = {0.82f, 0.27f, 0.0f, 1.0f};
    static constexpr engine::Color OWNED_COLOR = {0.1f, 0.1f, 0.1f, 1.0f};

    static ShopManager* Instance;

    int myCredits = 0;
    engine::Ref<engine::Text> creditText;
    engine::Ref<engine::CanvasGroup> paintMenu;
    bool showPaintShop = false;
    std::shared_ptr<engine::Material> paintMaterial;
    std::vector<PaintItem> paintItems;

    // The balance as shown: "1250¥", "-200¥".
    static std::string FormatCredits(int _credits);
    // The item's id: its texture's name (empty without a texture).
    static const std::string& GetItemId(const PaintItem& _item);

    bool IsShowingPaintShop() const { return showPaintShop; }
    void TogglePaintMenu() { showPaintShop = !showPaintShop; }
    void BuyPaintItem(const std::string& _id);
    void CheckPaintItems();
    void EquipPaintItem(const std::string& _id);
    void CheckCredits();
    void SetCredits(int _credits);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowOwned(PaintItem& _item, bool _equippedStored, const std::string& _equippedId);
    void ShowForSale(PaintItem& _item);
};
