#pragma once
// The root node of a scene: hands out node and component ids (replicated ones counting up
// from 1, local ones from 0x01000000; the scene itself takes node id 1) and records the
// next free ids among its attributes. Its binary form starts with the file id "USCN".
// Node::SaveXML on a scene writes root element "node"; Scene::SaveXML writes "scene".

#include "engine/Node.h"

#include <unordered_map>

namespace Urho3D
{

class Scene : public Node
{
    URHO3D_OBJECT(Scene, Node)

public:
    explicit Scene(Context* context);
    ~Scene() override;

    static void RegisterObject(Context* context);

    bool Save(Serializer& dest) const override;
    using Node::SaveXML;
    bool SaveXML(Serializer& dest, const String& indentation = "\t") const;

    void SetTimeScale(float scale) { timeScale_ = scale; }
    float GetTimeScale() const { return timeScale_; }
    void SetSmoothingConstant(float constant) { smoothingConstant_ = constant; }
    float GetSmoothingConstant() const { return smoothingConstant_; }
    void SetSnapThreshold(float threshold) { snapThreshold_ = threshold; }
    float GetSnapThreshold() const { return snapThreshold_; }
    void SetElapsedTime(float time) { elapsedTime_ = time; }
    float GetElapsedTime() const { return elapsedTime_; }
    void SetVarNamesAttr(const String& names) { varNames_ = names; }
    const String& GetVarNamesAttr() const { return varNames_; }

    // The next ids to be tried; attributes "Next Replicated Node ID" and so on.
    unsigned GetNextReplicatedNodeID() const { return replicatedNodeID_; }
    void SetNextReplicatedNodeID(unsigned id) { replicatedNodeID_ = id; }
    unsigned GetNextReplicatedComponentID() const { return replicatedComponentID_; }
    void SetNextReplicatedComponentID(unsigned id) { replicatedComponentID_ = id; }
    unsigned GetNextLocalNodeID() const { return localNodeID_; }
    void SetNextLocalNodeID(unsigned id) { localNodeID_ = id; }
    unsigned GetNextLocalComponentID() const { return localComponentID_; }
    void SetNextLocalComponentID(unsigned id) { localComponentID_ = id; }

    Node* GetNode(unsigned id) const;
    Component* GetComponent(unsigned id) const;
    using Node::GetComponent;

private:
    friend class Node;

    // Gives the node, then its components, then its descendants ids, depth first.
    void NodeAdded(Node* node, CreateMode mode);
    // Takes the node's subtree out of the scene: ids back to 0, no scene.
    void NodeRemoved(Node* node);
    void ComponentAdded(Component* component, CreateMode mode, unsigned id);
    unsigned GetFreeNodeID(CreateMode mode);
    unsigned GetFreeComponentID(CreateMode mode);

    float timeScale_ = 1.0f;
    float smoothingConstant_ = 50.0f;
    float snapThreshold_ = 5.0f;
    float elapsedTime_ = 0.0f;
    String varNames_;
    unsigned replicatedNodeID_;
    unsigned replicatedComponentID_;
    unsigned localNodeID_;
    unsigned localComponentID_;
    std::unordered_map<unsigned, Node*> nodes_;
    std::unordered_map<unsigned, Component*> components_;
};

// Registers the scene model's types (Node, Scene) and the animation resources
// (ObjectAnimation, ValueAnimation) with the context.
void RegisterSceneLibrary(Context* context);

} // namespace Urho3D
