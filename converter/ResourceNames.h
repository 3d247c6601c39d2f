#pragma once
// The two naming rules every resource manager shares. SanitizeName makes an object's name
// safe as a file name. ResourceNameSet keeps the names one manager has handed out distinct:
// each manager has its own, so a model and a material may share a file part.

#include "engine/Containers.h"
#include "foundation/ProcessHashKey.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

// The longest file name (one path component) the file systems take, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;

// The name with each of \ / : * ? " < > | ; and . replaced by "_", and each character XML
// cannot carry (control bytes but TAB, LF and CR) and each invalid UTF-8 sequence by U+FFFD, as
// the scene would write them; every other byte stays. The ";" would split the name where the
// scene lists resources ("Model;<name>").
Urho3D::String SanitizeName(const Urho3D::String& name);

// The text cut to at most maxBytes bytes, before a UTF-8 character rather than inside it.
Urho3D::String Utf8Prefix(const Urho3D::String& text, std::size_t maxBytes);

class ResourceNameSet
{
public:
    // The candidate when this set does not hold it yet; otherwise the first variant n = 1, 2,
    // ... that it does not hold, where variant n puts "_n" before every "." of the file part
    // (the text after the last "/"): Box.mdl, Box_1.mdl; a.b.png, a_1.b_1.png. A file part
    // without "." gets "_n" at its end. The directory part never changes. A file part over
    // kMaxFileNameBytes is cut before a UTF-8 character to fit, keeping the last "_n" and the
    // extension (from the last "."). With a companion extension, the companion name (the
    // name with that extension instead of its own) must not be held either and is held along
    // with the name, cut to fit too. The name returned is held from then on.
    // The file part keeps the characters the XML files can carry (the others become U+FFFD as
    // SanitizeName makes them), so the name a scene or material stores is the file's name. A
    // file part starting with "." (the empty name's ".mdl") would be a hidden file and counts
    // as held: its first variant is taken (_1.mdl).
    Urho3D::String MakeUnique(const Urho3D::String& candidate,
                              const char* companionExtension = nullptr);
    bool Contains(const Urho3D::String& name) const { return names_.count(name) != 0; }

private:
    // Names come from the input file: hashed under the process's key.
    std::unordered_set<Urho3D::String, kit::KeyedTextHash, std::equal_to<>> names_;
    // Per candidate that needed a variant, the variant to try next: the ones below it are all
    // held, and names are never given back, so many nodes of one name cost no rescan.
    std::unordered_map<Urho3D::String, unsigned, kit::KeyedTextHash, std::equal_to<>> nextVariant_;
};
