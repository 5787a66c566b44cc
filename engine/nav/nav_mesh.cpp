/*
 * Wraps a Detour tiled mesh with nearest-place and path queries, a byte format and triangles for
 * drawing. The constructor labels every polygon with its connected region, so reachability is a
 * comparison of two labels; the labels hold only while the tiles stay as they were then. A path
 * takes both ends to the mesh, swaps an unreachable end for the nearest place in the start's
 * region, and then lets Detour find the polygons and the corners. Path searches write to the one
 * shared query object even from const methods, so they must not run on the same mesh from two
 * threads at once.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// A route through more polygons than this is cut short, and CalculatePath reports it as Partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;

// Relies on x, y and z lying next to each other, since Detour reads three floats from the pointer.
const float* F(const Vec3& v) { return &v.x; }

// The polygon closest to a point among those a box touches, optionally only within one region; the
// distance is Detour's own (a point above a polygon counts its height above it less the climb).
class NearestQuery : public dtPolyQuery {
 public:
  NearestQuery(const dtNavMeshQuery& q, const NavMesh& m, const Vec3& c, int region)
      : query_(q), mesh_(m), center_(c), region_(region) {}
  void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      // A negative region means any; otherwise polygons of other regions are passed over before
      // the costlier closest-point test.
      if (region_ >= 0 && mesh_.RegionOf(refs[i]) != region_) continue;
      Vec3 closest(0);
      bool over = false;
      query_.closestPointOnPoly(refs[i], F(center_), &closest.x, &over);
      Vec3 diff = center_ - closest;
      float d;
      if (over) {
        // With a climb of 0.4, a point 0.3 above the polygon counts as distance 0 and one 1.0
        // above as 0.6, squared to 0.36. Squaring keeps it comparable with the dot product in the
        // other branch.
        d = std::abs(diff.y) - tile->header->walkableClimb;
        d = d > 0 ? d * d : 0;
      } else {
        d = glm::dot(diff, diff);
      }
      // The best result outlives a call, so Detour may deliver polygons in batches and a second
      // search with the same object can only improve on the first. On a tie the polygon seen first
      // stays.
      if (d < bestDist) bestDist = d, best = refs[i], point = closest;
    }
  }
  dtPolyRef best = 0;
  Vec3 point{0};
  float bestDist = INFINITY;

 private:
  const dtNavMeshQuery& query_;
  const NavMesh& mesh_;
  Vec3 center_;
  int region_;
};

// Returns the root of i's set and shortens the chain on the way by pointing entries at their
// grandparents. With 3 -> 2 -> 1 -> 0, Find(3) links 3 to 1, steps to 1 and then reaches 0.
int Find(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i)
    i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
  return i;
}

}  // namespace

float NavPath::Length() const {
  float len = 0;
  // Starting at 1 makes an empty path or a single corner give 0.
  for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
  return len;
}

NavMesh::NavMesh(dtNavMesh* mesh, const NavBuildSettings& settings, const Aabb& bounds)
    : mesh_(mesh),
      query_(dtAllocNavMeshQuery()),
      filter_(std::make_unique<dtQueryFilter>()),
      settings_(settings),
      bounds_(bounds) {
  for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
    // The cast picks Detour's public const getTile, as the non-const overload is private. Slots
    // without a header hold no tile.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
    if (tile && tile->header) polygonCount_ += tile->header->polyCount;
  }
  // Regions: polygons joined by links, found once so that "can it be reached" is a lookup.
  const dtNavMesh& m = *mesh_;
  // Gives each polygon one flat index: the count of polygons in earlier tiles plus its index in
  // its own. With tiles of 3 and 5 polygons, first is 0 and 3, so polygon 2 of the second tile is
  // 5.
  std::vector<int> first(static_cast<size_t>(m.getMaxTiles()), 0);
  int total = 0;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    first[static_cast<size_t>(i)] = total;
    const dtMeshTile* tile = m.getTile(i);
    if (tile && tile->header) total += tile->header->polyCount;
  }
  std::vector<int> parent(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) parent[static_cast<size_t>(i)] = i;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      // A polygon's links lead to neighbours in its own tile and across tile borders, so regions
      // span tiles.
      for (unsigned l = tile->polys[p].firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
        dtPolyRef other = tile->links[l].ref;
        if (!other) continue;
        int a = Find(parent, first[static_cast<size_t>(i)] + p);
        int b = Find(parent, first[static_cast<size_t>(m.decodePolyIdTile(other))] + static_cast<int>(m.decodePolyIdPoly(other)));
        // The smaller root wins, so a region's label is the lowest flat index in it. Labels are
        // therefore not consecutive; compare them for equality only.
        if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
      }
    }
  }
  regions_.resize(static_cast<size_t>(m.getMaxTiles()));
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (!tile || !tile->header) continue;
    auto& r = regions_[static_cast<size_t>(i)];
    r.resize(static_cast<size_t>(tile->header->polyCount));
    // Looks up the final root once every link has been joined; an entry of parent may still point
    // partway up its chain, and two polygons of one region would then differ.
    for (int p = 0; p < tile->header->polyCount; ++p) r[static_cast<size_t>(p)] = Find(parent, first[static_cast<size_t>(i)] + p);
  }
  // The search may visit every polygon of the mesh; Detour's node pool indexes with 16 bits.
  int nodes = std::clamp(polygonCount_ + 64, 1024, 65535);
  query_->init(mesh_, nodes);
}

std::unique_ptr<NavMesh> NavMesh::Copy() const {
  dtNavMesh* copy = dtAllocNavMesh();
  // The same parameters give the same split of bits in a reference, which the tiles' old
  // references need to fit.
  if (!copy || !dtStatusSucceed(copy->init(mesh_->getParams()))) {
    dtFreeNavMesh(copy);
    return nullptr;
  }
  const dtNavMesh& m = *mesh_;
  // Tile by tile in index order, each at its own reference, so that the links join in the order
  // they joined in the original and every polygon keeps its reference.
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    // Must come from dtAlloc, because DT_TILE_FREE_DATA makes Detour release the block with its
    // own dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile->dataSize, DT_ALLOC_PERM));
    if (!data) {
      dtFreeNavMesh(copy);
      return nullptr;
    }
    std::memcpy(data, tile->data, static_cast<size_t>(tile->dataSize));
    if (!dtStatusSucceed(copy->addTile(data, tile->dataSize, DT_TILE_FREE_DATA, m.getTileRef(tile), nullptr))) {
      // A failed addTile has not taken the block, so it is freed here; tiles added earlier go with
      // the mesh.
      dtFree(data);
      dtFreeNavMesh(copy);
      return nullptr;
    }
  }
  // The constructor labels the regions again from the copied tiles, so regions_ need not be
  // copied.
  return std::make_unique<NavMesh>(copy, settings_, bounds_);
}

namespace {

// Eight characters with no terminating zero, so each use passes the size explicitly.
constexpr char kBytesMagic[8] = {'H', 'R', 'N', 'A', 'V', 'M', '0', '1'};

// Appends the object's raw bytes, so T must be a plain value without pointers. Callers cast
// integers to a fixed width to keep the layout the same.
template <class T>
void Put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

// Reads from the front of `in`; false (and `in` left short) when the bytes run out.
template <class T>
bool Take(std::string_view& in, T& v) {
  if (in.size() < sizeof(T)) return false;
  std::memcpy(&v, in.data(), sizeof(T));
  in.remove_prefix(sizeof(T));
  return true;
}

// The order of fields here must match TakeSettings, as nothing in the bytes names them.
void PutSettings(std::string& out, const NavBuildSettings& s) {
  for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight}) Put(out, f);
  Put(out, static_cast<int32_t>(s.tileSize));
}

bool TakeSettings(std::string_view& in, NavBuildSettings& s) {
  int32_t tileSize = 0;
  // Stops at the first value that does not fit, leaving s partly filled; the caller must discard
  // it on false.
  bool ok = Take(in, s.agentRadius) && Take(in, s.agentHeight) && Take(in, s.maxClimb) && Take(in, s.maxSlope) &&
            Take(in, s.cellSize) && Take(in, s.cellHeight) && Take(in, tileSize);
  s.tileSize = tileSize;
  return ok;
}

}  // namespace

std::string NavMesh::Bytes() const {
  std::string out(kBytesMagic, sizeof(kBytesMagic));
  PutSettings(out, settings_);
  Put(out, bounds_.min), Put(out, bounds_.max);
  const dtNavMeshParams& p = *mesh_->getParams();
  for (float f : {p.orig[0], p.orig[1], p.orig[2], p.tileWidth, p.tileHeight}) Put(out, f);
  Put(out, static_cast<int32_t>(p.maxTiles)), Put(out, static_cast<int32_t>(p.maxPolys));
  const dtNavMesh& m = *mesh_;
  int32_t tiles = 0;
  // Counted ahead because the reader needs the number before the first tile. The test must stay
  // the same as in the loop below, or the count and the tiles written would disagree.
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t && t->header && t->dataSize > 0) ++tiles;
  Put(out, tiles);
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    // Widened to 64 bits so that the layout does not depend on the width of dtTileRef.
    Put(out, static_cast<uint64_t>(m.getTileRef(tile)));
    Put(out, static_cast<int32_t>(tile->dataSize));
    out.append(reinterpret_cast<const char*>(tile->data), static_cast<size_t>(tile->dataSize));
  }
  return out;
}

// Reads the fields in the order Bytes writes them and gives up with null at the first mismatch,
// freeing whatever it has built by then.
std::unique_ptr<NavMesh> NavMesh::FromBytes(std::string_view in) {
  if (in.size() < sizeof(kBytesMagic) || std::memcmp(in.data(), kBytesMagic, sizeof(kBytesMagic)) != 0) return nullptr;
  in.remove_prefix(sizeof(kBytesMagic));
  NavBuildSettings settings;
  Aabb bounds;
  dtNavMeshParams params{};
  int32_t maxTiles = 0, maxPolys = 0, tiles = 0;
  if (!TakeSettings(in, settings) || !Take(in, bounds.min) || !Take(in, bounds.max) || !Take(in, params.orig[0]) ||
      !Take(in, params.orig[1]) || !Take(in, params.orig[2]) || !Take(in, params.tileWidth) || !Take(in, params.tileHeight) ||
      !Take(in, maxTiles) || !Take(in, maxPolys) || !Take(in, tiles))
    return nullptr;
  params.maxTiles = maxTiles, params.maxPolys = maxPolys;
  // Checked before Detour allocates from these counts; a mesh cannot hold more tiles than its
  // slots.
  if (maxTiles <= 0 || maxPolys <= 0 || tiles < 0 || tiles > maxTiles) return nullptr;
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || !dtStatusSucceed(mesh->init(&params))) {
    dtFreeNavMesh(mesh);
    return nullptr;
  }
  for (int32_t i = 0; i < tiles; ++i) {
    uint64_t ref = 0;
    int32_t size = 0;
    unsigned char* data = nullptr;
    // The order matters: size must be known positive before it is cast to size_t, and the bytes
    // must be there before memory is allocated for them. If an early test fails, data stays null.
    bool ok = Take(in, ref) && Take(in, size) && size > 0 && in.size() >= static_cast<size_t>(size) &&
              (data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM))) != nullptr;
    if (ok) {
      std::memcpy(data, in.data(), static_cast<size_t>(size));
      in.remove_prefix(static_cast<size_t>(size));
      // addTile checks the tile's magic and version; the reference puts it back at its own slot.
      ok = dtStatusSucceed(mesh->addTile(data, size, DT_TILE_FREE_DATA, static_cast<dtTileRef>(ref), nullptr));
    }
    if (!ok) {
      // Here data is either null, which dtFree accepts, or a block the mesh did not take.
      dtFree(data);
      dtFreeNavMesh(mesh);
      return nullptr;
    }
  }
  // Bytes left over after the last tile mean that the input is not exactly what Bytes writes.
  if (!in.empty()) {
    dtFreeNavMesh(mesh);
    return nullptr;
  }
  return std::make_unique<NavMesh>(mesh, settings, bounds);
}

NavMesh::~NavMesh() {
  // The query refers to the mesh, so it goes first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

int NavMesh::TileCount() const {
  int n = 0;
  for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(i);
    if (tile && tile->header) ++n;
  }
  return n;
}

int NavMesh::RegionOf(NavPolyRef ref) const {
  // Detour rejects a reference whose tile has since been replaced or whose indices are out of
  // range, so a stale one gives -1.
  if (!ref || !mesh_->isValidPolyRef(ref)) return -1;
  unsigned tile = mesh_->decodePolyIdTile(ref), poly = mesh_->decodePolyIdPoly(ref);
  if (tile >= regions_.size() || poly >= regions_[tile].size()) return -1;
  return regions_[tile][poly];
}

NavPolyRef NavMesh::NearestIn(const Vec3& point, int region, Vec3* hit) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return 0;
  // Start with a box about the agent's size and widen it until it meets the mesh; once something is
  // found, search once more with a box that holds the whole sphere of that distance, since a
  // polygon in the corner of the first box may be farther than one just outside it.
  Vec3 half(std::max(settings_.agentRadius * 2, 1.f), std::max(settings_.agentHeight, 2.f),
            std::max(settings_.agentRadius * 2, 1.f));
  // How far the point lies outside the bounds on each axis, 0 when within: for bounds 0 to 10, x =
  // 15 gives 5 and x = 4 gives 0.
  Vec3 outside = glm::max(glm::max(bounds_.min - point, point - bounds_.max), Vec3(0));
  // A box of this half size reaches over the whole bounds from the point, so the search below ends
  // even when no polygon matches.
  float limit = glm::length(outside) + glm::length(bounds_.Size()) + half.y;
  NearestQuery q(*query_, *this, point, region);
  for (;;) {
    query_->queryPolygons(F(point), F(half), filter_.get(), &q);
    if (q.best || half.x > limit) break;
    // For radius 0.5 and height 2 the half sizes go (1, 2, 1), (4, 8, 4), (16, 32, 16), so a far
    // point takes few rounds.
    half *= 4.f;
  }
  if (!q.best) return 0;
  float d = glm::distance(point, q.point);
  // Within the smallest half size the first box already held the whole sphere. With (1, 2, 1), a
  // hit at 1.5 calls for a second search, with half sizes of 1.515.
  if (d > std::min({half.x, half.y, half.z})) {
    Vec3 sphere(d * 1.01f);
    query_->queryPolygons(F(point), F(sphere), filter_.get(), &q);
  }
  if (hit) *hit = q.point;
  return q.best;
}

NavPolyRef NavMesh::Nearest(const Vec3& point, Vec3* hit) const { return NearestIn(point, -1, hit); }

NavPolyRef NavMesh::NearestReachable(NavPolyRef from, const Vec3& point, Vec3* hit, bool* reachable) const {
  int region = RegionOf(from);
  if (reachable) *reachable = false;
  // A start that is none or stale has no region, so nothing is reachable from it.
  if (region < 0) return 0;
  Vec3 p(0);
  NavPolyRef ref = NearestIn(point, -1, &p);
  // The mesh's closest place usually settles it; the search limited to the start's region runs
  // when that place lies in another one.
  if (ref && RegionOf(ref) == region) {
    if (reachable) *reachable = true;
  } else {
    ref = NearestIn(point, region, &p);
  }
  if (ref && hit) *hit = p;
  return ref;
}

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, Vec3* hit, NavPolyRef* ref) const {
  // NaN needs its own test, as comparing it with 0 is false.
  if (std::isnan(maxDistance) || maxDistance < 0) return false;
  Vec3 p(0);
  NavPolyRef r = 0;
  if (std::isinf(maxDistance)) {
    r = Nearest(point, &p);
  } else {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
    Vec3 half(maxDistance);
    query_->findNearestPoly(F(point), F(half), filter_.get(), &r, &p.x);
    // The search box reaches farther at its corners than maxDistance: for 2 units a corner is
    // about 3.46 away. The straight distance decides.
    if (r && glm::distance(point, p) > maxDistance) r = 0;
  }
  if (!r) return false;
  if (hit) *hit = p;
  if (ref) *ref = r;
  return true;
}

NavPath NavMesh::CalculatePath(const Vec3& from, const Vec3& to) const {
  NavPath path;
  Vec3 start(0), end(0);
  dtPolyRef startRef = Nearest(from, &start);
  bool reachable = false;
  dtPolyRef endRef = NearestReachable(startRef, to, &end, &reachable);
  // Covers an empty mesh and a point that is not finite; the path returned is still Invalid, with
  // no corners.
  if (!startRef || !endRef) return path;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int n = 0;
  dtStatus st = query_->findPath(startRef, endRef, F(start), F(end), filter_.get(), polys.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return path;
  path.status = reachable ? NavPathStatus::Complete : NavPathStatus::Partial;
  if (polys[static_cast<size_t>(n - 1)] != endRef) {
    // Longer than a path holds: it ends where the search got to.
    path.status = NavPathStatus::Partial;
    // Moves the end onto the last polygon reached, so that the corners below do not aim past the
    // polygons found.
    query_->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], F(end), &end.x, nullptr);
  }
  std::vector<float> corners(kMaxCorners * 3);
  int count = 0;
  // Pulls the path tight through the row of polygons, leaving corners where it has to turn.
  query_->findStraightPath(F(start), F(end), polys.data(), n, corners.data(), nullptr, nullptr, &count, kMaxCorners);
  for (int i = 0; i < count; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  return path;
}

std::vector<std::vector<Vec3>> NavMesh::Polygons() const {
  std::vector<std::vector<Vec3>> out;
  out.reserve(static_cast<size_t>(polygonCount_));
  const dtNavMesh& m = *mesh_;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* tile = m.getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // Off-mesh connections are two-point links with no area to draw. Skipping them means that a
      // position in the result is not the polygon's index in its tile.
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      std::vector<Vec3> loop;
      for (int v = 0; v < poly.vertCount; ++v) {
        const float* f = &tile->verts[poly.verts[v] * 3];
        loop.emplace_back(f[0], f[1], f[2]);
      }
      out.push_back(std::move(loop));
    }
  }
  return out;
}

NavMeshTriangulation NavMesh::Triangulation() const {
  NavMeshTriangulation t;
  int index = 0;
  for (const auto& loop : Polygons()) {
    // Taken before the insert, so it is the index of this loop's first vertex. Loops do not share
    // vertices.
    uint32_t base = static_cast<uint32_t>(t.vertices.size());
    t.vertices.insert(t.vertices.end(), loop.begin(), loop.end());
    // A loop of five vertices gives the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4), each offset
    // by base; this works because Detour's polygons are convex.
    for (size_t k = 2; k < loop.size(); ++k) {
      t.indices.insert(t.indices.end(), {base, base + static_cast<uint32_t>(k - 1), base + static_cast<uint32_t>(k)});
      t.polygons.push_back(index);
    }
    // Advances once per loop, even one too short for a triangle, to stay in step with Polygons().
    ++index;
  }
  return t;
}

}  // namespace engine
