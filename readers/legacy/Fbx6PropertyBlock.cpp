// Property blocks of 6.x files: "Properties70" (labelled records) or "Properties60", one
// "Property" record per property with its name, data type, label, flag letters, value and, for
// a user-defined property, its bounds or enum labels. The block of a node also carries the
// properties of its default attribute: "N" records always go there, others when only the
// attribute has the property.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/BinaryDataSink.h"
#include "fileio/DecimalCommaNumbers.h"
#include "fileio/FieldFile.h"
#include "fileio/PropertyIndexBatchScope.h"
#include "fileio/PropertyRecordFlags.h"
#include "fileio/PropertyRecordValue.h"
#include "foundation/KitStatus.h"
#include "objects/FbxCollection.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectCast.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyRef.h"
#include "scene/FbxNode.h"

#include <cstring>

namespace kit
{

namespace
{

// The property of the record's name on the target, made when it has none: a "|" in the name
// puts it under the property the part before names, or, without that property, makes a
// property of the whole name. Created properties are marked as such.
PropertyRef FindOrCreate(FbxObject& target, const char* name, const DataTypeRef& type)
{
    PropertyRef property = target.FindPropertyByPath(name, true);
    if (property.Exists())
        return property;
    PropertyRef parent;
    if (const char* bar = std::strrchr(name, '|'))
    {
        parent = target.FindPropertyByPath(KitString(name, int32_t(bar - name)).ConstChars(), true);
        if (parent.Exists())
            property = parent.CreateChild(type, bar + 1, "", false);
    }
    if (!parent.Exists())
        property = PropertyRef::CreateOnObject(&target, type, name, "", false);
    if (property.Exists())
        property.ChangeFlag(PropertyFlags::CreatedWhileReading, true);
    return property;
}

void MatchFlag(const PropertyRef& property, uint32_t bit, bool on)
{
    if (property.HasFlag(bit) != on)
        property.ChangeFlag(bit, on);
}

// Lock and mute letters of later files mean nothing here.
void MatchFlags(const PropertyRef& property, const PropertyRecordFlags& flags)
{
    MatchFlag(property, PropertyFlags::Animatable, flags.animatable);
    MatchFlag(property, PropertyFlags::UserDefined, flags.userDefined);
    MatchFlag(property, PropertyFlags::Animated, flags.animated);
    MatchFlag(property, PropertyFlags::Hidden, flags.hidden);
}

// After the value of a user-defined property: its bounds, or its enum labels.
void ReadLimits(FieldFile& file, const PropertyRef& property, PropertyTypeCode base)
{
    switch (base)
    {
    case TypeCode::Byte:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextSByte);
        break;
    case TypeCode::UByte:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextUByte);
        break;
    case TypeCode::Short:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextShort);
        break;
    case TypeCode::UShort:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextUShort);
        break;
    case TypeCode::UInteger:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextUInt);
        break;
    case TypeCode::LongLong:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextInt64);
        break;
    case TypeCode::ULongLong:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextUInt64);
        break;
    case TypeCode::Bool:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextBool);
        break;
    case TypeCode::Integer:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextInt);
        break;
    case TypeCode::Double:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextDouble);
        break;
    case TypeCode::Half:
    case TypeCode::Float:
        ReadPropertyRecordBounds(file, property, &FieldFile::NextFloat);
        break;
    case TypeCode::Enum:
    case TypeCode::StringList:
        ReadPropertyRecordEnumLabels(file, property);
        break;
    default:
        break;
    }
}

// A blob's bytes come in "BinaryData" chunks nested in the record, after its byte size.
void ReadBlob(FieldFile& file, const PropertyRef& property, KitStatus& status)
{
    int32_t size = file.NextInt();
    if (size <= 0)
        return;
    BlobDataSink sink;
    if (ReadBinaryDataChunks(file, size, sink, status))
        property.WriteTyped(&sink.Blob(), TypeCode::Blob, true);
}

} // namespace

bool Fbx6Reader::ReadPropertiesWithProgress(FbxObject* object, bool readNRecords)
{
    if (object)
        ProgressStep(object->ReadName());
    return ReadPropertyBlock(object, readNRecords);
}

bool Fbx6Reader::ReadPropertyBlock(FbxObject* object, bool readNRecords)
{
    FieldFile& file = *file_;
    bool labelled = file.SelectField("Properties70");
    if (!labelled && !file.SelectField("Properties60"))
        return false;
    if (!object || !file.EnterChildren())
    {
        file.ReleaseField();
        return true;
    }
    FbxNode* node = ObjectCast<FbxNode>(object);
    FbxNodeAttribute* attribute = node ? node->DefaultNodeAttribute() : nullptr;
    int count = file.RecordCountOf("Property");
    {
        PropertyIndexBatchScope batch(*object);
        for (int i = 0; i < count; ++i)
        {
            if (!file.SelectRecordOf("Property", i))
                continue;
            // The texts point into the level, which stays put while the record is read.
            const char* name = file.NextString();
            const char* typeName = file.NextString();
            const char* label = labelled ? file.NextString() : "";
            const char* flagText = file.NextString();
            bool attributeOnly = std::strchr(flagText, 'N') != nullptr;
            const DataTypeRef labelType = *label ? dataTypes_.Find(label) : DataTypeRef();
            const DataTypeRef namedType = dataTypes_.Find(typeName);
            const DataTypeRef type = labelType.IsNull() ? namedType : labelType;
            if ((attributeOnly && !readNRecords) || type.IsNull())
            {
                file.ReleaseField();
                continue;
            }

            FbxObject* target = attributeOnly && attribute ? attribute : object;
            PropertyRef property = target->FindPropertyByPath(name, true);
            if (!property.Exists() && !attributeOnly && attribute)
                property = attribute->FindPropertyByPath(name, true);
            if (!property.Exists())
                property = FindOrCreate(*target, name, type);
            if (property.Exists())
            {
                PropertyRecordFlags flags = PropertyRecordFlags::Parse(flagText);
                MatchFlags(property, flags);
                PropertyTypeCode base = property.DataType().BaseType();
                bool valued = !PropertyRecordCarriesNoValue(type);
                const int firstValue = file.ValueCount() - file.ValuesLeft();
                if (valued && base == TypeCode::Blob)
                    ReadBlob(file, property, *Status());
                else if (valued)
                    ReadPropertyRecordValue(file, property, base);
                if (flags.userDefined)
                    ReadLimits(file, property, base);
                // How many values the record holds is what its own types say, whatever the
                // property it lands on holds: a four-component colour into a colour is sound.
                // A name that gives no type declares nothing (base type 0, no values).
                const PropertyTypeCode declared[] = {namedType.BaseType(), labelType.BaseType()};
                if (valued &&
                    DecimalCommaNumbers::RecordHolds(file, firstValue, declared, flags.userDefined))
                    RefuseDecimalCommas(name);
            }
            file.ReleaseField();
        }
    }
    file.LeaveChildren();
    file.ReleaseField();
    return true;
}

void Fbx6Reader::RefuseDecimalCommas(const char* propertyName)
{
    if (decimalCommas_.IsSuccess())
        decimalCommas_.SetFormatted(KitStatus::InvalidFile,
                                    "Numbers written with decimal commas are unreadable "
                                    "(property \"%s\")",
                                    propertyName);
}

bool Fbx6Reader::ReadDocumentObject(FbxDocument& document)
{
    file_->IntOf("Version", 100);
    return ReadPropertiesWithProgress(&document, true);
}

bool Fbx6Reader::ReadCollection(FbxCollection& collection)
{
    file_->IntOf("Version", 100);
    return ReadPropertiesWithProgress(&collection, true);
}

} // namespace kit
