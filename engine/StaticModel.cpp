/*
 * Registers StaticModel's factory and its attribute table, and implements the model and material
 * slots that stand behind the "Model" and "Material" attributes. The attribute getters turn held
 * resources into names, and the setters look names up with ResourceFromRef. The number of material
 * slots is set only by SetModel or grown by SetMaterialsAttr; SetMaterial never adds one.
 */
#include "engine/StaticModel.h"

#include "engine/Context.h"

namespace Urho3D
{

void StaticModel::RegisterObject(Context* context)
{
    context->RegisterFactory<StaticModel>();
    // Each call appends to the type's table, so the order of these calls is the order of values in
    // a binary save; reordering them would misalign data saved earlier.
    const auto add = [context](const AttributeInfo& info)
    { context->RegisterAttribute<StaticModel>(info); };
    // The last argument is the default, which XML saving compares against, so a value equal to it
    // is left out unless defaults are saved.
    add(AccessorAttribute(VAR_BOOL, "Is Enabled", &StaticModel::IsEnabled, &StaticModel::SetEnabled,
                          true));
    add(AccessorAttribute(VAR_RESOURCEREF, "Model", &StaticModel::GetModelAttr,
                          &StaticModel::SetModelAttr, ResourceRef(StringHash("Model"))));
    add(AccessorAttribute(VAR_RESOURCEREFLIST, "Material", &StaticModel::GetMaterialsAttr,
                          &StaticModel::SetMaterialsAttr, ResourceRefList(StringHash("Material"))));
    add(AccessorAttribute(VAR_BOOL, "Is Occluder", &StaticModel::IsOccluder,
                          &StaticModel::SetOccluder, false));
    add(AccessorAttribute(VAR_BOOL, "Can Be Occluded", &StaticModel::IsOccludee,
                          &StaticModel::SetOccludee, true));
    add(AccessorAttribute(VAR_BOOL, "Cast Shadows", &StaticModel::GetCastShadows,
                          &StaticModel::SetCastShadows, false));
    add(AccessorAttribute(VAR_FLOAT, "Draw Distance", &StaticModel::GetDrawDistance,
                          &StaticModel::SetDrawDistance, 0.0f));
    add(AccessorAttribute(VAR_FLOAT, "Shadow Distance", &StaticModel::GetShadowDistance,
                          &StaticModel::SetShadowDistance, 0.0f));
    add(AccessorAttribute(VAR_FLOAT, "LOD Bias", &StaticModel::GetLodBias, &StaticModel::SetLodBias,
                          1.0f));
    add(AccessorAttribute(VAR_INT, "Max Lights", &StaticModel::GetMaxLights,
                          &StaticModel::SetMaxLights, 0));
    add(AccessorAttribute(VAR_INT, "View Mask", &StaticModel::GetViewMask,
                          &StaticModel::SetViewMask, 0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Light Mask", &StaticModel::GetLightMask,
                          &StaticModel::SetLightMask, 0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Shadow Mask", &StaticModel::GetShadowMask,
                          &StaticModel::SetShadowMask, 0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Zone Mask", &StaticModel::GetZoneMask,
                          &StaticModel::SetZoneMask, 0xFFFFFFFFu));
    add(AccessorAttribute(VAR_INT, "Occlusion LOD Level", &StaticModel::GetOcclusionLodLevel,
                          &StaticModel::SetOcclusionLodLevel, 0xFFFFFFFFu));
}

void StaticModel::SetModel(Resource* model, unsigned numGeometries)
{
    // With no node, both the model and the material slots stay as they were.
    if (!GetNode())
        return;
    model_ = model;
    // Resizing keeps the materials already set at lower indices. Shrinking drops the rest and
    // growing adds empty slots: three set slots and a two-geometry model leave the first two.
    materials_.resize(numGeometries);
}

bool StaticModel::SetMaterial(unsigned index, Resource* material)
{
    // Slots are never added here, so an index at or past the count fails.
    if (index >= materials_.size())
        return false;
    materials_[index] = material;
    return true;
}

Resource* StaticModel::GetMaterial(unsigned index) const
{
    return index < materials_.size() ? materials_[index].Get() : nullptr;
}

ResourceRef StaticModel::GetModelAttr() const
{
    // With no model the name is empty, but the type stays "Model".
    return ResourceRef(StringHash("Model"), model_ ? model_->GetName() : "");
}

void StaticModel::SetModelAttr(const ResourceRef& value)
{
    // Without the model itself the geometry count is unknown: the slots stay as they are.
    model_ = ResourceFromRef(context_, value.name_);
}

ResourceRefList StaticModel::GetMaterialsAttr() const
{
    ResourceRefList value(StringHash("Material"));
    for (const SharedPtr<Resource>& material : materials_)
        value.names_.push_back(material ? material->GetName() : String());
    return value;
}

void StaticModel::SetMaterialsAttr(const ResourceRefList& value)
{
    // The slots only grow. For example, with three slots and a one-name list, slot 0 is replaced
    // and slots 1 and 2 are kept.
    if (value.names_.size() > materials_.size())
        materials_.resize(value.names_.size());
    // Every position the list names is replaced by what ResourceFromRef returns for that name.
    for (std::size_t i = 0; i < value.names_.size(); ++i)
        materials_[i] = ResourceFromRef(context_, value.names_[i]);
}

} // namespace Urho3D
