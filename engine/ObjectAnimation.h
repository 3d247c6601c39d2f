#pragma once
// A set of attribute animations (tracks) for one object, saved as the engine's
// "objectanimation" XML. A track name is an attribute name, or a path of "#child" steps
// ending in one ("#0/#2/Position"). Tracks keep the order in which they were first added;
// adding under an existing name replaces that track in place.

#include "engine/ValueAnimation.h"

#include <unordered_map>

namespace Urho3D
{

enum WrapMode
{
    WM_LOOP = 0,
    WM_ONCE,
    WM_CLAMP,
};

struct AttributeAnimationTrack
{
    String name_;
    SharedPtr<ValueAnimation> animation_;
    WrapMode wrapMode_;
    float speed_;
};

class ObjectAnimation : public Resource
{
    URHO3D_OBJECT(ObjectAnimation, Resource)

public:
    explicit ObjectAnimation(Context* context);

    // Reads the XML form; unknown wrap mode text reads as loop, a missing speed as 0. Track
    // names read with what XML cannot carry replaced by U+FFFD (see SafeText.h), so that a
    // later save and load keeps every track.
    bool BeginLoad(Deserializer& source) override;
    bool Save(Serializer& dest) const override;
    bool LoadXML(const XMLElement& source);
    bool SaveXML(XMLElement& dest) const;

    // A null animation is ignored.
    void AddAttributeAnimation(const String& name, ValueAnimation* animation,
                               WrapMode wrapMode = WM_LOOP, float speed = 1.0f);

    const Vector<AttributeAnimationTrack>& GetTracks() const { return tracks_; }
    // The track of that name, or null.
    const AttributeAnimationTrack* GetTrack(const String& name) const;

    static const char* GetWrapModeName(WrapMode mode);

private:
    Vector<AttributeAnimationTrack> tracks_;
    std::unordered_map<String, std::size_t> trackIndex_;
};

} // namespace Urho3D
