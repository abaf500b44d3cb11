// The live render components of each kind, in the order they were enabled.
// Components join in OnEnable and leave in OnDisable (and on destruction), so
// the renderer walks only what can draw. Each component is expected from the
// moment it is reserved for play until it is destroyed, so that the list never
// grows as a pooled one enables. The lists belong to the engine's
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
    static std::vector<T*>& Items() { return List().items; }
    // One more (+1) or one fewer (-1) of this kind in the scene.
    static void Expect(int _change) {
        LiveList<T>& list = List();
        if (_change < 0) {
            list.expected -= std::min(list.expected, static_cast<size_t>(-_change));
            return;
        }
        list.expected += static_cast<size_t>(_change);
        // At least doubling, so a pool joining one by one grows the list a few times.
        if (list.items.capacity() < list.expected)
            list.items.reserve(std::max(list.expected, 2 * list.items.capacity()));
    }
    static void Add(T* _item) {
        auto& v = Items();
        if (std::find(v.begin(), v.end(), _item) == v.end()) v.push_back(_item);
    }
    static void Remove(T* _item) {
        auto& v = Items();
        v.erase(std::remove(v.begin(), v.end(), _item), v.end());
    }

private:
    static LiveList<T>& List() { return std::get<LiveList<T>>(Services::Current().Render().lists); }
};

}  // namespace engine
