/*
 * Keeps tracks in a vector for their order and in a name-to-position map for lookup, and converts
 * them to and from the "objectanimation" XML through XMLFile. Loading reads each
 * "attributeanimation" element into a new ValueAnimation and adds it through the same path callers
 * use, so duplicate names collapse there.
 */
#include "engine/ObjectAnimation.h"

#include "engine/SafeText.h"
#include "engine/StringUtils.h"
#include "engine/XMLFile.h"

namespace Urho3D
{

namespace
{

// Indexed by WrapMode value, so the order must stay Loop, Once, Clamp.
const char* const wrapModeNames[] = {"Loop", "Once", "Clamp"};

} // namespace

ObjectAnimation::ObjectAnimation(Context* context) : Resource(context) {}

void ObjectAnimation::AddAttributeAnimation(const String& name, ValueAnimation* animation,
                                            WrapMode wrapMode, float speed)
{
    if (!animation)
        return;
    AttributeAnimationTrack track{name, SharedPtr<ValueAnimation>(animation), wrapMode, speed};
    // emplace inserts only a new name, recording the index that the push_back below will fill. An
    // existing name keeps its slot, and the track there is overwritten, so vector and map stay
    // consistent.
    auto [found, added] = trackIndex_.emplace(name, tracks_.size());
    if (added)
        tracks_.push_back(std::move(track));
    else
        tracks_[found->second] = std::move(track);
}

const AttributeAnimationTrack* ObjectAnimation::GetTrack(const String& name) const
{
    auto found = trackIndex_.find(name);
    return found != trackIndex_.end() ? &tracks_[found->second] : nullptr;
}

const char* ObjectAnimation::GetWrapModeName(WrapMode mode)
{
    // Any value outside the enum range is written as "Loop", which reads back as loop.
    return mode >= WM_LOOP && mode <= WM_CLAMP ? wrapModeNames[mode] : "Loop";
}

bool ObjectAnimation::BeginLoad(Deserializer& source)
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    if (!xml->Load(source))
        return false;
    return LoadXML(xml->GetRoot());
}

bool ObjectAnimation::Save(Serializer& dest) const
{
    SharedPtr<XMLFile> xml(new XMLFile(context_));
    XMLElement root = xml->CreateRoot("objectanimation");
    // When SaveXML fails, nothing is written to dest.
    return SaveXML(root) && xml->Save(dest, "\t");
}

bool ObjectAnimation::LoadXML(const XMLElement& source)
{
    if (source.IsNull())
        return false;
    // Clearing first makes a load replace the previous tracks instead of adding to them.
    tracks_.clear();
    trackIndex_.clear();
    for (XMLElement element = source.GetChild("attributeanimation"); element;
         element = element.GetNext("attributeanimation"))
    {
        SharedPtr<ValueAnimation> animation(new ValueAnimation(context_));
        animation->LoadXML(element);
        WrapMode wrapMode = WM_LOOP;
        const String wrapText = element.GetAttribute("wrapmode");
        for (int i = WM_LOOP; i <= WM_CLAMP; ++i)
        {
            // Case-insensitive, so "clamp" matches; text that names no mode keeps WM_LOOP.
            if (EqualsNoCase(wrapText, wrapModeNames[i]))
                wrapMode = static_cast<WrapMode>(i);
        }
        // A name is kept as a save writes it: two names that differ only in characters XML
        // cannot carry are one track already, as they would be once saved and read back.
        AddAttributeAnimation(XmlSafeText(element.GetAttribute("name")), animation, wrapMode,
                              element.GetFloat("speed"));
    }
    return true;
}

bool ObjectAnimation::SaveXML(XMLElement& dest) const
{
    bool ok = true;
    for (const AttributeAnimationTrack& track : tracks_)
    {
        XMLElement element = dest.CreateChild("attributeanimation");
        ok &= element.SetAttribute("name", track.name_);
        ok &= track.animation_->SaveXML(element);
        ok &= element.SetAttribute("wrapmode", GetWrapModeName(track.wrapMode_));
        ok &= element.SetFloat("speed", track.speed_);
    }
    return ok;
}

} // namespace Urho3D
