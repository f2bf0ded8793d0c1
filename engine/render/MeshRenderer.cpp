#include "engine/render/MeshRenderer.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(MeshRenderer, Renderer, additionalVertexStreams);

namespace {

// Primitives get their look here, beside the renderer they need, so that any program
// that draws has them; colliders come from the physics area the same way.
const bool primitivesRegistered = [] {
    for (PrimitiveType type :
         {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
          PrimitiveType::Cube, PrimitiveType::Plane, PrimitiveType::Quad}) {
        GameObject::AddPrimitiveBuilder(type, [type](GameObject& go) {
            go.AddComponent<MeshFilter>()->SetSharedMesh(GetPrimitiveMesh(type));
            go.AddComponent<MeshRenderer>()->SetSharedMaterial(Material::defaultMaterial());
        });
    }
    return true;
}();

}  // namespace

}  // namespace engine
