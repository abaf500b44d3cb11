/*
 * Turns the enabled cameras and the live render components into draw commands, and leaves the
 * finished picture on the window. Within a frame, screen_ carries the picture: each camera draws
 * into it, its image effects pass it back and forth between two screens, and the next camera goes
 * on from the result. presented_ records whether that picture has already reached the window; if
 * not, a last scaled copy puts it there. Targets must be sized and the window target prepared
 * before the first camera draws, and counters gather between BeginFrame and EndFrame.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu_device.h"
#include "engine/render/image_effect.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_list.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/services.h"
#include "engine/scene/time.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {

GpuDevice& Gpu() { return Services::Current().Gpu(); }
RenderRegistry& Registry() { return Services::Current().Render(); }

bool IsDrawable(const Material* _m) { return _m && _m->GetShader(); }

}  // namespace

Renderer::Renderer() {
    // Registers this renderer as the one Current() returns; the destructor withdraws it only if no
    // other has taken its place.
    Services::Current().renderer = this;
    items_.reserve(2048);
    commands_.reserve(512);
    instances_.reserve(2048);
    cameras_.reserve(8);
}

// Targets release their GPU copies through the engine's services as they are destroyed, so the
// services' device must still exist here.
Renderer::~Renderer() {
    screens_[0].reset();
    screens_[1].reset();
    window_.reset();
    RenderTexture::ReleaseAllTemporary();
    if (Services::Current().renderer == this) Services::Current().renderer = nullptr;
}

Renderer* Renderer::Current() { return Services::Current().renderer; }

void Renderer::SetWindowSize(int _width, int _height) {
    // At least 1 by 1, so a window reported as 0 by 0 still gives targets and read-backs a valid
    // size.
    Registry().windowWidth = std::max(1, _width);
    Registry().windowHeight = std::max(1, _height);
}
int Renderer::GetWindowWidth() { return Registry().windowWidth; }
int Renderer::GetWindowHeight() { return Registry().windowHeight; }

void Renderer::CountDraw(int _triangles) {
    ++stats_.drawCalls;
    stats_.triangles += _triangles;
}

void Renderer::BeginFrame() { stats_ = {}; }

// Kept apart from the running counters, so GetStats stays steady while the next frame is being
// counted.
void Renderer::EndFrame() { lastStats_ = stats_; }

void Renderer::SceneUnloading(Scene&) { RenderSettings::Reset(); }

// Every shader the scene can draw with, at either graphics level, is compiled
// now rather than at its first use in play.
void Renderer::SceneLoaded(Scene&) {
    Shader::WarmAll();
    // The draws have to wait for a frame with a camera, because the targets they go into are made
    // in Render.
    warmUpPending_ = true;
}

namespace {

// A projection that puts every vertex behind the viewer: the draw runs its
// whole pipeline set-up and leaves no pixel.
CameraView OutOfSightView() {
    CameraView view;
    Matrix4x4 behind = Matrix4x4::identity();
    for (float& v : behind.m) v = 0.0f;
    behind.m[15] = -1.0f;
    behind.m[14] = -1.0f;
    view.view = view.projection = view.viewProjection = behind;
    return view;
}

// Stands in for particle and trail meshes, which may be empty before play. Built once and kept by
// the caller; the corner (-0.5, -0.5) gets texture coordinate (0, 0) and (0.5, 0.5) gets (1, 1).
Mesh* MakeWarmUpQuad(std::unique_ptr<Mesh>& _quad) {
    if (_quad) return _quad.get();
    _quad = std::make_unique<Mesh>("WarmUpQuad");
    for (Vector2 k : {Vector2(-0.5f, -0.5f), Vector2(0.5f, -0.5f), Vector2(0.5f, 0.5f), Vector2(-0.5f, 0.5f)})
        _quad->Vertices().push_back({{k.x, k.y, 0.0f}, {k.x, k.y, 1.0f}, {k.x + 0.5f, k.y + 0.5f}, Color::white()});
    _quad->Indices() = {0, 1, 2, 0, 2, 3};
    _quad->SetBounds(RenderBounds::FromMinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
    return _quad.get();
}

}  // namespace

// Every material the scene holds, pooled objects' and image effects' included
// (those switched on later in play too), drawn once into each kind of target a
// frame can use, and the window copied once as an effect that reads it would.
// Runs at the scene's first frame, once its pools are filled.
void Renderer::WarmUpDraws() {
    warmUpPending_ = false;
    Scene* scene = Engine::Exists() ? Engine::Get().GetScene() : nullptr;
    if (!scene) return;
    Mesh* quad = MakeWarmUpQuad(warmUpQuad_);
    commands_.clear();
    // One identity matrix serves all the commands: each starts at instance 0 and draws one copy.
    instances_.assign(1, Matrix4x4::identity());
    auto add = [&](Mesh* _mesh, Material* _material, int _billboard) {
        if (_mesh && !_mesh->Indices().empty() && IsDrawable(_material))
            commands_.push_back({_mesh, _material, 0, 1, _billboard});
    };
    for (Component* c : scene->GetComponents()) {
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) add(r->GetMesh(), r->GetSharedMaterial(), 0);
        else if (auto* p = dynamic_cast<ParticleSystem*>(c)) add(quad, p->material.get(), 1);
        else if (auto* t = dynamic_cast<TrailRenderer*>(c)) add(quad, t->material.get(), 2);
    }
    // The target this frame's camera will draw into first, then the other screen. These draws are
    // not passed to CountDraw, so they leave the frame's statistics alone.
    WarmUpDraws(direct_ ? window_.get() : screen_);
    WarmUpDraws(OtherScreen(screen_));
    Texture& picture = screen_->GetColorTexture();
    for (Component* c : scene->GetComponents()) {
        // An effect whose shader is unusable says so itself, once, at its start.
        auto* effect = dynamic_cast<ImageEffectBase*>(c);
        const Shader* shader = effect ? Shader::FindRegistered(effect->GetShaderName()) : nullptr;
        if (!shader || shader->IsFailed()) continue;
        if (Material* m = effect->GetMaterial()) {
            Gpu().Blit(&picture, *OtherScreen(screen_), *m);
            if (window_) Gpu().Blit(&picture, *window_, *m);
        }
    }
    // The copy is tried only when both sizes agree, the same condition under which a camera draws
    // straight onto the window.
    if (window_ && window_->GetWidth() == screen_->GetWidth() && window_->GetHeight() == screen_->GetHeight())
        Gpu().CopyWindowTo(*OtherScreen(screen_));
    commands_.clear();
    instances_.clear();
}

void Renderer::WarmUpDraws(RenderTexture* _target) {
    if (!_target) return;
    Gpu().BindTarget(_target, 0, 0);
    Gpu().DrawCommands(commands_.data(), commands_.size(), instances_.data(), instances_.size(), OutOfSightView());
}

void Renderer::BuildDynamicMeshes() {
    for (ParticleSystem* p : RenderList<ParticleSystem>::Items())
        if (p->GetParticleCount() > 0) p->BuildMesh();
    for (TrailRenderer* t : RenderList<TrailRenderer>::Items())
        if (t->GetPositionCount() > 0) t->BuildMesh();
}

void Renderer::ApplyGlobals() {
    const Lighting& l = RenderSettings::GetLighting();
    // Normalised again because a scene may have set a direction of any length.
    const Vector3 sun = l.sunDirection.Normalized();
    Shader::SetGlobalVector("_SunDirection", {sun.x, sun.y, sun.z, 0.0f});
    Shader::SetGlobalColor("_SunColor", l.sunColor);
    Shader::SetGlobalColor("_AmbientColor", l.ambientColor);
    Shader::SetGlobalColor("_FogColor", l.fogColor);
    Shader::SetGlobalVector("_FogParams", {l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f, 0.0f});
    const float t = Time::GetTime();
    Shader::SetGlobalVector("_Time", {t, Mathf::Sin(t), Mathf::Cos(t), Time::DeltaTime()});
}

// Any argument but the first screen, the window included, gives the first screen, so an effect's
// source and destination are never the same target.
RenderTexture* Renderer::OtherScreen(RenderTexture* _current) {
    // The window copy sits in the second screen, so the window's first reader writes the first.
    return _current == screens_[0].get() ? screens_[1].get() : screens_[0].get();
}

void Renderer::Render() {
    // Stays false until the end, so a screenshot asked for while the frame is being drawn finds no
    // frame.
    drewFrame_ = false;
    BuildDynamicMeshes();
    ApplyGlobals();
    const int w = Screen::GetWidth(), h = Screen::GetHeight();
    // A new resolution retires the effects' temporaries of the old one (none is held between frames).
    if (screens_[0] && (screens_[0]->GetWidth() != w || screens_[0]->GetHeight() != h))
        RenderTexture::ReleaseAllTemporary();
    for (auto& s : screens_) {
        if (!s) s = std::make_unique<RenderTexture>(w, h, true);
        s->Resize(w, h);
    }
    // Begins at the first screen each time, since last frame's effects may have left screen_ on
    // the second one or on the window.
    screen_ = screens_[0].get();
    Graphics::SetScreenTarget(screen_);

    cameras_.clear();
    for (Camera* c : Camera::GetAllCameras())
        if (c->IsActiveAndEnabled()) cameras_.push_back(c);
    // Insertion sort: stable, and unlike std::stable_sort it never allocates.
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j]->GetDepth() < cameras_[j - 1]->GetDepth(); --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    // Without a camera nothing else clears the target, so a black picture is made here and
    // presented below.
    if (cameras_.empty()) {
        Gpu().BindTarget(screen_, w, h);
        Gpu().Clear(true, Color::black(), true);
    }
    presented_ = false;
    windowCopied_ = false;
    // Straight onto the window unless last frame's effects drew: then a copy of
    // the window would cost more than drawing offscreen as before.
    direct_ = cameras_.size() == 1 && GetWindowWidth() == w && GetWindowHeight() == h && !effectsDrew_;
    // Cleared only after direct_ has read last frame's value. If effects draw in frame 5 and stop
    // in frame 6, frame 6 is still drawn offscreen and frame 7 goes straight onto the window.
    effectsDrew_ = false;
    // Must come before the warm-up and the cameras, which use window_ as a target.
    if (!cameras_.empty()) PrepareWindowTarget();
    if (warmUpPending_ && !cameras_.empty()) WarmUpDraws();
    for (Camera* c : cameras_) RenderCamera(*c);
    Graphics::SetScreenTarget(screen_);
    // Skipped when the lone camera or the last effect already drew onto the window. The copy
    // counts as one draw of one triangle.
    if (!presented_) {
        Gpu().PresentScreen(*screen_, GetWindowWidth(), GetWindowHeight());
        CountDraw(1);
    }
    drewFrame_ = true;
}

void Renderer::RenderCamera(Camera& _camera) {
    ++stats_.cameras;
    const Transform& t = _camera.GetTransform();
    CameraView view;
    view.view = _camera.GetWorldToCameraMatrix();
    view.projection = _camera.GetProjectionMatrix();
    view.viewProjection = view.projection * view.view;
    view.position = t.GetPosition();
    view.right = t.Right();
    view.up = t.Up();

    GpuDevice& gpu = Gpu();
    gpu.BindTarget(direct_ ? window_.get() : screen_, 0, 0);
    // Drawing onto the window counts as presented for now; an effect that then writes an offscreen
    // target takes this back.
    presented_ = direct_;
    const CameraClear clear = _camera.GetClearFlags();
    const std::shared_ptr<Material> sky = RenderSettings::GetSkybox();
    // A skybox camera without a usable sky material falls through to clearing with its background
    // colour.
    const bool drawSky = clear == CameraClear::Skybox && IsDrawable(sky.get());
    // The sky covers every pixel the geometry leaves, so only depth needs clearing.
    if (drawSky) gpu.Clear(false, {}, true);
    else if (clear == CameraClear::Skybox || clear == CameraClear::SolidColor)
        gpu.Clear(true, _camera.GetBackgroundColor(), true);
    else if (clear == CameraClear::DepthOnly)
        gpu.Clear(false, {}, true);
    CollectItems(_camera, view);
    SortAndBatch();
    // The sky goes after the opaque geometry (queues up to SKY_QUEUE): at the far
    // plane behind a depth test, it shades only the pixels nothing covers.
    size_t opaque = 0;
    while (opaque < commands_.size() && commands_[opaque].material->GetRenderQueue() <= Material::SKY_QUEUE) ++opaque;
    // Commands are sorted by queue, so one index splits them. Both calls pass the whole instance
    // array, because firstInstance counts from its start; with 5 commands and opaque at 3, the
    // second call draws commands 3 and 4.
    gpu.DrawCommands(commands_.data(), opaque, instances_.data(), instances_.size(), view);
    if (drawSky) gpu.DrawSky(*sky, view);
    gpu.DrawCommands(commands_.data() + opaque, commands_.size() - opaque, instances_.data(), instances_.size(), view);
    if (drawSky) CountDraw(1);
    RunImageEffects(_camera, &_camera == cameras_.back());
}

void Renderer::CollectItems(const Camera& _camera, const CameraView& _view) {
    items_.clear();
    const Frustum frustum = Frustum::FromMatrix(_view.viewProjection);
    const Vector3 forward = _camera.GetTransform().Forward();
    const uint32_t mask = _camera.GetCullingMask();
    auto add = [&](Mesh* _mesh, Material* _material, const Matrix4x4& _matrix, int _layer, int _billboard) {
        if (!_mesh || _mesh->Indices().empty() || !IsDrawable(_material)) return;
        // The layer is wrapped to 0..31, since shifting a 32-bit value by 32 or more is undefined.
        // With mask 5 (layers 0 and 2), layer 2 passes, while layer 33 tests bit 1 and is skipped.
        if (!((mask >> (static_cast<uint32_t>(_layer) & 31u)) & 1u)) return;
        const RenderBounds b = _mesh->GetBounds().Transformed(_matrix);
        if (!frustum.Intersects(b.center, b.extents)) return;
        // Distance along the view direction, not straight to the camera: a centre 10 ahead and 50
        // to the side has depth 10.
        const float depth = Vector3::Dot(b.center - _view.position, forward);
        items_.push_back({_mesh, _material, _matrix, depth, _material->GetRenderQueue(), _billboard});
    };
    for (MeshRenderer* r : RenderList<MeshRenderer>::Items())
        if (r->IsActiveAndEnabled())
            add(r->GetMesh(), r->GetSharedMaterial(), r->GetTransform().GetLocalToWorld(), r->GetGameObject().GetLayer(), 0);
    for (ParticleSystem* p : RenderList<ParticleSystem>::Items())
        if (p->IsActiveAndEnabled() && p->GetParticleCount() > 0)
            add(p->BuildMesh(), p->material.get(), p->GetDrawMatrix(), p->GetGameObject().GetLayer(), 1);
    // The identity matrix means a trail's mesh coordinates are taken as world positions.
    for (TrailRenderer* tr : RenderList<TrailRenderer>::Items())
        if (tr->IsActiveAndEnabled() && tr->GetPositionCount() > 0)
            add(tr->BuildMesh(), tr->material.get(), Matrix4x4::identity(), tr->GetGameObject().GetLayer(), 2);
    // Adds up over the cameras, so an object seen by two of them counts twice.
    stats_.visibleRenderers += static_cast<int>(items_.size());
}

void Renderer::SortAndBatch() {
    std::sort(items_.begin(), items_.end(), [](const Item& _a, const Item& _b) {
        if (_a.queue != _b.queue) return _a.queue < _b.queue;
        // Blending needs the far surface first, so depth 40 is drawn before depth 12, even if that
        // splits a run sharing one material.
        if (_a.queue >= Material::TRANSPARENT_QUEUE) {
            if (_a.depth != _b.depth) return _a.depth > _b.depth;
        } else {
            // Ordering by address has no meaning of its own; it brings equal materials and meshes
            // next to each other, which the batching below relies on.
            if (_a.material != _b.material) return _a.material < _b.material;
            if (_a.mesh != _b.mesh) return _a.mesh < _b.mesh;
            if (_a.depth != _b.depth) return _a.depth < _b.depth;
        }
        return _a.mesh < _b.mesh;
    });
    commands_.clear();
    instances_.clear();
    for (const Item& it : items_) {
        DrawCommand* last = commands_.empty() ? nullptr : &commands_.back();
        // Only neighbours in the sorted list can join, and particles and trails always get a
        // command of their own.
        const bool joins = last && last->mesh == it.mesh && last->material == it.material && it.billboard == 0 &&
                           last->billboard == 0;
        // firstInstance is read before the matrix is pushed, so it points at that matrix. Items A,
        // A, B give A with first 0 and count 2, then B with first 2 and count 1.
        if (!joins) commands_.push_back({it.mesh, it.material, static_cast<uint32_t>(instances_.size()), 0, it.billboard});
        instances_.push_back(it.matrix);
        ++commands_.back().instanceCount;
    }
    for (const DrawCommand& c : commands_)
        CountDraw(c.mesh->GetTriangleCount() * static_cast<int>(c.instanceCount));
}

namespace {

// Asks only whether the component is live, not whether it is an image effect; one that writes
// nothing in OnRenderImage is passed over later.
bool RunsAsEffect(const Component* _c, const Camera& _camera) {
    return _c != &_camera && !_c->IsDestroyed() && _c->IsActiveAndEnabled();
}

}  // namespace

// Offers each running effect its next running neighbour. If A folds B, then C is not offered to B
// or A and runs by itself.
void Renderer::FoldEffects(Camera& _camera, size_t _count) {
    const auto& components = _camera.GetGameObject().GetComponents();
    folded_.assign(_count, 0);
    ImageEffectBase* previous = nullptr;
    for (size_t i = 0; i < _count; ++i) {
        Component* c = components[i].get();
        // A disabled component is stepped over, so the effects on either side of it can still fold
        // together.
        if (!RunsAsEffect(c, _camera)) continue;
        auto* effect = dynamic_cast<ImageEffectBase*>(c);
        if (previous && effect && previous->FoldNext(*effect)) {
            folded_[i] = 1;
            effect = nullptr;  // a folded effect folds nothing itself
        }
        // Null after a running component that is not an ImageEffectBase, so no fold reaches across
        // it.
        previous = effect;
    }
}

void Renderer::PrepareWindowTarget() {
    const int ww = GetWindowWidth(), wh = GetWindowHeight();
    if (!window_) window_ = std::make_unique<RenderTexture>(ww, wh, false);
    window_->window = true;
    window_->Resize(ww, wh);
}

RenderTexture* Renderer::CaptureWindow() {
    // The second screen: the first effect's destination is always the first one.
    RenderTexture* copy = screens_[1].get();
    // Later readers in the same frame share this copy; Render resets the flag for the next one.
    if (!windowCopied_) Gpu().CopyWindowTo(*copy);
    windowCopied_ = true;
    return copy;
}

void Renderer::RunImageEffects(Camera& _camera, bool _lastCamera) {
    const auto& components = _camera.GetGameObject().GetComponents();
    RenderTexture* source = direct_ ? window_.get() : screen_;
    // Taken first: an effect that adds a component must not move the list under us.
    const size_t count = components.size();
    FoldEffects(_camera, count);
    // Equal to count when nothing runs, an index the loop below never reaches.
    size_t lastIndex = count;
    for (size_t i = 0; i < count; ++i)
        if (!folded_[i] && RunsAsEffect(components[i].get(), _camera)) lastIndex = i;
    // With matching sizes and effects A then B on the last camera, drawn offscreen, A reads the
    // first screen and writes the second, then B reads the second and writes the window.
    const bool direct = _lastCamera && GetWindowWidth() == screen_->GetWidth() && GetWindowHeight() == screen_->GetHeight();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components[i].get();
        // Checked again at its turn, because an effect that ran earlier may have disabled or
        // destroyed this component.
        if (folded_[i] || !RunsAsEffect(c, _camera)) continue;
        RenderTexture* destination = direct && i == lastIndex ? window_.get() : OtherScreen(source);
        destination->written = false;
        Graphics::SetScreenTarget(destination);
        c->OnRenderImage(source, destination);
        // Nothing was written, so the next effect reads the same source and the unused destination
        // is ignored.
        if (!destination->written) continue;
        effectsDrew_ = true;
        // If the last component writes nothing, the picture stays in an offscreen source and
        // Render still copies it to the window.
        presented_ = destination == window_.get();
        if (!presented_) source = destination;
    }
    // The next camera, or the final copy, continues from here.
    screen_ = source;
    Graphics::SetScreenTarget(screen_);
}

void Renderer::SubmitUi(const UiDrawList& _list) {
    // Three indices make a triangle; empty batches are left out of the count.
    for (const UiBatch& b : _list.batches)
        if (b.indexCount > 0) CountDraw(static_cast<int>(b.indexCount / 3));
    Gpu().DrawUi(_list, GetWindowWidth(), GetWindowHeight());
}

bool Renderer::SaveScreenshot(const std::string& _path) {
    std::vector<uint8_t> pixels;
    const int ww = GetWindowWidth(), wh = GetWindowHeight();
    if (!drewFrame_ || !Gpu().ReadWindowPixels(ww, wh, pixels)) {
        Log::Info("Renderer", "no frame to save as " + _path);
        return false;
    }
    // The window may have no alpha channel; a screenshot is always opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // The writer saves the buffer's last row first. This setting is global to the writer and stays
    // on for later calls.
    stbi_flip_vertically_on_write(1);
    // Rows are tightly packed at 4 bytes a pixel, so a width of 1280 gives a stride of 5120.
    if (!stbi_write_png(_path.c_str(), ww, wh, 4, pixels.data(), ww * 4)) {
        Log::Info("Renderer", "could not write screenshot " + _path);
        return false;
    }
    Log::Info("Renderer", "screenshot saved to " + _path);
    return true;
}

}  // namespace engine
