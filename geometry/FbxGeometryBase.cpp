/*
 * Implements the control-point array, element operations by kind across layers, UV-set look-ups,
 * the element set-up used by readers and the content stream. The points live in points_, and the
 * layers belong to the layer container. Every UV function goes through one walker, FindUV, so they
 * all see the UV elements in the same order. WriteContent and ReadContent use the same order:
 * point count, raw points, layer count, then each layer's own form. The bounding-box properties
 * come from the points only while the object holds its content.
 */
#include "geometry/FbxGeometryBase.h"

#include "foundation/CallerStream.h"
#include "geometry/DoubleTupleFill.h"
#include "geometry/LayerStreamIO.h"
#include "scene/ClassProperty.h"

#include <cfloat>
#include <cstring>

namespace kit
{

namespace
{

// Each row binds a PropertyRef member to its name, data type and class default;
// BuildClassProperties registers the rows.
const ClassPropertyRow<FbxGeometryBase> kClassProperties[] = {
    {&FbxGeometryBase::bboxMin,
     {"BBoxMin", StandardDataType::Vector, ClassDefault::Vector(0.0, 0.0, 0.0)}},
    {&FbxGeometryBase::bboxMax,
     {"BBoxMax", StandardDataType::Vector, ClassDefault::Vector(0.0, 0.0, 0.0)}},
    {&FbxGeometryBase::primaryVisibility,
     {"Primary Visibility", StandardDataType::Bool, ClassDefault::Bool(true)}},
    {&FbxGeometryBase::castsShadows,
     {"Casts Shadows", StandardDataType::Bool, ClassDefault::Bool(true)}},
    {&FbxGeometryBase::receiveShadows,
     {"Receive Shadows", StandardDataType::Bool, ClassDefault::Bool(true)}},
};

// Points are read in steps that double what has arrived, so a count that lies claims no memory
// the stream does not back.
constexpr int32_t kFirstPointStep = 1 << 15;

} // namespace

void FbxGeometryBase::BuildClassProperties(bool firstObject)
{
    // The parent's properties are built before this class's rows are added.
    ParentClass::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kClassProperties, firstObject);
}

// --- Control points ---

bool FbxGeometryBase::ResetControlPoints(int32_t count)
{
    // Clearing first makes every point new, so the resize gives count zero points and keeps none
    // of the old ones in the first slots.
    points_.Clear();
    return ResizeControlPoints(count);
}

bool FbxGeometryBase::ResizeControlPoints(int32_t count)
{
    return points_.SetSize(count);
}

bool FbxGeometryBase::StoreControlPoint(const Vec4d& point, int32_t index)
{
    // A negative index fails. An index past the end grows the array to index + 1, and INT32_MAX is
    // refused because index + 1 would overflow. Example: 3 points and index 5 give SetSize(6), and
    // points 3 and 4 stay zero.
    if (index < 0 ||
        (index >= points_.Count() && (index == INT32_MAX || !points_.SetSize(index + 1))))
        return false;
    points_[index] = point;
    return true;
}

Vec4d FbxGeometryBase::ControlPointCopy(int32_t index) const
{
    return index >= 0 && index < points_.Count() ? points_[index] : Vec4d();
}

bool FbxGeometryBase::AssignControlPointTriples(const double* values, size_t valueCount)
{
    // Trailing values that do not make a full triple are ignored: 10 values give 3 points. Null
    // values pass only when fewer than 3 values are given.
    const size_t count = valueCount / 3;
    if ((count > 0 && !values) || count > size_t(INT32_MAX))
        return false;
    // Sized from empty, so the old points are neither copied nor kept beside the new ones.
    points_.Clear();
    if (!points_.SetSize(int32_t(count)))
        return false;
    if (count > 0)
        SpreadDoubleTuples(&points_[0].x, 4, values, 3, count);
    return true;
}

int32_t FbxGeometryBase::StoreControlPointNormal(const Vec4d& normal, int32_t index, bool search)
{
    MeshLayer* layer = LayerAt(0);
    LayerElementNormal* element = layer ? layer->Normals() : nullptr;
    if (!element || index < 0)
        return 0;
    LayerDataArray& values = *element->DirectArray();
    const bool direct = element->ReferenceMode() == LayerReferenceMode::Direct;
    // Only an indexed element searches for an equal value to reuse, because a direct element ties
    // the value's position to the control-point index.
    int32_t valueIndex = search && !direct ? values.IndexOf(&normal) : -1;
    if (valueIndex < 0)
    {
        // Direct mode writes the normal at the control-point index itself, growing the values to
        // index + 1 (INT32_MAX is refused against overflow), and returns that index.
        if (direct)
        {
            if (index >= values.Count() && (index == INT32_MAX || !values.ChangeCount(index + 1)))
                return 0;
            values.OverwriteAt(index, &normal, TypeCode::Double4);
            return index;
        }
        // Indexed mode without a reusable value appends it. Example: 2 stored values give value
        // index 2, which then goes into the index array at the control-point index.
        valueIndex = values.Append(&normal, TypeCode::Double4);
        if (valueIndex < 0)
            return 0;
    }
    LayerDataArray& indices = *element->IndexArray();
    if (index >= indices.Count() && (index == INT32_MAX || !indices.ChangeCount(index + 1)))
        return 0;
    indices.OverwriteAt(index, &valueIndex, TypeCode::Integer);
    return valueIndex;
}

void FbxGeometryBase::StoreControlPointWithNormal(const Vec4d& point, const Vec4d& normal,
                                                  int32_t index, bool search)
{
    MeshLayer* layer = LayerAt(0);
    // Without layer 0 not even the point is stored.
    if (!layer)
        return;
    StoreControlPoint(point, index);
    if (layer->Normals())
        StoreControlPointNormal(normal, index, search);
}

int64_t FbxGeometryBase::MemorySize() const
{
    // Uses the point count, not the array's room, so spare capacity is not counted; each layer
    // adds its own size.
    int64_t size = int64_t(sizeof(*this)) + int64_t(points_.Count()) * int64_t(sizeof(Vec4d));
    for (int32_t i = 0; i < LayerCount(); ++i)
        size += LayerAt(i)->MemorySize();
    return size;
}

void FbxGeometryBase::UpdateBoundingBox()
{
    // An object whose content is unloaded keeps its last box values.
    if (!HasContent())
        return;
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {0.0, 0.0, 0.0};
    // With no points the box stays at 0, 0, 0. Otherwise the bounds start at plus and minus
    // DBL_MAX, so the first point sets both, and w is ignored.
    if (!points_.IsEmpty())
    {
        for (int c = 0; c < 3; ++c)
        {
            minimum[c] = DBL_MAX;
            maximum[c] = -DBL_MAX;
        }
        for (const Vec4d& point : points_)
        {
            const double xyz[3] = {point.x, point.y, point.z};
            for (int c = 0; c < 3; ++c)
            {
                minimum[c] = xyz[c] < minimum[c] ? xyz[c] : minimum[c];
                maximum[c] = xyz[c] > maximum[c] ? xyz[c] : maximum[c];
            }
        }
    }
    bboxMin.WriteTyped(minimum, TypeCode::Double3, true);
    bboxMax.WriteTyped(maximum, TypeCode::Double3, true);
}

// --- Elements by kind ---

LayerElement* FbxGeometryBase::AddElementOfKind(int32_t kind)
{
    // Channel kinds stand for the UV slot of that channel, so the uv flag picks that slot in every
    // layer call.
    const bool uv = LayerKind::IsChannel(kind);
    LayerElement* made = nullptr;
    bool anyLacked = false;
    // Every layer lacking the element gets one. made ends as the one created in the highest layer
    // where creation succeeded. Example: layer 0 has normals and layer 1 lacks them, so only layer
    // 1 gets one and it is returned. If both had normals, a new layer 2 would be made.
    for (int32_t i = 0; i < LayerCount(); ++i)
    {
        MeshLayer* layer = LayerAt(i);
        if (layer->ElementOfKind(kind, uv))
            continue;
        anyLacked = true;
        if (LayerElement* element = layer->CreateElementOfKind(kind, uv))
            made = element;
    }
    if (anyLacked)
        return made;
    const int32_t index = AddLayer();
    return index < 0 ? nullptr : LayerAt(index)->CreateElementOfKind(kind, uv);
}

bool FbxGeometryBase::RemoveElementOfKind(int32_t kind, const LayerElement* element)
{
    const bool uv = LayerKind::IsChannel(kind);
    for (int32_t i = 0; i < LayerCount(); ++i)
    {
        MeshLayer* layer = LayerAt(i);
        // A null element matches the first layer whose slot is empty; assigning null there changes
        // nothing but still returns true.
        if (layer->ElementOfKind(kind, uv) == element)
        {
            layer->AssignElementOfKind(nullptr, kind, uv);
            return true;
        }
    }
    return false;
}

LayerElement* FbxGeometryBase::ElementOfKindAt(int32_t kind, int32_t n) const
{
    const MeshLayer* layer = NthLayerOfKind(n, kind, LayerKind::IsChannel(kind));
    return layer ? layer->ElementOfKind(kind, LayerKind::IsChannel(kind)) : nullptr;
}

int32_t FbxGeometryBase::ElementCountOfKind(int32_t kind) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < LayerCount(); ++i)
        count += LayerAt(i)->ElementOfKind(kind, LayerKind::IsChannel(kind)) ? 1 : 0;
    return count;
}

// --- UV sets ---

template <class Fn> LayerElementUV* FbxGeometryBase::FindUV(Fn&& fn) const
{
    // Layers form the outer loop and channel kinds the inner one; this order is the UV-set order
    // that every UV function uses.
    for (int32_t i = 0; i < LayerCount(); ++i)
        for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
            if (LayerElementUV* element = LayerAt(i)->UVs(kind))
                if (fn(i, kind, element))
                    return element;
    return nullptr;
}

LayerElementUV* FbxGeometryBase::AddUVElement(const char* name, int32_t channelKind)
{
    // The name is checked against every UV element in every layer. Only the returned element is
    // named, and elements made in other lacking layers stay unnamed.
    if (!LayerKind::IsChannel(channelKind) || FindUVSet(name))
        return nullptr;
    LayerElementUV* element = static_cast<LayerElementUV*>(AddElementOfKind(channelKind));
    if (element)
        element->SetName(name);
    return element;
}

bool FbxGeometryBase::RemoveUVElement(const LayerElementUV* element)
{
    int32_t foundLayer = -1, foundKind = 0;
    // A null element returns false without walking.
    const bool found =
        element && FindUV(
                       [&](int32_t layer, int32_t kind, const LayerElementUV* candidate)
                       {
                           if (candidate != element)
                               return false;
                           foundLayer = layer;
                           foundKind = kind;
                           return true;
                       });
    if (!found)
        return false;
    LayerAt(foundLayer)->AssignUVs(nullptr, foundKind);
    return true;
}

LayerElementUV* FbxGeometryBase::UVElementAt(int32_t n, int32_t channelKind) const
{
    if (n < 0)
        return nullptr;
    // n is captured by reference and counts down once per matching element, giving the 0-based
    // n-th match. Example: n 1 skips the first match (1 becomes 0) and returns the second.
    return FindUV([&](int32_t, int32_t kind, const LayerElementUV*)
                  { return (channelKind == 0 || kind == channelKind) && n-- == 0; });
}

int32_t FbxGeometryBase::UVElementCount(int32_t channelKind) const
{
    int32_t count = 0;
    FindUV(
        [&](int32_t, int32_t kind, const LayerElementUV*)
        {
            // Returning false keeps the walk going, so every element is counted.
            count += channelKind == 0 || kind == channelKind ? 1 : 0;
            return false;
        });
    return count;
}

LayerElementUV* FbxGeometryBase::FindUVSet(const char* name) const
{
    return FindUV([name](int32_t, int32_t, const LayerElementUV* element)
                  { return element->Name() == name; });
}

void FbxGeometryBase::ListUVSetNames(KitStringList& names) const
{
    // The list is cleared first, so it holds only this geometry's names afterwards.
    names.Clear();
    FindUV(
        [&names](int32_t, int32_t, const LayerElementUV* element)
        {
            names.Append(element->Name().ConstChars());
            return false;
        });
}

// --- Element set-up for readers ---

LayerElement* FbxGeometryBase::PrepareVectors(int32_t kind, int32_t n, int32_t layer,
                                              const char* name)
{
    // A null layer from LayerMadeUpTo ends the call with null; an existing element keeps its name.
    MeshLayer* target = LayerMadeUpTo(layer);
    if (!target)
        return nullptr;
    LayerElement* element = target->ElementOfKind(kind, false);
    if (!element)
    {
        element = target->CreateElementOfKind(kind, false);
        if (!element)
            return nullptr;
        element->SetName(name);
    }
    const int32_t pointCount = ControlPointCount();
    // Example with 8 control points: n 24 gives by polygon vertex with 24 values, while n 8 or n 0
    // gives by control point with 8 values.
    element->SetMappingMode(n > 0 && n != pointCount ? LayerMappingMode::ByPolygonVertex
                                                     : LayerMappingMode::ByVertice);
    // The index array is emptied only when the element was indexed, since it is unused once the
    // element is direct.
    if (element->ReferenceMode() != LayerReferenceMode::Direct)
        element->IndexArray()->DropAll();
    element->SetReferenceMode(LayerReferenceMode::Direct);
    // The old values are dropped before the resize, so all the new values are fresh zeros.
    element->DirectArray()->DropAll();
    element->DirectArray()->ResizeExact(n > 0 ? n : pointCount);
    return element;
}

LayerElementNormal* FbxGeometryBase::PrepareNormals(int32_t n)
{
    return static_cast<LayerElementNormal*>(PrepareVectors(LayerKind::Normal, n, 0, ""));
}

LayerElementTangent* FbxGeometryBase::PrepareTangents(int32_t n, int32_t layer, const char* name)
{
    return static_cast<LayerElementTangent*>(PrepareVectors(LayerKind::Tangent, n, layer, name));
}

LayerElementBinormal* FbxGeometryBase::PrepareBinormals(int32_t n, int32_t layer, const char* name)
{
    return static_cast<LayerElementBinormal*>(PrepareVectors(LayerKind::Binormal, n, layer, name));
}

void FbxGeometryBase::CopyVectorsOf(const FbxGeometryBase& other, int32_t kind, int32_t layer,
                                    bool takeName)
{
    const MeshLayer* source = other.LayerAt(layer);
    const LayerElement* from = source ? source->ElementOfKind(kind, false) : nullptr;
    // Nothing happens when the other geometry lacks the element in that layer.
    if (!from)
        return;
    MeshLayer* target = LayerMadeUpTo(layer);
    if (!target)
        return;
    LayerElement* to = target->ElementOfKind(kind, false);
    if (!to)
    {
        to = target->CreateElementOfKind(kind, false);
        if (!to)
            return;
        // The name is taken only by a newly made element; an existing one keeps its own name, and
        // normals never take the name.
        if (takeName)
            to->SetName(from->Name());
    }
    to->CopyValues(*from);
}

void FbxGeometryBase::CopyNormalsOf(const FbxGeometryBase& other)
{
    CopyVectorsOf(other, LayerKind::Normal, 0, false);
}

void FbxGeometryBase::CopyTangentsOf(const FbxGeometryBase& other, int32_t layer)
{
    CopyVectorsOf(other, LayerKind::Tangent, layer, true);
}

void FbxGeometryBase::CopyBinormalsOf(const FbxGeometryBase& other, int32_t layer)
{
    CopyVectorsOf(other, LayerKind::Binormal, layer, true);
}

LayerDataArray* FbxGeometryBase::VectorArray(int32_t kind, int32_t layer, bool indices) const
{
    const MeshLayer* found = LayerAt(layer);
    const LayerElement* element = found ? found->ElementOfKind(kind, false) : nullptr;
    if (!element)
        return nullptr;
    if (!indices)
        return element->DirectArray();
    // A direct element returns null for its indices even when an index array object exists.
    return element->ReferenceMode() != LayerReferenceMode::Direct ? element->IndexArray() : nullptr;
}

LayerDataArray* FbxGeometryBase::LayerNormals() const
{
    return VectorArray(LayerKind::Normal, 0, false);
}

LayerDataArray* FbxGeometryBase::LayerNormalIndices() const
{
    return VectorArray(LayerKind::Normal, 0, true);
}

LayerDataArray* FbxGeometryBase::LayerTangents(int32_t layer) const
{
    return VectorArray(LayerKind::Tangent, layer, false);
}

LayerDataArray* FbxGeometryBase::LayerTangentIndices(int32_t layer) const
{
    return VectorArray(LayerKind::Tangent, layer, true);
}

LayerDataArray* FbxGeometryBase::LayerBinormals(int32_t layer) const
{
    return VectorArray(LayerKind::Binormal, layer, false);
}

LayerDataArray* FbxGeometryBase::LayerBinormalIndices(int32_t layer) const
{
    return VectorArray(LayerKind::Binormal, layer, true);
}

// --- Object operations ---

FbxObject* FbxGeometryBase::CopyFrom(const FbxObject& other)
{
    // Copying onto itself or from another class leaves this object unchanged.
    if (&other == this || !IsSameClass(&other))
        return this;
    ParentClass::CopyFrom(other);
    const auto& geometry = static_cast<const FbxGeometryBase&>(other);
    // Points are copied as raw bytes, four doubles each; with no points nothing is copied, since
    // Items is null then.
    if (points_.SetSize(geometry.points_.Count()) && !points_.IsEmpty())
        std::memcpy(points_.Items(), geometry.points_.Items(),
                    size_t(points_.Count()) * sizeof(Vec4d));
    return this;
}

bool FbxGeometryBase::WriteContent(CallerStream& stream)
{
    if (!WriteStreamInt(stream, points_.Count()) ||
        !WriteStreamBytes(stream, points_.Items(), size_t(points_.Count()) * sizeof(Vec4d)) ||
        !WriteStreamInt(stream, LayerCount()))
        return false;
    for (int32_t i = 0; i < LayerCount(); ++i)
        if (!LayerAt(i)->WriteTo(stream))
            return false;
    return true;
}

bool FbxGeometryBase::ReadContent(CallerStream& stream)
{
    int32_t count;
    // A negative count is refused before anything is cleared.
    if (!ReadStreamInt(stream, count) || count < 0)
        return false;
    points_.Clear();
    // Example with count 100000: reads of 32768, then 32768 (a step equal to filled), then the
    // remaining 34464 points. A short stream fails at a read before the array grows past about
    // twice what has arrived.
    while (points_.Count() < count)
    {
        const int32_t filled = points_.Count();
        const int32_t step = filled == 0 ? kFirstPointStep : filled;
        const int32_t part = step < count - filled ? step : count - filled;
        if (!points_.SetSize(filled + part) ||
            !ReadStreamBytes(stream, &points_[filled], size_t(part) * sizeof(Vec4d)))
            return false;
    }
    int32_t layerCount;
    if (!ReadStreamInt(stream, layerCount))
        return false;
    for (int32_t i = 0; i < layerCount; ++i)
    {
        // Existing layers are read in place, and new ones are added only past the current count.
        // Layers beyond layerCount are kept, and a negative layerCount reads none.
        if (i >= LayerCount() && AddLayer() < 0)
            return false;
        if (!LayerAt(i)->ReadFrom(stream))
            return false;
    }
    return true;
}

void FbxGeometryBase::TrimMemory()
{
    points_.Fit();
}

void FbxGeometryBase::OnContentUnloaded()
{
    // Both points and layers go, so HasContent-dependent work such as UpdateBoundingBox finds
    // nothing to read.
    points_.Clear();
    ClearLayers();
}

} // namespace kit
