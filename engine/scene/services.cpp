/*
 * Selects which set of services the engine's facades reach and creates the heavier parts on first
 * request. With no current set, Current falls back to a standby one, itself made only when first
 * needed.
 */
#include "engine/scene/services.h"

#include "engine/render/gpu_device.h"
#include "engine/render/render_registry.h"
#include "engine/resources/resources.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/font.h"

namespace engine {

namespace {

Services* g_current = nullptr;

// Never destroyed: objects that outlive every engine (function statics of
// tools) may still reach the facades while the program exits.
Services& Standby() {
    static Services* standby = new Services();
    return *standby;
}

}  // namespace

Services::Services() = default;

Services::~Services() { Shutdown(); }

Services& Services::Current() { return g_current ? *g_current : Standby(); }

void Services::MakeCurrent(Services* _services) { g_current = _services; }

PrefsStore& Services::Prefs() {
    if (!prefs_) prefs_ = std::make_unique<PrefsStore>();
    return *prefs_;
}

ResourceCache& Services::Resources() {
    if (!resources_) resources_ = std::make_unique<ResourceCache>();
    return *resources_;
}

RenderRegistry& Services::Render() {
    if (!render_) render_ = std::make_unique<RenderRegistry>();
    return *render_;
}

// The null device fills in until SetGpu replaces it, so callers get a usable reference either way.
GpuDevice& Services::Gpu() {
    if (!gpu_) gpu_ = std::make_unique<NullGpuDevice>();
    return *gpu_;
}

void Services::SetGpu(std::unique_ptr<GpuDevice> _device) {
    // A null argument leaves the present device in place.
    if (_device) gpu_ = std::move(_device);
}

Font& Services::DefaultFont() {
    if (!font_) font_ = std::make_unique<Font>(Font::FindFontsFolder());
    return *font_;
}

// The device goes last because the others release through it. Stored settings are kept, and a
// second call finds nothing left to free.
void Services::Shutdown() {
    font_.reset();
    render_.reset();
    resources_.reset();
    gpu_.reset();
}

}  // namespace engine
