// The strategies that make the names of a scene unique before a write (encode) and take the
// clash tags off again after a read (decode). A strategy remembers every name it encoded in one
// table for the whole walk, so names are unique across all walked classes together. The FBX 5.x
// reader decodes with NameDecodingStrategy, the 6.x reader with Fbx6NameDecodingStrategy. The
// walked classes, in order: nodes, node attributes, poses, global settings, materials, textures,
// videos, deformers and sub-deformers, each with its derived classes.
#pragma once

#include "foundation/KitString.h"
#include "foundation/SortedStringMap.h"
#include "objects/ClassInfo.h"

#include <cstdint>

namespace kit
{

class FbxDocument;
class FbxObject;

// A name as the strategies work on it.
struct ObjectNameRecord
{
    KitString initialName;
    KitString currentName;
    KitString nameSpace;
};

class NameRenamingStrategy
{
public:
    explicit NameRenamingStrategy(char separator) : separator_(separator) {}
    virtual ~NameRenamingStrategy() { ResetNames(); }
    NameRenamingStrategy(const NameRenamingStrategy&) = delete;
    NameRenamingStrategy& operator=(const NameRenamingStrategy&) = delete;

    // Each walks the scene's objects of the walked classes, gives each its record's name and
    // name space, and is true when a name changed. Decoding leaves every name space empty.
    bool DecodeScene(FbxDocument* scene);
    bool EncodeScene(FbxDocument* scene);
    // Takes the clash and case tags off the current name.
    bool DecodeName(ObjectNameRecord& record) const;
    // Tags a name met before with its clash count, sets the name space (the text before the
    // last separator) and remembers the name.
    virtual bool EncodeName(ObjectNameRecord& record, bool keepSceneName);
    void ResetNames();

protected:
    // Objects an encode walk leaves alone, name unchanged and not remembered.
    virtual bool SkipsWhenEncoding(ClassRef, const FbxObject&) const { return false; }

private:
    bool WalkScene(FbxDocument* scene, bool encode);

    struct NameClashEntry
    {
        KitString name;
        int32_t count = 0;
    };

    char separator_;
    SortedStringMap<NameClashEntry*> names_{20, true};
};

class NameDecodingStrategy : public NameRenamingStrategy
{
public:
    NameDecodingStrategy() : NameRenamingStrategy(':') {}
};

// The 6.x form: a name that reads "SCENE" in any case is always tagged, with a count that runs
// over the whole process, and shapes keep their names in the node-attribute pass.
class Fbx6NameDecodingStrategy : public NameRenamingStrategy
{
public:
    Fbx6NameDecodingStrategy() : NameRenamingStrategy(':') {}
    bool EncodeName(ObjectNameRecord& record, bool keepSceneName) override;

protected:
    bool SkipsWhenEncoding(ClassRef walkedClass, const FbxObject& object) const override;
};

} // namespace kit
