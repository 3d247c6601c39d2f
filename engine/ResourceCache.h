#pragma once
// Finds resources by name in resource directories and keeps each loaded resource, so that
// one name gives one object. Directories are searched in priority order (PRIORITY_LAST
// appends), then the name is tried as a path relative to the working directory. Names are
// data: a name with a ".." component or an absolute name is never looked up, only regular
// files are opened, and a file larger than MAX_RESOURCE_FILE_SIZE is refused unread. The type
// asked for must have a factory registered on the context.

#include "engine/Resource.h"

#include <cstdint>
#include <unordered_map>

namespace Urho3D
{

class ResourceCache : public Object
{
    URHO3D_OBJECT(ResourceCache, Object)

public:
    static constexpr unsigned PRIORITY_LAST = 0xffffffff;
    // The largest resource file that is parsed: 64 MiB, three times the animation a busy
    // scene gives (a hundred animated nodes over a thousand frames, about 20 MB of keys) and
    // thousands of times a shipped technique. Parsing takes about five times a file's size in
    // memory for animation keys and up to eighteen times for the densest XML, so a larger
    // file, named by mistake or on purpose, would take seconds and gigabytes per name.
    static constexpr uint64_t MAX_RESOURCE_FILE_SIZE = uint64_t(64) << 20;


    explicit ResourceCache(Context* context);

    // False when the directory does not exist.
    bool AddResourceDir(const String& pathName, unsigned priority = PRIORITY_LAST);
    const StringVector& GetResourceDirs() const { return resourceDirs_; }

    // The loaded resource, loading it on first request; null when no file of that name
    // loads as that type. The cache owns it.
    Resource* GetResource(StringHash type, const String& name);
    template <class T> T* GetResource(const String& name)
    {
        return static_cast<T*>(GetResource(T::GetTypeStatic(), name));
    }

private:
    SharedPtr<Resource> LoadResource(StringHash type, const String& name);

    StringVector resourceDirs_;
    std::unordered_map<StringHash, std::unordered_map<String, SharedPtr<Resource>>> resources_;
};

} // namespace Urho3D
