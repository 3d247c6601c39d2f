/*
 * Builds the node tree and writes it out. AddChild, RemoveChild and CreateComponent keep parent
 * links, child lists and component lists in step, and report a node or component entering or
 * leaving a scene to that scene through NodeAdded, NodeRemoved and ComponentAdded. Destruction,
 * recursive name lookup, the ancestor check, the binary save, the element save and the streamed
 * XML text all walk the tree with an explicit stack or list instead of recursion, and they visit
 * children in order. The binary and element saves share per-node head helpers. Animation track
 * paths are resolved by stepping through children by index or name and then picking a component.
 */
#include "engine/Node.h"

#include "engine/Context.h"
#include "engine/Scene.h"
#include "engine/StringUtils.h"
#include "engine/VectorBuffer.h"
#include "engine/XMLElement.h"
#include "engine/XMLTextWriter.h"

#include <algorithm>
#include <cctype>

namespace Urho3D
{

Node::Node(Context* context) : Animatable(context) {}

Node::~Node()
{
    // A component still referenced elsewhere survives the node, so its back pointer is cleared
    // before the node goes away.
    for (const SharedPtr<Component>& component : components_)
        component->node_ = nullptr;
    // Children are released one level at a time from an explicit list, so that a deep
    // chain of nodes does not nest destructor calls.
    Vector<SharedPtr<Node>> pending = std::move(children_);
    // Each direct child loses its parent link before anything is released, so a child kept alive
    // by another reference is left detached instead of pointing at this dead node.
    for (const SharedPtr<Node>& child : pending)
        child->parent_ = nullptr;
    while (!pending.empty())
    {
        SharedPtr<Node> node = std::move(pending.back());
        pending.pop_back();
        // A count of one means the popped copy is the only owner, so the node dies at the end of
        // this iteration; its children are moved out first so its own destructor finds none. A
        // node shared elsewhere keeps its whole subtree.
        if (node.Refs() == 1)
        {
            for (SharedPtr<Node>& grandChild : node->children_)
            {
                grandChild->parent_ = nullptr;
                pending.push_back(std::move(grandChild));
            }
            node->children_.clear();
        }
    }
}

void Node::RegisterObject(Context* context)
{
    context->RegisterFactory<Node>();
    // Each attribute goes through the getter and setter named beside it, with its default last;
    // these defaults match the member initialisers in Node.h, such as enabled true and scale 1.
    context->RegisterAttribute<Node>(
        AccessorAttribute(VAR_BOOL, "Is Enabled", &Node::IsEnabled, &Node::SetEnabled, true));
    context->RegisterAttribute<Node>(
        AccessorAttribute(VAR_STRING, "Name", &Node::GetName, &Node::SetName, String()));
    context->RegisterAttribute<Node>(AccessorAttribute(VAR_STRINGVECTOR, "Tags", &Node::GetTags,
                                                       &Node::SetTags, StringVector()));
    context->RegisterAttribute<Node>(AccessorAttribute(VAR_VECTOR3, "Position", &Node::GetPosition,
                                                       &Node::SetPosition, Vector3()));
    context->RegisterAttribute<Node>(AccessorAttribute(
        VAR_QUATERNION, "Rotation", &Node::GetRotation, &Node::SetRotation, Quaternion()));
    context->RegisterAttribute<Node>(AccessorAttribute(VAR_VECTOR3, "Scale", &Node::GetScale,
                                                       &Node::SetScale, Vector3(1.0f, 1.0f, 1.0f)));
    context->RegisterAttribute<Node>(AccessorAttribute(VAR_VARIANTMAP, "Variables", &Node::GetVars,
                                                       &Node::SetVars, VariantMap()));
}

void Node::SetScale(const Vector3& scale)
{
    // A zero scale would make the transform singular.
    const auto nonZero = [](float value) { return value == 0.0f ? 0.000001f : value; };
    // Each axis is checked on its own: (0, 2, -0) becomes (1e-6, 2, 1e-6), because -0.0 compares
    // equal to 0.0.
    scale_ = Vector3(nonZero(scale.x_), nonZero(scale.y_), nonZero(scale.z_));
}

void Node::SetParent(Node* parent)
{
    // AddChild already detaches the node from any old parent, so only the null case needs
    // RemoveChild; null with no current parent does nothing.
    if (parent)
        parent->AddChild(this);
    else if (parent_)
        parent_->RemoveChild(this);
}

void Node::AddChild(Node* node, CreateMode mode)
{
    // These are refused with no change: null, a node already under this one (so re-adding never
    // puts it in children_ twice), and any Scene.
    if (!node || node->parent_ == this || node->IsInstanceOf<Scene>())
        return;
    // Only a node with children can be one of our ancestors; a fresh child skips the walk.
    if (!node->children_.empty())
    {
        // Walks up from this node; finding the candidate among the ancestors means adding it would
        // create a cycle.
        for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent_)
        {
            if (ancestor == node)
                return;
        }
    }
    // Holds a reference while the node is unlinked from its old parent, whose list may be its only
    // owner.
    SharedPtr<Node> keep(node);
    // A move inside one scene is not an entry: the subtree keeps its ids.
    const bool sameScene = scene_ && node->scene_ == scene_;
    if (Node* oldParent = node->parent_)
    {
        // Inside one scene the entry is erased directly, which skips RemoveChild and so
        // NodeRemoved. Otherwise RemoveChild reports the exit to the node's old scene before
        // NodeAdded reports the entry here.
        if (sameScene)
            oldParent->children_.erase(
                std::find(oldParent->children_.begin(), oldParent->children_.end(), node));
        else
            oldParent->RemoveChild(node);
    }
    children_.push_back(keep);
    node->parent_ = this;
    // NodeAdded runs after the link is made, so the scene already sees the node under its new
    // parent.
    if (scene_ && !sameScene)
        scene_->NodeAdded(node, mode);
}

void Node::RemoveChild(Node* node)
{
    const auto found = std::find(children_.begin(), children_.end(), node);
    if (found == children_.end())
        return;
    // keep holds the node until NodeRemoved returns; parent_ is already null then. When keep goes
    // out of scope, the node is destroyed if nothing else owns it.
    SharedPtr<Node> keep(node);
    children_.erase(found);
    node->parent_ = nullptr;
    if (node->scene_)
        node->scene_->NodeRemoved(node);
}

Node* Node::CreateChild(const String& name, CreateMode mode)
{
    // The local SharedPtr owns the new node until AddChild stores it. The returned raw pointer
    // stays valid because children_ then holds a reference.
    SharedPtr<Node> child(new Node(context_));
    child->SetName(name);
    AddChild(child, mode);
    return child;
}

Component* Node::CreateComponent(StringHash type, CreateMode mode, unsigned id)
{
    // Whatever CreateObject returns is tested by DynamicCast, which also turns null into null; an
    // object that is not a Component is released when object leaves scope.
    SharedPtr<Object> object = context_->CreateObject(type);
    Component* component = DynamicCast<Component>(object.Get());
    if (!component)
        return nullptr;
    // The component is stored and linked before the scene registers it with mode and id, and
    // OnNodeSet runs last, so it sees both its node and any scene registration.
    components_.push_back(SharedPtr<Component>(component));
    component->node_ = this;
    if (scene_)
        scene_->ComponentAdded(component, mode, id);
    component->OnNodeSet(this);
    return component;
}

namespace
{

bool IsNumber(const String& text)
{
    // Digits only: "12" passes, while "", "-1" and "1.5" fail. The cast keeps isdigit defined for
    // bytes above 127.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

} // namespace

Node* Node::GetChild(const String& name, bool recursive) const
{
    if (!recursive)
    {
        for (const SharedPtr<Node>& child : children_)
        {
            if (child->name_ == name)
                return child;
        }
        return nullptr;
    }
    // Depth first with an explicit stack: node trees come from input files and may be deep.
    Vector<Node*> pending;
    // Children are pushed last-first so that the first child is popped first. For A (with child B)
    // followed by C, the visit order is A, B, C.
    for (auto child = children_.rbegin(); child != children_.rend(); ++child)
        pending.push_back(child->Get());
    while (!pending.empty())
    {
        Node* node = pending.back();
        pending.pop_back();
        if (node->name_ == name)
            return node;
        for (auto child = node->children_.rbegin(); child != node->children_.rend(); ++child)
            pending.push_back(child->Get());
    }
    return nullptr;
}

Animatable* Node::FindAttributeAnimationTarget(const String& name, String& outName)
{
    // Fewer than two parts means a plain attribute name, which is left to Animatable.
    const StringVector parts = SplitText(name, '/');
    if (parts.size() < 2)
        return Animatable::FindAttributeAnimationTarget(name, outName);
    Node* node = this;
    Animatable* target = this;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    {
        const String& part = parts[i];
        // text is the part without its lead character; an empty text, as in a bare "#", makes the
        // part fail.
        const String text = part.substr(1);
        if (part[0] == '#' && !text.empty())
        {
            // A digits-only step is always a direct child index and never a name: "#12" is the
            // thirteenth child even if some descendant is named "12". Any other text is a
            // depth-first name search over all descendants.
            node = IsNumber(text) ? node->GetChild(ToUInt(text)) : node->GetChild(text, true);
            target = node;
        }
        else if (part[0] == '@' && i + 2 == parts.size() && !text.empty())
        {
            // "@Type" is the first component of the type, "@Type#n" the n-th.
            const std::size_t hash = text.find('#');
            // This branch is reached only for the part just before the attribute name, so no step
            // can follow a component. The type hash comes from the text before any '#'.
            const StringHash type(text.substr(0, hash));
            const String number = hash == String::npos ? "0" : text.substr(hash + 1);
            if (!IsNumber(number))
                return nullptr;
            // index counts matches down. For "@Octree#1" the first Octree takes index from 1 to 0,
            // and the second one matches at 0. Too few matches leave target null, and the lookup
            // fails.
            unsigned index = ToUInt(number);
            target = nullptr;
            for (const SharedPtr<Component>& component : node->components_)
            {
                if (component->GetType() == type && index-- == 0)
                {
                    target = component;
                    break;
                }
            }
        }
        else
            return nullptr;
        // A failed step ends the lookup with null and leaves outName untouched.
        if (!target)
            return nullptr;
    }
    // Example: "#0/@Octree/Number of Levels" gives the first Octree of child 0 and sets outName to
    // "Number of Levels".
    outName = parts.back();
    return target;
}

Component* Node::GetComponent(StringHash type) const
{
    // Compares the exact registered type, so a component of a derived class does not match its
    // base type here, unlike IsInstanceOf.
    for (const SharedPtr<Component>& component : components_)
    {
        if (component->GetType() == type)
            return component;
    }
    return nullptr;
}

bool Node::SaveRecordHead(Serializer& dest) const
{
    // && skips the attributes if the id write fails. After this, &= keeps writing the rest, but
    // any failure stays in ok.
    bool ok = dest.WriteUInt(id_) && Serializable::Save(dest);
    ok &= dest.WriteVLE(static_cast<unsigned>(components_.size()));
    // Each component is first saved into one reused buffer so that its byte length can be written
    // before its bytes.
    VectorBuffer record;
    for (const SharedPtr<Component>& component : components_)
    {
        record.Clear();
        ok &= component->Save(record);
        ok &= dest.WriteVLE(static_cast<unsigned>(record.GetSize()));
        ok &= dest.Write(record.GetData(), record.GetSize()) == record.GetSize();
    }
    // Only the count is written here; the child records themselves follow from Save's walk.
    ok &= dest.WriteVLE(static_cast<unsigned>(children_.size()));
    return ok;
}

bool Node::Save(Serializer& dest) const
{
    // Depth first, each node's record followed by its children's, in child order.
    bool ok = true;
    Vector<const Node*> pending{this};
    while (!pending.empty())
    {
        const Node* node = pending.back();
        pending.pop_back();
        ok &= node->SaveRecordHead(dest);
        // Children are pushed in reverse so they pop in order, and each child's whole subtree is
        // emitted before its next sibling. For root R with leaves A and B the stream is R, A, B,
        // and R's child count tells how many subtree records belong to it.
        for (auto child = node->children_.rbegin(); child != node->children_.rend(); ++child)
            pending.push_back(child->Get());
    }
    return ok;
}

bool Node::SaveXMLHead(XMLElement& dest) const
{
    bool ok = dest.SetUInt("id", id_) && Serializable::SaveXML(dest);
    // Component elements are appended after the attributes, so they come before the "node"
    // children that SaveXML adds afterwards.
    for (const SharedPtr<Component>& component : components_)
    {
        XMLElement element = dest.CreateChild("component");
        ok &= component->SaveXML(element);
    }
    return ok;
}

bool Node::SaveXML(XMLElement& dest) const
{
    // A null destination fails at once; otherwise failures add up in ok while writing goes on.
    if (dest.IsNull())
        return false;
    bool ok = true;
    Vector<std::pair<const Node*, XMLElement>> pending{{this, dest}};
    while (!pending.empty())
    {
        auto [node, element] = pending.back();
        pending.pop_back();
        ok &= node->SaveXMLHead(element);
        // Child elements are created here, in order, so their place does not depend on
        // when they are filled.
        const std::size_t first = pending.size();
        for (const SharedPtr<Node>& child : node->children_)
            pending.emplace_back(child.Get(), element.CreateChild("node"));
        // Only the newly pushed range is reversed. With children A, B and C the stack tail becomes
        // C, B, A, so A's subtree is filled first.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    }
    return ok;
}

bool Node::SaveXML(Serializer& dest, const String& indentation) const
{
    return SaveXMLDocument(dest, "node", indentation);
}

bool Node::WriteXMLHead(XMLTextWriter& xml, const char* name) const
{
    xml.StartTag(name);
    xml.Attribute("id", UIntToText(id_));
    bool contentOpen = false;
    // WriteXMLAttributes may open the content itself, since it takes contentOpen by reference.
    // Components open it only if it is still closed, so this method opens it at most once.
    WriteXMLAttributes(xml, contentOpen);
    for (const SharedPtr<Component>& component : components_)
    {
        if (!contentOpen)
        {
            xml.OpenContent();
            contentOpen = true;
        }
        component->WriteXML(xml);
    }
    // The caller uses this result to choose between an end tag and closing an empty element.
    return contentOpen;
}

bool Node::SaveXMLDocument(Serializer& dest, const String& rootName,
                           const String& indentation) const
{
    // Written as the nodes are walked: a document of a whole scene costs far more than its text.
    XMLTextWriter xml(dest, indentation);
    // The nodes whose elements are open, each with the index of its next child to write.
    Vector<std::pair<const Node*, std::size_t>> open;
    // Evaluated at each use. While the stack is empty, the element being started or closed is the
    // root, so after the root's entry is popped its end tag also uses rootName.
    const auto elementName = [&] { return open.empty() ? rootName.c_str() : "node"; };
    const Node* node = this;
    for (;;)
    {
        // A node with children stays open with next index 0. A leaf is closed at once, as an empty
        // element when nothing opened its content.
        const bool contentOpen = node->WriteXMLHead(xml, elementName());
        if (!node->children_.empty())
        {
            if (!contentOpen)
                xml.OpenContent();
            open.emplace_back(node, 0);
        }
        else if (contentOpen)
            xml.EndTag(elementName());
        else
            xml.EndEmptyElement();
        // Closes every open node whose children are all written. For root R with leaves A and B: R
        // opens, A is written and next becomes 1, B is written and next becomes 2, then R's entry
        // is popped and its end tag ends the document.
        while (!open.empty() && open.back().second == open.back().first->children_.size())
        {
            open.pop_back();
            xml.EndTag(elementName());
        }
        if (open.empty())
            return xml.Finish();
        auto& [parent, next] = open.back();
        // next advances through the reference, so the stacked entry remembers which sibling comes
        // next.
        node = parent->children_[next++];
    }
}

} // namespace Urho3D
