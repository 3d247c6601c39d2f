// "Properties70" blocks: one "P" record per property, with its name, data type, label, flags,
// value and, for a user-defined property, its limits or enumeration labels.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/BinaryDataSink.h"
#include "fileio/FieldFile.h"
#include "fileio/FieldRecord.h"
#include "fileio/PropertyIndexBatchScope.h"
#include "fileio/PropertyRecordFlags.h"
#include "fileio/PropertyRecordValue.h"
#include "foundation/KitStatus.h"
#include "foundation/ProgressReport.h"
#include "objects/DataTypeRegistry.h"
#include "objects/PropertyDefinition.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyNamePool.h"
#include "objects/PropertyRef.h"
#include "objects/PropertyStore.h"

#include <string_view>

namespace kit
{

namespace
{

// The record's type: the label when it names one, else the type name; null when neither does.
DataTypeRef RecordDataType(DataTypeNameCache& types, std::string_view typeName,
                           std::string_view label)
{
    if (!label.empty() && label[0] != '\0')
    {
        const DataTypeRef& byLabel = types.Find(label);
        if (!byLabel.IsNull())
            return byLabel;
    }
    return types.Find(typeName);
}

// The record's flags as the property flag word holds them.
constexpr uint32_t kRecordFlags = PropertyFlags::Animatable | PropertyFlags::UserDefined |
                                  PropertyFlags::Animated | PropertyFlags::Hidden |
                                  PropertyFlags::LockMask | PropertyFlags::MuteMask;

uint32_t RecordFlagBits(const PropertyRecordFlags& flags)
{
    return (flags.animatable ? uint32_t(PropertyFlags::Animatable) : 0) |
           (flags.userDefined ? uint32_t(PropertyFlags::UserDefined) : 0) |
           (flags.animated ? uint32_t(PropertyFlags::Animated) : 0) |
           (flags.hidden ? uint32_t(PropertyFlags::Hidden) : 0) | flags.lockBits | flags.muteBits;
}

// The property of the record's name, made when the object has none: a "|" in the name puts it
// under the existing property its first part names. A created property starts with every flag
// clear; it is marked as created and given the record's flags at once (*created set).
// The name ends at its first NUL, as the same text would as a C string.
PropertyRef FindOrCreate(const FbxObject& object, std::string_view name, const DataTypeRef& type,
                         uint32_t flagBits, bool* created)
{
    *created = false;
    // One walk finds the property or, when only its last name is missing, its parent.
    PropertyRef parent;
    PropertyRef property = object.RootProperty().FindChildByPath(name, true, &parent);
    if (property.Exists() || !parent.Exists())
        return property;
    name = name.substr(0, name.find('\0'));
    const size_t bar = name.rfind('|');
    // Pooled from the record's bytes: the walk just looked the same name up.
    const std::string_view childName = name.substr(bar == std::string_view::npos ? 0 : bar + 1);
    // No label is set: an unset label reads as the empty one.
    property =
        parent.CreatePooledChild(type, PropertyNamePool::Intern(childName.data(), childName.size()),
                                 PropertyFlags::CreatedWhileReading | flagBits);
    *created = property.Exists();
    return property;
}

// The record's flags on the property. Most already hold them (from the class or the template),
// so one look at the flag word settles them; otherwise each flag that differs is changed in
// turn, the word read again after each change (a change may move other flags).
void MatchFlags(const PropertyRef& property, uint32_t wanted)
{
    uint32_t word = property.FlagsWord();
    if ((word & kRecordFlags) == wanted)
        return;
    for (uint32_t bit : {uint32_t(PropertyFlags::Animatable), uint32_t(PropertyFlags::UserDefined),
                         uint32_t(PropertyFlags::Animated), uint32_t(PropertyFlags::Hidden)})
        if ((word & bit) != (wanted & bit))
        {
            property.ChangeFlag(bit, (wanted & bit) != 0);
            word = property.FlagsWord();
        }
    for (uint32_t mask : {uint32_t(PropertyFlags::LockMask), uint32_t(PropertyFlags::MuteMask)})
        if ((word & mask) != (wanted & mask))
        {
            property.ChangeFlag(mask, false);
            if (wanted & mask)
                property.ChangeFlag(wanted & mask, true);
            word = property.FlagsWord();
        }
}

// The base code of the property's data type (none without one), from the definition its
// look-up leads to: a definition keeps its type page's code.
PropertyTypeCode DataTypeCode(const PropertyRef& property)
{
    const PropertyDefinition* definition = property.Page()->DefinitionOf(property.Id());
    return definition && definition->typePage ? definition->baseCode : TypeCode::None;
}

template <class T> void Store(const PropertyRef& property, const T& value, PropertyTypeCode code)
{
    property.WriteTyped(&value, code, true);
}

// Reads the record's value by the property's base type and stores it.
void ReadValue(FieldFile& file, Fbx7ReaderImpl& reader, const PropertyRef& property,
               PropertyTypeCode base)
{
    if (base != TypeCode::Blob)
    {
        ReadPropertyRecordValue(file, property, base);
        return;
    }
    BlobDataSink sink;
    if (reader.ReadBinaryData(sink))
        Store(property, sink.Blob(), TypeCode::Blob);
}

// After the value of a user-defined property: its minimum and maximum, or its enum labels.
void ReadLimits(FieldFile& file, const PropertyRef& property, PropertyTypeCode base)
{
    switch (base)
    {
    case TypeCode::Byte: ReadPropertyRecordBounds(file, property, &FieldFile::NextSByte); break;
    case TypeCode::UByte: ReadPropertyRecordBounds(file, property, &FieldFile::NextUByte); break;
    case TypeCode::Short: ReadPropertyRecordBounds(file, property, &FieldFile::NextShort); break;
    case TypeCode::UShort: ReadPropertyRecordBounds(file, property, &FieldFile::NextUShort); break;
    case TypeCode::UInteger: ReadPropertyRecordBounds(file, property, &FieldFile::NextUInt); break;
    case TypeCode::LongLong: ReadPropertyRecordBounds(file, property, &FieldFile::NextInt64); break;
    case TypeCode::ULongLong: ReadPropertyRecordBounds(file, property, &FieldFile::NextUInt64); break;
    case TypeCode::Integer: ReadPropertyRecordBounds(file, property, &FieldFile::NextInt); break;
    case TypeCode::Half:
    case TypeCode::Bool:
    case TypeCode::Float:
    case TypeCode::Double: ReadPropertyRecordBounds(file, property, &FieldFile::NextDouble); break;
    case TypeCode::Enum:
    case TypeCode::StringList: ReadPropertyRecordEnumLabels(file, property); break;
    default: break;
    }
}

} // namespace

bool Fbx7ReaderImpl::ReadPropertiesWithProgress(FbxObject* object)
{
    if (object)
        ProgressStep(object->ReadName());
    return ReadProperties70(object);
}

bool Fbx7ReaderImpl::ReadProperties70(FbxObject* object)
{
    FieldFile& file = *file_;
    if (!object || !file.SelectField("Properties70"))
        return true;
    if (!file.EnterChildren())
    {
        file.ReleaseField();
        return true;
    }
    // The records' name is looked up once, not once per record.
    FieldEntry* records = file.EntryOf("P");
    const int count = records ? records->recordCount : 0;
    {
        PropertyIndexBatchScope batch(*object);
        for (int i = 0; i < count; ++i)
        {
            if (!file.SelectRecordIn(records, i))
                continue;
            // The texts point into the level, which stays put while the record is read: name,
            // type name, label and flags.
            std::string_view texts[4];
            file.NextStringViews(texts, 4);
            const std::string_view name = texts[0];
            const std::string_view typeName = texts[1];
            const std::string_view label = texts[2];
            PropertyRecordFlags flags = PropertyRecordFlags::Parse(texts[3]);
            DataTypeRef recordType = RecordDataType(dataTypes_, typeName, label);
            if (recordType.IsNull())
                continue;

            const uint32_t flagBits = RecordFlagBits(flags);
            bool created = false;
            PropertyRef property = FindOrCreate(*object, name, recordType, flagBits, &created);
            if (property.Exists())
            {
                if (!created)
                    MatchFlags(property, flagBits);
                PropertyTypeCode base = DataTypeCode(property);
                if (!PropertyRecordCarriesNoValue(recordType))
                    ReadValue(file, *this, property, base);
                if (flags.userDefined)
                    ReadLimits(file, property, base);
            }
            file.ReleaseField();
        }
    }
    file.LeaveChildren();
    file.ReleaseField();
    return true;
}

bool Fbx7ReaderImpl::ReadBinaryData(BinaryDataSink& sink)
{
    FieldFile& file = *file_;
    return ReadBinaryDataChunks(file, file.NextInt(), sink, *status_);
}

} // namespace kit
