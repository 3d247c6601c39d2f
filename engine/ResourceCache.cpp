/*
 * Resolves resource names to cached objects. GetResource cleans the name and returns the cached
 * entry if one exists. Otherwise LoadResource opens the file from the first resource directory
 * that has it, or from the working directory as a fallback, checks its size, creates an object of
 * the asked type through the context's factory and loads it. Objects that load are kept per type
 * under their cleaned name, along with a flag recording whether they came from the working
 * directory.
 */
#include "engine/ResourceCache.h"

#include "engine/Context.h"
#include "engine/File.h"
#include "engine/FileSystem.h"
#include "engine/PathUtils.h"

namespace Urho3D
{

namespace
{

// The name with '/' separators, or empty when it could leave the folder it is joined to.
String CleanName(const String& name)
{
    String clean = name;
    for (char& c : clean)
    {
        if (c == '\\')
            c = '/';
    }
    // Checked after the conversion, so a name starting with '\' counts as absolute too.
    if (clean.empty() || clean.front() == '/')
        return String();
    std::size_t start = 0;
    // The <= bound also visits the empty part after a trailing '/'. For "a\..\b", the second part
    // is exactly "..", so the name is refused; "..x" passes.
    while (start <= clean.size())
    {
        std::size_t end = clean.find('/', start);
        if (end == String::npos)
            end = clean.size();
        if (clean.compare(start, end - start, "..") == 0)
            return String();
        start = end + 1;
    }
    return clean;
}

} // namespace

ResourceCache::ResourceCache(Context* context) : Object(context) {}

bool ResourceCache::AddResourceDir(const String& pathName, unsigned priority)
{
    FileSystem fileSystem(context_);
    if (!fileSystem.DirExists(pathName))
        return false;
    // The trailing slash lets the directory and a name be joined by plain concatenation.
    const String dir = AddTrailingSlash(pathName);
    for (const String& existing : resourceDirs_)
    {
        // A directory already present keeps its old position; the new priority is ignored.
        if (existing == dir)
            return true;
    }
    // The priority is an index into the order: with [A, B], priority 1 gives [A, new, B], and
    // PRIORITY_LAST or any larger value appends.
    if (priority < resourceDirs_.size())
        resourceDirs_.insert(resourceDirs_.begin() + priority, dir);
    else
        resourceDirs_.push_back(dir);
    return true;
}

bool ResourceCache::AddManualResource(Resource* resource)
{
    if (!resource)
        return false;
    const String clean = CleanName(resource->GetName());
    if (clean.empty())
        return false;
    // Keyed by the cleaned name, so "a\b" and "a/b" share one entry; the false flag means the
    // resource is handed out whether or not the search is on.
    resources_[resource->GetType()][clean] = Kept{SharedPtr<Resource>(resource), false};
    return true;
}

Resource* ResourceCache::GetResource(StringHash type, const String& name)
{
    const String clean = CleanName(name);
    if (clean.empty())
        return nullptr;
    // operator[] creates an empty map the first time a type is asked for.
    auto& ofType = resources_[type];
    auto found = ofType.find(clean);
    // An entry from the working directory is hidden while the search is off; null comes back
    // without any attempt to load again.
    if (found != ofType.end())
        return searchWorkingDirectory_ || !found->second.fromWorkingDirectory
                   ? found->second.resource.Get()
                   : nullptr;
    bool fromWorkingDirectory = false;
    SharedPtr<Resource> resource = LoadResource(type, clean, fromWorkingDirectory);
    if (!resource)
        return nullptr;
    // Only successful loads are kept, so a failed name is tried again on each request.
    ofType.emplace(clean, Kept{resource, fromWorkingDirectory});
    return resource;
}

SharedPtr<Resource> ResourceCache::LoadResource(StringHash type, const String& name,
                                                bool& fromWorkingDirectory)
{
    SharedPtr<File> file(new File(context_));
    bool opened = false;
    for (const String& dir : resourceDirs_)
    {
        // The first directory in priority order whose file opens wins.
        if (file->Open(dir + name))
        {
            opened = true;
            break;
        }
    }
    if (!opened && searchWorkingDirectory_)
        opened = fromWorkingDirectory = file->Open(name);
    // The size is that of the file opened, which is the one read.
    if (!opened || file->GetSize() > MAX_RESOURCE_FILE_SIZE)
        return nullptr;

    SharedPtr<Object> object = context_->CreateObject(type);
    // Null when the type's factory makes something that is not a Resource.
    SharedPtr<Resource> resource(DynamicCast<Resource>(object.Get()));
    if (!resource)
        return nullptr;
    // Named before Load, so the loader already sees its name.
    resource->SetName(name);
    if (!resource->Load(*file))
        return nullptr;
    return resource;
}

} // namespace Urho3D
