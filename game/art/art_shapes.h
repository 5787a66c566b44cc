// The game's art as procedural shapes: ship hulls and their cabins and funnels, the shark, the wave,
// the ports' quays, cranes and sheds, cargo boxes and coins, and the archipelago's islands, rocks
// and plants. art_shapes.cpp registers each under the name content files give a "shape" field
// (engine::MeshBuilder::Register), so the engine builds them without knowing them. Sizes and
// sub-meshes (one material each, in this order):
//   ShipHull   width x, height y (keel to the deck at the stern), length z; segments = style:
//              0 cargo, 1 tug (high bow), 2 trawler, 3 container ship; hull, deck, gunwale trim
//   Fin        thickness x, height y, length z; 1 sub-mesh
//   Wave       length x, height y, width z; a crest curling forward (+z, where it rolls) over a hollow front, its
//              spray reaching 1.25 y; water, foam (crest, lip, spray); blend shape "Flatten"
//   WaveMark   extent x by z, flat on y = 0 facing up; segments round (32); foam ring, dark swell
//   Island     footprint x by z, top height y; seeded outline; segments = points round the coast
//              (24); sand (skirt to -1.2, shore at 0.08, beach), grass
//   Rock       extents x, y (top above y = 0), z; seeded; the foot goes 0.43 y below 0; rock, wet band
//   PalmTree   frond span x, height y; seeded lean; segments = trunk pieces (5); trunk, fronds
//   Bush       extents, on y = 0; seeded; 1 sub-mesh
//   Tree       canopy width x and z, height y; seeded; trunk, canopy
//   Quay       width x, deck top y, depth z (seaward edge +z); segments = planks; seeded plank
//              heights; deck, posts and stringers, bollards
//   Crane      portal width x, top y, jib reach z (over +z); steel, machine house, cable/hook/weight
//   Shed       width x, wall height y, depth z (ridge along z, roof 0.35 x higher); walls, roof,
//              door and windows
//   CargoBox   size, centred; body, frame
//   Coin       diameter x, thickness z, facing ±z; segments round (14); face, rim
//   Cabin      size, standing on y = 0; walls, windows, roof
//   Funnel     base x by z, height y, raked back; segments sides (8); stack, top band
//   SharkBody  width x, height y, length z (nose +z), centred; back, belly
//   SharkTail  thickness x, height y, length z back from its root at z = 0; 1 sub-mesh
// Islands, rocks and quays are land: the water's shore foam is baked round them.
#pragma once

#include "engine/render/flat_builder.h"

#include <cstdint>

namespace art {

using engine::Vec3;
using engine::shapes::FlatBuilder;

// sea_shapes.cpp
void BuildShipHull(FlatBuilder& b, float length, float width, float height, int style);
void BuildFin(FlatBuilder& b, float length, float height, float thickness);
void BuildWave(engine::Mesh& m, float length, float width, float height, int segments);
void BuildWaveMark(FlatBuilder& b, Vec3 size, int segments);
// nature_shapes.cpp
void BuildIsland(FlatBuilder& b, Vec3 size, int segments, uint32_t seed);
void BuildRock(FlatBuilder& b, Vec3 size, uint32_t seed);
void BuildPalmTree(FlatBuilder& b, Vec3 size, int segments, uint32_t seed);
void BuildBush(FlatBuilder& b, Vec3 size, uint32_t seed);
void BuildTree(FlatBuilder& b, Vec3 size, uint32_t seed);
// prop_shapes.cpp
void BuildQuay(FlatBuilder& b, Vec3 size, int segments, uint32_t seed);
void BuildCrane(FlatBuilder& b, Vec3 size);
void BuildShed(FlatBuilder& b, Vec3 size);
void BuildCargoBox(FlatBuilder& b, Vec3 size);
void BuildCoin(FlatBuilder& b, Vec3 size, int segments);
void BuildCabin(FlatBuilder& b, Vec3 size);
void BuildFunnel(FlatBuilder& b, Vec3 size, int segments);
void BuildSharkBody(FlatBuilder& b, Vec3 size);
void BuildSharkTail(FlatBuilder& b, Vec3 size);

}  // namespace art
