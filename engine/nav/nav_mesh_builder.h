// NavMeshBuilder: bakes a navigation mesh with Recast from walkable triangles minus obstacle
// triangles. Knows nothing of scenes: NavWorld gathers the triangles, benchmarks may call it directly.
//
// The walkable area is where agents may stand; obstacles are solid and never walkable, not even on
// top. An obstacle counts as solid from its lowest point up to its surface (an island is solid, and
// so is the space under an arch), so a walkable surface inside or under one is taken away; the
// result is shrunk by the agent radius from every obstacle and from the area's edges.
//
// The area is cut into tiles of Settings().tileSize voxels that bake on worker threads; the result
// does not depend on how many threads ran.
#pragma once

#include "engine/core/math.h"
#include "engine/nav/nav_build_settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NavMesh;

struct NavBuildInput {
  std::vector<Vec3> walkableVertices;     // world units
  std::vector<uint32_t> walkableIndices;  // three a triangle
  std::vector<Vec3> obstacleVertices;
  std::vector<uint32_t> obstacleIndices;
  std::vector<float> obstacleBases;  // one a triangle: the lowest height of its obstacle

  void AddWalkableQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);  // a-b-c-d in order
  // One obstacle (a collider's shape as triangles); solid from its lowest vertex up.
  void AddObstacleTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices);
};

struct NavBuildResult {
  std::unique_ptr<NavMesh> mesh;      // null when nothing walkable was left (see error)
  std::string error;                  // why there is no mesh; empty on success
  std::vector<std::string> warnings;  // settings that were adjusted, tiles that failed
  NavBuildResult();
  NavBuildResult(NavBuildResult&&) noexcept;
  NavBuildResult& operator=(NavBuildResult&&) noexcept;
  ~NavBuildResult();
};

class NavMeshBuilder {
 public:
  static constexpr int kMaxGridCells = 16 * 1024 * 1024;  // voxels; a finer grid is coarsened with a warning

  // Bakes `input`. `threads` 0 = as many as useful (at most the hardware's, at most 8).
  static NavBuildResult Build(const NavBuildInput& input, const NavBuildSettings& settings, int threads = 0);
  // Build, remembered for the process: an input and settings equal bit for bit to one of the last
  // kRemembered bakes give a copy of its mesh (tile for tile the same bytes, the same polygon
  // references) and its warnings and error, without baking again. A level started again (the next
  // level on the same layout, a reload) then starts without the bake.
  static constexpr int kRemembered = 2;
  static NavBuildResult BuildRemembered(const NavBuildInput& input, const NavBuildSettings& settings);
  static void ForgetRemembered();  // tests and tools: the next BuildRemembered bakes
  // Bakes shipped with the content: BuildRemembered, missing in memory, reads `folder`/<digest>.navmesh,
  // where the digest (BakeDigest) is of the input and settings, so a layout that moved or a changed
  // setting finds no file and bakes. With ReadAndWriteMissing a bake that found no file writes one (the
  // tool that ships them, see SetBakedUse). An empty folder: none. A file that is not a mesh is
  // baked over.
  static void SetBakedFolder(const std::string& folder);
  enum class BakedUse { Read, ReadAndWriteMissing, Ignore };  // Ignore: always bake (tests)
  static void SetBakedUse(BakedUse use);                      // Read unless set
  static uint64_t BakeDigest(const NavBuildInput& input, const NavBuildSettings& settings);
  static std::string BakedFileName(uint64_t digest);  // <16 hex digits>.navmesh
  static int BakedReads();                            // meshes read from the folder so far in the process
  static int BakedWrites();                           // and written to it
  // The settings a bake over an area of `extentX` x `extentZ` units would use: bad values replaced
  // (each with a warning in `warnings`), automatic cell sizes filled in.
  static NavBuildSettings Resolve(const NavBuildSettings& settings, float extentX, float extentZ,
                                  std::vector<std::string>* warnings);
};

}  // namespace engine
