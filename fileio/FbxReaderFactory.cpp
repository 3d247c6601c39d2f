/*
 * Picks and makes the reader for a native FBX input. The input is opened by file name first, then
 * by stream object, then by caller stream. It is opened with throwaway 5.x, then 6.x, then 7.x
 * readers, each used only to read the file's major version. A fresh reader of the first version
 * that matches is returned. The probes report their failures into the importer's status, which is
 * reset only once a version is chosen.
 */
#include "fileio/FbxReaderFactory.h"

#include "fileio/FbxImporter.h"
#include "fileio/FileReader.h"
#include "fileio/UnsupportedFbxReader.h"
#include "foundation/KitMemory.h"

namespace kit
{

namespace
{

FileReader* MakeVersionReader(FbxVersionReaderMaker maker, int major, FbxObjectManager* manager,
                              FbxImporter* importer, int formatId, KitStatus* status)
{
    if (maker)
        return maker(manager, importer, formatId, status);
    return KitNew<UnsupportedFbxReader>(manager, formatId, status, major);
}

using OpenProbe = bool (*)(FileReader* probe, FbxImporter* importer);

// The major version a fresh reader of the version finds when it opens the importer's input,
// -1 when it cannot open it. The probe is gone when this returns.
int ProbeMajor(FileReader* (*make)(FbxObjectManager*, FbxImporter*, int, KitStatus*),
               OpenProbe open, FbxObjectManager* manager, FbxImporter* importer, int formatId)
{
    FileReader* probe = make(manager, importer, formatId, &importer->Status());
    if (!probe)
        return -1;
    probe->MarkVersionProbe();
    int major = -1;
    if (open(probe, importer))
    {
        int minor = 0;
        int revision = 0;
        // A file that opens but yields no version counts as no fit, the same as one that does not
        // open.
        if (!probe->FileVersion(major, minor, revision))
            major = -1;
        // The probe is closed only when its open succeeded, and deleted either way, so no probe
        // outlives the call.
        probe->ClosePath();
    }
    KitDelete(probe);
    return major;
}

bool OpenByName(FileReader* probe, FbxImporter* importer)
{
    return probe->OpenPath(importer->FileName());
}

bool OpenStreamObject(FileReader* probe, FbxImporter* importer)
{
    return probe->OpenStreamObject(importer->StreamObject());
}

bool OpenCallerStream(FileReader* probe, FbxImporter* importer)
{
    return probe->OpenCallerStream(importer->CallerStreamOf(), importer->CallerStreamData());
}

} // namespace

FileReader* NewFbx5Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                          KitStatus* status)
{
    return MakeVersionReader(FbxVersionReaders().fbx5, 5, manager, importer, formatId, status);
}

FileReader* NewFbx6Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                          KitStatus* status)
{
    return MakeVersionReader(FbxVersionReaders().fbx6, 6, manager, importer, formatId, status);
}

FileReader* NewFbx7Reader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                          KitStatus* status)
{
    return MakeVersionReader(FbxVersionReaders().fbx7, 7, manager, importer, formatId, status);
}

FileReader* FbxReaderFactory(FbxObjectManager* manager, FbxImporter* importer, int /*subIndex*/,
                             int formatId)
{
    if (!importer)
        return nullptr;
    KitStatus* status = &importer->Status();
    OpenProbe open = nullptr;
    // With no input at all there is nothing to probe, so the 7.x reader is made directly.
    if (!importer->FileName().IsEmptyText())
        open = &OpenByName;
    else if (importer->StreamObject())
        open = &OpenStreamObject;
    else if (importer->CallerStreamOf())
        open = &OpenCallerStream;
    else
        return NewFbx7Reader(manager, importer, formatId, status);

    FileReader* (*make)(FbxObjectManager*, FbxImporter*, int, KitStatus*) = nullptr;
    int major = ProbeMajor(&NewFbx5Reader, open, manager, importer, formatId);
    // The 5.x probe accepts any major below 6, so a file reporting 3 gets the 5.x reader; a 6 or 7
    // falls through, and each later probe accepts only its own major.
    if (major >= 0 && major < 6)
        make = &NewFbx5Reader;
    if (!make)
    {
        major = ProbeMajor(&NewFbx6Reader, open, manager, importer, formatId);
        if (major == 6)
            make = &NewFbx6Reader;
    }
    if (!make)
    {
        major = ProbeMajor(&NewFbx7Reader, open, manager, importer, formatId);
        if (major == 7)
            make = &NewFbx7Reader;
    }
    // Null when nothing fits, for example unreadable input or major 8, and the probes' failures
    // then stay in the status.
    if (!make)
        return nullptr;
    // The probes that did not fit reported into the status; the import has not failed.
    status->Reset();
    return make(manager, importer, formatId, status);
}

} // namespace kit
