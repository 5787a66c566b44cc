/*
 * Blends weighted shape offsets into a CPU copy of a shared mesh and hands out that copy, or the
 * shared mesh itself when nothing is blended. Loading and the setters only record state and raise
 * a dirty flag; BakeMesh does the work when a mesh is asked for. The weight list may be shorter or
 * longer than the mesh's shape list: missing weights count as 0 and extra ones are ignored.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

void SkinnedMeshRenderer::Visit(FieldVisitor& v) {
  Renderer::Visit(v);
  v.Field("mesh", mesh_);
  v.Field("blendShapeWeights", weights_);
  if (v.IsLoading()) {
    // Loaded values bypass SetBlendShapeWeight, so the 0 to 100 range is enforced here too.
    for (float& w : weights_) w = std::clamp(w, 0.f, 100.f);
    bakeDirty_ = true;
  }
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = AssetRef<Mesh>(std::move(mesh));
  bakeDirty_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= weights_.size()) return 0;
  return weights_[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  int count = mesh_ ? mesh_->BlendShapeCount() : 0;
  if (index < 0 || index >= count) {
    Log::Error(fmt::format("SkinnedMeshRenderer: blend shape {} does not exist (the mesh has {})", index, count),
               HasGameObject() ? this : nullptr);
    return;
  }
  // The list grows only as far as needed: setting index 3 on a list of one makes four entries,
  // with 1 and 2 at 0.
  if (weights_.size() <= static_cast<size_t>(index)) weights_.resize(static_cast<size_t>(index) + 1, 0.f);
  float w = std::clamp(weight, 0.f, 100.f);
  if (weights_[static_cast<size_t>(index)] == w) return;
  weights_[static_cast<size_t>(index)] = w;
  bakeDirty_ = true;
}

const Mesh* SkinnedMeshRenderer::BakeMesh() {
  const Mesh* src = mesh_.Get();
  if (!src) return nullptr;
  int shapes = std::min<int>(src->BlendShapeCount(), static_cast<int>(weights_.size()));
  bool any = false;
  for (int i = 0; i < shapes; ++i) any |= weights_[static_cast<size_t>(i)] != 0;
  if (!any) return src;
  // The flag covers weight edits and the version covers edits to the source mesh, so both must be
  // unchanged to reuse the copy.
  if (!bakeDirty_ && bakedFrom_ == src->Version()) return &baked_;

  // First bake (or after the mesh changed): copy the topology once; later bakes only redo positions
  // and normals, which is what weights change.
  if (bakedFrom_ != src->Version() || baked_.VertexCount() != src->VertexCount()) {
    baked_.Clear();
    baked_.MarkDynamic();
    baked_.SetVertices(src->Vertices());
    baked_.SetUvs(src->Uvs());
    baked_.SetColors(src->Colors());
    baked_.SetSubMeshCount(src->SubMeshCount());
    for (int s = 0; s < src->SubMeshCount(); ++s) baked_.SetTriangles(src->Triangles(s), s);
  }
  // Each bake starts from the source data, so offsets do not pile up between bakes; a weight of 50
  // adds half a shape's offset.
  std::vector<Vec3> pos = src->Vertices();
  std::vector<Vec3> nrm = src->Normals();
  bool normalsMoved = false;
  for (int i = 0; i < shapes; ++i) {
    float w = weights_[static_cast<size_t>(i)] / 100.f;
    if (w == 0) continue;
    const BlendShape& b = src->GetBlendShape(i);
    for (size_t k = 0; k < pos.size(); ++k) pos[k] += b.deltaPositions[k] * w;
    if (!b.deltaNormals.empty() && nrm.size() == pos.size()) {
      for (size_t k = 0; k < nrm.size(); ++k) nrm[k] += b.deltaNormals[k] * w;
      normalsMoved = true;
    }
  }
  if (normalsMoved)
    for (auto& n : nrm) {
      // Added offsets change a normal's length; one that cancels to almost nothing becomes
      // straight up instead of being divided by nearly zero.
      float len = glm::length(n);
      n = len > 1e-6f ? n / len : Vec3(0, 1, 0);
    }
  baked_.SetVertices(std::move(pos));
  baked_.SetNormals(std::move(nrm));
  bakedFrom_ = src->Version();
  bakeDirty_ = false;
  return &baked_;
}

}  // namespace engine
