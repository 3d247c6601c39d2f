#pragma once
// Turns the imported, normalised FBX scene into an engine node tree: one engine node per FBX
// node below the root, with its static transform and the components its attributes call
// for. Each FBX node finds its engine node again through its user data (UrhoNodeOf), which
// the settings and the animation export rely on.

#include "converter/ConversionOptions.h"
#include "engine/Node.h"
#include "engine/XMLFile.h"

namespace kit
{
class FbxMesh;
class FbxNode;
class FbxScene;
} // namespace kit

// The engine root (a Scene with Octree, DebugRenderer and Zone, or a plain Node for root kind
// 1) with the converted hierarchy below it. Throws FbxImporterException "Can't load settings
// file" for a settings file that does not load, before any node exists.
Urho3D::SharedPtr<Urho3D::Node> BuildScene(kit::FbxScene* scene, const ConversionOptions& options);

// The settings document the options name, or null when no settings file is used. Throws
// "Can't load settings file" when it cannot be read as XML, and "Can't load settings file: File
// changed while it was read" when it is not, after the read, what it was when it was opened.
Urho3D::SharedPtr<Urho3D::XMLFile> LoadSettingsDocument(const ConversionOptions& options);

// Converts everything below a linked node, depth first, children in order, each subtree
// complete before the next sibling. Deep trees take no stack.
void CreateChildNodes(kit::FbxNode* node);

// A new engine node under the parent, named and placed like the FBX node, with the
// components of its attributes; parentMirrored says whether the parent's world transform
// mirrors.
Urho3D::SharedPtr<Urho3D::Node> CreateNodeFromFbx(kit::FbxNode* fbxNode, Urho3D::Node* parent,
                                                  bool parentMirrored = false);

// Adds a StaticModel showing the mesh as the node's model manager key calls for it, with the
// materials of a node mirrored in the world when mirrored is set.
void CreateStaticModelFromFbx(Urho3D::Node* node, kit::FbxMesh* mesh, kit::FbxNode* fbxNode,
                              bool mirrored);

// Adds the Zone that lights the whole scene with the scene's ambient colour.
void CreateZone(Urho3D::Node* root, kit::FbxScene* scene);
