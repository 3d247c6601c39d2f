#include "converter/ConversionDriver.h"

#include "converter/BackgroundSave.h"
#include "converter/ConverterComponents.h"
#include "converter/FbxImporterException.h"
#include "converter/OutputChecks.h"
#include "converter/OutputStaging.h"
#include "converter/RunDirectories.h"
#include "converter/RunGlobals.h"
#include "converter/SceneBuilder.h"
#include "converter/SystemReason.h"
#include "engine/File.h"
#include "engine/FileSystem.h"
#include "engine/GraphicsLibrary.h"
#include "engine/ResourceCache.h"
#include "engine/Scene.h"
#include "fileio/FbxImporter.h"
#include "foundation/TempFolderList.h"
#include "foundation/TimeMode.h"
#include "geomproc/GeometryProcessor.h"
#include "objects/FbxObjectManager.h"
#include "scene/AxisConvention.h"
#include "scene/FbxScene.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <unistd.h>

using namespace Urho3D;
using namespace kit;

namespace
{

// Empties the run's slots on every way out of a run, but for a successful one that keeps them.
struct RunGlobalsRelease
{
    bool keepOnSuccess;
    ~RunGlobalsRelease()
    {
        if (!keepOnSuccess || std::uncaught_exceptions() > 0)
            ReleaseRunGlobals();
    }
};

// Why the file cannot be opened at all, in the system's words; empty when it can. The
// importer tells only that no reader took it, as for a file of another kind.
String OpenFailure(const String& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    close(fd);
    return String();
}

} // namespace

void RunConversion(const ConversionOptions& options)
{
    const RunDirectories directories = ResolveRunDirectories(options);
    CheckOutputNameCarried(options, directories);
    CheckOutputSparesInputs(options, directories);
    const RunGlobalsRelease release{options.keepRunAtEnd};
    RunGlobals& globals = Globals();
    globals.context = new Context();
    // The managers write below the staging folder, which stands in for the scene directory
    // until the whole output is there.
    OutputStaging staging(globals.context, directories, options.outputName);
    // Before anything can fail: whatever this run's end, a killed run's cut commit is settled.
    staging.SettleKilledRuns();
    const String& saveDirectory = staging.SaveDirectory();
    globals.modelManager =
        new ModelManager(globals.context, saveDirectory, directories.relativeResource);
    globals.textureManager =
        new TextureManager(globals.context, saveDirectory, directories.relativeResource);
    globals.materialManager = new MaterialManager(
        globals.context, saveDirectory, directories.relativeResource, globals.textureManager);
    globals.animationManager =
        new AnimationManager(globals.context, saveDirectory, directories.relativeResource);
    // Messages name the files where the user will look for them.
    globals.modelManager->SetShownDirectory(directories.shownScene);
    globals.textureManager->SetShownDirectory(directories.shownScene);
    globals.materialManager->SetShownDirectory(directories.shownScene);
    globals.animationManager->SetShownDirectory(directories.shownScene);
    globals.kitManager = FbxObjectManager::MakeManager();
    if (!globals.kitManager)
        throw std::bad_alloc();
    InitEngineSubsystems(options);

    // Embedded media that went to private temporary folders are copied from there with the
    // textures; the folders go when the run ends, whichever way.
    TempFolderList mediaFolders;
    globals.sceneRoot = BuildScene(OpenInputFile(options, &mediaFolders), options);
    staging.Begin();
    // The models and the materials are written on threads of their own, each into its own
    // folder, while this thread writes the scene and the textures. A failure counts as if the
    // saves ran in turn: the scene's first, then the models', the textures', the materials'.
    ModelManager::Saving models(*globals.modelManager);
    BackgroundSave materials([&] { globals.materialManager->SaveMaterials(); });
    SaveScene(globals.sceneRoot, options, staging.StagedSceneFile());
    std::exception_ptr texturesFailure;
    try
    {
        globals.textureManager->SaveTextures();
    }
    catch (...)
    {
        texturesFailure = std::current_exception();
    }
    models.Finish();
    if (texturesFailure)
        std::rethrow_exception(texturesFailure);
    materials.Finish();
    globals.animationManager->SaveAll();
    staging.Commit(!options.outputStream);
}

void InitEngineSubsystems(const ConversionOptions& options)
{
    Context* context = Globals().context;
    auto* cache = new ResourceCache(context);
    context->RegisterSubsystem(cache);
    auto* fileSystem = new FileSystem(context);
    context->RegisterSubsystem(fileSystem);
    RegisterSceneLibrary(context);
    RegisterGraphicsLibrary(context);
    RegisterConverterComponents(context);
    const String dataDirectory = options.dataDirectory.empty()
                                     ? fileSystem->GetProgramDir() + "Data"
                                     : options.dataDirectory;
    cache->AddResourceDir(dataDirectory, ResourceCache::PRIORITY_LAST);
}

FbxScene* OpenInputFile(const ConversionOptions& options, TempFolderList* mediaFolders)
{
    FbxObjectManager* manager = Globals().kitManager;
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    FbxScene* scene = FbxScene::MakeInManager(manager, "");
    if (!importer || !scene)
        throw std::bad_alloc();
    // A file that cannot be prepared fails the import as well.
    importer->PrepareFile(options.inputName.c_str(), -1, nullptr);
    const bool imported = importer->RunImport(scene);
    const bool outOfMemory = importer->Status().Code() == KitStatus::InsufficientMemory;
    const bool changed = importer->FileChanged();
    const String importerReason = importer->Status().MessageText();
    if (mediaFolders)
    {
        TempFolderList taken = importer->TakeTempFolders();
        mediaFolders->TakeOver(taken);
    }
    importer->DropObject(false);
    if (!imported && outOfMemory)
        throw std::bad_alloc();
    if (!imported)
    {
        // A file that changed may since have gone, or lost its permissions: the change is the
        // reason.
        String reason = changed ? String() : OpenFailure(options.inputName);
        if (reason.empty())
            reason = importerReason;
        throw FbxImporterException("Failed to open input file " + options.inputName +
                                   (reason.empty() ? String() : ": " + reason));
    }

    AxisConvention::FromPredefined(AxisConvention::kConverterPredefined).ApplyToScene(scene);
    // Models take three corners of every polygon. A mesh whose triangulation fails stays as
    // read; nothing more is done about it.
    GeometryProcessor(manager).TriangulateScene(scene, true, false);
    // Frame numbers of the settings count in the scene's own frame rate.
    SetProcessTimeMode(TimeMode(scene->GlobalSettingsOf()->TimeModeOf()), 0.0);
    return scene;
}

void SaveScene(Node* root, const ConversionOptions& options, const String& fileName)
{
    File file(Globals().context);
    Serializer* destination = options.outputStream;
    if (!destination)
    {
        if (!file.Open(fileName, FILE_WRITE))
            throw FbxImporterException(
                WithSystemReason("Failed to open file " + options.outputName, file.GetError()));
        destination = &file;
    }
    // The root is written as a node even when it is a scene (root element "node").
    const bool saved =
        options.binaryOutput ? root->Save(*destination) : root->SaveXML(*destination, "\t");
    // A file that loses its last bytes on closing is not written either.
    if (!saved || (file.IsOpen() && !file.Close()))
        throw FbxImporterException(
            WithSystemReason("Failed to write scene " + options.outputName, file.GetError()));
}
