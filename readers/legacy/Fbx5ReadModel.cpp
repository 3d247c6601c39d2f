// "Model" records of 5.x files: the node's own fields, its attribute (picked by "Type", a mesh
// when there is none), its limits and pivots (older files) or property block (later files), and
// the default values of its channels.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LegacyNodeFields.h"
#include "foundation/Vec4d.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxPatch.h"
#include "scene/FbxCamera.h"
#include "scene/FbxCameraSwitcher.h"
#include "scene/FbxLight.h"
#include "scene/FbxMarker.h"
#include "scene/FbxNode.h"
#include "scene/FbxNull.h"
#include "scene/FbxSkeleton.h"
#include "scene/NodeLimitsView.h"
#include "scene/PlainNodeAttributes.h"

#include <cstring>
#include <strings.h>

namespace kit
{

namespace
{

Vec4d NextVector(FieldFile& file)
{
    double value[3];
    file.NextDouble3(value);
    return Vec4d(value[0], value[1], value[2]);
}

// Makes the attribute the node's default one; the attribute.
FbxNodeAttribute* Attach(FbxNode& node, FbxNodeAttribute* attribute)
{
    node.ReplaceNodeAttribute(attribute);
    return attribute;
}

// A node is visible unless its "Hidden" record reads "True" in any letter case; any other value,
// or no record at all, leaves it visible. The flag and the "show" property are both written so
// that they agree.
void ReadVisibility(FieldFile& file, FbxNode& node)
{
    bool visible = true;
    if (file.SelectField("Hidden"))
    {
        visible = strcasecmp(file.NextString(), "True") != 0;
        file.ReleaseField();
    }
    node.WriteVisibilityFlag(visible);
    node.show.AssignAsBool(visible);
}

// The limits of older files ("Limits" block).
void ReadLimits(FieldFile& file, FbxNode& node)
{
    if (!file.SelectField("Limits"))
        return;
    if (file.EnterChildren())
    {
        // Each row of the table below drives one pass over a limit kind. Automatic mode defaults
        // to on and min/max to off. The default vector falls back to 0 for translation and
        // rotation and to 1 for scaling.
        NodeLimitsView limits(&node);
        static const struct
        {
            NodeLimitKind kind;
            const char* automatic;
            const char* enable;
            const char* defaults[3];
            double fallback;
        } kLimits[] = {
            {kTranslationLimit, "TAuto", "TEnable", {"TXDefault", "TYDefault", "TZDefault"}, 0.0},
            {kRotationLimit, "RAuto", "REnable", {"RXDefault", "RYDefault", "RZDefault"}, 0.0},
            {kScalingLimit, "SAuto", "SEnable", {"SXDefault", "SYDefault", "SZDefault"}, 1.0},
        };
        for (const auto& limit : kLimits)
        {
            limits.WriteAuto(limit.kind, file.IntOf(limit.automatic, 1) != 0);
            limits.WriteMinMaxEnabled(limit.kind, file.IntOf(limit.enable, 0) != 0);
            const Vec4d value(file.DoubleOf(limit.defaults[0], limit.fallback),
                              file.DoubleOf(limit.defaults[1], limit.fallback),
                              file.DoubleOf(limit.defaults[2], limit.fallback));
            limits.WriteDefault(limit.kind, value);
            // For scaling only, the default vector is also written as the maximum.
            if (limit.kind == kScalingLimit)
                limits.WriteMax(limit.kind, value);
        }
        // A missing "RType" counts as 1, so the flag is set.
        limits.WriteRotationOrderFlag(file.IntOf("RType", 1) != 0);
        file.IntOf("RClampType", 0);
        limits.WritePostRotation(Vec4d(file.DoubleOf("RXAxis", 0.0), file.DoubleOf("RYAxis", 0.0),
                                       file.DoubleOf("RZAxis", 0.0)));
        limits.WriteScale(file.DoubleOf("AxisLen", 1.0));
        file.LeaveChildren();
    }
    file.ReleaseField();
}

// The pivots of older files ("Pivots" block): "Package" for the source set, "File" for the
// destination set.
void ReadPivots(FieldFile& file, FbxNode& node)
{
    if (!file.SelectField("Pivots"))
        return;
    if (file.EnterChildren())
    {
        file.IntOf("Version", 0);
        // Runs two passes: "Package" fills the source pivot set and "File" fills the destination
        // set. A missing block is skipped, and its set keeps the node's current values.
        for (auto [name, set] : {std::pair{"Package", kSourcePivotSet},
                                 std::pair{"File", kDestinationPivotSet}})
        {
            if (!file.SelectField(name))
                continue;
            if (file.EnterChildren())
            {
                if (file.SelectField("PivotEnabled"))
                {
                    // The integer of "PivotEnabled" is passed on unchanged as the set's pivot
                    // state.
                    node.WritePivotStateOf(set, file.NextInt());
                    file.ReleaseField();
                }
                static const struct
                {
                    const char* name;
                    void (FbxNode::*write)(PivotSetId, const Vec4d&);
                } kVectors[] = {
                    {"TranslationOffset", &FbxNode::WriteRotationOffset},
                    {"RotationPivot", &FbxNode::WriteRotationPivot},
                    {"PreRotation", &FbxNode::WritePreRotation},
                    {"PostRotation", &FbxNode::WritePostRotation},
                    {"ScalingPivot", &FbxNode::WriteScalingPivot},
                };
                // Only the vectors whose records are present are written; the others keep the
                // node's values.
                for (const auto& vector : kVectors)
                    if (file.SelectField(vector.name))
                    {
                        (node.*vector.write)(set, NextVector(file));
                        file.ReleaseField();
                    }
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

} // namespace

// Reading runs in a fixed order: common fields, then visibility, then links, then children, then
// the attribute, and after a rewind the properties or the limits and pivots, and last the channel
// defaults.
bool Fbx5Reader::ReadModel(FbxNode& node)
{
    FieldFile& file = *file_;
    LegacyNodeFields::ReadModel(file, node);
    ReadVisibility(file, node);
    if (file.SelectField("LookAtModel"))
    {
        // The look-at and up-vector targets are stored as name and node pairs rather than being
        // looked up here.
        pendingLookAtTargets_.emplace_back(StripNamePrefix(file.NextString()), &node);
        file.ReleaseField();
    }
    if (file.SelectField("UpVectorModel"))
    {
        pendingUpVectorNodes_.emplace_back(StripNamePrefix(file.NextString()), &node);
        file.ReleaseField();
    }
    if (file.SelectField("Children"))
    {
        // Child names are read until the record runs out of values or an empty name appears,
        // whichever comes first.
        while (file.ValuesLeft() > 0)
        {
            KitString child = StripNamePrefix(file.NextString());
            if (child.IsEmptyText())
                break;
            node.AppendChildName(child.ConstChars());
        }
        file.ReleaseField();
    }
    ReadNodeAttribute(node);
    // The attribute's readers may have taken records of names read again below
    // ("Properties").
    file.RewindScope();
    // Newer layouts keep pivots inside the property block, so the pivots are synced from it. Older
    // layouts read the "Limits" and "Pivots" blocks instead, and pivots only when the "Pivot"
    // option is on, which is the default.
    if (!IsOldLayout())
    {
        ReadProperties(&node);
        node.SyncPivotsFromProperties();
    }
    else
    {
        ReadLimits(file, node);
        if (OptionBool("Import|AdvOptGrp|FileFormat|Fbx|Pivot", true))
            ReadPivots(file, node);
    }

    // The channels' default values are the properties' values.
    ApplyChannelBlocks(file, node, true);
    return true;
}

// Picks the attribute from "Type". With no "Type" record the attribute is a mesh, attached only
// when ReadGeometry succeeds. The cases are tested in order: Null, then marker subtypes, then
// skeleton subtypes, then Nurb, Patch, Light, Camera, CameraSwitcher and Optical. A type that none
// of them match attaches nothing.
void Fbx5Reader::ReadNodeAttribute(FbxNode& node)
{
    FieldFile& file = *file_;
    FbxNodeAttribute* attached = nullptr;
    bool readsUserProperties = true;
    const bool typed = file.SelectField("Type");
    const KitString type(typed ? file.NextString() : "");
    if (typed)
        file.ReleaseField();
    auto is = [&](const char* word) { return type == word; };
    const int32_t marker = LegacyNodeFields::MarkerTypeOfSubtype(type.ConstChars());
    const int32_t skeleton = LegacyNodeFields::SkeletonTypeOfSubtype(type.ConstChars());
    if (!typed)
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(Manager(), "");
        if (mesh && ReadGeometry(*mesh))
            attached = Attach(node, mesh);
    }
    else if (is("Null"))
    {
        if (FbxNull* null = FbxNull::MakeInManager(Manager(), ""))
        {
            LegacyNodeFields::ReadNull(file, *null);
            attached = Attach(node, null);
        }
    }
    else if (marker >= 0)
    {
        if (FbxMarker* made = FbxMarker::MakeInManager(Manager(), ""))
        {
            made->SetMarkerType(marker);
            attached = Attach(node, made);
            LegacyNodeFields::ReadMarker(file, *made);
        }
    }
    else if (skeleton >= 0)
    {
        if (FbxSkeleton* made = FbxSkeleton::MakeInManager(Manager(), ""))
        {
            made->WriteSkeletonType(skeleton);
            LegacyNodeFields::ReadSkeleton(file, *made);
            attached = Attach(node, made);
        }
    }
    else if (is("Nurb"))
    {
        if (FbxNurbs* nurbs = FbxNurbs::MakeInManager(Manager(), ""))
        {
            ReadNurb(*nurbs);
            attached = Attach(node, nurbs);
        }
    }
    else if (is("Patch"))
    {
        if (FbxPatch* patch = FbxPatch::MakeInManager(Manager(), ""))
        {
            ReadPatch(*patch);
            attached = Attach(node, patch);
        }
    }
    else if (is("Light"))
    {
        if (FbxLight* light = FbxLight::MakeInManager(Manager(), ""))
        {
            attached = Attach(node, light);
            LegacyNodeFields::ReadLight(file, *light);
        }
    }
    else if (is("Camera"))
    {
        if (FbxCamera* camera = FbxCamera::MakeInManager(Manager(), ""))
        {
            ReadCamera(*camera);
            attached = Attach(node, camera);
        }
    }
    else if (is("CameraSwitcher"))
    {
        if (FbxCameraSwitcher* switcher = FbxCameraSwitcher::MakeInManager(Manager(), ""))
        {
            attached = Attach(node, switcher);
            // The camera index is read through the switcher the node now holds.
            if (FbxCameraSwitcher* held = node.CameraSwitcherAttribute())
                ReadCameraIndex(*held);
            // Switcher nodes never read user properties, even in the older layout.
            readsUserProperties = false;
        }
    }
    else if (is("Optical"))
    {
        if (FbxOpticalReference* optical = FbxOpticalReference::MakeInManager(Manager(), ""))
            attached = Attach(node, optical);
    }
    // Older files keep the node's user properties beside its attribute.
    if (attached && readsUserProperties && IsOldLayout())
        ReadUserProperties(&node);
    // Cleared after every attribute, so textures gathered for one model do not carry over to the
    // next.
    geometryTextures_.Clear();
}

// "CameraId" defaults to 0. This reader serves both the model's switcher attribute and the
// top-level "Switcher" record.
void Fbx5Reader::ReadCameraIndex(FbxCameraSwitcher& switcher)
{
    switcher.cameraIndex.AssignAsInteger(file_->IntOf("CameraId", 0));
    LegacyNodeFields::ReadSwitcherCameraNames(*file_, switcher);
}

} // namespace kit
