// Path texts: normalising is idempotent and keeps a path relative or rooted, and a name joined
// inside a folder stays inside it. The input is a folder, a newline, then a name.

#include "FuzzInput.h"

#include "foundation/KitPath.h"

#include <string>

using namespace kit;

namespace
{

bool Climbs(const std::string& path)
{
    return path == ".." || path.starts_with("../") || path.find("/../") != std::string::npos ||
           path.ends_with("/..");
}

void CheckNormalize(const std::string& path)
{
    const std::string once = KitPath::Normalize(path.c_str()).ConstChars();
    FUZZ_CHECK(KitPath::Normalize(once.c_str()) == once.c_str());
    if (!once.empty())
        FUZZ_CHECK(KitPath::IsRelativeName(once.c_str()) == KitPath::IsRelativeName(path.c_str()));
    // Only a relative path may keep its "..", and only at its start.
    const size_t lead = once.find_first_not_of("./");
    FUZZ_CHECK(!Climbs(lead == std::string::npos ? std::string() : once.substr(lead)));
}

void CheckJoinInside(const std::string& folder, const std::string& name)
{
    KitString joined;
    if (!KitPath::JoinInsideFolder(folder.c_str(), name.c_str(), joined))
    {
        FUZZ_CHECK(joined.IsEmptyText());
        return;
    }
    const std::string result = joined.ConstChars();
    std::string base = KitPath::Normalize(folder.c_str()).ConstChars();
    FUZZ_CHECK(!result.empty() && KitPath::Normalize(result.c_str()) == result.c_str());
    if (base.empty())
    {
        FUZZ_CHECK(KitPath::IsRelativeName(result.c_str()) && !Climbs(result));
        return;
    }
    if (base.back() != '/')
        base += '/';
    FUZZ_CHECK(result.size() > base.size() && result.starts_with(base));
    FUZZ_CHECK(!Climbs(result.substr(base.size())));
}

// The other text helpers have no property to check beyond staying in bounds.
void Exercise(const std::string& folder, const std::string& name)
{
    KitPath::FolderPart(name.c_str());
    KitPath::NamePart(name.c_str(), false);
    KitPath::ExtensionPart(name.c_str());
    KitPath::ReplaceExtension(name.c_str(), ".fbm");
    KitPath::RootPart(name.c_str());
    KitPath::JoinFolderAndName(folder.c_str(), name.c_str(), true);
    KitPath::RelativeFolderPath(folder.c_str(), name.c_str());
    KitPath::RelativeFileName(folder.c_str(), name.c_str());
    std::string writable = name;
    char* segments[4] = {};
    KitPath::SplitInPlace(writable.data(), segments, 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    // Path texts end at their first NUL.
    const std::string folder = input.TakeText('\n').c_str();
    const std::string name = input.Rest().c_str();
    CheckNormalize(folder);
    CheckNormalize(name);
    CheckJoinInside(folder, name);
    Exercise(folder, name);
    return 0;
}
