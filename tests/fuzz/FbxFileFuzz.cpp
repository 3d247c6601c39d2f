// The file layer over any bytes: a FieldFile opens them from memory with either record width,
// and the cursor reads every value of every record of every section (arrays decoded, nested
// levels entered, a locked section tried with the seeds' password). Nothing may read out of
// bounds, hang or allocate without bound. The input is the file.

#include "FuzzInput.h"

#include "fileio/FieldFile.h"

#include <string>
#include <vector>

using namespace kit;

namespace
{

// The password of the protected seeds, so that mutations of them get read past the lock.
const char kSeedPassword[] = "s3cret!";

void ReadArray(FieldFile& file, FieldArrayKind kind)
{
    const int32_t count = file.NextArrayCount(kind);
    if (count <= 0)
        return;
    // Straight into a buffer of exactly the announced size, as a reader decodes.
    std::vector<unsigned char> elements(size_t(count) * ArrayElementSize(kind));
    file.NextArrayInto(kind, elements.data(), count);
}

void ReadValues(FieldFile& file)
{
    const int count = file.ValueCount();
    for (int i = 0; i < count; ++i)
    {
        int32_t length = 0;
        switch (file.NextValueType())
        {
        case 'a':
        case 'd':
            ReadArray(file, FieldArrayKind::Double);
            break;
        case 'f':
            file.NextFloatArray(&length);
            break;
        case 'i':
            ReadArray(file, FieldArrayKind::Int);
            break;
        case 'l':
            file.NextInt64Array(&length);
            break;
        case 'b':
            file.NextBoolArray(&length);
            break;
        case 'c':
            file.NextCharArray(&length);
            break;
        case 'R':
            file.NextBytes(&length);
            break;
        case 'S':
            file.NextString();
            break;
        default:
            file.NextDouble();
            break;
        }
    }
    file.NextTime();
}

// Every record of the current level and below; the parser bounds the depth.
void Walk(FieldFile& file)
{
    for (int name = 0; name < file.NameCount(); ++name)
    {
        const std::string recordName = file.NameAt(name);
        for (int index = 0; index < file.RecordCountOf(recordName.c_str()); ++index)
        {
            if (!file.SelectRecordOf(recordName.c_str(), index))
                continue;
            ReadValues(file);
            if (file.HasChildren() && file.EnterChildren())
            {
                Walk(file);
                file.LeaveChildren();
            }
        }
    }
}

void ReadAll(FieldFile& file)
{
    for (int section = 0; section <= file.ExtraSectionCount(); ++section)
    {
        if (!file.OpenSection(section))
            continue;
        if (file.NeedsPassword() && !file.TryPassword(kSeedPassword))
            FUZZ_CHECK(file.NameCount() == 0);
        Walk(file);
        file.CloseSection();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool wide : {false, true})
    {
        KitStatus status;
        FieldFile file(&status, wide);
        file.SetVersion7Mode(true);
        if (file.OpenMemory(data, size, nullptr, /*crcCheck*/ wide, /*openSection0*/ false,
                            nullptr))
            ReadAll(file);
    }
    return 0;
}
