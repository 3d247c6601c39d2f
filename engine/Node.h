#pragma once
// A scene node: name, tags, local transform, variables, components and child nodes. Nodes
// own their children and components. A node entering a scene (directly or with its
// parent) gets the next free node id, and its components the next component ids, in
// depth-first order; outside any scene ids stay 0. Trees of any depth are saved and
// destroyed without recursion.

#include "engine/Component.h"

namespace Urho3D
{

class Scene;
class Serializer;

// Which id range a new node or component draws from.
enum CreateMode
{
    REPLICATED = 0,
    LOCAL = 1,
};

class Node : public Animatable
{
    URHO3D_OBJECT(Node, Animatable)

public:
    explicit Node(Context* context);
    ~Node() override;

    static void RegisterObject(Context* context);

    // Nodes write every attribute, defaults included.
    bool SaveDefaultAttributes() const override { return true; }
    // Binary node record: id, attributes, length-prefixed component records, children.
    bool Save(Serializer& dest) const override;
    // Fills the element: "id", attributes, then "component" and "node" children.
    bool SaveXML(XMLElement& dest) const override;
    // The node as an XML document with root element "node", indented per level: the text
    // SaveXML(XMLElement&) and XMLFile::Save give, written while walking the nodes. False when
    // any part did not reach the destination.
    bool SaveXML(Serializer& dest, const String& indentation = "\t") const;

    void SetName(const String& name) { name_ = name; }
    const String& GetName() const { return name_; }
    void SetEnabled(bool enable) { enabled_ = enable; }
    bool IsEnabled() const { return enabled_; }
    void SetTags(const StringVector& tags) { tags_ = tags; }
    const StringVector& GetTags() const { return tags_; }
    void SetPosition(const Vector3& position) { position_ = position; }
    const Vector3& GetPosition() const { return position_; }
    // Stored as given; rotations are not normalised.
    void SetRotation(const Quaternion& rotation) { rotation_ = rotation; }
    const Quaternion& GetRotation() const { return rotation_; }
    // A component that is exactly zero becomes 1e-6; negative scales stay.
    void SetScale(const Vector3& scale);
    const Vector3& GetScale() const { return scale_; }
    void SetVar(StringHash key, const Variant& value) { vars_[key] = value; }
    void SetVars(const VariantMap& vars) { vars_ = vars; }
    const VariantMap& GetVars() const { return vars_; }

    // Moves the node under the parent (null: detaches it). The local transform is kept.
    void SetParent(Node* parent);
    // Appends a child, detaching it from its old parent. A scene, this node or one of its
    // ancestors is refused. Ids are given on entering a scene; a move between nodes of the
    // same scene keeps them.
    void AddChild(Node* node, CreateMode mode = REPLICATED);
    void RemoveChild(Node* node);
    Node* CreateChild(const String& name = String(), CreateMode mode = REPLICATED);

    // A new component of a registered component type, or null.
    Component* CreateComponent(StringHash type, CreateMode mode = REPLICATED, unsigned id = 0);
    template <class T> T* CreateComponent(CreateMode mode = REPLICATED, unsigned id = 0)
    {
        return static_cast<T*>(CreateComponent(T::GetTypeStatic(), mode, id));
    }
    // The first component of exactly that type, or null.
    Component* GetComponent(StringHash type) const;
    template <class T> T* GetComponent() const
    {
        return static_cast<T*>(GetComponent(T::GetTypeStatic()));
    }
    const Vector<SharedPtr<Component>>& GetComponents() const { return components_; }

    // Resolves a track name: a single part is this node's own attribute; otherwise every
    // part but the last is "#" + a child index or "#" + a descendant's name, optionally
    // followed by "@Type" or "@Type#n" (the n-th component of that type, from 0); the last
    // part is the attribute name.
    Animatable* FindAttributeAnimationTarget(const String& name, String& outName) override;

    const Vector<SharedPtr<Node>>& GetChildren() const { return children_; }
    unsigned GetNumChildren() const { return static_cast<unsigned>(children_.size()); }
    Node* GetChild(unsigned index) const
    {
        return index < children_.size() ? children_[index].Get() : nullptr;
    }
    // The first node of that name among the children, or with recursive among all
    // descendants (depth first, children in order), or null.
    Node* GetChild(const String& name, bool recursive = false) const;
    Node* GetParent() const { return parent_; }
    Scene* GetScene() const { return scene_; }
    unsigned GetID() const { return id_; }

protected:
    bool SaveXMLDocument(Serializer& dest, const String& rootName, const String& indentation) const;

private:
    friend class Scene;

    // The node's own part of a record: id, attributes, components, child count.
    bool SaveRecordHead(Serializer& dest) const;
    // Fills one element with the node's id, attributes and components.
    bool SaveXMLHead(XMLElement& dest) const;
    // The same as text: the start tag, then attributes and components as its content; returns
    // whether the content was opened.
    bool WriteXMLHead(XMLTextWriter& xml, const char* name) const;

    String name_;
    StringVector tags_;
    Vector3 position_;
    Quaternion rotation_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    VariantMap vars_;
    bool enabled_ = true;
    unsigned id_ = 0;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Vector<SharedPtr<Node>> children_;
    Vector<SharedPtr<Component>> components_;
};

} // namespace Urho3D
