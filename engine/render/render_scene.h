#pragma once
// The world's list of what present/ draws: the live renderers, cameras and
// lights. Components join it when they become live and leave it when they stop
// (engine/core/component.h), so a disabled renderer or one on an inactive
// object is never listed. Joining and leaving cost O(1); the holes they leave
// are closed at the end of the frame.

#include <cstddef>
#include <vector>

#include "engine/core/subsystem.h"

namespace engine {

class Renderer;
class Camera;
class Light;
class Sky;
class BlobShadow;

class RenderScene : public Subsystem {
public:
    /// Live renderers, in the order they became live.
    std::vector<Renderer*> renderers() const;
    /// Live cameras by depth (lowest drawn first), ties in creation order.
    std::vector<Camera*> cameras() const;
    /// Live lights, in the order they became live.
    std::vector<Light*> lights() const;
    /// The first live sky, or nullptr.
    Sky* sky() const;
    /// Live blob shadows, in the order they became live.
    std::vector<BlobShadow*> blobShadows() const;

    void endOfFrame() override;

private:
    friend class Renderer;
    friend class Camera;
    friend class Light;
    friend class Sky;
    friend class BlobShadow;

    template <class T>
    struct List {
        std::vector<T*> items;
        std::size_t holes = 0;
    };
    template <class T>
    static void join(List<T>& list, T& item);
    template <class T>
    static void leave(List<T>& list, T& item);
    template <class T>
    static void compact(List<T>& list);
    template <class T>
    static std::vector<T*> live(const List<T>& list);

    List<Renderer> m_renderers;
    List<Camera> m_cameras;
    List<Light> m_lights;
    List<Sky> m_skies;
    List<BlobShadow> m_blobShadows;
};

}  // namespace engine
