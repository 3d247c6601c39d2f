/*
 * Builds, copies, clears and streams a user-data element whose fields are three parallel lists:
 * types, names and value arrays (null for non-numeric types). Create adds fields one by one and
 * passes the element to FinishCreate only when every field succeeded. AllocateArrays hands the
 * field arrays to the direct array, and ReadFrom does so again after it rebuilds the fields.
 * DeleteFields empties all three lists and serves failure, clearing and destruction alike. Streams
 * carry the id and, per field, its type name, name, a has-values flag and values, then the index
 * array, the modes and the name, read back in that same order.
 */
#include "geometry/LayerElementUserData.h"

#include "geometry/LayerStreamIO.h"
#include "objects/DataTypeRegistry.h"

#include <cstring>

namespace kit
{

namespace
{

// Only numeric fields have values.
bool HasFieldArray(const DataTypeRef& type)
{
    const PropertyTypeCode code = type.BaseType();
    // Every base type code from Bool to Double inclusive counts as numeric; a string field, for
    // one, gets a null array.
    return code >= TypeCode::Bool && code <= TypeCode::Double;
}

} // namespace

LayerElementUserData* LayerElementUserData::Create(FbxLayerContainer* container, const char* name,
                                                   int32_t id, const KitArray<DataTypeRef>& types,
                                                   const char* const* names)
{
    LayerElementUserData* element = KitNew<LayerElementUserData>();
    if (!element)
        return nullptr;
    element->id_ = id;
    for (int32_t i = 0; i < types.Count(); ++i)
    {
        // A null names pointer gives every field an empty name; otherwise names must hold one text
        // per type.
        if (!element->AddField(types[i], names ? names[i] : nullptr))
        {
            // The failed AddField has already dropped every field, so only the element is left to
            // free.
            KitDelete(element);
            return nullptr;
        }
    }
    return static_cast<LayerElementUserData*>(
        FinishCreate(element, container, name, DataTypeOf(StandardDataType::LayerElementUserData)));
}

LayerElementUserData* LayerElementUserData::CreateEmpty(FbxLayerContainer* container)
{
    return Create(container, "", 0, KitArray<DataTypeRef>(), nullptr);
}

LayerElementUserData* LayerElementUserData::CreateCopy(FbxLayerContainer* container,
                                                       const LayerElementUserData& other)
{
    KitArray<const char*> names;
    for (KitString* name : other.names_)
        names.Append(name->ConstChars());
    LayerElementUserData* copy =
        Create(container, "", other.id_, other.types_, names.IsEmpty() ? nullptr : names.Items());
    if (!copy)
        return nullptr;
    // The copy took other's types, so fields at the same position match; values are copied only
    // where both sides have an array.
    for (int32_t i = 0; i < copy->fields_.Count(); ++i)
        if (copy->fields_[i] && other.fields_[i])
            copy->fields_[i]->AssignFrom(*other.fields_[i], copy->types_[i].BaseType());
    // The index array is copied only when other uses one.
    if (other.UsesIndexArray() && copy->index_ && other.index_)
        copy->index_->AssignInt(*other.index_);
    return copy;
}

LayerElementUserData::~LayerElementUserData()
{
    DeleteFields();
}

bool LayerElementUserData::AddField(const DataTypeRef& type, const char* name)
{
    LayerDataArray* values = nullptr;
    // A non-numeric field still takes a slot in all three lists, with a null array, so positions
    // stay aligned across them.
    if (HasFieldArray(type))
    {
        values = KitNew<LayerDataArray>(type.BaseType());
        if (!values)
            return false;
    }
    KitString* fieldName = KitNew<KitString>(name);
    if (!fieldName || types_.Append(type) < 0 || names_.Append(fieldName) < 0 ||
        fields_.Append(values) < 0)
    {
        KitDelete(fieldName);
        KitDelete(values);
        // Every field goes, not just the new one: a failure leaves the element with no fields at
        // all.
        DeleteFields();
        return false;
    }
    return true;
}

bool LayerElementUserData::AllocateArrays()
{
    // The base arrays come first because publishing needs direct_.
    return LayerElement::AllocateArrays() && PublishFieldArrays();
}

bool LayerElementUserData::PublishFieldArrays()
{
    // The direct array's values become the field array pointers, one per field, nulls included.
    return direct_ && direct_->AssignValues(fields_.Items(), fields_.Count(), TypeCode::Reference);
}

void LayerElementUserData::DeleteFields()
{
    // The three lists grow together; a failed append may leave one entry short.
    fields_.DeleteAllAndFree();
    names_.DeleteAllAndFree();
    types_.Clear();
}

const DataTypeRef& LayerElementUserData::DataTypeAt(int32_t field) const
{
    return field >= 0 && field < types_.Count() ? types_[field] : UndefinedDataType();
}

const char* LayerElementUserData::FieldNameAt(int32_t field) const
{
    return field >= 0 && field < names_.Count() ? names_[field]->ConstChars() : "";
}

LayerDataArray* LayerElementUserData::FieldArrayAt(int32_t field) const
{
    return field >= 0 && field < fields_.Count() ? fields_[field] : nullptr;
}

int32_t LayerElementUserData::ResizeAllArrays(int32_t n)
{
    // Fields without an array are skipped but still counted in the result.
    for (LayerDataArray* values : fields_)
        if (values)
            values->ResizeExact(n);
    return fields_.Count();
}

bool LayerElementUserData::ClearArrays()
{
    DeleteFields();
    LayerElement::ClearArrays();
    return true;
}

int64_t LayerElementUserData::MemorySize() const
{
    // Adds 4 for the id, 16 per type and 8 per name: three fields add 4 + 48 + 24 = 76 bytes.
    return LayerElement::MemorySize() + 4 + int64_t(types_.Count()) * 16 +
           int64_t(names_.Count()) * 8;
}

bool LayerElementUserData::WriteTo(CallerStream& stream)
{
    // Nothing is written without an index array.
    if (!index_ || !WriteStreamInt(stream, id_) || !WriteStreamInt(stream, FieldCount()))
        return false;
    for (int32_t i = 0; i < FieldCount(); ++i)
    {
        const KitString typeName(types_[i].Name());
        // Per field: type name, field name, 1 or 0 for whether values follow, then the values as
        // an array record.
        if (!WriteStreamText(stream, typeName) || !WriteStreamText(stream, *names_[i]) ||
            !WriteStreamInt(stream, fields_[i] ? 1 : 0) ||
            (fields_[i] && !WriteArrayRecord(stream, *fields_[i])))
            return false;
    }
    return WriteArrayRecord(stream, *index_) && WriteStreamInt(stream, int32_t(MappingMode())) &&
           WriteStreamInt(stream, int32_t(ReferenceMode())) && WriteStreamText(stream, Name());
}

bool LayerElementUserData::ReadFrom(CallerStream& stream)
{
    int32_t fieldCount;
    // A negative count is refused before the fields change, though id_ has already been
    // overwritten by then.
    if (!index_ || !ReadStreamInt(stream, id_) || !ReadStreamInt(stream, fieldCount) ||
        fieldCount < 0)
        return false;
    // The old fields are dropped before reading, so a failure partway leaves only the fields read
    // so far.
    DeleteFields();
    // Each field is read before the next is made, so a count that lies stops at the stream's
    // end.
    for (int32_t i = 0; i < fieldCount; ++i)
    {
        KitString typeName, fieldName;
        int32_t hasValues;
        if (!ReadStreamText(stream, typeName) || !ReadStreamText(stream, fieldName) ||
            !ReadStreamInt(stream, hasValues))
            return false;
        const DataTypeRef& type = DataTypeRegistry::FindByName(typeName.ConstChars());
        if (!AddField(type, fieldName.ConstChars()))
            return false;
        // Values for a field whose type has no array here cannot be placed.
        LayerDataArray* values = fields_.Last();
        // A field flagged as having values but lacking an array fails the whole read, since its
        // bytes cannot be skipped.
        if (hasValues != 0 && (!values || !ReadArrayRecord(stream, *values)))
            return false;
    }
    int32_t mapping, reference;
    // Publishing comes before the remaining reads, so the direct array points at the new field
    // arrays even if those reads fail.
    if (!PublishFieldArrays() || !ReadArrayRecord(stream, *index_) ||
        !ReadStreamInt(stream, mapping) || !ReadStreamInt(stream, reference))
        return false;
    SetMappingMode(LayerMappingMode(mapping));
    SetReferenceMode(LayerReferenceMode(reference));
    // Starts from the current name, which ReadStreamText leaves as it is for a length of 0 or
    // less.
    KitString name = Name();
    if (!ReadStreamText(stream, name))
        return false;
    SetName(name.ConstChars());
    return true;
}

} // namespace kit
