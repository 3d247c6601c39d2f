// The document that holds one imported scene: the root node "RootNode" that every top-level
// node hangs under, the settings object "GlobalSettings", the animation evaluator
// "DerUriSceneEvaluator", the current animation stack, the settings of older files and the
// time warps their takes carry. Everything else a scene holds (nodes, attributes, materials,
// textures, poses, animation stacks ...) is a member: a source of the scene's root property.
// Members join through FbxCollection::JoinMember and leave through DropMember. The producer
// cameras of the camera settings live in the manager, outside the member list.
#pragma once

#include "foundation/SortedPointerMap.h"
#include "foundation/SortedStringMap.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectClass.h"
#include "scene/FbxGlobalSettings.h"
#include "scene/FbxNode.h"
#include "scene/LegacyLightSettings.h"

namespace kit
{

class FbxGeometry;
class FbxSurfaceMaterial;
class FbxTexture;
class FbxVideo;
class FbxPose;
class LegacyCameraSettings;

// The time-warp curves of one take of an older file. Scenes that copy each other share the
// entries; the last one to let go destroys it.
struct TimeWarpSet
{
    SortedPointerMap<> curves{20};
    int32_t references = 1;
};

class FbxScene : public ObjectClass<FbxScene, FbxDocument>
{
public:
    // How the scene reaches its evaluator, a class of the animation layer, which installs
    // these; until then nothing is marked stale.
    struct EvaluatorHooks
    {
        // The node's cached evaluation is no longer valid; evaluator is null when none answers
        // for the node now.
        void (*markNodeStale)(FbxObject* evaluator, FbxNode* node);
        // No cached evaluation is valid any more.
        void (*markAllStale)(FbxObject* evaluator);
        // The node is being destroyed: nothing cached by any evaluator may keep its address
        // (not only the one answering for it now: one it left may still hold it).
        void (*forgetNode)(FbxNode* node);
    };
    static void InstallEvaluatorHooks(const EvaluatorHooks& hooks);
    static const EvaluatorHooks& CurrentEvaluatorHooks();

    // After a read: the top joint of each skeleton chain below the node that an older producer
    // wrote (a "Model" version below 232) with inherit type "Rrs" under a parent that is no
    // joint gets "RSrs"; joints below joints keep "Rrs". Returns the node's child count.
    static int FixSkeletonInheritTypes(FbxNode* node);

    // The scene of an object: its first destination that is a scene; null when none.
    static FbxScene* SceneOf(const FbxObject* object);
    // The root node of a scene object, for the layers that cannot name FbxScene.
    static FbxObject* RootNodeQuery(FbxObject* scene);

    // --- Fields ---
    FbxNode* RootNodeOf() const { return rootNode_; }
    // Null while the animation classes are not registered.
    FbxObject* EvaluatorOf() const { return evaluator_; }
    // Links nothing: the evaluator's own tear-down clears it this way.
    void WriteEvaluatorMember(FbxObject* evaluator)
    {
        evaluator_ = evaluator;
        EvaluatorsChanged();
    }
    // Moves whenever a scene's evaluator member is written or an evaluator is made or torn
    // down (the evaluators say so), so that a node may keep the evaluator it found.
    static void EvaluatorsChanged();
    static uint64_t EvaluatorChangeCount();
    // The stack evaluation uses: the cached one; else, with two or more stacks, the first
    // whose name is "ActiveAnimStackName"; else the first stack (null without stacks).
    FbxObject* CurrentAnimStack() const;
    // Caches the stack and, when it changes, marks every evaluation stale.
    void WriteCurrentAnimStackMember(FbxObject* stack);
    // For a stack that goes: clears the cached stack when it is that one. Nothing is searched,
    // so a scene of many stacks is torn down in linear time.
    void ForgetCurrentAnimStack(const FbxObject* stack);
    FbxGlobalSettings* GlobalSettingsOf() const;
    LegacyLightSettings& LightSettings() { return lightSettings_; }
    const LegacyLightSettings& LightSettings() const { return lightSettings_; }
    // Null only while the scene is torn down.
    LegacyCameraSettings* CameraSettings() const { return cameraSettings_; }

    // --- Members by class (derived classes pass), in connection order ---
    int CountMembersOf(ClassRef classRef) const;
    // Null outside 0 .. count - 1.
    FbxObject* MemberOfAt(ClassRef classRef, int index) const;
    FbxObject* MemberOfNamed(ClassRef classRef, const char* name) const;
    // The array then holds exactly the members of the class.
    void CollectMembersOf(ClassRef classRef, KitArray<FbxObject*>& members) const;

    int CountNodes() const { return CountMembersOf(FbxNode::ClassId); }
    FbxNode* NodeAt(int index) const
    {
        return static_cast<FbxNode*>(MemberOfAt(FbxNode::ClassId, index));
    }
    // The first node member whose current name is the text (exact bytes); null when none.
    FbxNode* FindNodeNamed(const char* name) const;
    bool ConnectNode(FbxNode* node) { return JoinMember(node); }
    bool DisconnectNode(FbxNode* node) { return DropMember(node); }

    // Typed queries of member classes of later layers. Each is a template only so that this
    // layer need not see the class: call scene->CountMaterials() where it is declared.
    template <class T = FbxGeometry> int CountGeometries() const
    {
        return CountMembersOf(T::ClassId);
    }
    template <class T = FbxGeometry> T* GeometryAt(int index) const
    {
        return static_cast<T*>(MemberOfAt(T::ClassId, index));
    }
    template <class T = FbxSurfaceMaterial> int CountMaterials() const
    {
        return CountMembersOf(T::ClassId);
    }
    template <class T = FbxSurfaceMaterial> T* MaterialAt(int index) const
    {
        return static_cast<T*>(MemberOfAt(T::ClassId, index));
    }
    template <class T = FbxSurfaceMaterial> T* FindMaterialNamed(const char* name) const
    {
        return static_cast<T*>(MemberOfNamed(T::ClassId, name));
    }
    template <class T = FbxTexture> int CountTextures() const { return CountMembersOf(T::ClassId); }
    template <class T = FbxTexture> T* TextureAt(int index) const
    {
        return static_cast<T*>(MemberOfAt(T::ClassId, index));
    }
    template <class T = FbxTexture> T* FindTextureNamed(const char* name) const
    {
        return static_cast<T*>(MemberOfNamed(T::ClassId, name));
    }
    template <class T = FbxVideo> int CountVideos() const { return CountMembersOf(T::ClassId); }
    template <class T = FbxVideo> T* VideoAt(int index) const
    {
        return static_cast<T*>(MemberOfAt(T::ClassId, index));
    }
    template <class T = FbxPose> int CountPoses() const { return CountMembersOf(T::ClassId); }
    template <class T = FbxPose> T* PoseAt(int index) const
    {
        return static_cast<T*>(MemberOfAt(T::ClassId, index));
    }
    // False when there is no pose at the index.
    template <class T = FbxPose> bool DisconnectPoseAt(int index)
    {
        T* pose = PoseAt<T>(index);
        return pose && DropMember(pose);
    }
    template <class T> void CollectMembers(KitArray<T*>& members) const
    {
        members.Clear();
        const int count = CountMembersOf(T::ClassId);
        if (!members.SetSize(count))
            return;
        for (int i = 0; i < count; ++i)
            members[i] = static_cast<T*>(MemberOfAt(T::ClassId, i));
    }

    // --- Time warps of older files' takes, by take name (ASCII case ignored) ---
    // A new empty set under the name, for the reader to fill; null when memory runs out.
    TimeWarpSet* RegisterNameEntry(const char* takeName);
    TimeWarpSet* FindNameEntry(const char* takeName) const;

    // --- Object slots ---
    // The scene's own values: document values, legacy settings, global settings and the
    // shared time warps; no member is copied.
    FbxObject* CopyFrom(const FbxObject& other) override;
    // A new scene with clones of every member but the settings; null when cloning fails.
    FbxObject* MakeClone(int kind, FbxObject* container, CloneSet* cloneSet) override;
    void InitProperties(FbxObject* source) override;
    // Destroys every member but the root node (which loses its children) and the evaluator,
    // and returns the scene to its initial state with new global settings.
    void DropAllMembers() override;

    // Only for allocators.
    FbxScene(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~FbxScene() override;

protected:
    // Under the tear-down switch only the scene goes: its members stay, unlinked from it.
    void TearDown(bool recursive) override;

private:
    // The legacy settings and the global settings (a scene without them copies none).
    void CopySettingsFrom(const FbxScene& from);
    void ClearTimeWarps();
    void ShareTimeWarpsOf(const FbxScene& other);
    void MarkAllStale(FbxObject* evaluator) const;
    FbxObject* MakeEvaluator();
    void DropLoneThumbnail();

    FbxNode* rootNode_ = nullptr;
    LegacyLightSettings lightSettings_;
    LegacyCameraSettings* cameraSettings_ = nullptr;
    FbxObject* evaluator_ = nullptr;
    mutable FbxObject* currentStack_ = nullptr;
    SortedStringMap<TimeWarpSet*> timeWarps_{20};
};

} // namespace kit
