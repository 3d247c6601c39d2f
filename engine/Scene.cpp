/*
 * Keeps a scene's ID registry. Nodes and components are numbered from two ranges, replicated 0x1
 * to 0xFFFFFF and local 0x01000000 to 0xFFFFFFFF, each range with its own counter for nodes and
 * for components. NodeAdded walks a subtree, giving each node and component an ID and recording it
 * in nodes_ and components_. NodeRemoved clears the same entries and pointers, both on detach and
 * from the destructor. GetNode and GetComponent look IDs up in those maps.
 */
#include "engine/Scene.h"

#include "engine/Context.h"
#include "engine/ObjectAnimation.h"
#include "engine/Serializer.h"

namespace Urho3D
{

namespace
{

constexpr unsigned firstReplicatedID = 0x1;
constexpr unsigned lastReplicatedID = 0xFFFFFF;
constexpr unsigned firstLocalID = 0x01000000;
constexpr unsigned lastLocalID = 0xFFFFFFFF;

// Returns the counter's value and advances it, wrapping within its range.
unsigned TakeID(unsigned& counter, CreateMode mode)
{
    const unsigned id = counter;
    // Wraps to the start of its own range: a local counter at 0xFFFFFFFF returns that value and
    // resets to 0x01000000.
    if (mode == LOCAL)
        counter = counter < lastLocalID ? counter + 1 : firstLocalID;
    else
        counter = counter < lastReplicatedID ? counter + 1 : firstReplicatedID;
    return id;
}

} // namespace

Scene::Scene(Context* context)
    : Node(context), replicatedNodeID_(firstReplicatedID),
      replicatedComponentID_(firstReplicatedID), localNodeID_(firstLocalID),
      localComponentID_(firstLocalID)
{
    // The scene registers itself, and with empty maps and the counter at 1, its ID is 1.
    NodeAdded(this, REPLICATED);
}

Scene::~Scene()
{
    // Nodes that outlive the scene (held elsewhere) must not point back at it.
    for (const SharedPtr<Node>& child : GetChildren())
        NodeRemoved(child);
}

// Registers Name and Variables with Node's accessors alongside the scene settings and the four ID
// counters, each with its start value as the default.
void Scene::RegisterObject(Context* context)
{
    context->RegisterFactory<Scene>();
    context->RegisterAttribute<Scene>(
        AccessorAttribute(VAR_STRING, "Name", &Node::GetName, &Node::SetName, String()));
    context->RegisterAttribute<Scene>(AccessorAttribute(
        VAR_FLOAT, "Time Scale", &Scene::GetTimeScale, &Scene::SetTimeScale, 1.0f));
    context->RegisterAttribute<Scene>(AccessorAttribute(VAR_FLOAT, "Smoothing Constant",
                                                        &Scene::GetSmoothingConstant,
                                                        &Scene::SetSmoothingConstant, 50.0f));
    context->RegisterAttribute<Scene>(AccessorAttribute(
        VAR_FLOAT, "Snap Threshold", &Scene::GetSnapThreshold, &Scene::SetSnapThreshold, 5.0f));
    context->RegisterAttribute<Scene>(AccessorAttribute(
        VAR_FLOAT, "Elapsed Time", &Scene::GetElapsedTime, &Scene::SetElapsedTime, 0.0f));
    context->RegisterAttribute<Scene>(
        AccessorAttribute(VAR_INT, "Next Replicated Node ID", &Scene::GetNextReplicatedNodeID,
                          &Scene::SetNextReplicatedNodeID, firstReplicatedID));
    context->RegisterAttribute<Scene>(AccessorAttribute(
        VAR_INT, "Next Replicated Component ID", &Scene::GetNextReplicatedComponentID,
        &Scene::SetNextReplicatedComponentID, firstReplicatedID));
    context->RegisterAttribute<Scene>(AccessorAttribute(VAR_INT, "Next Local Node ID",
                                                        &Scene::GetNextLocalNodeID,
                                                        &Scene::SetNextLocalNodeID, firstLocalID));
    context->RegisterAttribute<Scene>(
        AccessorAttribute(VAR_INT, "Next Local Component ID", &Scene::GetNextLocalComponentID,
                          &Scene::SetNextLocalComponentID, firstLocalID));
    context->RegisterAttribute<Scene>(AccessorAttribute(VAR_VARIANTMAP, "Variables", &Node::GetVars,
                                                        &Node::SetVars, VariantMap()));
    context->RegisterAttribute<Scene>(AccessorAttribute(
        VAR_STRING, "Variable Names", &Scene::GetVarNamesAttr, &Scene::SetVarNamesAttr, String()));
}

bool Scene::Save(Serializer& dest) const
{
    // The "USCN" file ID is written before the node data, and a failed write skips the rest.
    return dest.WriteFileID("USCN") && Node::Save(dest);
}

bool Scene::SaveXML(Serializer& dest, const String& indentation) const
{
    // The XML root element is "scene".
    return SaveXMLDocument(dest, "scene", indentation);
}

Node* Scene::GetNode(unsigned id) const
{
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : found->second;
}

Component* Scene::GetComponent(unsigned id) const
{
    const auto found = components_.find(id);
    return found == components_.end() ? nullptr : found->second;
}

void Scene::NodeAdded(Node* node, CreateMode mode)
{
    // An explicit stack instead of recursion, so deep hierarchies cannot overflow the call stack.
    Vector<Node*> pending{node};
    while (!pending.empty())
    {
        Node* current = pending.back();
        pending.pop_back();
        current->scene_ = this;
        // Any ID the node had before is replaced by a fresh one.
        current->id_ = GetFreeNodeID(mode);
        nodes_[current->id_] = current;
        for (const SharedPtr<Component>& component : current->components_)
            ComponentAdded(component, mode, 0);
        // Pushed in reverse so they pop in order: children A (with child C) and B are numbered A,
        // C, B.
        for (auto child = current->children_.rbegin(); child != current->children_.rend(); ++child)
            pending.push_back(child->Get());
    }
}

void Scene::NodeRemoved(Node* node)
{
    Vector<Node*> pending{node};
    while (!pending.empty())
    {
        Node* current = pending.back();
        pending.pop_back();
        // Order does not matter here; the walk only clears the scene's entries and the objects'
        // IDs and scene pointers.
        nodes_.erase(current->id_);
        current->id_ = 0;
        current->scene_ = nullptr;
        for (const SharedPtr<Component>& component : current->components_)
        {
            components_.erase(component->id_);
            component->id_ = 0;
        }
        for (const SharedPtr<Node>& child : current->children_)
            pending.push_back(child.Get());
    }
}

void Scene::ComponentAdded(Component* component, CreateMode mode, unsigned id)
{
    // A requested ID is kept unless it is zero or taken; asking for 5 while 5 is held takes the
    // next free one from the counter.
    if (!id || components_.count(id))
        id = GetFreeComponentID(mode);
    component->id_ = id;
    components_[id] = component;
}

unsigned Scene::GetFreeNodeID(CreateMode mode)
{
    unsigned& counter = mode == LOCAL ? localNodeID_ : replicatedNodeID_;
    // Skips IDs still in use and leaves the counter past the one returned; zero is never returned
    // even if the counter holds it.
    for (;;)
    {
        const unsigned id = TakeID(counter, mode);
        if (id && !nodes_.count(id))
            return id;
    }
}

unsigned Scene::GetFreeComponentID(CreateMode mode)
{
    unsigned& counter = mode == LOCAL ? localComponentID_ : replicatedComponentID_;
    for (;;)
    {
        const unsigned id = TakeID(counter, mode);
        if (id && !components_.count(id))
            return id;
    }
}

// Node's attributes are registered before Scene's, and the two animation types get factories only,
// with no attributes.
void RegisterSceneLibrary(Context* context)
{
    Node::RegisterObject(context);
    Scene::RegisterObject(context);
    context->RegisterFactory<ObjectAnimation>();
    context->RegisterFactory<ValueAnimation>();
}

} // namespace Urho3D
