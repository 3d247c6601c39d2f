#pragma once
// Finds resources by name and keeps each one, so that one name gives one object. A name is
// looked up among the resources added by hand (made in memory, such as a run's own output
// before it is written), then in the resource directories in priority order (PRIORITY_LAST
// appends), then, only while the working directory is searched (off at construction), as a
// path relative to the working directory. Names are data: a name with a ".." component or an
// absolute name is never looked up, only regular files are opened, and a file larger than
// MAX_RESOURCE_FILE_SIZE is refused unread. The type asked for must have a factory registered
// on the context.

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

    // Keeps a resource made in memory under its name, found before any file of that name (one
    // kept before under the name is replaced). False, keeping nothing, for a null resource or
    // a name that is never looked up.
    bool AddManualResource(Resource* resource);

    // Whether names that no resource directory holds are tried relative to the working
    // directory. Names a user gave may go there; names read from an input file may not, and
    // resources loaded from there are not handed out while the search is off.
    void SetSearchWorkingDirectory(bool enable) { searchWorkingDirectory_ = enable; }
    bool GetSearchWorkingDirectory() const { return searchWorkingDirectory_; }

    // The resource of that name, loading it on first request; null when none is found or
    // the file does not load as that type. The cache owns it.
    Resource* GetResource(StringHash type, const String& name);
    template <class T> T* GetResource(const String& name)
    {
        return static_cast<T*>(GetResource(T::GetTypeStatic(), name));
    }

private:
    struct Kept
    {
        SharedPtr<Resource> resource;
        bool fromWorkingDirectory;
    };

    // Null when no file of the name opens, is small enough and loads as the type.
    SharedPtr<Resource> LoadResource(StringHash type, const String& name,
                                     bool& fromWorkingDirectory);

    StringVector resourceDirs_;
    std::unordered_map<StringHash, std::unordered_map<String, Kept>> resources_;
    bool searchWorkingDirectory_ = false;
};

} // namespace Urho3D
