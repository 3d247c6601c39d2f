#pragma once
// Base of everything attached to a Node. A component belongs to at most one node and gets
// its id from the node's scene when it enters one (0 outside any scene). It is saved as a
// record: binary, the type hash, the id, then its attributes; XML, a "component" element
// with "type" and "id" and only the attributes that differ from their defaults.

#include "engine/Animatable.h"

namespace Urho3D
{

class Node;
class Scene;

class Component : public Animatable
{
    URHO3D_OBJECT(Component, Animatable)

public:
    explicit Component(Context* context) : Animatable(context) {}

    bool Save(Serializer& dest) const override;
    bool SaveXML(XMLElement& dest) const override;
    // The whole "component" element SaveXML(XMLElement&) fills, written through the writer.
    void WriteXML(XMLTextWriter& xml) const;

    unsigned GetID() const { return id_; }
    Node* GetNode() const { return node_; }
    Scene* GetScene() const;
    void SetEnabled(bool enable) { enabled_ = enable; }
    bool IsEnabled() const { return enabled_; }

protected:
    // Called after the component was attached to a node, or detached (null).
    virtual void OnNodeSet(Node* node);

private:
    friend class Node;
    friend class Scene;

    Node* node_ = nullptr;
    unsigned id_ = 0;
    bool enabled_ = true;
};

} // namespace Urho3D
