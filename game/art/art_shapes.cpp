// The game's shapes, registered by name at start-up (see art_shapes.h for what each looks like).
#include "game/art/art_shapes.h"

#include "engine/render/mesh_builder.h"

namespace art {
namespace {

using engine::Mesh;
using engine::MeshBuilder;
using engine::shapes::BuildFlat;

// A face-built shape with `subMeshes` colour parts: `faces` gets the builder and the asked size,
// segments and seed.
template <class Faces>
void Flat(const char* name, int subMeshes, Faces faces, bool land = false) {
  // `subMeshes` and `faces` are captured by value because the registered function outlives this
  // call.
  MeshBuilder::Register({name,
                         [subMeshes, faces](Mesh& m, Vec3 size, int segments, uint32_t seed) {
                           // The count has to cover each index the shape passes to Use:
                           // BuildIsland fills 0 and 1, so it is registered with 2.
                           BuildFlat(m, subMeshes, [&](FlatBuilder& b) { faces(b, size, segments, seed); });
                         },
                         /*zeroHeight=*/false, land});
}

// Initialising this constant runs the registrations at start-up; the value itself is not read. The
// strings are the keys content refers to, so renaming one breaks the content that uses it.
[[maybe_unused]] const bool kArtRegistered = [] {
  constexpr bool kLand = true;
  // Builders with separate measures take length first, so z leads here and in Fin. `seg` is passed
  // on as the hull style, where 0 is a valid choice, not a request for a default.
  Flat("ShipHull", 3, [](FlatBuilder& b, Vec3 s, int seg, uint32_t) { BuildShipHull(b, s.z, s.x, s.y, seg); });
  Flat("Fin", 1, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildFin(b, s.z, s.y, s.x); });
  // BuildWave fills the mesh itself instead of going through a FlatBuilder, so Flat cannot wrap
  // it. Its default of 8 segments is applied here, whereas BuildIsland and BuildPalmTree replace a
  // zero themselves.
  MeshBuilder::Register({"Wave", [](Mesh& m, Vec3 s, int seg, uint32_t) { BuildWave(m, s.x, s.z, s.y, seg > 0 ? seg : 8); }});
  Flat("WaveMark", 2, [](FlatBuilder& b, Vec3 s, int seg, uint32_t) { BuildWaveMark(b, s, seg); });
  Flat(
      "Island", 2, [](FlatBuilder& b, Vec3 s, int seg, uint32_t seed) { BuildIsland(b, s, seg, seed); }, kLand);
  Flat(
      "Rock", 2, [](FlatBuilder& b, Vec3 s, int, uint32_t seed) { BuildRock(b, s, seed); }, kLand);
  // Plants keep the default `land` of false, so no shore foam is baked round them.
  Flat("PalmTree", 2, [](FlatBuilder& b, Vec3 s, int seg, uint32_t seed) { BuildPalmTree(b, s, seg, seed); });
  Flat("Bush", 1, [](FlatBuilder& b, Vec3 s, int, uint32_t seed) { BuildBush(b, s, seed); });
  Flat("Tree", 2, [](FlatBuilder& b, Vec3 s, int, uint32_t seed) { BuildTree(b, s, seed); });
  Flat(
      "Quay", 3, [](FlatBuilder& b, Vec3 s, int seg, uint32_t seed) { BuildQuay(b, s, seg, seed); }, kLand);
  Flat("Crane", 3, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildCrane(b, s); });
  Flat("Shed", 3, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildShed(b, s); });
  Flat("CargoBox", 2, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildCargoBox(b, s); });
  Flat("Coin", 2, [](FlatBuilder& b, Vec3 s, int seg, uint32_t) { BuildCoin(b, s, seg); });
  Flat("Cabin", 3, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildCabin(b, s); });
  Flat("Funnel", 2, [](FlatBuilder& b, Vec3 s, int seg, uint32_t) { BuildFunnel(b, s, seg); });
  Flat("SharkBody", 2, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildSharkBody(b, s); });
  Flat("SharkTail", 1, [](FlatBuilder& b, Vec3 s, int, uint32_t) { BuildSharkTail(b, s); });
  return true;
}();

}  // namespace
}  // namespace art
