#pragma once
// The instructions that decorate the converted nodes with object animations and components.
// They come from each FBX node's "UDP3DSMAX" text (entries for that node), then from the
// settings file (entries naming their node). An "animation" entry samples the node
// (AddAnimationFromDesc); a "component" entry adds a component of any registered type in its
// engine XML form; other entries are skipped once their node is found.

#include "converter/ConversionOptions.h"
#include "engine/Node.h"
#include "engine/XMLElement.h"

namespace kit
{
class FbxNode;
class FbxScene;
} // namespace kit

// Applies every node's "UDP3DSMAX" text, node by node in the scene's order: each top-level
// element one entry. A text that is not XML is skipped without a word. The input's author
// wrote these texts, so the resources their components name are found only among the run's
// own and in the shipped data; any other name is not found.
void ApplyUserProperties(kit::FbxScene* scene, const ConversionOptions& options);

// Applies each child element of the settings root (null: nothing) to the node its "node"
// attribute names, the scene's root node when empty; of several nodes of one name, the first.
// The resources its components name may also be found relative to the working directory.
// Throws FbxImporterException "Can't appy settings file to node '" + name + "'" when no
// converted node has that name.
void ApplySettingsFile(kit::FbxScene* scene, const Urho3D::XMLElement& root,
                       const ConversionOptions& options);

// One entry for the node: "animation" (only when the options use settings) or "component".
void ApplySettingsEntry(Urho3D::Node* node, kit::FbxNode* fbxNode, const Urho3D::XMLElement& entry,
                        const ConversionOptions& options);

// Creates a component of the entry's "type" on the node and loads it from the entry. Throws
// "Can't create component '<type>'for node '<name>'" for a type that is not registered and
// "Can't load component '<type>'for node '<name>'" when the component refuses the entry.
void AddComponentFromXml(Urho3D::Node* node, const Urho3D::XMLElement& entry);
