// The layer elements of geometries in 5.8 and later files: typed element records, then "Layer"
// records whose "LayerElement" entries place the n-th element of a kind into a layer.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LayerArrayReading.h"
#include "geometry/FbxGeometry.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit
{

namespace
{

constexpr int32_t kDiffuse = LayerKind::FirstChannel;

// The element records, in the order they are read.
struct ElementRecord
{
    int32_t kind; // LayerKind, the diffuse channel for textures and UVs
    bool uv;
    const char* name;
};
// Records are read kind by kind in this order, and ReadLayers indexes its per-kind lists by the
// same row position, so a layer's Type string maps to the list of the same row.
constexpr ElementRecord kRecords[] = {
    {LayerKind::Material, false, "LayerElementMaterial"},
    {LayerKind::Normal, false, "LayerElementNormal"},
    {LayerKind::VertexColor, false, "LayerElementColor"},
    {LayerKind::PolygonGroup, false, "LayerElementPolygonGroup"},
    {kDiffuse, false, "LayerElementTexture"},
    {kDiffuse, true, "LayerElementUV"},
};
// Six rows, which sizes the lists in ReadLayers.
constexpr size_t kRecordKinds = sizeof kRecords / sizeof kRecords[0];

// Any kind without its own case (in the table only the diffuse channel) makes a UV or a texture
// element according to the uv flag; every element is created on the geometry with no name.
LayerElement* CreateElement(FbxGeometry& geometry, const ElementRecord& record)
{
    switch (record.kind)
    {
    case LayerKind::Material: return LayerElementMaterial::Create(&geometry, "");
    case LayerKind::Normal: return LayerElementNormal::Create(&geometry, "");
    case LayerKind::VertexColor: return LayerElementVertexColor::Create(&geometry, "");
    case LayerKind::PolygonGroup: return LayerElementPolygonGroup::Create(&geometry, "");
    default:
        return record.uv ? static_cast<LayerElement*>(LayerElementUV::Create(&geometry, ""))
                         : LayerElementTexture::Create(&geometry, "");
    }
}

// Exact, case-sensitive match; any name other than these two yields Direct.
LayerReferenceMode ReferenceModeFromName(const char* name)
{
    if (std::strcmp(name, "Index") == 0)
        return LayerReferenceMode::Index;
    if (std::strcmp(name, "IndexToDirect") == 0)
        return LayerReferenceMode::IndexToDirect;
    return LayerReferenceMode::Direct;
}

// Reads the record's int values into the array when the record is there.
void ReadIntsOf(FieldFile& file, const char* name, LayerDataArray& target)
{
    if (file.SelectField(name))
    {
        ReadIntsInto(file, target);
        file.ReleaseField();
    }
}

// Reads doubles in groups of tupleSize (3 for normals, 2 for UVs) when the record is there;
// without it the array stays as it was.
void ReadTuplesOf(FieldFile& file, const char* name, LayerDataArray& target, int32_t tupleSize)
{
    if (file.SelectField(name))
    {
        ReadDoubleTuplesInto(file, target, tupleSize);
        file.ReleaseField();
    }
}

// The element's data inside its record; false for a texture element that names no texture
// (it is then not listed for the layers).
bool ReadElementData(FieldFile& file, const ElementRecord& record, LayerElement& element)
{
    // ReadLayers sets the reference mode from the record before calling here, so color and UV
    // index arrays are read only for IndexToDirect.
    const bool indexToDirect = element.ReferenceMode() == LayerReferenceMode::IndexToDirect;
    switch (record.kind)
    {
    // Materials and polygon groups fill only the index array, whatever the reference mode.
    case LayerKind::Material: ReadIntsOf(file, "Materials", *element.IndexArray()); break;
    case LayerKind::Normal: ReadTuplesOf(file, "Normals", *element.DirectArray(), 3); break;
    case LayerKind::PolygonGroup: ReadIntsOf(file, "PolygonGroup", *element.IndexArray()); break;
    case LayerKind::VertexColor:
        if (file.SelectField("Colors"))
        {
            ReadColorsInto(file, *element.DirectArray());
            file.ReleaseField();
        }
        if (indexToDirect)
            ReadIntsOf(file, "ColorIndex", *element.IndexArray());
        break;
    default:
        if (record.uv)
        {
            ReadTuplesOf(file, "UV", *element.DirectArray(), 2);
            if (indexToDirect)
                ReadIntsOf(file, "UVIndex", *element.IndexArray());
            break;
        }
        {
            // In this table, a default-case row without uv is the texture row, which CreateElement
            // builds as a LayerElementTexture, so the cast matches.
            LayerElementTexture& texture = static_cast<LayerElementTexture&>(element);
            texture.SetBlendMode(
                Fbx5Reader::TextureBlendModeFromName(file.StringOf("BlendMode", "")));
            // Alpha is kept within [0, 1]: 1.7 becomes 1.0 and -0.2 becomes 0.0; a missing value
            // gives 0.
            texture.SetAlpha(std::clamp(file.DoubleOf("TextureAlpha", 0.0), 0.0, 1.0));
            // A Direct texture element still takes its blend mode and alpha but reads no ids and
            // is kept out of the lists.
            if (element.ReferenceMode() == LayerReferenceMode::Direct)
                return false;
            ReadIntsOf(file, "TextureId", *element.IndexArray());
            // An indexed texture element is listed only when at least one TextureId was read.
            return element.IndexArray()->Count() > 0;
        }
    }
    return true;
}

} // namespace

// Two passes: all element records are read first, then the Layer records that place them, so a
// LayerElement can only pick elements already listed. Always returns true.
bool Fbx5Reader::ReadLayers(FbxGeometry& geometry)
{
    FieldFile& file = *file_;
    // Per record kind, the elements read, in file order: a "TypedIndex" picks from these.
    std::vector<LayerElement*> lists[kRecordKinds];
    bool anyMaterial = false;
    bool anyTexture = false;
    for (size_t k = 0; k < kRecordKinds; ++k)
    {
        const ElementRecord& record = kRecords[k];
        // Every record of this name is consumed. An element whose children cannot be entered is
        // still listed, with its default modes and no data.
        while (file.SelectField(record.name))
        {
            LayerElement* element = CreateElement(geometry, record);
            if (element && file.EnterChildren())
            {
                const int32_t version = file.IntOf("Version", 0);
                // Only versions above 100 take a name from the record, with its prefix stripped.
                if (version > 100)
                    element->SetName(StripNamePrefix(file.StringOf("Name", "")).ConstChars());
                element->SetMappingMode(LayerMappingMode(
                    MappingModeFromName(file.StringOf("MappingInformationType", ""))));
                element->SetReferenceMode(
                    ReferenceModeFromName(file.StringOf("ReferenceInformationType", "")));
                if (ReadElementData(file, record, *element))
                    lists[k].push_back(element);
                file.LeaveChildren();
            }
            else if (element)
                lists[k].push_back(element);
            file.ReleaseField();
        }
        // anyMaterial and anyTexture record whether any material or texture element was listed;
        // below they decide whether a missing one may be created.
        anyMaterial = anyMaterial || (record.kind == LayerKind::Material && !lists[k].empty());
        anyTexture = anyTexture || (record.kind == kDiffuse && !record.uv && !lists[k].empty());
    }

    while (file.SelectField("Layer"))
    {
        // The layer index is the Layer record's first value, shared by all its LayerElement
        // entries.
        const int32_t layerIndex = file.NextInt();
        if (file.EnterChildren())
        {
            while (file.SelectField("LayerElement"))
            {
                if (file.EnterChildren())
                {
                    // At most one layer is added per entry: with one layer, index 1 adds the
                    // second, but index 3 also adds just one, leaving index 3 beyond the layers.
                    if (geometry.LayerCount() <= layerIndex && layerIndex >= 0)
                        geometry.AddLayer();
                    // A layer the file names but that does not exist (a negative index, or
                    // one beyond the next) takes nothing.
                    MeshLayer* layer = layerIndex >= 0 ? geometry.LayerAt(layerIndex) : nullptr;
                    // Type must equal a row's record name exactly; the loop stops at the first row
                    // that matches, so each entry places at most one element.
                    const KitString type(file.StringOf("Type", ""));
                    // A negative TypedIndex makes the entry place nothing.
                    const int32_t index = file.IntOf("TypedIndex", 0);
                    for (size_t k = 0; layer && index >= 0 && k < kRecordKinds; ++k)
                    {
                        const ElementRecord& record = kRecords[k];
                        if (type != record.name)
                            continue;
                        LayerElement* element =
                            size_t(index) < lists[k].size() ? lists[k][size_t(index)] : nullptr;
                        // A missing element is created only for materials or textures, only when
                        // none of that kind was listed, and only for index 0. With no materials
                        // listed, TypedIndex 0 makes an AllSame, Direct material element with no
                        // data; TypedIndex 1 places nothing.
                        const bool madeWhenNone = (record.kind == LayerKind::Material &&
                                                   !anyMaterial) ||
                                                  (record.kind == kDiffuse && !record.uv &&
                                                   !anyTexture);
                        if (!element && madeWhenNone && index == 0)
                        {
                            element = CreateElement(geometry, record);
                            if (element)
                            {
                                element->SetMappingMode(LayerMappingMode::AllSame);
                                element->SetReferenceMode(LayerReferenceMode::Direct);
                            }
                        }
                        // An index past the list, with no element created, leaves the layer
                        // unchanged for this entry.
                        if (!element)
                            break;
                        // UVs and textures go to the diffuse channel, materials to their own slot,
                        // and other kinds to the slot of their kind.
                        if (record.uv)
                            layer->AssignUVs(static_cast<LayerElementUV*>(element), kDiffuse);
                        else if (record.kind == kDiffuse)
                            layer->AssignTextures(kDiffuse,
                                                  static_cast<LayerElementTexture*>(element));
                        else if (record.kind == LayerKind::Material)
                            layer->AssignMaterials(static_cast<LayerElementMaterial*>(element));
                        else
                            layer->AssignElementOfKind(element, record.kind, false);
                        break;
                    }
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    return true;
}

} // namespace kit
