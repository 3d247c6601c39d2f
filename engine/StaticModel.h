#pragma once
// A component that shows a model with one material per geometry. The model and materials
// are resources held by reference; only their names are saved ("Model" and "Material").
// Setting a model needs the component to be on a node and sizes the material slots to the
// model's geometry count, keeping the materials already set.

#include "engine/Drawable.h"
#include "engine/Model.h"
#include "engine/Resource.h"
#include "engine/ResourceRef.h"

namespace Urho3D
{

class StaticModel : public Drawable
{
    URHO3D_OBJECT(StaticModel, Drawable)

public:
    explicit StaticModel(Context* context) : Drawable(context) {}

    static void RegisterObject(Context* context);

    // Ignored while the component is on no node.
    void SetModel(Resource* model, unsigned numGeometries);
    // The same, with the model's own geometry count.
    void SetModel(Model* model) { SetModel(model, model ? model->GetNumGeometries() : 0); }
    Resource* GetModel() const { return model_; }
    // Sets one geometry's material; false for an index beyond the geometries.
    bool SetMaterial(unsigned index, Resource* material);
    Resource* GetMaterial(unsigned index) const;
    unsigned GetNumGeometries() const { return static_cast<unsigned>(materials_.size()); }
    void SetOcclusionLodLevel(unsigned level) { occlusionLodLevel_ = level; }
    unsigned GetOcclusionLodLevel() const { return occlusionLodLevel_; }

private:
    ResourceRef GetModelAttr() const;
    void SetModelAttr(const ResourceRef& value);
    ResourceRefList GetMaterialsAttr() const;
    void SetMaterialsAttr(const ResourceRefList& value);

    SharedPtr<Resource> model_;
    Vector<SharedPtr<Resource>> materials_;
    unsigned occlusionLodLevel_ = 0xFFFFFFFF;
};

} // namespace Urho3D
