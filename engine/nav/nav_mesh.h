// NavMesh: one baked navigation mesh (a Detour tiled mesh) for one agent type, with the queries the
// agents and the game use. Made by NavMeshBuilder; owned by the scene's NavWorld.
//
// Queries take world points. "Nearest" searches widen until they find the mesh, so any point finds
// the closest place on a non-empty mesh, however far it is.
#pragma once

#include "engine/core/aabb.h"
#include "engine/core/math.h"
#include "engine/nav/nav_build_settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

using NavPolyRef = uint32_t;  // a Detour polygon reference (0 = none); stale after a rebake

enum class NavPathStatus {
  Complete,  // the path reaches the destination (or its nearest place on the mesh)
  Partial,   // the destination cannot be reached; the path ends at the nearest reachable place
  Invalid,   // no path: no mesh, or the start is not on it
};

// A path as corners: the start, every turn, and the end.
struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;
  float Length() const;  // units along the corners
};

// The mesh as triangles for drawing: polygons fanned, with the polygon each triangle belongs to.
struct NavMeshTriangulation {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // three a triangle
  std::vector<int> polygons;      // one a triangle: the index of its polygon in Polygons()
};

class NavMesh {
 public:
  // Takes ownership of a Detour mesh built with `settings` over `bounds`.
  NavMesh(dtNavMesh* mesh, const NavBuildSettings& settings, const Aabb& bounds);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Another mesh of the same tiles (bytes and polygon references alike); null when out of memory.
  std::unique_ptr<NavMesh> Copy() const;
  // The mesh as bytes (its settings, bounds, Detour parameters and every tile at its reference), and
  // back: FromBytes gives the same mesh as Copy would, or null when the bytes are not such a mesh.
  // Native byte order: for the same build of Detour on little-endian machines.
  std::string Bytes() const;
  static std::unique_ptr<NavMesh> FromBytes(std::string_view bytes);

  const NavBuildSettings& Settings() const { return settings_; }  // as baked (cell sizes resolved)
  const Aabb& WorldBounds() const { return bounds_; }             // the walkable area baked
  int PolygonCount() const { return polygonCount_; }
  int TileCount() const;

  // The closest place on the mesh to `point` within `maxDistance` units (infinite: anywhere).
  bool SamplePosition(const Vec3& point, float maxDistance, Vec3* hit, NavPolyRef* ref = nullptr) const;
  // The closest place on the mesh to `point`, however far; 0 when the mesh is empty.
  NavPolyRef Nearest(const Vec3& point, Vec3* hit) const;
  // The closest place to `point` that can be reached from polygon `from` (`*reachable` tells whether
  // the mesh's closest place itself can be).
  NavPolyRef NearestReachable(NavPolyRef from, const Vec3& point, Vec3* hit, bool* reachable) const;
  // Which connected part of the mesh a polygon lies in (-1 for none): same part, a path exists.
  int RegionOf(NavPolyRef ref) const;
  // A path from `from` to `to`, both taken to their nearest places on the mesh.
  NavPath CalculatePath(const Vec3& from, const Vec3& to) const;

  // Debug drawing: every polygon as its vertex loop (world units, counter-clockwise seen from above).
  std::vector<std::vector<Vec3>> Polygons() const;
  NavMeshTriangulation Triangulation() const;

  // Detour itself, for the agents' path following (the query is shared by every agent of the mesh).
  const dtNavMesh& Detour() const { return *mesh_; }
  dtNavMeshQuery& Query() const { return *query_; }
  const dtQueryFilter& Filter() const { return *filter_; }

 private:
  dtNavMesh* mesh_;
  dtNavMeshQuery* query_;
  std::unique_ptr<dtQueryFilter> filter_;
  NavBuildSettings settings_;
  Aabb bounds_;
  int polygonCount_ = 0;
  std::vector<std::vector<int>> regions_;  // [tile index][polygon index]

  NavPolyRef NearestIn(const Vec3& point, int region, Vec3* hit) const;
};

}  // namespace engine
