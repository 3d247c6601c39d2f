/*
 * Reads, folds, joins and relates path texts, and answers questions about the process's folders
 * and the file system. RootOf classifies a root and ForEachSegment walks the separators;
 * AppendNormalized folds "." and ".." straight into its output, and Normalize, JoinFolderAndName
 * and JoinInsideFolder build on it. The relative-path functions first make paths full with the
 * working folder (or the temporary folder when that cannot be read), then compare segments below a
 * shared root. File-system calls pass through SystemPath, which refuses drive and network names.
 * TempFolder and OverrideTempFolder share one function-local override text.
 */
#include "foundation/KitPath.h"

#include "foundation/FolderIterator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kit::KitPath
{

namespace
{

namespace fs = std::filesystem;

enum class RootKind
{
    None,
    Posix,   // "/x"
    Drive,   // "C:x"
    Network, // "//srv/x"
};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string_view View(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

KitString ToKit(std::string_view text)
{
    return KitString(text.data(), text.size());
}

// Drive is tested before Network, and a letter with ":" is enough, so "C:" alone and "C:x" are
// both drive-rooted.
RootKind RootOf(std::string_view path)
{
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return RootKind::Drive;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return RootKind::Network;
    if (!path.empty() && IsSeparator(path[0]))
        return RootKind::Posix;
    return RootKind::None;
}

std::string WithSlashes(std::string_view path)
{
    std::string result(path);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

size_t LastSeparator(std::string_view path)
{
    size_t slash = path.find_last_of("/\\");
    return slash;
}

// Calls visit with each text between separators (empty ones too), in order, while it returns
// true; false when a visit stopped the walk.
template <class Visit> bool ForEachSegment(std::string_view text, Visit visit)
{
    // The test start <= size visits one last segment after a trailing separator: "a/" yields "a"
    // then "", and "" yields one empty segment.
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        if (!visit(text.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// Appends the normalised form of head + "/" + tail (tail may be empty; head carries the root)
// to an empty out, folding "." and ".." as the segments pass: no list of segments is kept.
// False when a rooted path climbs above its root.
bool AppendNormalized(std::string_view head, std::string_view tail, std::string& out)
{
    // Only a drive root is cut from head before folding; Posix and network roots stay in head, and
    // their leading separators fold away as empty segments. The drive letter keeps its case here.
    const RootKind kind = RootOf(head);
    switch (kind)
    {
    case RootKind::Drive:
        out += head[0];
        out += head[1];
        out += '/';
        head.remove_prefix(2);
        break;
    case RootKind::Network:
        out += "//";
        break;
    case RootKind::Posix:
        out += '/';
        break;
    case RootKind::None:
        break;
    }
    const size_t prefixLength = out.size();
    // Kept segments follow the prefix and any leading "../", each with its "/".
    size_t keptStart = prefixLength;
    auto fold = [&](std::string_view segment)
    {
        if (segment == "..")
        {
            // Example: out "/a/b/" with keptStart 1; ".." searches back from before the final "/",
            // finds index 2 and cuts to "/a/"; a second finds index 0 and leaves "/"; a third
            // finds nothing kept and fails for a rooted path.
            if (out.size() > keptStart)
            {
                const size_t previous = out.rfind('/', out.size() - 2);
                out.resize(previous == std::string::npos || previous + 1 < keptStart
                               ? keptStart
                               : previous + 1);
            }
            else if (kind != RootKind::None)
            {
                return false;
            }
            else
            {
                // Moving keptStart past an unfoldable ".." keeps later ones from eating it:
                // "../a/.." gives "..", not "".
                out += "../";
                keptStart = out.size();
            }
        }
        else if (!segment.empty() && segment != ".")
        {
            out += segment;
            out += '/';
        }
        return true;
    };
    if (!ForEachSegment(head, fold) || !ForEachSegment(tail, fold))
        return false;
    // A relative path stays relative: a first segment that reads as a drive ("C:x") keeps
    // a "./" in front of it, which folding the result again keeps too.
    if (kind == RootKind::None && keptStart == 0 && out.size() >= 2 &&
        std::isalpha(static_cast<unsigned char>(out[0])) && out[1] == ':')
        out.insert(0, "./");
    // Drops the last segment's "/" but never a bare root: "/" stays "/" and "C:" gives "C:/". A
    // relative path that folds to nothing, such as "." or "a/..", gives "".
    if (out.size() > prefixLength)
        out.pop_back();
    return true;
}

// Empty both for a path that climbs above its root and for one that folds to nothing, so callers
// that must tell them apart test the root themselves.
std::string NormalizeText(std::string_view path)
{
    std::string result;
    result.reserve(path.size() + 3);
    if (!AppendNormalized(path, {}, result))
        return std::string();
    return result;
}

// Upper-cases the drive letter, which normalised text does not, so RelativeFolderPath treats "c:"
// and "C:" as one root.
std::string RootText(std::string_view path)
{
    switch (RootOf(path))
    {
    case RootKind::Drive:
        return std::string(1,
                           static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) +
               ":";
    case RootKind::Posix:
        return "/";
    case RootKind::Network:
    {
        // "//server/share": the text before the fourth separator.
        size_t separators = 0;
        for (size_t i = 0; i < path.size(); ++i)
        {
            if (IsSeparator(path[i]) && ++separators == 4)
                return WithSlashes(path.substr(0, i));
        }
        // With fewer than four separators, as in "//srv/x", the whole path is the root.
        return WithSlashes(path);
    }
    case RootKind::None:
        break;
    }
    return std::string();
}

std::string WorkingFolderText()
{
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? std::string() : current.string();
}

// Only puts a relative path under a base and turns "\" into "/"; "." and ".." are left for
// NormalizeText. Example: "a\b" under working folder "/w" gives "/w/a/b".
std::string FullText(std::string_view path)
{
    if (RootOf(path) != RootKind::None)
        return WithSlashes(path);
    std::string base = WorkingFolderText();
    // The temporary folder is used as the base when the working folder cannot be read.
    if (base.empty())
        base = TempFolder().ConstChars();
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base + WithSlashes(path);
}

std::string FolderText(std::string_view path)
{
    size_t last = LastSeparator(path);
    if (last == std::string_view::npos)
        return std::string();
    // A separator at index 0 is a name right below a Posix root, so "/x" gives "/" rather than "".
    if (last == 0)
        return "/";
    return WithSlashes(path.substr(0, last));
}

std::string_view NameText(std::string_view path)
{
    size_t last = LastSeparator(path);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

// The segments below the root, "." dropped and ".." folded (climbs above the start vanish).
std::vector<std::string_view> SegmentsBelowRoot(std::string_view normalized, size_t rootLength)
{
    std::vector<std::string_view> segments;
    // The rest after the root begins with "/", whose empty segment is skipped; min keeps substr in
    // range when the root covers the whole text.
    ForEachSegment(normalized.substr(std::min(rootLength, normalized.size())),
                   [&segments](std::string_view segment)
                   {
                       if (segment == "..")
                       {
                           if (!segments.empty())
                               segments.pop_back();
                       }
                       else if (!segment.empty() && segment != ".")
                       {
                           segments.push_back(segment);
                       }
                       return true;
                   });
    return segments;
}

} // namespace

KitString FolderPart(const char* path)
{
    return ToKit(FolderText(View(path)));
}

KitString NamePart(const char* path, bool keepExtension)
{
    std::string_view name = NameText(View(path));
    if (!keepExtension)
    {
        // Only the name is searched, so a dot in a folder ("a.b/c") is kept; a leading dot counts,
        // so ".cfg" gives "".
        size_t dot = name.rfind('.');
        if (dot != std::string_view::npos)
            name = name.substr(0, dot);
    }
    return ToKit(name);
}

KitString ExtensionPart(const char* path)
{
    std::string_view name = NameText(View(path));
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? KitString() : ToKit(name.substr(dot + 1));
}

KitString ReplaceExtension(const char* path, const char* newExtension)
{
    std::string_view text = View(path);
    if (text.empty())
        return KitString();
    std::string_view name = NameText(text);
    size_t dot = name.rfind('.');
    // keep is the folder length plus the name up to its last dot: "dir/a.txt" keeps 4 + 1 = 5
    // characters, "dir/a", before the new extension.
    size_t keep = text.size() - name.size() + (dot == std::string_view::npos ? name.size() : dot);
    std::string result = WithSlashes(text.substr(0, keep));
    result += View(newExtension);
    return ToKit(result);
}

bool IsRelativeName(const char* path)
{
    // Null is not relative; "C:x" and "//x" count as absolute even though SystemPath refuses them.
    return path && RootOf(path) == RootKind::None;
}

int SplitInPlace(char* path, char** segments, int capacity)
{
    int separators = 0;
    // Every separator is counted, even past capacity, so a return above capacity - 1 shows
    // segments were dropped. Example: "/a/b" stores "a" and "b" and returns 1; the text before the
    // first separator is never stored.
    for (char* c = path; c && *c; ++c)
        if (IsSeparator(*c))
        {
            *c = '\0';
            if (segments && separators < capacity)
                segments[separators] = c + 1;
            ++separators;
        }
    return separators - 1;
}

KitString Normalize(const char* path)
{
    return ToKit(NormalizeText(View(path)));
}

KitString JoinFolderAndName(const char* folder, const char* name, bool clean)
{
    std::string_view folderText = View(folder);
    std::string_view nameText = View(name);
    // An absolute name or an empty folder makes the name the whole result, so no folder is put in
    // front of a root.
    const bool nameAlone = RootOf(nameText) != RootKind::None || folderText.empty();
    if (clean)
    {
        // The joined text has the folder's root, so both parts normalise as they stand.
        std::string result;
        result.reserve(folderText.size() + nameText.size() + 4);
        // The folder as head sets the root kind: "/a/b" with "../c" gives "/a/c", while "/a" with
        // "../../x" climbs above "/" and gives "".
        const bool inside = nameAlone ? AppendNormalized(nameText, {}, result)
                                      : AppendNormalized(folderText, nameText, result);
        return inside ? ToKit(result) : KitString();
    }
    if (nameAlone)
        return ToKit(WithSlashes(nameText));
    std::string joined = WithSlashes(folderText);
    // folderText is not empty here, because an empty folder took the name-alone branch.
    if (!IsSeparator(folderText.back()))
        joined += '/';
    joined += WithSlashes(nameText);
    return ToKit(joined);
}

bool JoinInsideFolder(const char* folder, const char* name, KitString& result)
{
    // Cleared first, so every false return leaves result empty.
    result = KitString();
    std::string_view folderText = View(folder);
    std::string_view nameText = View(name);
    // Refuses "/x", "//srv/x" and "C:x" before any folding.
    if (RootOf(nameText) != RootKind::None)
        return false;
    std::string relative = NormalizeText(nameText);
    // Empty: the name is the folder itself; a leading ".." climbs out of it.
    if (relative.empty() || relative == ".." || relative.starts_with("../"))
        return false;
    // A rooted folder that climbs above its root names no folder at all.
    std::string base = NormalizeText(folderText);
    if (base.empty() && RootOf(folderText) != RootKind::None)
        return false;
    // A relative folder that folds to nothing ("", ".", "a/..") leaves base empty, and the folded
    // name is the result.
    std::string joined = relative;
    if (!base.empty())
    {
        // A root base already ends in "/", so "/" with "a" joins to "/a", not "//a".
        if (base.back() != '/')
            base += '/';
        joined = NormalizeText(base + relative);
    }
    // The promise is checked on what the caller gets: strictly below the folder, or for an
    // empty folder, a relative path that stays below the working folder.
    const bool inside = base.empty() ? RootOf(joined) == RootKind::None && joined != ".." &&
                                           !joined.starts_with("../")
                                     : joined.size() > base.size() && joined.starts_with(base);
    // Example: folder "/data" and name "x/../y" give base "/data/" and joined "/data/y", longer
    // than the base and starting with it, so it is accepted.
    if (!inside)
        return false;
    result = ToKit(joined);
    return true;
}

KitString Absolutize(const char* path)
{
    if (!path)
        return KitString();
    // Also "" when the full path climbs above its root, such as "../../.." under a shallow working
    // folder.
    return ToKit(NormalizeText(FullText(path)));
}

KitString RootPart(const char* path)
{
    return ToKit(RootText(View(path)));
}

KitString FolderBelowRoot(const char* path)
{
    std::string folder = FolderText(View(path));
    if (folder.empty())
        folder = WorkingFolderText();
    folder += '/';
    // Not normalised. Example: "/a/b/c.txt" gives "/a/b", then "/a/b/", and cutting the root "/"
    // leaves "a/b/"; a relative folder part has no root and is kept whole.
    return ToKit(std::string_view(folder).substr(std::min(RootText(folder).size(), folder.size())));
}

KitString RelativeFolderPath(const char* fromPath, const char* toPath)
{
    if (!fromPath || !toPath)
        return KitString();
    std::string fullFrom = FullText(fromPath);
    std::string fullTo = FullText(toPath);
    std::string fromFolder = NormalizeText(FolderText(fullFrom));
    std::string toFolder = NormalizeText(FolderText(fullTo));
    // Empty, for example, when either folder climbs above its root.
    if (fromFolder.empty() || toFolder.empty())
        return KitString();
    std::string fromRoot = RootText(fromFolder);
    std::string toRoot = RootText(toFolder);
    // Different roots have no relative route, so toPath comes back as FullText made it, not
    // normalised.
    if (fromRoot != toRoot)
        return ToKit(fullTo);

    std::vector<std::string_view> from = SegmentsBelowRoot(fromFolder, fromRoot.size());
    std::vector<std::string_view> to = SegmentsBelowRoot(toFolder, toRoot.size());
    size_t common = 0;
    // Example: folders "/a/b" and "/a/c" share "a", so one "../" leaves "b", "c/" goes down and
    // the name follows: "../c/g.txt". Segments compare case-sensitively.
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string result;
    for (size_t i = common; i < from.size(); ++i)
        result += "../";
    for (size_t i = common; i < to.size(); ++i)
    {
        result += to[i];
        result += '/';
    }
    // A toPath ending in a separator has an empty name, so only the folder route is returned,
    // ending in "/", or "" for the same folder.
    result += NameText(fullTo);
    return ToKit(result);
}

KitString RelativeFileName(const char* fromPath, const char* filePath)
{
    if (!fromPath || !filePath)
        return KitString();
    // The trailing "/" makes RelativeFolderPath return only the folder route; JoinFolderAndName
    // adds the name and normalises, and an empty route (same folder) leaves the bare name.
    std::string folder = FolderText(filePath);
    if (folder.empty())
        folder = WorkingFolderText();
    folder += '/';
    KitString relativeFolder = RelativeFolderPath(fromPath, folder.c_str());
    std::string name(NameText(filePath));
    return JoinFolderAndName(relativeFolder, name.c_str(), true);
}

KitString WorkingFolder()
{
    return ToKit(WorkingFolderText());
}

bool ChangeWorkingFolder(const char* path)
{
    std::string system;
    // The path is not normalised before chdir; drive and network names fail in SystemPath.
    return SystemPath(path, system) && ::chdir(system.c_str()) == 0;
}

namespace
{
std::string& TempOverride()
{
    // An empty text means no override is set.
    static std::string overrideText;
    return overrideText;
}
} // namespace

KitString TempFolder()
{
    // The override is returned exactly as stored; only the environment or default folder gets a
    // "/" appended.
    if (!TempOverride().empty())
        return ToKit(TempOverride());
    std::string folder;
    const char* fromEnvironment = std::getenv("TMPDIR");
    // An unset or empty TMPDIR gives "/tmp", so folder is never empty when back() is read.
    folder = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return ToKit(folder);
}

bool OverrideTempFolder(const char* folder)
{
    // A null folder views as empty, which clears the override.
    TempOverride() = View(folder);
    return true;
}

KitString ExecutableFolder()
{
    std::error_code error;
    // Reads the link /proc/self/exe to find the running program; when it cannot be read, "" is
    // returned.
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return KitString();
    std::string folder = program.parent_path().string();
    // Example: "/usr/bin/app" gives "/usr/bin/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return ToKit(folder);
}

KitString EnvironmentValue(const char* name)
{
    if (!name)
        return KitString();
    return KitString(std::getenv(name));
}

bool SystemPath(const char* path, std::string& result)
{
    result.clear();
    std::string_view text = View(path);
    RootKind kind = RootOf(text);
    // Empty text is refused along with drive and network roots; "." and ".." pass through
    // unfolded.
    if (text.empty() || kind == RootKind::Drive || kind == RootKind::Network)
        return false;
    // Written into the caller's buffer, so that a reused one needs no new memory.
    result.assign(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    return true;
}

bool IsExistingFolder(const char* path)
{
    std::string system;
    struct stat status;
    // Normalising first empties a path that climbs above its root, so SystemPath refuses it; stat
    // follows symbolic links, so a link to a folder counts as a folder.
    return SystemPath(Normalize(path), system) && ::stat(system.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

bool IsEmptyFolder(const char* path)
{
    FolderIterator iterator;
    for (bool found = iterator.Begin(path); found; found = iterator.Advance())
    {
        KitString name = iterator.EntryName();
        if (name != "." && name != "..")
            return false;
    }
    return true;
}

bool MakeFolders(const char* path)
{
    std::string system;
    if (!SystemPath(Normalize(path), system))
        return false;
    std::error_code error;
    // An existing path counts as success even when it is a file, and nothing is created.
    if (fs::exists(system, error))
        return true;
    fs::create_directories(system, error);
    // The second exists call confirms the folder is there after create_directories reported no
    // error.
    return !error && fs::exists(system, error);
}

bool DeleteFolderTree(const char* path)
{
    std::string system;
    // Paths shorter than two characters, such as "/" and ".", are refused; the path is not
    // normalised first.
    if (!SystemPath(path, system) || system.size() < 2)
        return false;
    std::error_code error;
    // symlink_status does not follow a link, so a link to a folder is not a folder here and is
    // refused rather than emptied.
    if (!fs::is_directory(fs::symlink_status(system, error)))
        return false;
    fs::remove_all(system, error);
    return !error;
}

} // namespace kit::KitPath
