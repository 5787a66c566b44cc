// The render system: the scene's renderers, lights and debug lines, drawn camera by camera.
// Sections: sort keys · blob shadows · lights and debug lines · the draw list · rendering a camera.
#include "engine/render/render_system.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// The linear search makes a repeated Add harmless: an item listed twice would be drawn twice.
// Order of registration is kept, which MainLight depends on.
template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Sort keys. Opaque: queue, then material, then mesh and sub-mesh, so that state changes are few and
// the renderers sharing a mesh and a material line up for one instanced draw.
// Transparent (top bit set): queue, then sorting order, then far to near.
uint64_t OpaqueKey(const Material& m, const Mesh& mesh, int subMesh) {
  // Queues -16384 to 16383 map to 0 to 32767, which is 15 bits, so bit 63 stays clear and opaque
  // items sort before transparent ones whatever their queue. Queue 2000 becomes 18384.
  uint64_t queue = static_cast<uint64_t>(std::clamp(m.renderQueue + 16384, 0, 32767));
  // From the top: 15 bits of queue, 24 of material id, 20 of mesh id, 4 of sub-mesh. Larger values
  // are cut off, so sub-mesh 16 sorts like 0. That can only cost grouping, not correctness,
  // because DrawItems compares the real pointers and sub-mesh numbers before it merges items.
  return queue << 48 | (static_cast<uint64_t>(m.Id()) & 0xFFFFFF) << 24 | (static_cast<uint64_t>(mesh.Id()) & 0xFFFFF) << 4 |
         (static_cast<uint64_t>(subMesh) & 0xF);
}
// The distance sits in the low 32 bits, inverted so that an ascending sort runs from far to near.
// Distance 1 has the bits 0x3F800000 and gives 0xC07FFFFF; distance 2 has 0x40000000 and gives
// 0xBFFFFFFF, which is smaller and so is drawn first. Sorting order stands above it and wins over
// any distance.
uint64_t TransparentKey(const Material& m, int sortingOrder, float distance) {
  uint64_t queue = static_cast<uint64_t>(std::clamp(m.renderQueue + 16384, 0, 32767));
  uint64_t order = static_cast<uint64_t>(std::clamp(sortingOrder + 32768, 0, 65535));
  uint32_t bits;
  float d = std::max(distance, 0.f);
  std::memcpy(&bits, &d, 4);  // non-negative floats order like their bit patterns
  return 1ull << 63 | queue << 48 | order << 32 | static_cast<uint64_t>(~bits);
}
// The blob shadows the water draws this frame: the nearest to the camera when there are too many.
void UploadBlobShadows(const LitProgram& lp, Vec3 lightDir, Vec3 eye) {
  std::vector<std::pair<float, BlobShadow::Blob>> blobs;
  for (BlobShadow* b : BlobShadow::Active()) {
    if (!b->IsActiveAndEnabled()) continue;
    BlobShadow::Blob blob = b->Compute(lightDir);
    // Distance is measured on the ground plane (x and z), so the camera's height does not affect
    // which blobs are kept.
    blobs.push_back({glm::length(Vec2(eye.x, eye.z) - blob.centre), blob});
  }
  if (blobs.size() > BlobShadow::kMaxDrawn) {
    // A partial selection is enough: the kept blobs are the nearest ones, but in no particular
    // order among themselves.
    std::nth_element(blobs.begin(), blobs.begin() + BlobShadow::kMaxDrawn, blobs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    blobs.resize(BlobShadow::kMaxDrawn);
  }
  // Zero-filled because the whole arrays are uploaded whatever the number of blobs; blobCount
  // tells how many entries are in use. The fourth component of each dirs entry stays 0.
  float shape[BlobShadow::kMaxDrawn * 4] = {}, dirs[BlobShadow::kMaxDrawn * 4] = {};
  for (size_t i = 0; i < blobs.size(); ++i) {
    const BlobShadow::Blob& b = blobs[i].second;
    shape[i * 4 + 0] = b.centre.x, shape[i * 4 + 1] = b.centre.y, shape[i * 4 + 2] = b.half.x, shape[i * 4 + 3] = b.half.y;
    dirs[i * 4 + 0] = b.heading.x, dirs[i * 4 + 1] = b.heading.y, dirs[i * 4 + 2] = b.strength;
  }
  // glUniform calls write to the program in use, so the lit program must be bound before this
  // function runs; RenderCamera does that through BeginLitPass.
  glUniform4fv(lp.blobs, BlobShadow::kMaxDrawn, shape);
  glUniform4fv(lp.blobDirs, BlobShadow::kMaxDrawn, dirs);
  glUniform1i(lp.blobCount, static_cast<GLint>(blobs.size()));
}
}  // namespace

void RenderSystem::Add(Camera* c) { AddUnique(cameras_, c); }
void RenderSystem::Remove(Camera* c) { RemoveItem(cameras_, c); }
void RenderSystem::Add(Renderer* r) { AddUnique(renderers_, r); }
void RenderSystem::Remove(Renderer* r) { RemoveItem(renderers_, r); }
void RenderSystem::Add(Light* l) { AddUnique(lights_, l); }
void RenderSystem::Remove(Light* l) { RemoveItem(lights_, l); }

// Drops the object's components from the three lists, which hold raw pointers and would otherwise
// dangle. Each registered pointer is converted up to Component* for the comparison, so the
// component's own type need not be known. The object must still own its components when this is
// called.
void RenderSystem::OnObjectDestroyed(GameObject& object) {
  for (auto& c : object.Components()) {
    Component* p = c.get();
    std::erase_if(cameras_, [p](Camera* x) { return static_cast<Component*>(x) == p; });
    std::erase_if(renderers_, [p](Renderer* x) { return static_cast<Component*>(x) == p; });
    std::erase_if(lights_, [p](Light* x) { return static_cast<Component*>(x) == p; });
  }
}

// The earliest registered light that is active wins. When it is disabled the next active one takes
// over, and null means there is no directional light this frame.
Light* RenderSystem::MainLight() const {
  for (Light* l : lights_)
    if (l->IsActiveAndEnabled()) return l;
  return nullptr;
}

void RenderSystem::DrawLine(const Vec3& a, const Vec3& b, const Color& color) {
  if (!Graphics::Available()) return;  // headless: nobody would ever draw or clear them
  // Two points go with one colour; DrawLines finds the colour of point i at i / 2, so the two
  // lists must grow together.
  linePoints_.push_back(a);
  linePoints_.push_back(b);
  lineColors_.push_back(color);
}

void RenderSystem::DrawBox(const Vec3& c, const Vec3& size, const Color& color) {
  Vec3 h = size * 0.5f;
  // Bits 0, 1 and 2 of a corner's number choose the positive side on x, y and z: corner 5 (binary
  // 101) is at +x, -y, +z.
  auto p = [&](int i) { return c + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z); };
  // Joins each corner to those that differ from it by one bit, starting only from the end where
  // that bit is clear. The 24 corner and bit pairs thus give each of the 12 edges once.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) DrawLine(p(i), p(i | bit), color);
}

// Collects one item per visible, non-empty sub-mesh and sorts them by key. The result is the
// member items_, so the returned reference shows new contents after the next call. Items hold raw
// pointers to mesh, material and renderer, which must outlive the use of the list. Layer and
// frustum rejections count as culled; inactive renderers and empty meshes do not.
const std::vector<RenderSystem::DrawItem>& RenderSystem::BuildDrawList(const Camera& cam, const Mat4& viewProj,
                                                                       FrameStats& stats) {
  const CameraMath::Frustum frustum = CameraMath::ExtractFrustum(viewProj);
  const Vec3 camPos = cam.transform().Position();
  items_.clear();
  const LayerMask mask = cam.CullingMask();
  for (Renderer* r : renderers_) {
    if (!r->IsActiveAndEnabled()) continue;
    if (!mask.Contains(r->gameObject().Layer())) {
      ++stats.culled;
      continue;
    }
    const Mesh* mesh = r->RenderMesh();
    if (!mesh || mesh->VertexCount() == 0) continue;
    const Mat4& world = r->transform().LocalToWorld();
    // The box is tested in world space, so the mesh's local bounds must cover its vertices or it
    // vanishes while still partly in view.
    Bounds wb = mesh->LocalBounds().Transformed(world);
    if (!CameraMath::BoxInFrustum(frustum, wb.Min(), wb.Max())) {
      ++stats.culled;
      continue;
    }
    const auto& mats = r->SharedMaterials();
    // Measured to the centre of the whole mesh's bounds, so its transparent sub-meshes share one
    // distance and do not sort against each other.
    float distance = glm::length(wb.center - camPos);
    bool any = false;
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      if (mesh->Triangles(s).empty()) continue;
      const Material* m = nullptr;
      // With 2 materials and 4 sub-meshes, the sub-meshes use materials 0, 1, 1, 1. An empty slot
      // in the list falls through to the default below, so an item's material is not null.
      if (!mats.empty()) m = mats[std::min<size_t>(static_cast<size_t>(s), mats.size() - 1)].get();
      if (!m) m = Material::Default().get();
      uint64_t key = m->transparent ? TransparentKey(*m, r->SortingOrder(), distance) : OpaqueKey(*m, *mesh, s);
      items_.push_back(DrawItem{key, mesh, m, r, s, distance});
      any = true;
    }
    // Adds one per renderer, however many sub-meshes it put in the list.
    stats.sceneItems += any;
  }
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });

  return items_;
}

const std::vector<RenderSystem::DrawItem>& RenderSystem::BuildDrawList(const Camera& cam, FrameStats& stats) {
  return BuildDrawList(cam, cam.ProjectionMatrix() * cam.ViewMatrix(), stats);
}

namespace {

struct Viewport {
  GLint x, y;
  GLsizei w, h;
};

// The camera's target bound, with the viewport and the scissor on its pixel rect.
Viewport BindCameraTarget(const Camera& cam, RenderTexture* rt) {
  if (rt) {
    glBindFramebuffer(GL_FRAMEBUFFER, rt->Framebuffer());
  } else {
    BindScreenTarget();
  }
  Rect pr = cam.PixelRect();
  // The origin is truncated while the size is rounded and kept at 1 pixel or more: a width of
  // 269.6 becomes 270, and a width of 0 becomes 1.
  Viewport v{static_cast<GLint>(pr.x), static_cast<GLint>(pr.y), std::max<GLsizei>(1, static_cast<GLsizei>(pr.width + 0.5f)),
             std::max<GLsizei>(1, static_cast<GLsizei>(pr.height + 0.5f))};
  glViewport(v.x, v.y, v.w, v.h);
  // glClear ignores the viewport but obeys the scissor; without it a camera covering part of the
  // target would wipe the rest.
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.w, v.h);
  // Clearing depth also obeys the depth mask, so it must be on before ClearCamera runs.
  glDepthMask(GL_TRUE);
  return v;
}

// Clears by the camera's flags; a sky camera paints its gradient over the cleared colour.
void ClearCamera(Camera& cam, const RenderTexture* rt, const Viewport& v, FrameStats& stats) {
  GradientSkyCamera* sky = nullptr;
  if (cam.ClearFlags() == CameraClear::Sky) {
    sky = cam.GetComponent<GradientSkyCamera>();
    // A missing or disabled sky component leaves just the background colour.
    if (sky && !sky->Enabled()) sky = nullptr;
  }
  switch (cam.ClearFlags()) {
    case CameraClear::Sky:
    case CameraClear::SolidColor: {
      const Color& bg = cam.BackgroundColor();
      // The screen gets an opaque alpha, while a render texture keeps the background's own alpha
      // and can therefore be cleared to transparent.
      glClearColor(bg.r, bg.g, bg.b, rt ? bg.a : 1.f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (sky) {
        DrawSky(sky->SkyTexture(), Vec4(v.x, v.y, v.w, v.h));
        ++stats.drawCalls;
      }
      break;
    }
    case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
  }
}

// The per-frame values every draw of the camera reads: matrices, light, ambient, fog, clock, eye.
FrameUniforms MakeFrameUniforms(const Camera& cam, const Mat4& viewProj, const Light* light) {
  FrameUniforms fu{};
  std::memcpy(fu.viewProj, glm::value_ptr(viewProj), sizeof fu.viewProj);
  if (light) {
    Vec3 dir = glm::normalize(light->transform().Forward());
    fu.lightDir[0] = dir.x, fu.lightDir[1] = dir.y, fu.lightDir[2] = dir.z;
    fu.lightColor[0] = light->color.r * light->intensity;
    fu.lightColor[1] = light->color.g * light->intensity;
    fu.lightColor[2] = light->color.b * light->intensity;
  } else {
    // With no light the colour stays zero, but the direction points straight down rather than
    // being a zero vector. UploadBlobShadows takes its direction from here as well.
    fu.lightDir[1] = -1;
  }
  Color amb = RenderSettings::AmbientLight(), ground = RenderSettings::GroundAmbient();
  fu.ambient[0] = amb.r, fu.ambient[1] = amb.g, fu.ambient[2] = amb.b, fu.ambient[3] = 1;
  fu.groundAmbient[0] = ground.r, fu.groundAmbient[1] = ground.g, fu.groundAmbient[2] = ground.b, fu.groundAmbient[3] = 1;
  Color fog = RenderSettings::FogColor();
  // An end at or before the start switches fog off; the switch travels in the fog colour's fourth
  // component.
  bool fogOn = RenderSettings::FogEnd() > RenderSettings::FogStart();
  fu.fogColor[0] = fog.r, fu.fogColor[1] = fog.g, fu.fogColor[2] = fog.b, fu.fogColor[3] = fogOn ? 1.f : 0.f;
  fu.fogParams[0] = RenderSettings::FogStart();
  fu.fogParams[1] = RenderSettings::FogEnd();
  // The engine's clock, so that a headless run's screenshot and a window agree on the waves; wrapped
  // so single-precision phases stay exact in long sessions (the waves' periods divide 2 pi * 10^3 s
  // only roughly, a jump every ~17 minutes is the price).
  fu.fogParams[2] = static_cast<float>(std::fmod(Time::Now(), 1000.0));
  Vec3 eye = cam.transform().Position();
  fu.cameraPos[0] = eye.x, fu.cameraPos[1] = eye.y, fu.cameraPos[2] = eye.z, fu.cameraPos[3] = 1;
  return fu;
}

// The lit program bound with the opaque pass's fixed state.
void BeginLitPass(const LitProgram& lp) {
  glUseProgram(lp.id);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  // Alpha has factors of its own so that coverage adds up in the target: drawing alpha 0.5 over 0
  // leaves 0.5, where the colour factors would leave 0.25. Set even though blending is off,
  // because ApplyMaterial and DrawLines only enable blending and rely on these factors.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Every item's matrices, in draw-list order, in one upload; runs of items that share a mesh, a
// sub-mesh and a material (next to each other after the sort) are then one instanced draw each.
void UploadInstances(Device& d, const std::vector<RenderSystem::DrawItem>& items,
                     std::vector<RenderSystem::InstanceData>& instances) {
  // Instance i belongs to item i; DrawRun counts on this when it turns an item index into a buffer
  // offset.
  instances.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const Mat4& world = items[i].renderer->transform().LocalToWorld();
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: with
    // scale (2, 1, 1) the normal's x is halved, not doubled.
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(world)));
    std::memcpy(instances[i].model, glm::value_ptr(world), sizeof instances[i].model);
    std::memcpy(instances[i].normal, glm::value_ptr(normal), sizeof instances[i].normal);
  }
  // Meshes first: an upload binds buffers of its own.
  for (const RenderSystem::DrawItem& it : items) it.mesh->Upload();
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
  size_t bytes = instances.size() * sizeof(RenderSystem::InstanceData);
  // Grows to at least double and does not shrink: a 1000-byte buffer that needs 1100 becomes 2000,
  // so a slowly growing scene does not resize every frame.
  if (bytes > d.instanceVboBytes) d.instanceVboBytes = std::max(bytes, d.instanceVboBytes * 2);
  if (bytes > 0) {
    // Passing null asks for fresh storage, so the driver need not wait for draws that still read
    // the previous camera's instances.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instanceVboBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
  }
}

// The shore map on unit 1 for the water; unit 0 stays the materials' texture.
void BindShoreMap(const LitProgram& lp, const Device& d) {
  const auto& shore = RenderSettings::ShoreMap();
  GLuint shoreTex = shore ? shore->GpuHandle() : 0;
  glActiveTexture(GL_TEXTURE1);
  // The fallback texture keeps unit 1 filled when no shore map is set or it has no GPU handle.
  glBindTexture(GL_TEXTURE_2D, shoreTex ? shoreTex : d.farShoreTex);
  glActiveTexture(GL_TEXTURE0);
  Vec4 r = RenderSettings::ShoreRect();
  // The size goes up as its reciprocal, 200 becoming 0.005; a size of zero or less sends 0 and
  // avoids a division by zero.
  glUniform4f(lp.shoreRect, r.x, r.y, r.z > 0 ? 1.f / r.z : 0.f, r.w > 0 ? 1.f / r.w : 0.f);
}

// What the lit pass last set, so that a run changes only the state that differs (-1: not set yet).
struct LitPassState {
  const Material* material = nullptr;
  int blend = -1, cull = -1, facets = -1, water = -1;
  GLuint texture = 0;
};

// Called only when the material changes. Fixed state is compared with the values in s and skipped
// when equal, so GL state changed elsewhere during the pass would make s wrong. The plain uniforms
// are sent each time.
void ApplyMaterial(const Material& m, const LitProgram& lp, const Device& d, LitPassState& s) {
  if (s.blend != static_cast<int>(m.transparent)) {
    s.blend = m.transparent;
    if (m.transparent) {
      glEnable(GL_BLEND);
      // Transparent surfaces still test depth, so opaque ones hide them, but they do not write it
      // and cannot hide what is drawn after them.
      glDepthMask(GL_FALSE);
    } else {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
  }
  if (s.cull != static_cast<int>(!m.doubleSided)) {
    s.cull = !m.doubleSided;
    if (s.cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
  }
  GLuint tex = m.texture ? m.texture->GpuHandle() : 0;
  // A material without a texture samples white instead, so the shader needs no separate path for
  // it.
  if (!tex) tex = d.whiteTex;
  if (tex != s.texture) {
    glBindTexture(GL_TEXTURE_2D, tex);
    s.texture = tex;
  }
  glUniform4f(lp.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform4f(lp.emission, m.emission.r, m.emission.g, m.emission.b, 0);
  glUniform4f(lp.uvST, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
  glUniform1f(lp.lit, m.lit ? 1.f : 0.f);
  if (s.water != static_cast<int>(m.shader == MaterialShader::Water)) {
    s.water = m.shader == MaterialShader::Water;
    glUniform1f(lp.water, s.water ? 1.f : 0.f);
  }
  // Other materials leave these two uniforms as they were; they are sent again for each water
  // material.
  if (s.water) {
    glUniform4f(lp.shallow, m.shallowColor.r, m.shallowColor.g, m.shallowColor.b, m.shallowColor.a);
    glUniform4f(lp.foam, m.foamColor.r, m.foamColor.g, m.foamColor.b, m.foamColor.a);
  }
  s.material = &m;
}

// One instanced draw of items [first, end), which share the first's mesh, sub-mesh and material.
void DrawRun(const RenderSystem::DrawItem& it, size_t first, size_t end, const LitProgram& lp, const Device& d, LitPassState& s,
             FrameStats& stats) {
  const Mesh::Gpu& gpu = it.mesh->Upload();
  // Facet normals belong to the mesh, not the material, so the flag is checked per run rather than
  // in ApplyMaterial.
  if (s.facets != static_cast<int>(gpu.facetNormals)) {
    s.facets = gpu.facetNormals;
    glUniform1f(lp.facets, s.facets ? 1.f : 0.f);
  }
  glBindVertexArray(gpu.vao);
  // The instance attributes point at this run's slice of the instance buffer (the pointers are
  // state of the mesh's vertex array).
  glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
  const GLsizei stride = sizeof(RenderSystem::InstanceData);
  // GL ES 3.0 instanced draws have no base-instance argument, so a run starting at item 5 moves
  // the attribute pointers forward by five InstanceData instead.
  const uintptr_t base = first * sizeof(RenderSystem::InstanceData);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kInstanceAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(RenderSystem::InstanceData, model) + c * 16));
  // A matrix attribute takes one location per column: four of 16 bytes for the model, then three
  // tightly packed ones of 12 bytes for the normal matrix. This must match the layout
  // UploadInstances copies in.
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(kInstanceAttrib + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(RenderSystem::InstanceData, normal) + c * 12));
  const auto& range = gpu.ranges[static_cast<size_t>(it.subMesh)];
  const GLsizei count = static_cast<GLsizei>(end - first);
  // The range holds a first index and an index count, and GL wants the start in bytes: first index
  // 300 is byte 1200.
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.second), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(range.first) * sizeof(uint32_t)), count);
  ++stats.drawCalls;
  // 36 indices drawn for 10 instances count as 120 triangles.
  stats.triangles += static_cast<int>(range.second / 3) * count;
}

void DrawItems(const std::vector<RenderSystem::DrawItem>& items, const LitProgram& lp, const Device& d, FrameStats& stats) {
  LitPassState state;
  for (size_t first = 0; first < items.size();) {
    const RenderSystem::DrawItem& it = items[first];
    size_t end = first + 1;
    // Only neighbours are merged, so the sorted order is kept: items A A B A take three draws.
    // This matters for transparent items, whose far-to-near order must not be disturbed.
    while (end < items.size() && items[end].mesh == it.mesh && items[end].subMesh == it.subMesh &&
           items[end].material == it.material)
      ++end;
    // The state starts with a null material, so the first run always applies its own.
    if (it.material != state.material) ApplyMaterial(*it.material, lp, d, state);
    DrawRun(it, first, end, lp, d, state, stats);
    first = end;
  }
  // The last material may have been transparent; the debug lines and the next camera's clear
  // expect depth writes on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void DrawLines(Device& d, const std::vector<Vec3>& points, const std::vector<Color>& colors, const Mat4& viewProj,
               FrameStats& stats) {
  std::vector<float> data;
  // Seven floats per vertex: position x, y, z, then colour r, g, b, a. Points 4 and 5 both take
  // colour 2.
  data.reserve(points.size() * 7);
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3& p = points[i];
    const Color& c = colors[i / 2];
    data.insert(data.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
  }
  glUseProgram(d.line.id);
  glUniformMatrix4fv(d.line.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glBindVertexArray(d.lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
  size_t bytes = data.size() * sizeof(float);
  if (bytes > d.lineVboBytes) d.lineVboBytes = std::max(bytes, d.lineVboBytes * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.lineVboBytes), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
  // Depth testing and the blend factors are still those of BeginLitPass, so lines are hidden by
  // nearer geometry and honour their alpha.
  glEnable(GL_BLEND);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(points.size()));
  glDisable(GL_BLEND);
  ++stats.drawCalls;
}

}  // namespace

// Draws one camera from clear to debug lines. The order matters: the target is bound before it is
// cleared, the draw list is built before its matrices are uploaded, and the lit program is in use
// before the shore map and blob uniforms are set. items_ and instances_ are reused by each camera,
// so calls must not nest.
void RenderSystem::RenderCamera(Camera& cam, FrameStats& stats) {
  if (!Graphics::Available()) return;
  Device& d = GetDevice();
  RenderTexture* rt = cam.TargetTexture();
  const Viewport viewport = BindCameraTarget(cam, rt);
  ++stats.cameras;
  ClearCamera(cam, rt, viewport, stats);

  const Mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix(), viewProj = proj * view;
  const FrameUniforms fu = MakeFrameUniforms(cam, viewProj, MainLight());
  glBindBuffer(GL_UNIFORM_BUFFER, d.frameUbo);
  // Rewrites the one shared block for this camera, so it has to happen before the camera's first
  // lit draw.
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fu, &fu);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, d.frameUbo);

  BuildDrawList(cam, viewProj, stats);

  const LitProgram& lp = d.lit;
  BeginLitPass(lp);
  UploadInstances(d, items_, instances_);
  BindShoreMap(lp, d);
  const Vec3 eye = cam.transform().Position();
  UploadBlobShadows(lp, Vec3(fu.lightDir[0], fu.lightDir[1], fu.lightDir[2]), eye);
  DrawItems(items_, lp, d, stats);

  // The lines are not cleared here, so each further camera rendered before they are cleared shows
  // them too.
  if (!linePoints_.empty()) DrawLines(d, linePoints_, lineColors_, viewProj, stats);
  // Unbinding keeps later index-buffer or attribute calls from altering the last vertex array
  // used.
  glBindVertexArray(0);
  // Clears and framebuffer blits obey the scissor, so leaving it on would confine later ones to
  // this camera's rectangle.
  glDisable(GL_SCISSOR_TEST);
  if (rt) rt->MarkDrawn();
}

}  // namespace engine
