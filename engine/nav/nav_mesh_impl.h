#pragma once
// Detour's side of NavMesh, shared by the mesh and the crowd (native only).

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <memory>

#include "engine/nav/nav_mesh.h"

namespace engine {

struct NavMesh::Impl {
    struct MeshFree {
        void operator()(dtNavMesh* m) const;
    };
    struct QueryFree {
        void operator()(dtNavMeshQuery* q) const;
    };
    std::unique_ptr<dtNavMesh, MeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    dtQueryFilter filter;
    float cell = 0.2f;
    int polygons = 0;

    /// The nearest walkable spot within `reach` (0 when none); `over` when `p` is on the mesh.
    dtPolyRef nearest(Vector3 p, float floorY, float reach, Vector3& on, bool& over) const;
};

}  // namespace engine
