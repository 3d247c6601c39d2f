#pragma once
// A handle to one node of an XMLFile; a null handle when the node does not exist. With an
// empty name, GetChild and GetNext step to the next node of any kind, so non-blank text
// between elements shows up as a node with an empty name and no attributes. Missing
// attributes read as empty text, so GetInt/GetFloat give 0 and GetBool false.

#include "engine/Ptr.h"
#include "engine/Variant.h"

namespace pugi
{
struct xml_node_struct;
}

namespace Urho3D
{

class XMLFile;

class XMLElement
{
public:
    XMLElement() = default;
    XMLElement(XMLFile* file, pugi::xml_node_struct* node);

    bool IsNull() const { return !node_ || fileRef_.Expired(); }
    bool NotNull() const { return !IsNull(); }
    explicit operator bool() const { return NotNull(); }

    String GetName() const;
    XMLElement GetChild(const String& name = String()) const;
    XMLElement GetNext(const String& name = String()) const;
    XMLElement GetParent() const;
    XMLElement CreateChild(const String& name);
    // The owning file; null once it is gone.
    XMLFile* GetFile() const { return fileRef_.Expired() ? nullptr : file_; }

    bool HasAttribute(const String& name) const;
    String GetAttribute(const String& name = String()) const;
    bool GetBool(const String& name) const;
    int GetInt(const String& name) const;
    unsigned GetUInt(const String& name) const;
    float GetFloat(const String& name) const;
    Color GetColor(const String& name) const;
    Vector3 GetVector3(const String& name) const;

    // Sets (or replaces in place) an attribute; new attributes go after existing ones.
    bool SetAttribute(const String& name, const String& value);
    bool SetBool(const String& name, bool value);
    bool SetInt(const String& name, int value);
    bool SetUInt(const String& name, unsigned value);
    bool SetFloat(const String& name, float value);
    bool SetColor(const String& name, const Color& value);
    bool SetVector3(const String& name, const Vector3& value);

    // "type" attribute with the type name, then the value as SetVariantValue writes it.
    bool SetVariant(const Variant& value);
    // The value in the engine's XML form: a "value" attribute, or child elements for
    // string vectors ("string"), variant vectors and maps ("variant").
    bool SetVariantValue(const Variant& value);
    bool SetResourceRef(const ResourceRef& value);
    bool SetResourceRefList(const ResourceRefList& value);
    bool SetStringVector(const StringVector& value);
    bool SetVariantVector(const VariantVector& value);
    bool SetVariantMap(const VariantMap& value);

    Variant GetVariant() const;
    Variant GetVariantValue(VariantType type) const;
    ResourceRef GetResourceRef() const;
    ResourceRefList GetResourceRefList() const;
    StringVector GetStringVector() const;
    VariantVector GetVariantVector() const;
    VariantMap GetVariantMap() const;

private:
    Variant GetVariantAtDepth(unsigned depth) const;
    Variant GetVariantValueAtDepth(VariantType type, unsigned depth) const;
    VariantVector GetVariantVectorAtDepth(unsigned depth) const;
    VariantMap GetVariantMapAtDepth(unsigned depth) const;

    // The file and a weak reference to it, since a handle must not keep the file alive.
    XMLFile* file_ = nullptr;
    WeakPtr<RefCounted> fileRef_;
    pugi::xml_node_struct* node_ = nullptr;
};

} // namespace Urho3D
