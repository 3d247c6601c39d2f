// Kestrova <inputName> <outputName> [descName]: converts one FBX file into an Urho3D scene with
// its resources. Every failure prints one line on standard error and ends with exit code 1.
#include "converter/ConversionDriver.h"
#include "converter/FbxImporterException.h"
#include "converter/StopSignals.h"
#include "engine/ProcessUtils.h"
#include "foundation/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <new>

using Urho3D::ErrorExit;

int main(int argc, char** argv)
{
    kit::RestartWithHugePageHeap(argv, kit::kHugePageHeapInputBytes);
    if (argc != 3 && argc != 4)
        ErrorExit("Fbx to Urho3D converter. Usage Kestrova.exe <inputName> <outputName> [descName]",
                  1);
    kit::PrepareSmallRunHeap();
    HandleStopSignals();

    ConversionOptions options;
    options.inputName = argv[1];
    options.outputName = argv[2];
    if (argc == 4)
        options.settingsName = argv[3];
    options.keepRunAtEnd = true;
    try
    {
        RunConversion(options);
    }
    catch (const FbxImporterException& error)
    {
        ErrorExit(error.Message(), 1);
    }
    catch (const std::bad_alloc&)
    {
        ErrorExit("Out of memory", 1);
    }
    catch (const std::exception& error)
    {
        ErrorExit(Urho3D::String("Conversion failed: ") + error.what(), 1);
    }
    // Every output file is closed. The system takes the run's memory back at once: freeing
    // its objects one by one (and the destructors at exit) would cost a small file's run more
    // than its scene build.
    std::fflush(nullptr);
    std::_Exit(0);
}
