// Type registrations of the mesh family: the mesh asset and the components that draw it. MeshRenderer
// is header-only and needs a .cpp to register from; the others are registered beside it so that the
// family's names are listed in one place.
#include "engine/core/type_registry.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshFilter);
ENGINE_REGISTER_COMPONENT(MeshRenderer);
ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer);
ENGINE_REGISTER_ASSET(Mesh);

}  // namespace engine
