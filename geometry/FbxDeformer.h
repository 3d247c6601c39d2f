// The two bases of deformation: FbxDeformer (what a geometry lists as its deformers: skins and
// blend shapes) and FbxSubDeformer (the parts a deformer owns: clusters and blend-shape
// channels). Each class answers its type code: deformers 0 plain, 1 skin, 2 blend shape,
// 3 vertex cache; sub-deformers 0 plain, 1 cluster, 2 blend-shape channel.
//
// The multi-layer flag comes from the "MultiLayer" field of FBX 5.x files; it is only kept.
#pragma once

#include "objects/ObjectClass.h"

#include <cstdint>

namespace kit
{

enum DeformerType : int32_t
{
    kPlainDeformer = 0,
    kSkinDeformer = 1,
    kBlendShapeDeformer = 2,
    kVertexCacheDeformer = 3,
};

enum SubDeformerType : int32_t
{
    kPlainSubDeformer = 0,
    kClusterSubDeformer = 1,
    kBlendShapeChannelSubDeformer = 2,
};

class FbxDeformer : public ObjectClass<FbxDeformer, FbxObject>
{
public:
    // Only for allocators.
    FbxDeformer(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    virtual int32_t TypeCode() const { return kPlainDeformer; }

    void StoreMultiLayer(bool multiLayer) { multiLayer_ = multiLayer; }
    bool MultiLayer() const { return multiLayer_; }

    void InitProperties(FbxObject* source) override;

private:
    bool multiLayer_ = false;
};

class FbxSubDeformer : public ObjectClass<FbxSubDeformer, FbxObject>
{
public:
    // Only for allocators.
    FbxSubDeformer(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    virtual int32_t TypeCode() const { return kPlainSubDeformer; }

    void StoreMultiLayer(bool multiLayer) { multiLayer_ = multiLayer; }
    bool MultiLayer() const { return multiLayer_; }

    void InitProperties(FbxObject* source) override;

private:
    bool multiLayer_ = false;
};

} // namespace kit
