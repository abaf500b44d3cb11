/*
 * Builds a full-screen house advert out of scene objects and runs its countdown. Build paints the
 * art pixel by pixel from the advert's three colours, lays out the card, its texts and a hidden
 * close button, then Update adds up the time shown and Refresh rewrites the countdown until the
 * button may appear. Clicks go straight to the HouseAdvertising passed to Build, held by
 * reference, so that service must outlive the buttons.
 */
#include "engine/ads/house_advert_view.h"

#include <cstdint>
#include <string>

#include "engine/ads/house_advertising.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

// Same 16:9 shape as CARD_SIZE, so the art is enlarged about 4.69 times both ways (1500 / 320, 844
// / 180) without distortion.
constexpr int ART_WIDTH = 320;
constexpr int ART_HEIGHT = 180;
const Vector2 CARD_SIZE = {1500.0f, 844.0f};
constexpr float CLOSE_SIZE = 130.0f;
const Vector2 ACTION_PLATE = {860.0f, 100.0f};
const Color BACKDROP = {0.02f, 0.03f, 0.05f, 0.94f};
const Color CLOSE_FACE = {0.08f, 0.08f, 0.1f, 0.9f};

// The pivot is the midpoint of the anchors, so a rect anchored at {0.5, 1} hangs from its parent's
// top edge and a negative y is the gap between the two tops.
RectTransform* AddRect(GameObject& _object, Vector2 _anchorMin, Vector2 _anchorMax, Vector2 _size, Vector2 _position) {
    RectTransform* rect = _object.AddComponent<RectTransform>();
    rect->SetAnchors(_anchorMin, _anchorMax);
    rect->SetPivot({(_anchorMin.x + _anchorMax.x) * 0.5f, (_anchorMin.y + _anchorMax.y) * 0.5f});
    rect->SetSizeDelta(_size);
    rect->SetAnchoredPosition(_position);
    return rect;
}

Text* AddText(Scene& _scene, Transform& _parent, const char* _name, const std::string& _content, float _size,
              TextAnchor _anchor, Vector2 _anchorAt, Vector2 _position, Color _color) {
    GameObject* object = _scene.CreateObject(_name, &_parent);
    AddRect(*object, _anchorAt, _anchorAt, {CARD_SIZE.x - 160.0f, _size * 2.6f}, _position);
    Text* text = object->AddComponent<Text>();
    text->SetText(_content);
    text->SetFontSize(_size);
    text->SetAlignment(_anchor);
    text->SetColor(_color);
    return text;
}

Color Mix(Color _a, Color _b, float _t) { return Color::Lerp(_a, _b, _t); }

// Diagonal bands of paint in the advert's three colours over its gradient.
Color PaintStripes(const HouseAdvert& _ad, float _u, float _v) {
    const Color ground = Mix(_ad.bottom, _ad.top, _v);
    // Runs from 0 to 9 across the picture and is never negative, so the cast rounds down. At u = v
    // = 0.5 it is 4.5, stripe 0, the accent; odd stripes leave the gradient bare.
    const float band = _u * 6.0f + _v * 3.0f;
    const int stripe = static_cast<int>(band) % 4;
    if (stripe == 0) return Mix(ground, _ad.accent, 0.85f);
    if (stripe == 2) return Mix(ground, _ad.top, 0.6f);
    return ground;
}

// Sky over sea, a pale sun low on the horizon.
Color Horizon(const HouseAdvert& _ad, float _u, float _v) {
    const float horizon = 0.32f;
    // The 16/9 factor measures du in picture heights, which keeps the sun round. Its radius is
    // about 0.11 and its centre 0.08 above the horizon, so it dips slightly below; testing it
    // first draws that part over the sea.
    const float du = (_u - 0.72f) * 16.0f / 9.0f, dv = _v - horizon - 0.08f;
    if (du * du + dv * dv < 0.012f) return Mix(_ad.accent, Color::white(), 0.4f);
    if (_v < horizon) return Mix(_ad.bottom, _ad.top, _v / horizon * 0.5f);
    return Mix(_ad.top, Mix(_ad.top, Color::white(), 0.5f), (_v - horizon) / (1.0f - horizon));
}

// A cheap repeatable value in [0, 1) for one cloud cell.
float CellNoise(int _row, int _column) {
    // The products are signed before the cast, so cells must stay small; CloudBands asks for rows
    // 0 to 4 and columns 0 to 3.
    const uint32_t h = static_cast<uint32_t>(_row * 73856093) ^ static_cast<uint32_t>(_column * 19349663);
    // The shift binds before the mask, so this takes bits 8 to 23 of the wrapped product. The
    // largest result is 65535 / 65536, just under 1.
    return static_cast<float>((h * 2654435761u) >> 8 & 0xFFFFu) / 65536.0f;
}

// Staggered rows of soft clouds of different sizes, thinning towards the top.
Color CloudBands(const HouseAdvert& _ad, float _u, float _v) {
    const Color ground = Mix(_ad.bottom, _ad.top, _v);
    const float rowPos = _v * 5.0f;
    const int row = static_cast<int>(rowPos);
    const float columnPos = _u * 3.0f + (row % 2 == 0 ? 0.0f : 0.5f);
    const int column = static_cast<int>(columnPos);
    const float size = 0.25f + 0.75f * CellNoise(row, column);
    // A cloud reaches at most 0.45 of a cell up or down and 0.48 sideways from the centre, so it
    // never crosses into a neighbour and a pixel need test only its own cell.
    const float dy = (rowPos - static_cast<float>(row) - 0.5f) / (0.45f * size);
    const float dx = (columnPos - static_cast<float>(column) - 0.5f) / (0.48f * size);
    const float inside = 1.0f - (dx * dx + dy * dy);
    // Solid where inside is a third or more, fading to nothing at the rim; the peak whiteness
    // falls from 0.75 at the bottom to 0.4 at the top.
    const float cover = Mathf::Clamp01(inside * 3.0f) * (0.75f - 0.35f * _v);
    return Mix(ground, Color::white(), cover);
}

// The left of the art is darkened, so the white lines over it stay legible.
Color ShadeUnderText(Color _c, float _u) {
    // Half black up to u = 0.35, then easing off to none at 0.7; at 0.525 it is 0.25.
    const float shade = 0.5f * Mathf::Clamp01((0.7f - _u) / 0.35f);
    return Mix(_c, Color(0.0f, 0.0f, 0.0f, 1.0f), shade);
}

}  // namespace

// The bytes \xC2\xA5 are the yen sign in UTF-8. A hex escape swallows any hex digits that follow
// it; the full stop ends it here.
const HouseAdvert HouseAdvertView::ADVERTS[ADVERT_COUNT] = {
    {"THE PAINT SHOP", "New schemes for your Zero, from sea grey to lacquer red.", "Visit the paint shop",
     HouseAdvert::Art::PaintStripes, Color(0.72f, 0.62f, 0.42f, 1.0f), Color(0.16f, 0.2f, 0.16f, 1.0f),
     Color(0.78f, 0.12f, 0.1f, 1.0f)},
    {"ESCORT DUTY PAYS", "Bring the supply transport home and earn extra \xC2\xA5.", "Fly escort when called",
     HouseAdvert::Art::Horizon, Color(0.45f, 0.62f, 0.8f, 1.0f), Color(0.05f, 0.16f, 0.3f, 1.0f),
     Color(0.98f, 0.8f, 0.45f, 1.0f)},
    {"FLY LONGER, EARN MORE", "Every minute aloft adds to your credits.", "Stay in the air",
     HouseAdvert::Art::CloudBands, Color(0.55f, 0.6f, 0.68f, 1.0f), Color(0.14f, 0.16f, 0.22f, 1.0f),
     Color(0.95f, 0.85f, 0.3f, 1.0f)},
};

HouseAdvertView::HouseAdvertView() = default;
HouseAdvertView::~HouseAdvertView() = default;

std::unique_ptr<Texture> HouseAdvertView::MakeArt(const HouseAdvert& _advert, int _width, int _height) {
    auto texture = std::make_unique<Texture>(std::string("HouseAdvert_") + _advert.headline, _width, _height);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            // Sampling at pixel centres keeps u and v strictly between 0 and 1, so the painters
            // never step into an extra row or stripe at the far edge.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(_width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(_height);
            // Any other kind falls through to CloudBands, so a new Art value needs its own branch
            // here.
            Color c = _advert.art == HouseAdvert::Art::PaintStripes ? PaintStripes(_advert, u, v)
                      : _advert.art == HouseAdvert::Art::Horizon    ? Horizon(_advert, u, v)
                                                                    : CloudBands(_advert, u, v);
            texture->SetPixel(x, y, ShadeUnderText(c, u));
        }
    }
    texture->wrap = TextureWrap::Clamp;
    texture->mipmaps = false;
    texture->Apply();
    return texture;
}

HouseAdvertView* HouseAdvertView::Build(Scene& _scene, const HouseAdvert& _advert, bool _testMode,
                                        HouseAdvertising& _service) {
    GameObject* root = _scene.CreateObject("HouseAdvert");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->SetSortingOrder(CANVAS_ORDER);
    HouseAdvertView* view = root->AddComponent<HouseAdvertView>();
    view->service_ = &_service;
    view->art_ = MakeArt(_advert, ART_WIDTH, ART_HEIGHT);

    GameObject* backdrop = _scene.CreateObject("Backdrop", &root->GetTransform());
    backdrop->AddComponent<RectTransform>()->SetFillParent();
    backdrop->AddComponent<Image>()->SetColor(BACKDROP);

    GameObject* card = _scene.CreateObject("Card", &root->GetTransform());
    AddRect(*card, {0.5f, 0.5f}, {0.5f, 0.5f}, CARD_SIZE, {0.0f, 0.0f});
    Image* art = card->AddComponent<Image>();
    // The image gets a bare pointer to the texture art_ owns, so art_ must not be replaced while
    // the card is up.
    art->SetSprite(view->art_.get());
    Button* open = card->AddComponent<Button>();
    open->SetTargetGraphic(art);
    open->onClick.AddListener([&_service] { _service.OnViewClicked(); });

    Transform& c = card->GetTransform();
    const Color white = Color::white();
    AddText(_scene, c, "Headline", _advert.headline, 96.0f, TextAnchor::MiddleLeft, {0.5f, 1.0f}, {0.0f, -190.0f}, white)
        ->SetBold(true);
    AddText(_scene, c, "Line", _advert.line, 46.0f, TextAnchor::MiddleLeft, {0.5f, 1.0f}, {0.0f, -340.0f}, white);
    GameObject* plate = _scene.CreateObject("ActionPlate", &c);
    // The 80 offset lines the plate up with the left edge of the text boxes.
    AddRect(*plate, {0.0f, 0.0f}, {0.0f, 0.0f}, ACTION_PLATE, {80.0f, 80.0f})->SetPivot({0.0f, 0.0f});
    plate->AddComponent<Image>()->SetColor(_advert.accent);
    GameObject* action = _scene.CreateObject("Action", &plate->GetTransform());
    action->AddComponent<RectTransform>()->SetFillParent();
    Text* actionText = action->AddComponent<Text>();
    actionText->SetText(_advert.action);
    actionText->SetFontSize(40.0f);
    actionText->SetBold(true);
    actionText->SetAlignment(TextAnchor::MiddleCenter);
    actionText->SetColor(Color(0.06f, 0.06f, 0.09f, 1.0f));
    AddText(_scene, c, "Badge", _testMode ? "TEST ADVERT" : "Advert", 30.0f, TextAnchor::MiddleLeft, {0.5f, 1.0f},
            {0.0f, -56.0f}, Color(1.0f, 1.0f, 1.0f, 0.8f));
    // Shares the badge's row, aligned right, and ends inside the area of the close button; Refresh
    // empties it when the button appears, so the two don't overlap.
    view->countdown_ = AddText(_scene, c, "Countdown", "", 34.0f, TextAnchor::MiddleRight, {0.5f, 1.0f},
                               {0.0f, -56.0f}, Color(1.0f, 1.0f, 1.0f, 0.8f));

    GameObject* close = _scene.CreateObject("Close", &c, false);
    AddRect(*close, {1.0f, 1.0f}, {1.0f, 1.0f}, {CLOSE_SIZE, CLOSE_SIZE}, {-30.0f, -30.0f})->SetPivot({1.0f, 1.0f});
    Image* face = close->AddComponent<Image>();
    face->SetColor(CLOSE_FACE);
    Button* shut = close->AddComponent<Button>();
    shut->SetTargetGraphic(face);
    shut->onClick.AddListener([&_service] { _service.OnViewClosed(); });
    GameObject* cross = _scene.CreateObject("X", &close->GetTransform());
    cross->AddComponent<RectTransform>()->SetFillParent();
    Text* mark = cross->AddComponent<Text>();
    mark->SetText("X");
    mark->SetFontSize(72.0f);
    mark->SetBold(true);
    mark->SetAlignment(TextAnchor::MiddleCenter);
    view->closeButton_ = close;
    // Fills in the countdown now, so the advert doesn't show an empty one before its first Update.
    view->Refresh();
    return view;
}

bool HouseAdvertView::IsCloseShown() const { return closeButton_ && closeButton_->IsActiveSelf(); }

void HouseAdvertView::Update() {
    // Unscaled time lets the countdown go on while game time is slowed or stopped.
    shownFor_ += Time::UnscaledDeltaTime();
    Refresh();
}

void HouseAdvertView::Refresh() {
    const float left = HouseAdvertising::CLOSE_SECONDS - shownFor_;
    // Truncating and adding one means 4.2 seconds left reads 5 and 0.3 reads 1, never 0.
    if (Text* countdown = countdown_.Get())
        countdown->SetText(left > 0.0f ? "Close in " + std::to_string(static_cast<int>(left) + 1) : "");
    // Kept apart from the text, so the button still appears if the countdown object is gone; the
    // active check makes the switch happen once.
    if (left <= 0.0f && closeButton_ && !closeButton_->IsActiveSelf()) closeButton_->SetActive(true);
}

}  // namespace engine
