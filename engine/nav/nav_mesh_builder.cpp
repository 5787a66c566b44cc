// Navigation bakes: walkable and obstacle triangles through Recast, tile by tile, into a Detour mesh.
// Sections: Recast's context, the grid and the tiles' triangle buckets · solid volumes · one tile from
// triangles to Detour data · sanitizing the input · NavBuildInput · NavMeshBuilder::Build.
#include "engine/nav/nav_mesh_builder.h"

#include "engine/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

constexpr unsigned short kWalkableFlag = 1;  // Detour's default filter skips polygons with no flag set
constexpr int kVertsPerPoly = DT_VERTS_PER_POLYGON;
constexpr float kEdgeMaxError = 1.3f;   // voxels a simplified contour may stray from the raster
constexpr float kEdgeMaxLength = 12.f;  // units; long open-sea edges are split for nicer polygons
constexpr int kRegionMinSize = 8;       // voxels across; smaller islands of walkable area are dropped
constexpr int kMinTileSize = 16, kMaxTileSize = 1024;

// Recast reports trouble through its context; a tile keeps the messages for the main thread to log.
class CollectingContext : public rcContext {
 public:
  CollectingContext() : rcContext(true) { enableTimer(false); }
  std::vector<std::string> messages;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_PROGRESS) messages.emplace_back(msg, static_cast<size_t>(std::max(0, len)));
  }
};

// The voxel-level configuration shared by every tile.
struct GridConfig {
  NavBuildSettings s;
  Vec3 bmin{0}, bmax{0};
  int tilesX = 1, tilesZ = 1;
  float tileWorld = 0;  // units along a tile's side
  int borderSize = 0;   // voxels of neighbouring area each tile rasterizes around itself
  int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;
};

struct TileOutput {
  unsigned char* data = nullptr;
  int size = 0;
  std::vector<std::string> messages;
};

bool Finite(float v) { return std::isfinite(v); }

// Triangles that touch each tile (with its border), so that a tile rasterizes only what it needs.
struct TileBuckets {
  std::vector<std::vector<int>> walkable, obstacle;  // triangle indices per tile
};

void Bucket(const GridConfig& g, const std::vector<Vec3>& v, const std::vector<uint32_t>& idx,
            std::vector<std::vector<int>>& out) {
  out.assign(static_cast<size_t>(g.tilesX * g.tilesZ), {});
  float pad = g.borderSize * g.s.cellSize;
  size_t triCount = idx.size() / 3;
  for (size_t t = 0; t < triCount; ++t) {
    const Vec3& a = v[idx[t * 3]];
    const Vec3& b = v[idx[t * 3 + 1]];
    const Vec3& c = v[idx[t * 3 + 2]];
    float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
    int x0 = static_cast<int>(std::floor((minX - g.bmin.x - pad) / g.tileWorld));
    int x1 = static_cast<int>(std::floor((maxX - g.bmin.x + pad) / g.tileWorld));
    int z0 = static_cast<int>(std::floor((minZ - g.bmin.z - pad) / g.tileWorld));
    int z1 = static_cast<int>(std::floor((maxZ - g.bmin.z + pad) / g.tileWorld));
    x0 = std::max(x0, 0), z0 = std::max(z0, 0);
    x1 = std::min(x1, g.tilesX - 1), z1 = std::min(z1, g.tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) out[static_cast<size_t>(z * g.tilesX + x)].push_back(static_cast<int>(t));
  }
}

void Rasterize(rcContext& ctx, const std::vector<Vec3>& verts, const std::vector<uint32_t>& idx, const std::vector<int>& tris,
               const std::vector<unsigned char>& allAreas, rcHeightfield& hf, int flagMergeThr) {
  if (tris.empty()) return;
  std::vector<int> local(tris.size() * 3);
  std::vector<unsigned char> areas(tris.size());
  for (size_t i = 0; i < tris.size(); ++i) {
    size_t t = static_cast<size_t>(tris[i]);
    for (int k = 0; k < 3; ++k) local[i * 3 + k] = static_cast<int>(idx[t * 3 + k]);
    areas[i] = allAreas[t];
  }
  rcRasterizeTriangles(&ctx, reinterpret_cast<const float*>(verts.data()), static_cast<int>(verts.size()), local.data(),
                       areas.data(), static_cast<int>(tris.size()), hf, flagMergeThr);
}

// Recast voxelizes surfaces, not volumes: a closed box leaves its inside empty, and a sea plane
// through it would stay walkable. So every obstacle triangle also fills the columns under it, down
// to its obstacle's lowest point, with solid that is not walkable.
void FillUnder(rcContext& ctx, const std::vector<Vec3>& verts, const std::vector<uint32_t>& idx, const std::vector<float>& bases,
               const std::vector<int>& tris, rcHeightfield& hf) {
  const float cs = hf.cs, ch = hf.ch;
  const float top = static_cast<float>(RC_SPAN_MAX_HEIGHT);
  for (int t : tris) {
    size_t ti = static_cast<size_t>(t);
    const Vec3& a = verts[idx[ti * 3]];
    const Vec3& b = verts[idx[ti * 3 + 1]];
    const Vec3& c = verts[idx[ti * 3 + 2]];
    // Barycentric weights over the xz projection; walls (no projected area) fill nothing.
    float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::abs(det) < 1e-8f) continue;
    float base = (bases[ti] - hf.bmin[1]) / ch;
    int x0 = std::max(0, static_cast<int>(std::floor((std::min({a.x, b.x, c.x}) - hf.bmin[0]) / cs)));
    int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((std::max({a.x, b.x, c.x}) - hf.bmin[0]) / cs)));
    int z0 = std::max(0, static_cast<int>(std::floor((std::min({a.z, b.z, c.z}) - hf.bmin[2]) / cs)));
    int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((std::max({a.z, b.z, c.z}) - hf.bmin[2]) / cs)));
    for (int z = z0; z <= z1; ++z) {
      float pz = hf.bmin[2] + (z + 0.5f) * cs;
      for (int x = x0; x <= x1; ++x) {
        float px = hf.bmin[0] + (x + 0.5f) * cs;
        float wa = ((b.z - c.z) * (px - c.x) + (c.x - b.x) * (pz - c.z)) / det;
        float wb = ((c.z - a.z) * (px - c.x) + (a.x - c.x) * (pz - c.z)) / det;
        float wc = 1.f - wa - wb;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
        float h = ((wa * a.y + wb * b.y + wc * c.y) - hf.bmin[1]) / ch;
        if (h < 0) continue;  // wholly under the grid (a rock deep under the sea)
        float lo = std::clamp(std::floor(base), 0.f, top - 1), hi = std::clamp(std::ceil(h), lo + 1, top);
        rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(hi), RC_NULL_AREA, 0);
      }
    }
  }
}

// One tile through the whole Recast pipeline, ending in Detour tile data (or nothing walkable).
TileOutput BuildTile(const GridConfig& g, const NavBuildInput& in, const std::vector<unsigned char>& walkAreas,
                     const std::vector<unsigned char>& obstacleAreas, const TileBuckets& buckets, int tx, int tz) {
  TileOutput out;
  size_t tile = static_cast<size_t>(tz * g.tilesX + tx);
  if (buckets.walkable[tile].empty()) return out;
  CollectingContext ctx;
  const float cs = g.s.cellSize, ch = g.s.cellHeight;
  const int tileSize = g.s.tileSize;

  float tbmin[3] = {g.bmin.x + tx * g.tileWorld, g.bmin.y, g.bmin.z + tz * g.tileWorld};
  float tbmax[3] = {g.bmin.x + (tx + 1) * g.tileWorld, g.bmax.y, g.bmin.z + (tz + 1) * g.tileWorld};
  float hbmin[3] = {tbmin[0] - g.borderSize * cs, tbmin[1], tbmin[2] - g.borderSize * cs};
  float hbmax[3] = {tbmax[0] + g.borderSize * cs, tbmax[1], tbmax[2] + g.borderSize * cs};
  const int size = tileSize + g.borderSize * 2;

  struct Scratch {
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    ~Scratch() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeContourSet(cset);
      rcFreePolyMesh(pmesh);
    }
  } k;
  auto fail = [&](const char* step) {
    out.messages.push_back(fmt::format("tile ({}, {}): {} failed", tx, tz, step));
    for (auto& m : ctx.messages) out.messages.push_back(fmt::format("tile ({}, {}): {}", tx, tz, m));
    return std::move(out);
  };
  if (!k.hf || !k.chf || !k.cset || !k.pmesh) return fail("allocation");
  if (!rcCreateHeightfield(&ctx, *k.hf, size, size, hbmin, hbmax, cs, ch)) return fail("heightfield");

  // Walkable surfaces first, obstacles after with no flag merging, then the solid under each obstacle:
  // a column an obstacle reaches keeps its "not walkable" even where a surface lay inside it (an
  // island rising from the sea).
  Rasterize(ctx, in.walkableVertices, in.walkableIndices, buckets.walkable[tile], walkAreas, *k.hf, g.walkableClimb);
  Rasterize(ctx, in.obstacleVertices, in.obstacleIndices, buckets.obstacle[tile], obstacleAreas, *k.hf, 0);
  FillUnder(ctx, in.obstacleVertices, in.obstacleIndices, in.obstacleBases, buckets.obstacle[tile], *k.hf);
  rcFilterWalkableLowHeightSpans(&ctx, g.walkableHeight, *k.hf);

  if (!rcBuildCompactHeightfield(&ctx, g.walkableHeight, g.walkableClimb, *k.hf, *k.chf)) return fail("compact heightfield");
  if (k.chf->spanCount == 0) return out;
  if (!rcErodeWalkableArea(&ctx, g.walkableRadius, *k.chf)) return fail("erosion");
  // Layer partitioning: nearly the speed of the monotone one without its long sliver polygons.
  if (!rcBuildLayerRegions(&ctx, *k.chf, g.borderSize, kRegionMinSize * kRegionMinSize)) return fail("regions");
  if (!rcBuildContours(&ctx, *k.chf, kEdgeMaxError, static_cast<int>(kEdgeMaxLength / cs), *k.cset)) return fail("contours");
  if (k.cset->nconts == 0) return out;
  if (!rcBuildPolyMesh(&ctx, *k.cset, kVertsPerPoly, *k.pmesh)) return fail("polygon mesh");
  if (k.pmesh->npolys == 0) return out;
  // No detail mesh: the walkable areas are planes, so the polygons already carry their heights, and
  // Detour fans each polygon itself when a tile comes without one. (The packaged Recast's detail
  // builder also crashed on open-sea tiles in testing.)
  if (k.pmesh->nverts >= 0xffff) return fail("vertex count (tile too large; lower tileSize)");

  for (int i = 0; i < k.pmesh->npolys; ++i) k.pmesh->flags[i] = k.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams p{};
  p.verts = k.pmesh->verts;
  p.vertCount = k.pmesh->nverts;
  p.polys = k.pmesh->polys;
  p.polyAreas = k.pmesh->areas;
  p.polyFlags = k.pmesh->flags;
  p.polyCount = k.pmesh->npolys;
  p.nvp = k.pmesh->nvp;
  p.walkableHeight = g.s.agentHeight;
  p.walkableRadius = g.s.agentRadius;
  p.walkableClimb = g.s.maxClimb;
  p.tileX = tx;
  p.tileY = tz;
  p.tileLayer = 0;
  rcVcopy(p.bmin, k.pmesh->bmin);
  rcVcopy(p.bmax, k.pmesh->bmax);
  p.cs = cs;
  p.ch = ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &out.data, &out.size)) return fail("tile data");
  return out;
}

void AreasBySlope(const std::vector<Vec3>& v, const std::vector<uint32_t>& idx, float maxSlope,
                  std::vector<unsigned char>& areas) {
  float cosLimit = std::cos(glm::radians(maxSlope));
  size_t n = idx.size() / 3;
  areas.assign(n, RC_NULL_AREA);
  for (size_t t = 0; t < n; ++t) {
    Vec3 nrm = glm::cross(v[idx[t * 3 + 1]] - v[idx[t * 3]], v[idx[t * 3 + 2]] - v[idx[t * 3]]);
    float len = glm::length(nrm);
    // Either winding counts: a surface is a plane to stand on, whichever way it was authored.
    if (len > 0 && std::abs(nrm.y) >= cosLimit * len) areas[t] = RC_WALKABLE_AREA;
  }
}

// Drops triangles with an index out of range or a non-finite corner, so Recast never reads garbage;
// `perTriangle`, when given, is kept in step.
size_t Sanitize(const std::vector<Vec3>& v, std::vector<uint32_t>& idx, std::vector<float>* perTriangle = nullptr) {
  size_t dropped = 0, keep = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      uint32_t i = idx[t + k];
      ok = ok && i < v.size() && Finite(v[i].x) && Finite(v[i].y) && Finite(v[i].z);
    }
    if (!ok) {
      ++dropped;
      continue;
    }
    if (perTriangle) (*perTriangle)[keep / 3] = (*perTriangle)[t / 3];
    for (int k = 0; k < 3; ++k) idx[keep++] = idx[t + k];
  }
  dropped += (idx.size() % 3) ? 1 : 0;
  idx.resize(keep);
  if (perTriangle) perTriangle->resize(keep / 3);
  return dropped;
}

// glibc gives each worker thread an allocator arena of its own and keeps an arena's freed pages
// resident after its thread ends (the trim threshold has grown past a tile's scratch by then). Every
// level load bakes on fresh workers that land in whichever arenas are free, so without handing the
// pages back the resident size creeps up level after level while nothing more is allocated.
void ReturnWorkerPages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

int Log2Ceil(unsigned v) {
  int r = 0;
  while ((1u << r) < v) ++r;
  return r;
}

}  // namespace

void NavBuildInput::AddWalkableQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  uint32_t base = static_cast<uint32_t>(walkableVertices.size());
  walkableVertices.insert(walkableVertices.end(), {a, b, c, d});
  walkableIndices.insert(walkableIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavBuildInput::AddObstacleTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices) {
  uint32_t base = static_cast<uint32_t>(obstacleVertices.size());
  float lowest = INFINITY;
  for (uint32_t i : indices)
    if (i < vertices.size()) lowest = std::min(lowest, vertices[i].y);
  obstacleVertices.insert(obstacleVertices.end(), vertices.begin(), vertices.end());
  for (uint32_t i : indices) obstacleIndices.push_back(base + i);
  obstacleBases.resize(obstacleIndices.size() / 3, lowest);
}

NavBuildResult::NavBuildResult() = default;
NavBuildResult::NavBuildResult(NavBuildResult&&) noexcept = default;
NavBuildResult& NavBuildResult::operator=(NavBuildResult&&) noexcept = default;
NavBuildResult::~NavBuildResult() = default;

NavBuildSettings NavMeshBuilder::Resolve(const NavBuildSettings& in, float extentX, float extentZ,
                                         std::vector<std::string>* warnings) {
  NavBuildSettings s = in;
  auto warn = [&](std::string text) {
    if (warnings) warnings->push_back(std::move(text));
  };
  if (!(s.agentRadius >= 0) || !Finite(s.agentRadius)) {
    warn(fmt::format("agentRadius {} is not a size; using 0", in.agentRadius));
    s.agentRadius = 0;
  }
  constexpr float kMinHeight = 0.01f;
  if (!(s.agentHeight >= kMinHeight) || !Finite(s.agentHeight)) {
    warn(fmt::format("agentHeight {} clamped to {}", in.agentHeight, kMinHeight));
    s.agentHeight = kMinHeight;
  }
  if (!(s.maxClimb >= 0) || !Finite(s.maxClimb)) {
    warn(fmt::format("maxClimb {} clamped to 0", in.maxClimb));
    s.maxClimb = 0;
  }
  if (!(s.maxSlope >= 0 && s.maxSlope <= 89.f)) {
    float clamped = std::isnan(s.maxSlope) ? 45.f : std::clamp(s.maxSlope, 0.f, 89.f);
    warn(fmt::format("maxSlope {} clamped to {}", in.maxSlope, clamped));
    s.maxSlope = clamped;
  }
  if (!Finite(s.cellSize) || s.cellSize < 0) {
    warn(fmt::format("cellSize {} is not a size; choosing one", in.cellSize));
    s.cellSize = 0;
  }
  if (s.cellSize == 0) s.cellSize = s.agentRadius > 0 ? s.agentRadius * 0.5f : 0.2f;
  s.cellSize = std::max(s.cellSize, 0.01f);
  double cells = static_cast<double>(extentX / s.cellSize) * static_cast<double>(extentZ / s.cellSize);
  if (cells > kMaxGridCells) {
    float coarse = static_cast<float>(std::sqrt(static_cast<double>(extentX) * extentZ / kMaxGridCells)) * 1.001f;
    warn(
        fmt::format("cellSize {} gives {:.0f} voxels over {} x {} units; using {}", s.cellSize, cells, extentX, extentZ, coarse));
    s.cellSize = coarse;
  }
  if (!Finite(s.cellHeight) || s.cellHeight < 0) {
    warn(fmt::format("cellHeight {} is not a size; choosing one", in.cellHeight));
    s.cellHeight = 0;
  }
  if (s.cellHeight == 0) s.cellHeight = s.cellSize * 0.5f;
  s.cellHeight = std::max(s.cellHeight, 0.005f);
  if (s.tileSize < kMinTileSize || s.tileSize > kMaxTileSize) {
    int clamped = std::clamp(s.tileSize, kMinTileSize, kMaxTileSize);
    warn(fmt::format("tileSize {} clamped to {}", in.tileSize, clamped));
    s.tileSize = clamped;
  }
  return s;
}

namespace {

// Bad corners out of both triangle lists, and a base for every obstacle triangle.
void SanitizeInput(NavBuildInput& in, std::vector<std::string>& warnings) {
  if (size_t bad = Sanitize(in.walkableVertices, in.walkableIndices))
    warnings.push_back(fmt::format("{} walkable triangles with bad corners ignored", bad));
  // Triangles added without a base (straight into the lists) are solid from their own lowest corner.
  for (size_t t = in.obstacleBases.size(); t < in.obstacleIndices.size() / 3; ++t) {
    float lowest = INFINITY;
    for (int k = 0; k < 3; ++k)
      if (uint32_t i = in.obstacleIndices[t * 3 + k]; i < in.obstacleVertices.size())
        lowest = std::min(lowest, in.obstacleVertices[i].y);
    in.obstacleBases.push_back(lowest);
  }
  in.obstacleBases.resize(in.obstacleIndices.size() / 3);
  for (float& b : in.obstacleBases)
    if (!Finite(b)) b = 0;
  if (size_t bad = Sanitize(in.obstacleVertices, in.obstacleIndices, &in.obstacleBases))
    warnings.push_back(fmt::format("{} obstacle triangles with bad corners ignored", bad));
}

// Every tile of the grid, built by `threads` workers (0: one per core, up to 8) that take the next
// tile index in turn.
std::vector<TileOutput> BuildTiles(const GridConfig& g, const NavBuildInput& in, const std::vector<unsigned char>& walkAreas,
                                   const std::vector<unsigned char>& obstacleAreas, const TileBuckets& buckets, int tileCount,
                                   int threads) {
  std::vector<TileOutput> tiles(static_cast<size_t>(tileCount));
  int workers = threads > 0 ? threads : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  workers = std::clamp(workers, 1, tileCount);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int t; (t = next.fetch_add(1)) < tileCount;)
      tiles[static_cast<size_t>(t)] = BuildTile(g, in, walkAreas, obstacleAreas, buckets, t % g.tilesX, t / g.tilesX);
  };
  if (workers == 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);
    for (auto& th : pool) th.join();
    ReturnWorkerPages();
  }
  return tiles;
}

}  // namespace

NavBuildResult NavMeshBuilder::Build(const NavBuildInput& rawInput, const NavBuildSettings& settings, int threads) {
  NavBuildResult result;
  NavBuildInput in = rawInput;
  SanitizeInput(in, result.warnings);
  if (in.walkableIndices.empty()) {
    result.error = "no walkable area";
    return result;
  }

  // The grid spans the walkable triangles; obstacles outside it cannot matter.
  Vec3 lo(INFINITY), hi(-INFINITY);
  for (uint32_t i : in.walkableIndices) {
    lo = glm::min(lo, in.walkableVertices[i]);
    hi = glm::max(hi, in.walkableVertices[i]);
  }
  GridConfig g;
  g.s = Resolve(settings, hi.x - lo.x, hi.z - lo.z, &result.warnings);
  const float cs = g.s.cellSize, ch = g.s.cellHeight;
  g.walkableHeight = std::max(3, static_cast<int>(std::ceil(g.s.agentHeight / ch)));
  g.walkableClimb = static_cast<int>(std::floor(g.s.maxClimb / ch));
  g.walkableRadius = static_cast<int>(std::ceil(g.s.agentRadius / cs - 1e-4f));
  g.borderSize = g.walkableRadius + 3;
  // Recast puts a flat surface at the top of the voxel it falls in; starting the grid just under one
  // voxel below the lowest surface keeps that surface at its own height (others are within a voxel).
  g.bmin = Vec3(lo.x, lo.y - ch + ch * 0.01f, lo.z);
  g.bmax = Vec3(hi.x, hi.y + g.s.agentHeight + 2 * ch, hi.z);
  int gridW = std::max(1, static_cast<int>(std::ceil((g.bmax.x - g.bmin.x) / cs)));
  int gridH = std::max(1, static_cast<int>(std::ceil((g.bmax.z - g.bmin.z) / cs)));
  g.tilesX = (gridW + g.s.tileSize - 1) / g.s.tileSize;
  g.tilesZ = (gridH + g.s.tileSize - 1) / g.s.tileSize;
  g.tileWorld = g.s.tileSize * cs;
  int tileCount = g.tilesX * g.tilesZ;
  int tileBits = Log2Ceil(static_cast<unsigned>(tileCount));
  if (tileBits > 14) {
    result.error = fmt::format("{} tiles are too many; raise tileSize or cellSize", tileCount);
    return result;
  }

  std::vector<unsigned char> walkAreas, obstacleAreas(in.obstacleIndices.size() / 3, RC_NULL_AREA);
  AreasBySlope(in.walkableVertices, in.walkableIndices, g.s.maxSlope, walkAreas);
  TileBuckets buckets;
  Bucket(g, in.walkableVertices, in.walkableIndices, buckets.walkable);
  Bucket(g, in.obstacleVertices, in.obstacleIndices, buckets.obstacle);

  std::vector<TileOutput> tiles = BuildTiles(g, in, walkAreas, obstacleAreas, buckets, tileCount, threads);

  dtNavMesh* mesh = dtAllocNavMesh();
  dtNavMeshParams params{};
  params.orig[0] = g.bmin.x, params.orig[1] = g.bmin.y, params.orig[2] = g.bmin.z;
  params.tileWidth = params.tileHeight = g.tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  bool ok = mesh && dtStatusSucceed(mesh->init(&params));
  int added = 0;
  // Tiles join in index order whatever thread built them, so polygon references repeat run to run.
  for (int t = 0; t < tileCount; ++t) {
    TileOutput& out = tiles[static_cast<size_t>(t)];
    for (auto& m : out.messages) result.warnings.push_back(std::move(m));
    if (!out.data) continue;
    if (ok && dtStatusSucceed(mesh->addTile(out.data, out.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      ++added;
    } else {
      dtFree(out.data);
      if (ok) result.warnings.push_back(fmt::format("tile ({}, {}) could not join the mesh", t % g.tilesX, t / g.tilesX));
    }
  }
  if (!ok || added == 0) {
    dtFreeNavMesh(mesh);
    result.error = ok ? "nothing walkable is left once obstacles and the agent radius are taken away"
                      : "the navigation mesh could not be set up";
    return result;
  }
  Aabb bounds;
  bounds.min = lo;
  bounds.max = hi;
  result.mesh = std::make_unique<NavMesh>(mesh, g.s, bounds);
  return result;
}

// ---- remembered bakes ----------------------------------------------------------------------------

namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameInput(const NavBuildInput& a, const NavBuildInput& b) {
  return SameBytes(a.walkableVertices, b.walkableVertices) && SameBytes(a.walkableIndices, b.walkableIndices) &&
         SameBytes(a.obstacleVertices, b.obstacleVertices) && SameBytes(a.obstacleIndices, b.obstacleIndices) &&
         SameBytes(a.obstacleBases, b.obstacleBases);
}

struct RememberedBake {
  NavBuildInput input;
  NavBuildSettings settings;
  NavBuildResult result;
};

// Main thread only, as NavWorld's bakes are; the newest first.
std::vector<RememberedBake>& Remembered() {
  static std::vector<RememberedBake> bakes;
  return bakes;
}

NavBuildResult CopyOf(const NavBuildResult& r) {
  NavBuildResult out;
  out.error = r.error;
  out.warnings = r.warnings;
  if (r.mesh) out.mesh = r.mesh->Copy();
  return out;
}

}  // namespace

// ---- bakes shipped with the content --------------------------------------------------------------

namespace {

struct BakedFolder {
  std::string path;
  NavMeshBuilder::BakedUse use = NavMeshBuilder::BakedUse::Read;
  int reads = 0, writes = 0;
};

BakedFolder& Shipped() {
  static BakedFolder folder;
  return folder;
}

struct Fnv64 {
  uint64_t h = 14695981039346656037ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void AddAll(const std::vector<T>& v) {
    const uint64_t n = v.size();
    Add(&n, sizeof(n));
    if (!v.empty()) Add(v.data(), v.size() * sizeof(T));
  }
};

std::unique_ptr<NavMesh> ReadBaked(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  std::string bytes;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return NavMesh::FromBytes(bytes);
}

bool WriteBaked(const std::string& file, const NavMesh& mesh) {
  const std::string bytes = mesh.Bytes();
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The shipped bake of an input, or a fresh one (written to the folder when asked).
NavBuildResult BuildShippedOrFresh(const NavBuildInput& input, const NavBuildSettings& settings) {
  BakedFolder& folder = Shipped();
  std::string file;
  if (!folder.path.empty() && folder.use != NavMeshBuilder::BakedUse::Ignore) {
    file = folder.path + "/" + NavMeshBuilder::BakedFileName(NavMeshBuilder::BakeDigest(input, settings));
    if (std::unique_ptr<NavMesh> mesh = ReadBaked(file)) {
      ++folder.reads;
      NavBuildResult r;
      r.mesh = std::move(mesh);
      return r;
    }
  }
  NavBuildResult result = NavMeshBuilder::Build(input, settings);
  // Only a clean bake ships: its warnings would be lost with the file.
  if (folder.use == NavMeshBuilder::BakedUse::ReadAndWriteMissing && !file.empty() && result.mesh && result.warnings.empty() &&
      WriteBaked(file, *result.mesh))
    ++folder.writes;
  return result;
}

}  // namespace

void NavMeshBuilder::SetBakedFolder(const std::string& folder) { Shipped().path = folder; }
void NavMeshBuilder::SetBakedUse(BakedUse use) { Shipped().use = use; }

uint64_t NavMeshBuilder::BakeDigest(const NavBuildInput& input, const NavBuildSettings& settings) {
  Fnv64 h;
  const char tag[] = "navbake 1";  // raise when the bake itself changes (Recast, the builder's steps)
  h.Add(tag, sizeof(tag));
  for (float f :
       {settings.agentRadius, settings.agentHeight, settings.maxClimb, settings.maxSlope, settings.cellSize, settings.cellHeight})
    h.Add(&f, sizeof(f));
  const int32_t tileSize = settings.tileSize;
  h.Add(&tileSize, sizeof(tileSize));
  h.AddAll(input.walkableVertices);
  h.AddAll(input.walkableIndices);
  h.AddAll(input.obstacleVertices);
  h.AddAll(input.obstacleIndices);
  h.AddAll(input.obstacleBases);
  return h.h;
}

std::string NavMeshBuilder::BakedFileName(uint64_t digest) { return fmt::format("{:016x}.navmesh", digest); }
int NavMeshBuilder::BakedReads() { return Shipped().reads; }
int NavMeshBuilder::BakedWrites() { return Shipped().writes; }

NavBuildResult NavMeshBuilder::BuildRemembered(const NavBuildInput& input, const NavBuildSettings& settings) {
  auto& bakes = Remembered();
  for (size_t i = 0; i < bakes.size(); ++i) {
    if (!(bakes[i].settings == settings) || !SameInput(bakes[i].input, input)) continue;
    NavBuildResult out = CopyOf(bakes[i].result);
    if (bakes[i].result.mesh && !out.mesh) break;  // the copy failed (no memory): bake it afresh
    std::rotate(bakes.begin(), bakes.begin() + static_cast<std::ptrdiff_t>(i),
                bakes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return out;
  }
  NavBuildResult result = BuildShippedOrFresh(input, settings);
  RememberedBake kept{input, settings, CopyOf(result)};
  bakes.insert(bakes.begin(), std::move(kept));
  if (bakes.size() > static_cast<size_t>(kRemembered)) bakes.resize(kRemembered);
  return result;
}

void NavMeshBuilder::ForgetRemembered() { Remembered().clear(); }

}  // namespace engine
