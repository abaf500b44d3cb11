// The live render components of each kind, in the order they were enabled.
// Components join in OnEnable and leave in OnDisable (and on destruction), so
// the renderer walks only what can draw. The lists belong to the engine's
// services (render_registry.h). Internal to engine/render.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/render/render_registry.h"
#include "engine/scene/services.h"

namespace engine {

template <class T>
class RenderList {
public:
    static std::vector<T*>& Items() { return std::get<std::vector<T*>>(Services::Current().Render().lists); }
    static void Add(T* _item) {
        auto& v = Items();
        if (std::find(v.begin(), v.end(), _item) == v.end()) v.push_back(_item);
    }
    static void Remove(T* _item) {
        auto& v = Items();
        v.erase(std::remove(v.begin(), v.end(), _item), v.end());
    }
};

}  // namespace engine
