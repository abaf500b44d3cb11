/*
 * Builds the materials and textures that a scene's models share, and keeps them in a component on
 * a named object in that scene. GetArtLibrary looks the object up and returns its library; if
 * there is none, it creates the holder and has MakeMaterials paint the textures and then set up
 * the materials that use them. Meshes and designs stay empty here and are filled in by the model
 * builders when first needed. A change to one of these materials shows on everything in the scene
 * that wears it.
 */
#include "game/scenes/art/art_library.h"

#include "engine/render/shader.h"
#include "game/world/world_shaders.h"

namespace art {

using engine::Color;
using engine::Material;

namespace {

// Looks, grouped: what each shared material shows.
constexpr float PAINT_SPECULAR = 0.25f;
constexpr float HELLCAT_SPECULAR = 0.4f;
constexpr float PLAIN_SPECULAR = 0.15f;
constexpr float SHIP_SPECULAR = 0.08f;
constexpr Color PROP_BLUR = {1.0f, 1.0f, 1.0f, 1.0f};  // the texture and the disc's colours give the look
// Vapour is thin: even the strongest trail lets the sky through.
constexpr Color WING_TRAIL = {0.9f, 0.93f, 1.0f, 0.45f};
constexpr Color FIREBALL = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color DEBRIS = {0.1f, 0.09f, 0.08f, 1.0f};
constexpr Color WAKE = {0.9f, 0.94f, 0.96f, 0.85f};
// The sea draws first and the wakes lie on it before anything stands on the sea.
constexpr int SEA_QUEUE = 1990;
constexpr int WAKE_QUEUE = 1995;
constexpr Color MUZZLE_FLASH = {1.0f, 0.78f, 0.35f, 1.0f};
constexpr Color SHELL_CASE = {0.85f, 0.68f, 0.3f, 1.0f};
constexpr Color DYE = {0.7f, 1.0f, 0.25f, 0.8f};
constexpr Color TRACER_PLAYER = {1.0f, 0.86f, 0.42f, 1.0f};
constexpr Color TRACER_ENEMY = {1.0f, 0.32f, 0.18f, 1.0f};

// This is the lookup key as well as a label: if the object were renamed, the next GetArtLibrary
// call would build a second library.
const char* const HOLDER_NAME = "ArtLibrary";

// Keeps the library alive exactly as long as its scene.
class ArtLibraryHolder : public engine::Component {
public:
    ArtLibrary library;
};

std::shared_ptr<Material> Lit(std::string _name, float _specular, engine::Texture* _texture = nullptr) {
    auto m = Material::Create("Lit", std::move(_name));
    m->SetFloat("_Specular", _specular);
    if (_texture) m->SetMainTexture(_texture);
    return m;
}

// _softDisc is on for the looks that get no texture here, such as smoke and tracers, and off for
// the propeller blur and wing trail, which are given painted textures.
std::shared_ptr<Material> Blended(const char* _shader, std::string _name, Color _color, bool _softDisc) {
    auto m = Material::Create(_shader, std::move(_name));
    m->SetColor(_color);
    m->SetFloat("_SoftDisc", _softDisc ? 1.0f : 0.0f);
    return m;
}

void MakeMaterials(ArtLibrary& _lib) {
    // This comes before any material is made because the sea, wake, sky and cloud materials are
    // created by world shader names. It runs again for each scene that builds a library, so it has
    // to tolerate repeats.
    world::RegisterWorldShaders();
    _lib.zeroTexture = PaintZeroScheme(0);
    _lib.hellcatTexture = PaintHellcatLivery();
    _lib.l2dTexture = PaintL2DLivery();
    _lib.deckTexture = PaintDeckTexture();
    // The sea, sky and cloud textures are only stored here. BuildBattleBackdrop later puts the
    // waves on the sea material and hands the other two out in its result.
    _lib.seaTexture = PaintWaveSlopes();
    _lib.skyTexture = PaintSkyPanorama();
    _lib.cloudTexture = PaintCloudCover();

    _lib.plain = Lit("art_plain", PLAIN_SPECULAR);
    // Materials are given raw texture pointers, so the texture must already be painted, and the
    // library's own shared pointer has to hold it for as long as the material is used.
    _lib.zero = Lit("art_zero", PAINT_SPECULAR, _lib.zeroTexture.get());
    _lib.hellcat = Lit("art_hellcat", HELLCAT_SPECULAR, _lib.hellcatTexture.get());
    _lib.l2d = Lit("art_l2d", PAINT_SPECULAR, _lib.l2dTexture.get());
    _lib.ship = Lit("art_ship", SHIP_SPECULAR, _lib.deckTexture.get());
    _lib.sea = Material::Create(world::OCEAN_SHADER, "art_sea");
    _lib.sea->SetRenderQueue(SEA_QUEUE);

    _lib.vapourTexture = PaintVapourTexture();
    _lib.propellerTexture = PaintPropellerBlur();
    _lib.foamTexture = PaintWakeFoam();
    _lib.propBlur = Blended("Transparent", "art_prop_blur", PROP_BLUR, false);
    _lib.propBlur->SetMainTexture(_lib.propellerTexture.get());
    _lib.wingTrail = Blended("Additive", "art_wing_trail", WING_TRAIL, false);
    _lib.wingTrail->SetMainTexture(_lib.vapourTexture.get());
    // Blended rather than added, so the fire shows against the pale horizon and darkens into smoke.
    _lib.fireball = Blended("Transparent", "art_fireball", FIREBALL, true);
    _lib.fireball->SetFloat("_Fog", 0.0f);  // fire glows through the haze
    // Debris is nearly black, and adding so dark a colour would hardly change the picture, so it
    // is blended.
    _lib.debris = Blended("Transparent", "art_debris", DEBRIS, true);
    _lib.wake = Material::Create(world::WAKE_SHADER, "art_wake");
    _lib.wake->SetColor(WAKE);
    _lib.wake->SetMainTexture(_lib.foamTexture.get());
    _lib.wake->SetRenderQueue(WAKE_QUEUE);
    _lib.muzzleFlash = Blended("Additive", "art_muzzle_flash", MUZZLE_FLASH, true);
    _lib.shellCase = Blended("Transparent", "art_shell_case", SHELL_CASE, true);
    _lib.engineSmoke = Blended("Transparent", "art_engine_smoke", Color::white(), true);
    _lib.funnelSmoke = Blended("Transparent", "art_funnel_smoke", Color::white(), true);
    _lib.dye = Blended("Transparent", "art_dye", DYE, true);
    _lib.tracerPlayer = Blended("Additive", "art_tracer_player", TRACER_PLAYER, true);
    _lib.tracerEnemy = Blended("Additive", "art_tracer_enemy", TRACER_ENEMY, true);
    _lib.water = Blended("Transparent", "art_water", Color::white(), true);
    // The sky and both cloud materials are left without colours here; BuildBattleBackdrop sets
    // them, so they are not ready to draw before it has run.
    _lib.sky = Material::Create(world::SKY_SHADER, "art_sky");
    _lib.clouds = Material::Create(world::CLOUDS_SHADER, "art_clouds");
    _lib.cloudsHQ = Material::Create(world::CLOUDS_HQ_SHADER, "art_clouds_hq");
}

}  // namespace

ArtLibrary& GetArtLibrary(engine::Scene& _scene) {
    if (engine::GameObject* o = _scene.Find(HOLDER_NAME))
        if (auto* holder = o->GetComponent<ArtLibraryHolder>()) return holder->library;
    engine::GameObject* o = _scene.CreateObject(HOLDER_NAME);
    auto* holder = o->AddComponent<ArtLibraryHolder>();
    // The library is filled in place inside the attached component, because callers keep a
    // reference into it. That reference is good only while the holder object lives.
    MakeMaterials(holder->library);
    return holder->library;
}

}  // namespace art
