#include "converter/SettingsFile.h"

#include "converter/AnimationExport.h"
#include "converter/FbxImporterException.h"
#include "converter/RunGlobals.h"
#include "converter/UrhoNodeLink.h"
#include "engine/ResourceCache.h"
#include "engine/XMLFile.h"
#include "scene/FbxNode.h"
#include "scene/FbxScene.h"

using namespace Urho3D;
using namespace kit;

namespace
{

// Whether resource names that the entries give may be looked up relative to the working
// directory, for as long as the entries apply.
class WorkingDirectorySearch
{
public:
    explicit WorkingDirectorySearch(bool enable)
        : cache_(Globals().context->GetSubsystem<ResourceCache>())
    {
        if (!cache_)
            return;
        before_ = cache_->GetSearchWorkingDirectory();
        cache_->SetSearchWorkingDirectory(enable);
    }
    ~WorkingDirectorySearch()
    {
        if (cache_)
            cache_->SetSearchWorkingDirectory(before_);
    }
    WorkingDirectorySearch(const WorkingDirectorySearch&) = delete;
    WorkingDirectorySearch& operator=(const WorkingDirectorySearch&) = delete;

private:
    ResourceCache* cache_;
    bool before_ = false;
};

} // namespace

void ApplyUserProperties(FbxScene* scene, const ConversionOptions& options)
{
    // Whoever made the input wrote these texts: the resources they name are this run's own or
    // the shipped data's, never files of the machine that converts.
    const WorkingDirectorySearch search(false);
    const int count = scene->CountNodes();
    for (int i = 0; i < count; ++i)
    {
        FbxNode* fbxNode = scene->NodeAt(i);
        Node* node = UrhoNodeOf(fbxNode);
        if (!node)
            continue;
        const PropertyRef property = fbxNode->LookupProperty("UDP3DSMAX", true);
        if (!property.Exists())
            continue;
        const KitString text = property.ValueAsString();
        if (text.IsEmptyText())
            continue;
        // The text comes from the input file: parsed without DTDs or entity expansion.
        SharedPtr<XMLFile> document(new XMLFile(Globals().context));
        if (!document->FromString(String(text.ConstChars(), text.Length())))
            continue;
        for (XMLElement entry = document->GetRoot(); entry; entry = entry.GetNext())
            ApplySettingsEntry(node, fbxNode, entry, options);
    }
}

void ApplySettingsFile(FbxScene* scene, const XMLElement& root, const ConversionOptions& options)
{
    if (root.IsNull())
        return;
    // The user's own file: a resource it names may also lie in the working directory.
    const WorkingDirectorySearch search(true);
    for (XMLElement entry = root.GetChild(); entry; entry = entry.GetNext())
    {
        const String name = entry.GetAttribute("node");
        FbxNode* fbxNode = name.empty() ? scene->RootNodeOf() : scene->FindNodeNamed(name.c_str());
        Node* node = UrhoNodeOf(fbxNode);
        if (!node)
            throw FbxImporterException("Can't appy settings file to node '" + name + "'");
        ApplySettingsEntry(node, fbxNode, entry, options);
    }
}

void ApplySettingsEntry(Node* node, FbxNode* fbxNode, const XMLElement& entry,
                        const ConversionOptions& options)
{
    const String kind = entry.GetName();
    if (kind == "animation" && options.useSettings)
        AddAnimationFromDesc(node, fbxNode, AnimationDesc(entry, node->GetName()));
    if (kind == "component")
        AddComponentFromXml(node, entry);
}

void AddComponentFromXml(Node* node, const XMLElement& entry)
{
    const String type = entry.GetAttribute("type");
    Component* component = node->CreateComponent(StringHash(type));
    // The type's closing quote runs straight into "for": the texts are kept as users know them.
    if (!component)
        throw FbxImporterException("Can't create component '" + type + "'" + "for node '" +
                                   node->GetName() + "'");
    if (!component->LoadXML(entry))
        throw FbxImporterException("Can't load component '" + type + "'" + "for node '" +
                                   node->GetName() + "'");
}
